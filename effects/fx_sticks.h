#pragma once

#include "sequencer/effect.h"

// The phase of every FX_Sticks, advanced by 0.005 in each render and never
// reset.
extern float sticksPhase;

// The two end points of stick i (0 to 15) at a phase, before mirroring.
struct StickEnds {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};
StickEnds stickEnds(float phase, int i);

// Sixteen sticks swinging with the phase, mirrored into the four quadrants,
// each a thick line with a thin highlight beside it. The buffer is never
// cleared, so the sticks leave trails.
class FX_Sticks : public Effect {
public:
    FX_Sticks(int width, int height);
    void render() override;
};
