#pragma once

#include "sequencer/effect.h"

// Random noise: each pixel takes one value of the standard library's `rand`
// (never seeded, so the sequence is the runtime's default one, shared with
// every other user of `rand`) reduced modulo param1, and the colour's three
// bytes mask that value into red, green and blue. A param1 of 0 draws
// nothing.
class FX_Noise : public Effect {
public:
    FX_Noise(int width, int height);
    void render() override;
};
