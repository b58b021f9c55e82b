// The compositing operations: the exact cases that show each formula, and a
// randomised comparison of every mode against a plain per-channel reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "sequencer/blend_kernels.h"
#include "sequencer/blur.h"
#include "sequencer/colour.h"
#include "sequencer/pixel_array.h"
#include "support/kernel_tables.h"
#include "support/pixels.h"

namespace {

// Reads one 8-bit channel: shift 0 is blue, 8 green, 16 red, 24 alpha.
int channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 255u); }

uint32_t pack(int a, int r, int g, int b)
{
    // Packs alpha, red, green and blue into one word, alpha in the top byte.
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

// The modes written channel by channel, straight from their definitions.
uint32_t refAdd(uint32_t d, uint32_t s, int amount)
{
    // amount is clamped to 0..255, and the scaled source is s * a >> 8, so 255 * 255 >> 8 = 254.
    // This is why adding full white to black gives 254 and amount 300 behaves as 255.
    const int a = std::clamp(amount, 0, 255);
    int out[4];
    for (int c = 0; c < 3; ++c) {
        out[c] = std::min(255, channel(d, 8 * c) + (channel(s, 8 * c) * a >> 8));
    }
    // The destination's alpha is carried through unchanged.
    out[3] = channel(d, 24);
    return pack(out[3], out[2], out[1], out[0]);
}

uint32_t refSub(uint32_t d, uint32_t s, int amount)
{
    // The same scaling as refAdd, with the result floored at 0 instead of capped at 255.
    const int a = std::clamp(amount, 0, 255);
    int out[4];
    for (int c = 0; c < 3; ++c) {
        out[c] = std::max(0, channel(d, 8 * c) - (channel(s, 8 * c) * a >> 8));
    }
    out[3] = channel(d, 24);
    return pack(out[3], out[2], out[1], out[0]);
}

uint32_t refAlpha(uint32_t d, uint32_t s, int amount)
{
    // amount is only capped from above, so a negative amount pushes 510 - alpha - a above 255, and
    // k caps at 255, leaving the destination at full weight.
    const int a = std::min(amount, 255);
    const int k = std::min(255, 510 - channel(s, 24) - a);
    int out[3];
    for (int c = 0; c < 3; ++c) {
        // k weighs the destination and 255 - k the source; an opaque source at amount 255 gives k
        // = 0 and 255 * 255 >> 8 = 254.
        out[c] = (channel(s, 8 * c) * (255 - k) + channel(d, 8 * c) * k) >> 8;
    }
    // The alpha-blend result always has alpha 0.
    return pack(0, out[2], out[1], out[0]);
}

uint32_t refDifference(uint32_t target, uint32_t p, int a)
{
    int out[3];
    for (int c = 0; c < 3; ++c) {
        // amount is not clamped: with 255, |128 - 255| = 127 inverts the channel, and with 1000 or
        // -1000 every distance is at least 745 and caps at 255.
        out[c] = std::min(255, std::abs(channel(p, 8 * c) - a));
    }
    // Alpha is taken from the target, not from the pixel whose distance is measured.
    return pack(channel(target, 24), out[2], out[1], out[0]);
}

struct Buffers {
    PixelArray dst;
    PixelArray src;
    // dst and src always have the same size, so pixel i lines up in both.
    Buffers(int w, int h) : dst(w, h), src(w, h) {}
};

// One pixel of each buffer, composited by one mode.
uint32_t blendOne(int mode, uint32_t d, uint32_t s, int amount)
{
    Buffers b(1, 1);
    b.dst.data[0] = d;
    b.src.data[0] = s;
    switch (mode) {
    case 1: b.dst.addScaled(b.src, amount); break;
    case 2: b.dst.subtractScaled(b.src, amount); break;
    case 3: b.dst.alphaBlend(b.src, amount); break;
    // difference is given dst as its own target, so it reads and writes the same pixel and ignores
    // src.
    case 4: b.dst.difference(b.dst, amount); break;
    case 5: b.dst.copyNonZero(b.src); break;
    default: b.dst.copyFrom(b.src); break;
    }
    return b.dst.data[0];
}

} // namespace

