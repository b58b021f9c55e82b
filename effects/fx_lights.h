#pragma once

#include "sequencer/effect.h"

// The phase of every FX_Lights, advanced by 0.1 in each render and never
// reset.
extern float lightsPhase;

// Clears its buffer, then draws a solid rectangle the size of its texture,
// grown and shrunk with a sine of the phase. Without a texture it only
// clears.
class FX_Lights : public Effect {
public:
    FX_Lights(int width, int height);
    void render() override;
};
