/*
 * Builds a 256-entry permutation from the seed, then evaluates 2D gradient noise whose lattice
 * indices wrap modulo a period, so the values at x and x + period match. The permutation is the
 * only state: the constructor fills it, and `at` reads it through a two-level hash. `fractal`
 * stacks calls to `at` on ever finer periods.
 */
#include "noise.h"

#include <cmath>

#include "random.h"

TileableNoise::TileableNoise(uint64_t seed)
{
    // Starts from the identity and shuffles it from the top down, swapping each slot with a random
    // slot at or below it. This leaves a true permutation of 0..255.
    for (int i = 0; i < 256; ++i) perm_[i] = static_cast<uint8_t>(i);
    Random random(seed);
    for (int i = 255; i > 0; --i) {
        int j = random.below(i + 1);
        std::swap(perm_[i], perm_[j]);
    }
}

float TileableNoise::gradient(int hash, float dx, float dy) const
{
    // Eight unit-ish directions are plenty for texture work.
    switch (hash & 7) {
    case 0: return dx + dy;
    case 1: return dx - dy;
    case 2: return -dx + dy;
    case 3: return -dx - dy;
    case 4: return dx * 1.4142135f;
    case 5: return -dx * 1.4142135f;
    case 6: return dy * 1.4142135f;
    default: return -dy * 1.4142135f;
    }
}

static float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float TileableNoise::at(float x, float y, int period) const
{
    float fx = std::floor(x), fy = std::floor(y);
    float dx = x - fx, dy = y - fy;
    // C++ `%` keeps the sign of the dividend, so negative cells are shifted up: x = -0.5 with
    // period 4 gives floor -1, -1 % 4 = -1, then 3. Wrapping `jx` as well makes cell period-1
    // blend into cell 0, which is what removes the seam.
    int ix = static_cast<int>(fx) % period, iy = static_cast<int>(fy) % period;
    if (ix < 0) ix += period;
    if (iy < 0) iy += period;
    int jx = (ix + 1) % period, jy = (iy + 1) % period;
    auto hash = [&](int a, int b) { return perm_[(perm_[a & 255] + b) & 255]; };
    float n00 = gradient(hash(ix, iy), dx, dy);
    float n10 = gradient(hash(jx, iy), dx - 1.0f, dy);
    float n01 = gradient(hash(ix, jy), dx, dy - 1.0f);
    float n11 = gradient(hash(jx, jy), dx - 1.0f, dy - 1.0f);
    // The quintic 6t^5 - 15t^4 + 10t^3 has zero slope and curvature at 0 and 1, so cell borders do
    // not show as creases.
    float u = fade(dx), v = fade(dy);
    float a = n00 + (n10 - n00) * u;
    float b = n01 + (n11 - n01) * u;
    return (a + (b - a) * v) * 0.75f;
}

float TileableNoise::fractal(float u, float v, int period, int octaves, float gain) const
{
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    // Octaves stop once the period passes 256. Dividing by the summed weights keeps the range:
    // with gain 0.5 and three octaves the weights are 1, 0.5 and 0.25, and the total is 1.75.
    for (int o = 0; o < octaves && period <= 256; ++o) {
        // Scaling u and v by the period turns one tile into `period` lattice cells, so every layer
        // repeats exactly once per tile.
        sum += weight * at(u * period, v * period, period);
        total += weight;
        weight *= gain;
        period *= 2;
    }
    return sum / total;
}
