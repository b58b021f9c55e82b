#pragma once

#include "sequencer/effect.h"

// Random noise: each pixel takes one value of the shared random sequence
// (sharedRand: the C library's rand() sequence, never seeded, shared with
// the jittered wireframe) reduced modulo param1, and the colour's three
// bytes mask that value into red, green and blue. A param1 of 0 draws
// nothing.
class FX_Noise : public Effect {
public:
    FX_Noise(int width, int height);
    void render() override;
};