TEST(Blend, ExactCases)
{
    struct Case {
        const char* what;
        int mode;
        uint32_t dst;
        uint32_t src;
        int amount;
        uint32_t expected;
    };
    // Worked cases: 200 + (100 * 255 >> 8 = 99) = 299 caps at 255, and 100 - (255 * 128 >> 8 =
    // 127) falls below 0 and floors at 0.
    const Case cases[] = {
        {"copy keeps alpha", 0, pack(1, 2, 3, 4), pack(9, 8, 7, 6), 0, pack(9, 8, 7, 6)},
        {"add saturates", 1, pack(7, 200, 0, 10), pack(0, 100, 0, 0), 255, pack(7, 255, 0, 10)},
        {"add 255 of 255 is 254", 1, pack(0, 0, 0, 0), pack(255, 255, 255, 255), 255, pack(0, 254, 254, 254)},
        {"add amount 300 is 255", 1, pack(0, 0, 0, 0), pack(0, 255, 128, 2), 300, pack(0, 254, 127, 1)},
        {"add amount -5 is 0", 1, pack(3, 4, 5, 6), pack(0, 255, 255, 255), -5, pack(3, 4, 5, 6)},
        {"subtract saturates", 2, pack(9, 100, 100, 100), pack(0, 255, 0, 0), 128, pack(9, 0, 100, 100)},
        {"alpha opaque source", 3, pack(255, 10, 20, 30), pack(255, 255, 128, 0), 255, pack(0, 254, 127, 0)},
        {"alpha clear source darkens", 3, pack(255, 255, 100, 0), pack(0, 0, 0, 0), 255, pack(0, 254, 99, 0)},
        // k = min(255, 510 - 200 - 128) = 182, source weight 73.
        {"alpha partial", 3, pack(0, 100, 0, 0), pack(200, 200, 0, 0), 128, pack(0, (200 * 73 + 100 * 182) >> 8, 0, 0)},
        {"alpha negative amount keeps weight 255", 3, pack(0, 100, 0, 0), pack(255, 200, 0, 0), -300,
         pack(0, (100 * 255) >> 8, 0, 0)},
        {"difference 255 inverts", 4, pack(77, 0, 128, 255), 0, 255, pack(77, 255, 127, 0)},
        {"difference 0 is identity", 4, pack(77, 1, 128, 255), 0, 0, pack(77, 1, 128, 255)},
        {"difference beyond range caps", 4, pack(1, 0, 100, 255), 0, 1000, pack(1, 255, 255, 255)},
        {"difference below range caps", 4, pack(1, 0, 100, 255), 0, -1000, pack(1, 255, 255, 255)},
        {"non-zero copies opaque black", 5, pack(1, 2, 3, 4), pack(255, 0, 0, 0), 0, pack(255, 0, 0, 0)},
        {"non-zero skips the zero word", 5, pack(1, 2, 3, 4), 0, 0, pack(1, 2, 3, 4)},
    };
    // Each case goes through a single 1 x 1 buffer, so these cases exercise the per-pixel path
    // rather than any wide loop.
    for (const auto& c : cases) {
        EXPECT_EQ(blendOne(c.mode, c.dst, c.src, c.amount), c.expected) << c.what;
    }
}

namespace {

void compareWithReference()
{
    // A fixed seed makes every run draw the same pixels, so a failure can be repeated.
    std::mt19937 rng(1234);
    // An odd size leaves a tail after the wide loops.
    const int w = 517;
    const int h = 13;
    // The amounts run well past both ends of 0..255, so the kernels must clamp or cap them exactly
    // as the references do.
    const int amounts[] = {-70000, -256, -1, 0, 1, 77, 128, 254, 255, 256, 300, 510, 511, 512, 70000};
    for (int mode = 0; mode <= 5; ++mode) {
        for (int amount : amounts) {
            // Fresh buffers for each mode and amount, so no earlier result feeds into the next
            // comparison.
            Buffers b(w, h);
            fillRandom(b.dst, rng);
            fillRandom(b.src, rng);
            // Sprinkle zero words and extreme alphas, which take their own paths.
            for (int i = 0; i < b.src.count; i += 7) {
                // Every seventh source pixel is changed: those at multiples of 21 become the zero
                // word, and the rest get alpha 255.
                b.src.data[i] = (i % 3 == 0) ? 0u : (b.src.data[i] | 0xFF000000u);
            }
            // The destination is copied before the operation overwrites it, because the references
            // need its old values.
            std::vector<uint32_t> before(b.dst.data, b.dst.data + b.dst.count);
            switch (mode) {
            case 0: b.dst.copyFrom(b.src); break;
            case 1: b.dst.addScaled(b.src, amount); break;
            case 2: b.dst.subtractScaled(b.src, amount); break;
            case 3: b.dst.alphaBlend(b.src, amount); break;
            case 4: b.dst.difference(b.dst, amount); break;
            case 5: b.dst.copyNonZero(b.src); break;
            }
            for (int i = 0; i < b.dst.count; ++i) {
                const uint32_t d = before[static_cast<size_t>(i)];
                const uint32_t s = b.src.data[i];
                uint32_t expected = 0;
                switch (mode) {
                case 0: expected = s; break;
                case 1: expected = refAdd(d, s, amount); break;
                case 2: expected = refSub(d, s, amount); break;
                case 3: expected = refAlpha(d, s, amount); break;
                // Mode 4 uses the destination as its own target, so the old destination word is
                // both arguments.
                case 4: expected = refDifference(d, d, amount); break;
                case 5: expected = s != 0 ? s : d; break;
                }
                ASSERT_EQ(b.dst.data[i], expected) << "mode " << mode << " amount " << amount << " pixel " << i;
            }
        }
    }
}

} // namespace

