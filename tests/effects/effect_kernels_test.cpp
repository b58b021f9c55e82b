// Every table of the 2D effects' row kernels against the scalar definition
// of its pixels, on wild inputs: the wider tables must give the same words.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "effects/effect_kernels.h"
#include "effects/grid_raster.h"
#include "support/kernel_tables.h"
#include "support/pixels.h"

namespace {

// Written around each output span, so any word still differing from it shows a write past the
// span's ends.
constexpr uint32_t kSentinel = 0xDEADBEEF;

void forEachTable(const std::function<void()>& check)
{
    // Each check reads effectKernels(), so it runs once for each table handed over, scalar and
    // AVX2, installed through useEffectKernels.
    forEachKernelTable(scalarEffectKernels(), avx2EffectKernels(), effectKernels, useEffectKernels, check);
}

struct RandomTexture : PixelArray {
    // A fixed seed gives every table the same texels, so a difference can only come from the
    // kernels.
    RandomTexture(int w, int h, unsigned seed) : PixelArray(w, h)
    {
        std::mt19937 rng(seed);
        fillRandom(*this, rng);
    }
};

} // namespace

// The shaded cell against its two triangles drawn one by one, for any
// corner values: whole texture turns, values that wrap the 16.16 registers,
// darkenings beyond 0..255.
TEST(EffectKernels, ShadedCellsMatchTheirTwoTriangles)
{
    const RandomTexture texture(256, 256, 21);
    forEachTable([&] {
        std::mt19937 rng(22);
        std::uniform_int_distribution<int> small(-600, 600);
        std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
        std::uniform_int_distribution<int> dark(-40, 300);
        for (int n = 0; n < 4000; ++n) {
            // Every fourth cell takes full-range corner values, which wrap the 16.16 registers;
            // the others stay within a few texture turns.
            auto value = [&] { return n % 4 == 3 ? any(rng) : small(rng); };
            auto corner = [&](int x, int y) { return GridVertex{x, y, value(), value(), dark(rng)}; };
            // The cell spans 8 to 16 across and 16 to 24 down inside a 32 by 32 buffer, so a spill
            // lands on sentinel words.
            const GridVertex tl = corner(8, 16), tr = corner(16, 16), bl = corner(8, 24), br = corner(16, 24);
            std::vector<uint32_t> pair(32 * 32, kSentinel);
            std::vector<uint32_t> cell(32 * 32, kSentinel);
            drawGridTriangle(pair.data(), 32, tl, bl, br, texture.data);
            // Both triangles share the tl–br diagonal; the cell must match them word for word,
            // including the sentinels they leave untouched.
            drawGridTriangle(pair.data(), 32, tl, tr, br, texture.data);
            drawShadedGridCell(cell.data(), 32, tl, tr, bl, br, texture.data);
            ASSERT_EQ(cell, pair) << "corners " << n;
        }
    });
}

TEST(EffectKernels, PlainRowsStepAndWrapAsTheRegistersDo)
{
    const RandomTexture texture(256, 256, 23);
    forEachTable([&] {
        std::mt19937 rng(24);
        std::uniform_int_distribution<int32_t> any(INT_MIN, INT_MAX);
        for (int n = 0; n < 4000; ++n) {
            // The shift by n % 20 makes the steps range from full 32-bit jumps (n = 0) down to
            // small fractions of a texel.
            const int32_t u0 = any(rng), v0 = any(rng), du = any(rng) >> (n % 20), dv = any(rng) >> (n % 20);
            uint32_t row[10] = {kSentinel, 0, 0, 0, 0, 0, 0, 0, 0, kSentinel};
            effectKernels().plainRow(row + 1, u0, v0, du, dv, texture.data);
            uint32_t u = static_cast<uint32_t>(u0), v = static_cast<uint32_t>(v0);
            for (int k = 0; k < 8; ++k) {
                // The texel is the integer part of v and u taken mod 256; for example, u =
                // 0x00030000 reads column 3.
                ASSERT_EQ(row[k + 1], texture.data[(v >> 16 & 255) * 256 + (u >> 16 & 255)]) << n << " pixel " << k;
                // Unsigned addition wraps just as a 32-bit register does, giving a defined
                // reference for overflowing steps.
                u += static_cast<uint32_t>(du);
                v += static_cast<uint32_t>(dv);
            }
            ASSERT_EQ(row[0], kSentinel);
            ASSERT_EQ(row[9], kSentinel);
        }
    });
}

TEST(EffectKernels, TunnelRowsLookUpEveryPixel)
{
    forEachTable([&] {
        std::mt19937 rng(25);
        std::uniform_int_distribution<int> byte(0, 255);
        // At widths 300 and 1024 the row stride differs from the 256 columns reached, so the
        // stride must come from texWidth.
        for (int texWidth : {256, 300, 1024}) {
            const RandomTexture texture(texWidth, 256, 26);
            // Counts of 0, counts just below, at and above 8, 33, and a full 512 by 384 frame
            // cover empty, short, tail and long runs.
            for (int n : {0, 1, 7, 8, 9, 33, 512 * 384}) {
                std::vector<uint8_t> angles(static_cast<size_t>(n)), depths(static_cast<size_t>(n));
                for (int k = 0; k < n; ++k) {
                    angles[static_cast<size_t>(k)] = static_cast<uint8_t>(byte(rng));
                    depths[static_cast<size_t>(k)] = static_cast<uint8_t>(byte(rng));
                }
                const uint8_t turn = static_cast<uint8_t>(byte(rng));
                std::vector<uint32_t> out(static_cast<size_t>(n) + 1, kSentinel);
                effectKernels().tunnelRow(out.data(), angles.data(), depths.data(), n, turn, texture.data, texWidth);
                for (int k = 0; k < n; ++k) {
                    const int row = (depths[static_cast<size_t>(k)] + 42) & 255;
                    // For example, depth 250 gives row (250 + 42) & 255 = 36, and angle 200 with
                    // turn 100 gives column 44.
                    const int col = (angles[static_cast<size_t>(k)] + turn) & 255;
                    ASSERT_EQ(out[static_cast<size_t>(k)], texture.data[row * texWidth + col])
                        << texWidth << " wide, " << n << " pixels, pixel " << k;
                }
                // out is one word longer than n, so this catches a write past the last pixel, even
                // when n is 0.
                ASSERT_EQ(out.back(), kSentinel);
            }
        }
    });
}
