#pragma once

#include "sequencer/effect.h"

// The phase of every FX_Sticks, advanced by 0.005 in each render and never
// reset.
extern float sticksPhase;

// Sixteen sticks swinging with the phase, mirrored into the four quadrants,
// each a thick line with a thin highlight beside it. The buffer is never
// cleared, so the sticks leave trails.
class FX_Sticks : public Effect {
public:
    FX_Sticks(int width, int height);
    void render() override;
};