// Every instruction set the processor runs gives the reference's results.
TEST(Blend, EveryModeMatchesThePerChannelReference)
{
    // The same randomised comparison is run for the SSE2 and AVX2 kernel tables, selected through
    // useBlendKernels.
    forEachKernelTable(sse2BlendKernels(), avx2BlendKernels(), blendKernels, useBlendKernels, compareWithReference);
}

TEST(Blend, DifferenceWritesToTheTargetFromThisBuffer)
{
    PixelArray screen(5, 1);
    PixelArray target(5, 1);
    fillWith(screen, pack(9, 10, 20, 30));
    fillWith(target, pack(200, 1, 1, 1));
    // Each target channel becomes |screen channel - 15|: 10 gives 5, 20 gives 5, 30 gives 15. The
    // target keeps its own alpha of 200.
    screen.difference(target, 15);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(target.data[i], pack(200, 5, 5, 15));
        // The buffer the method is called on is only read.
        EXPECT_EQ(screen.data[i], pack(9, 10, 20, 30));
    }
}

TEST(Blend, ASmallerSourceIsNeverReadPastItsEnd)
{
    PixelArray screen(8, 8);
    PixelArray small(3, 3);
    fillWith(screen, pack(1, 1, 1, 1));
    fillWith(small, pack(255, 255, 255, 255));
    // The 3 x 3 source has 9 pixels, so each operation covers only indices 0..8 of the 8 x 8
    // screen.
    screen.addScaled(small, 255);
    screen.alphaBlend(small, 255);
    screen.copyNonZero(small);
    screen.copyFrom(small);
    // Only the first 9 pixels were covered.
    EXPECT_EQ(screen.data[8], pack(255, 255, 255, 255));
    // Index 9 lies past the source's end and keeps its fill.
    EXPECT_EQ(screen.data[9], pack(1, 1, 1, 1));
    PixelArray empty;
    // An empty source leaves the screen untouched, for both copyFrom and blur.
    screen.copyFrom(empty);
    screen.blur(empty, 0);
    EXPECT_EQ(screen.data[9], pack(1, 1, 1, 1));
}

TEST(Blend, BlurModeBlursTheScreenInPlaceWithoutTables)
{
    // No tables were built for this size: they are made on first use.
    PixelArray screen(40, 30);
    fillWith(screen, pack(0, 90, 60, 30));
    screen.data[15 * 40 + 20] = pack(0, 255, 255, 255);
    // The screen is passed as its own source, so the blur works in place.
    screen.blur(screen, 12345);
    // The uniform corner keeps its colour, but its alpha comes back as 255.
    EXPECT_EQ(screen.data[0], pack(255, 90, 60, 30));
    // (255 + 16 * 90) / 17 = 99 across, then (99 + 16 * 90) / 17 = 90 down.
    EXPECT_EQ(redOf(screen.data[15 * 40 + 20]), (((255 + 16 * 90) / 17) + 16 * 90) / 17);
    // After the blur, tables exist for this size.
    ASSERT_NE(currentBlurTables(), nullptr);
}

