#pragma once

#include <array>
#include <cstdint>

// Gradient noise that repeats with a whole period in both directions, so
// textures built from it tile without a seam.
class TileableNoise {
public:
    explicit TileableNoise(uint64_t seed);

    // Noise in about [-1, 1] at (x, y) in lattice units; the pattern repeats
    // every `period` units in x and in y (period 1 to 256).
    float at(float x, float y, int period) const;

    // Fractal sum of `octaves` layers starting at `period` lattice cells per
    // tile, each layer twice as fine and `gain` times as strong; u and v are in
    // [0, 1) across one tile. Result normalised to about [-1, 1].
    float fractal(float u, float v, int period, int octaves, float gain = 0.5f) const;

private:
    std::array<uint8_t, 256> perm_{};
    float gradient(int hash, float dx, float dy) const;
};
