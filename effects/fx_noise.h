#pragma once

#include "sequencer/effect.h"
#include "sequencer/shared_random.h"

// Random noise: each pixel takes one value of the shared random sequence
// (sharedRand: the C library's rand() sequence, never seeded, shared with
// the jittered wireframe) reduced modulo param1, and the colour's three
// bytes mask that value into red, green and blue. A param1 of 0 draws
// nothing.
class FX_Noise : public Effect {
public:
    FX_Noise(int width, int height);
    void render() override;

    // Draws the noise of the last render again into the effect's pixels,
    // from the sequence as that render found it, without taking values from
    // the shared sequence; nothing when it has not drawn yet. The timeline
    // calls it when the effect, which drew into pixels it shared, is given
    // pixels of its own to keep that noise in (a modulus of 0 keeps it).
    void redrawLastNoise();

private:
    void draw(int drawColour, int modulus, shared_random::State& sequence);

    bool drawn_ = false;
    int drawnColour_ = 0;
    int drawnModulus_ = 0;
    shared_random::State drawnFrom_{};
};
