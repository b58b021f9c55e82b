/*
 * Scales a Colour by truncating each channel's product, and spreads a colour over four pixels of a
 * 512-wide buffer with saturating adds.
 */
#include "sequencer/colour.h"

#include "sequencer/truncate.h"

Colour Colour::scaled(float factor) const
{
    return Colour(truncToInt(static_cast<float>(r) * factor), truncToInt(static_cast<float>(g) * factor),
                  truncToInt(static_cast<float>(b) * factor));
}

void splatAdd(uint32_t* pixels, float x, float y, Colour c)
{
    int ix = truncToInt(x);
    int iy = truncToInt(y);
    float fx = x - static_cast<float>(ix);
    float fy = y - static_cast<float>(iy);
    // At (10.25, 4.5) the weights are 0.375, 0.125, 0.375 and 0.125 for this pixel, the right one,
    // the one below and the one below-right.
    int base = iy * 512 + ix;
    addPixelSat(pixels, base, c.scaled((1.0f - fx) * (1.0f - fy)).pack());
    addPixelSat(pixels, base + 1, c.scaled(fx * (1.0f - fy)).pack());
    addPixelSat(pixels, base + 512, c.scaled((1.0f - fx) * fy).pack());
    addPixelSat(pixels, base + 513, c.scaled(fx * fy).pack());
}
