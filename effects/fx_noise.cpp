#include "effects/fx_noise.h"

#include "sequencer/colour.h"

FX_Noise::FX_Noise(int width, int height) : Effect(width, height) { param1 = 255; }

void FX_Noise::render()
{
    if (param1 == 0) {
        return;
    }
    drawn_ = true;
    drawnColour_ = colour;
    drawnModulus_ = param1;
    drawnFrom_ = shared_random::state;
    draw(colour, param1, shared_random::state);
}

void FX_Noise::redrawLastNoise()
{
    if (drawn_) {
        shared_random::State sequence = drawnFrom_;
        draw(drawnColour_, drawnModulus_, sequence);
    }
}

void FX_Noise::draw(int drawColour, int modulus, shared_random::State& sequence)
{
    const uint32_t c = static_cast<uint32_t>(drawColour);
    const int red = redOf(c);
    const int green = greenOf(c);
    const int blue = blueOf(c);
    // Last pixel first: the order decides which random value lands where.
    // The values are never negative, so the remainder is not either,
    // whatever the sign of the modulus.
    int i = count;
    forRandOf(sequence, count, [&](int value) {
        const int r = value % modulus;
        data[--i] = static_cast<uint32_t>((r & red) << 16 | (r & green) << 8 | (r & blue));
    });
}
