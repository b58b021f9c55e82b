/*
 * Helpers that fill the first count entries of a PixelArray in place, with either one value or
 * random words.
 */
#pragma once

#include <cstdint>
#include <random>

#include "sequencer/pixel_array.h"

// Small helpers for building test buffers.
inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

inline void fillRandom(PixelArray& p, std::mt19937& rng)
{
    // Its default bounds span every uint32_t, so alpha is random too.
    std::uniform_int_distribution<uint32_t> any;
    for (int i = 0; i < p.count; ++i) {
        p.data[i] = any(rng);
    }
}

inline void fillWith(PixelArray& p, uint32_t v)
{
    for (int i = 0; i < p.count; ++i) {
        p.data[i] = v;
    }
}