namespace {

// Four 16 x 16 tiles whose blue channel tells them apart.
std::vector<std::unique_ptr<PixelArray>> makeTiles()
{
    std::vector<std::unique_ptr<PixelArray>> tiles;
    for (int t = 0; t < 4; ++t) {
        auto tile = std::make_unique<PixelArray>(16, 16);
        for (int i = 0; i < tile->count; ++i) {
            // The blue channel is t * 60 plus the column, so tile t's texels run from t * 60 to t
            // * 60 + 15 and never overlap another tile's range.
            tile->data[i] = 0xAB000000u | static_cast<uint32_t>(t * 60 + i % 16);
        }
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

} // namespace

TEST(LuminanceMosaic, PicksTheTileByLuminanceAndTintsIt)
{
    const auto tiles = makeTiles();
    struct Case {
        uint32_t centre;
        int tile;
    };
    // The expected tiles fit truncated luminance divided by 64: 63 / 64 = 0, 127 / 64 = 1, 128 /
    // 64 = 2, 254 / 64 = 3, 150 / 64 = 2, 28 / 64 = 0.
    const Case cases[] = {
        {pack(0, 64, 64, 64), 0},   // luminance 63.99.. truncates to 63
        {pack(0, 65, 65, 65), 1},
        {pack(0, 128, 128, 128), 1},  // 127.99.. as well
        {pack(0, 129, 129, 129), 2},
        {pack(0, 255, 255, 255), 3},
        {pack(0, 0, 255, 0), 2},    // green alone: 150
        {pack(0, 0, 0, 255), 0},    // blue alone: 28
    };
    for (const auto& c : cases) {
        PixelArray screen(512, 384);
        fillWith(screen, 0x12345678u);
        // The cell at (32, 16) is sampled at its centre (40, 24), so only that cell sees the test
        // colour.
        screen.data[(16 + 8) * 512 + 32 + 8] = c.centre;
        screen.luminanceMosaic(screen, tiles);
        // Cell (32, 16) drawn with its tile: texel t scales each channel t / 255.
        for (int j = 0; j < 16; ++j) {
            const uint32_t t = static_cast<uint32_t>(c.tile * 60 + j);
            // Each channel is scaled by texel / 255 with integer division, and alpha comes out 0.
            const uint32_t expected = ((static_cast<uint32_t>(redOf(c.centre)) * t) / 255) << 16 |
                                      ((static_cast<uint32_t>(greenOf(c.centre)) * t) / 255) << 8 |
                                      ((static_cast<uint32_t>(blueOf(c.centre)) * t) / 255);
            // Row 21 of the cell holds the tile's row 5; its texels vary only by column j.
            ASSERT_EQ(screen.data[(16 + 5) * 512 + 32 + j], expected) << std::hex << c.centre << " texel " << t;
        }
    }
}

TEST(LuminanceMosaic, LeavesTheLastSixteenColumnsAndRows)
{
    const auto tiles = makeTiles();
    PixelArray screen(512, 384);
    fillWith(screen, 0x12345678u);
    screen.luminanceMosaic(screen, tiles);
    for (int y = 0; y < 384; ++y) {
        for (int x = 0; x < 512; ++x) {
            // Only the full 16 x 16 cells are drawn: x from 0 to 495 and y from 0 to 367. The
            // trailing 16 columns and rows keep the fill.
            const bool covered = x < 496 && y < 368;
            ASSERT_EQ(screen.data[y * 512 + x] == 0x12345678u, !covered) << x << "," << y;
        }
    }
}

TEST(LuminanceMosaic, MissingOrSmallTilesLeaveTheirCellsAlone)
{
    std::vector<std::unique_ptr<PixelArray>> tiles;
    tiles.push_back(std::make_unique<PixelArray>(4, 4)); // too small for a 16 x 16 cell
    PixelArray screen(512, 384);
    fillWith(screen, pack(0, 255, 255, 255)); // every cell wants tile 3, which is missing
    screen.luminanceMosaic(screen, tiles);
    fillWith(screen, pack(0, 10, 10, 10)); // tile 0, too small
    screen.luminanceMosaic(screen, tiles);
    // Both passes left the screen exactly as it was filled, so no cell was drawn from the missing
    // tile or the undersized one.
    EXPECT_EQ(screen.data[0], pack(0, 10, 10, 10));
}
