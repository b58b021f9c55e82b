/*
 * Tests the line drawers and clippers against a 512 by 384 frame: the anti-aliased drawer and its
 * fraction helpers, the integer and float outcode clippers, the single-value and additive drawers,
 * and the thick brushes with and without depth. Each test draws into a GuardedPixels buffer filled
 * with a background. It then compares the map of changed pixels with an expected map, or with a
 * second drawing of the same line. It also checks that the guards around the buffer are intact, so
 * a write outside the buffer fails the test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "render/depth_buffer.h"
#include "render/line_clip.h"
#include "render/line_draw.h"
#include "render/thick_lines.h"
#include "render/value_lines.h"
#include "sequencer/raster.h"
#include "support/guarded_pixels.h"

namespace {

// kBlack has a full top byte and kWhite has none. A pixel the drawer touches at zero coverage
// therefore differs from the background only in that byte, which is why such pixels show up as 0.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0x00FFFFFFu;

using PixelMap = std::map<std::pair<int, int>, uint32_t>;

// Every pixel that is no longer the background, by (x, y).
PixelMap changedPixels(const GuardedPixels& p, uint32_t background)
{
    // Keyed by (x, y), so two drawings compare equal whatever order their pixels were written in.
    PixelMap m;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            if (p.at(x, y) != background) {
                m[{x, y}] = p.at(x, y);
            }
        }
    }
    return m;
}

// Every anti-aliased case goes through this helper, so each one also checks that nothing was
// written outside the buffer.
GuardedPixels lineAA(float x0, float y0, float x1, float y1, int w = 512, int h = 384)
{
    GuardedPixels p(w, h, kBlack);
    drawLineAA(p.data(), x0, y0, x1, y1, w, h, kWhite);
    EXPECT_TRUE(p.guardsIntact());
    return p;
}

// White over black at coverage a: (255 * a) >> 8 per channel, alpha 0.
uint32_t grey(int a)
{
    // Full coverage is not pure white: 255 * 255 = 65025, and 65025 >> 8 = 254 = 0xFE. Half
    // coverage gives 127 * 255 >> 8 = 126.
    const uint32_t c = static_cast<uint32_t>((255 * a) >> 8);
    return c << 16 | c << 8 | c;
}

TEST(DrawLineAA, HorizontalLineCoversEndsByHalfAndItsPixelsBelowByNothing)
{
    PixelMap expected;
    for (int x = 10; x <= 14; ++x) {
        // The line runs from x = 10 to 14 on row 20: the two ends get coverage 127 and the middle
        // 255. Each pixel's partner on row 21 gets coverage 0.
        expected[{x, 20}] = (x == 10 || x == 14) ? grey(127) : grey(255);
        // Coverage 0 keeps the colour bytes but clears the alpha byte.
        expected[{x, 21}] = 0u;
    }
    EXPECT_EQ(changedPixels(lineAA(10, 20, 14, 20), kBlack), expected);
    EXPECT_EQ(grey(255), 0x00FEFEFEu);
}

TEST(DrawLineAA, DiagonalTakesTheRowByRowBranchWithPairsSideBySide)
{
    PixelMap expected;
    for (int y = 10; y <= 20; ++y) {
        // Each row from 10 to 20 has its pixel at (y, y) and its zero-coverage partner to the
        // right, 11 rows in all.
        expected[{y, y}] = (y == 10 || y == 20) ? grey(127) : grey(255);
        expected[{y + 1, y}] = 0u;
    }
    EXPECT_EQ(changedPixels(lineAA(10, 10, 20, 20), kBlack), expected);
    // Listed the other way round, the same pixels.
    EXPECT_EQ(changedPixels(lineAA(20, 20, 10, 10), kBlack), expected);
}

TEST(DrawLineAA, BlendsEachChannelTowardsTheColourByCoverage)
{
    // A steep line through pixel centres: one pixel per row at x = 30 gets
    // (k - c) * 255 >> 8 added, its right-hand neighbour (k - c) * 0.
    GuardedPixels p(512, 384, 0x80102030u);
    drawLineAA(p.data(), 30, 10, 30, 20, 512, 384, 0x00F00010u);
    // Worked: red is 0x10 + (224 * 255 >> 8) = 16 + 223 = 0xEF. Green is 32 + (-8160 >> 8) = 32 -
    // 32 = 0. Blue is 48 - 32 = 0x10. The background's 0x80 top byte is gone from the result.
    const int r = 0x10 + (((0xF0 - 0x10) * 255) >> 8);
    const int g = 0x20 + (((0x00 - 0x20) * 255) >> 8); // shift rounds toward minus infinity
    const int b = 0x30 + (((0x10 - 0x30) * 255) >> 8);
    EXPECT_EQ(p.at(30, 15), static_cast<uint32_t>(r << 16 | g << 8 | b));
    EXPECT_EQ(g, 0);
    // At coverage 0 the colour bytes stay as they were and only the top byte is cleared.
    EXPECT_EQ(p.at(31, 15), 0x00102030u);
}

TEST(DrawLineAA, ShortOrUnnumberedLinesDrawNothing)
{
    // In order: a segment shorter than a pixel on both axes, a single point, a NaN in either end,
    // and a segment wholly above and left of the frame.
    const float cases[][4] = {
        {10, 10, 10.5f, 10.9f}, {10, 10, 10, 10}, {NAN, 5, 100, 5}, {5, 5, 100, NAN}, {-5, -5, -1, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << ", " << c[1] << " - " << c[2] << ", " << c[3]);
        EXPECT_TRUE(changedPixels(lineAA(c[0], c[1], c[2], c[3]), kBlack).empty());
    }
}

TEST(DrawLineAA, EndsOutsideAreMovedOntoTheBorderFirst)
{
    // Each end is clamped coordinate by coordinate, not cut along the line. (600, 300) draws as
    // (511, 300), though the line itself would reach x = 511 near y = 249.
    const float cases[][8] = {
        // given ends, then the ends they are moved to
        {-50, 10, 100, 10, 0, 10, 100, 10},
        {-100, -100, 600, 300, 0, 0, 511, 300},
        {-INFINITY, 5, INFINITY, 5, 0, 5, 511, 5},
        {100, 1000, 300, -1000, 100, 383, 300, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << ", " << c[1] << " - " << c[2] << ", " << c[3]);
        EXPECT_EQ(changedPixels(lineAA(c[0], c[1], c[2], c[3]), kBlack),
                  changedPixels(lineAA(c[4], c[5], c[6], c[7]), kBlack));
    }
}

TEST(DrawLineAA, PairsReachingPastTheLastRowOrColumnStayInTheBuffer)
{
    struct Case {
        float x0, y0, x1, y1;
        int w, h;
    };
    // The ends sit on the last row or column, a fraction short of the far border, or far outside a
    // 20 by 10 buffer. Any partner pixel there would land beyond the buffer, and the guards inside
    // lineAA catch that.
    const Case cases[] = {
        {10, 383, 100, 383, 512, 384},   {511, 10, 511, 200, 512, 384},   {511.7f, 10, 400, 12, 512, 384},
        {0, 383.9f, 511.9f, 383.9f, 512, 384}, {0, 0, 511.9f, 383.9f, 512, 384}, {-1e9f, 3, 1e9f, 7, 20, 10},
        {19.99f, 0, 19.99f, 9.99f, 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << ", " << c.y0 << " - " << c.x1 << ", " << c.y1);
        const GuardedPixels p = lineAA(c.x0, c.y0, c.x1, c.y1, c.w, c.h);
        EXPECT_FALSE(changedPixels(p, kBlack).empty());
    }
    // The line on the last row is drawn there in full.
    const GuardedPixels bottom = lineAA(10, 383, 100, 383);
    // The partner row 384 lies outside, yet the line's own row still gets full coverage.
    EXPECT_EQ(bottom.at(50, 383), grey(255));
}

TEST(FracPart, FractionsOfPositiveAndNegativeValues)
{
    // fracPart is x - floor(x) even for negatives, so -2.25 gives 0.75. reverseFracPart is 1 minus
    // that, so a whole number gives 0 and 1.
    const float cases[][3] = {{2.25f, 0.25f, 0.75f}, {-2.25f, 0.75f, 0.25f}, {3.0f, 0.0f, 1.0f}, {-0.5f, 0.5f, 0.5f}};
    for (const auto& c : cases) {
        EXPECT_EQ(fracPart(c[0]), c[1]) << c[0];
        EXPECT_EQ(reverseFracPart(c[0]), c[2]) << c[0];
    }
}

TEST(ClipLineInt, KeepsTheVisiblePartOrRejects)
{
    struct Case {
        int in[4];
        int accepted;
        int out[4];
    };
    // An accepted segment whose two ends were both outside comes back with its ends swapped, as do
    // the INT_MIN to INT_MAX case and the float case on x = 10.
    const Case cases[] = {
        {{-10, 0, 10, 0}, 1, {0, 0, 10, 0}},
        {{600, 10, 700, 20}, 0, {}},
        {{5, 5, 100, 200}, 1, {5, 5, 100, 200}},
        // Both ends outside: the first is moved, then the ends swap.
        {{-100, 100, 600, 100}, 1, {511, 100, 0, 100}},
        {{-10, -10, 10, 10}, 1, {0, 0, 10, 10}},
        // Integer steps: 25 * -17 / -420 = 1, then 1612 / 24 = 67, 400 / 336 = 1.
        {{-5, 400, 20, -20}, 1, {19, 0, 0, 316}},
        // Passes outside the corner: rejected once moved.
        {{-10, 5, 5, -10}, 0, {}},
        {{-10, 500, -5, 600}, 0, {}},
        {{INT_MIN, 0, INT_MAX, 0}, 1, {511, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in[0] << ", " << c.in[1] << " - " << c.in[2] << ", " << c.in[3]);
        int x0 = c.in[0], y0 = c.in[1], x1 = c.in[2], y1 = c.in[3];
        ASSERT_EQ(clipLineInt(x0, y0, x1, y1), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(x0, c.out[0]);
            EXPECT_EQ(y0, c.out[1]);
            EXPECT_EQ(x1, c.out[2]);
            EXPECT_EQ(y1, c.out[3]);
        }
    }
    // Whatever the ends, an accepted segment lies in the window.
    const int extremes[] = {INT_MIN, -1000000, -1, 0, 200, 511, 512, 383, 384, 1000000, INT_MAX};
    for (int a : extremes) {
        for (int b : extremes) {
            for (int c : extremes) {
                // Taking y1 = a ^ b gives a fourth coordinate without a fourth loop; for example,
                // INT_MIN ^ -1 is INT_MAX.
                int x0 = a, y0 = b, x1 = c, y1 = a ^ b;
                if (clipLineInt(x0, y0, x1, y1) == 1) {
                    ASSERT_EQ(outcodeInt(x0, y0), 0) << a << " " << b << " " << c;
                    ASSERT_EQ(outcodeInt(x1, y1), 0) << a << " " << b << " " << c;
                }
            }
        }
    }
}

TEST(ClipLineFloat, SameEdgesOnFloatEnds)
{
    struct Case {
        float in[4];
        int accepted;
        float out[4];
    };
    // (-1.5, 0) to (1.5, 3) has slope 1, so its cut at x = 0 lands at y = 1.5. An end at x = 511.5
    // already counts as right of the frame, so the last case is rejected.
    const Case cases[] = {
        {{-10, 0, 10, 0}, 1, {0, 0, 10, 0}},
        {{600.5f, 10, 700, 20}, 0, {}},
        {{-1.5f, 0, 1.5f, 3}, 1, {0, 1.5f, 1.5f, 3}},
        {{10, -10, 10, 1000}, 1, {10, 383, 10, 0}},
        {{511.5f, 10, 600, 10}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in[0] << ", " << c.in[1] << " - " << c.in[2] << ", " << c.in[3]);
        float x0 = c.in[0], y0 = c.in[1], x1 = c.in[2], y1 = c.in[3];
        ASSERT_EQ(clipLineFloat(x0, y0, x1, y1), c.accepted);
        if (c.accepted) {
            EXPECT_FLOAT_EQ(x0, c.out[0]);
            EXPECT_FLOAT_EQ(y0, c.out[1]);
            EXPECT_FLOAT_EQ(x1, c.out[2]);
            EXPECT_FLOAT_EQ(y1, c.out[3]);
        }
    }
    // Infinite and unnumbered ends end the walk too.
    float x0 = -INFINITY, y0 = -INFINITY, x1 = INFINITY, y1 = NAN;
    clipLineFloat(x0, y0, x1, y1);
}

TEST(Outcodes, BitsAndInsideTestsOfIntegerAndFloatPoints)
{
    struct Case {
        float x, y;
        int code, insideInt, insideFloat;
    };
    // Left is bit 1, right 2, below 4 and above 8, and they combine by OR: (-1, -1) gives 9 and
    // (600, 400) gives 6.
    const Case cases[] = {
        {-1, 5, 1, 0, 0},  {512, 5, 2, 0, 0},      {5, 384, 4, 0, 0},   {5, -1, 8, 0, 0},
        {-1, -1, 9, 0, 0}, {600, 400, 6, 0, 0},    {0, 0, 0, 1, 1},     {511, 383, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const int xi = static_cast<int>(c.x);
        const int yi = static_cast<int>(c.y);
        EXPECT_EQ(outcodeInt(xi, yi), c.code);
        EXPECT_EQ(outcodeFloat(c.x, c.y), c.code);
        EXPECT_EQ(insideInt(xi, yi), c.insideInt);
        EXPECT_EQ(insideFloat(c.x, c.y), c.insideFloat);
    }
    // Between the last column and the next, the float forms differ.
    EXPECT_EQ(outcodeFloat(511.5f, 10.0f), 2);
    EXPECT_EQ(insideFloat(511.5f, 10.0f), 0);
    EXPECT_EQ(outcodeFloat(-0.5f, 10.0f), 1);
}

TEST(DrawLineValue, StepsAlongTheLongerAxisIncludingBothEnds)
{
    struct Case {
        int x0, y0, x1, y1;
        std::vector<std::pair<int, int>> pixels;
    };
    // The pixel count is the longer axis's length plus one. The first case steps 8 in x and 2 in
    // y, so it draws 9 pixels, with y rising at x = 14 and x = 18. Ends are clamped first, so (-3,
    // -3) to (0, 0) collapses to one point and draws nothing.
    const std::vector<Case> cases = {
        {10, 10, 18, 12, {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 11}, {15, 11}, {16, 11}, {17, 11}, {18, 12}}},
        {10, 10, 12, 18, {{10, 10}, {10, 11}, {10, 12}, {10, 13}, {11, 14}, {11, 15}, {11, 16}, {11, 17}, {12, 18}}},
        {5, 5, 5, 5, {}},
        // Ends forced into the buffer: both become (0, 0).
        {-3, -3, 0, 0, {}},
        {-3, 2, 3, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
        {510, 383, 900, 383, {{510, 383}, {511, 383}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << ", " << c.y0 << " - " << c.x1 << ", " << c.y1);
        GuardedPixels p(512, 384, kBlack);
        drawLineValue(p.data(), c.x0, c.y0, c.x1, c.y1, 0x123456u, 512, 384);
        PixelMap expected;
        for (const auto& xy : c.pixels) {
            expected[xy] = 0x123456u;
        }
        EXPECT_EQ(changedPixels(p, kBlack), expected);
        EXPECT_TRUE(p.guardsIntact());
    }
    // Corner to corner of a small buffer.
    GuardedPixels small(20, 10, kBlack);
    // The ends clamp to (0, 0) and (19, 9). Then x is the longer axis with 19 steps, giving 20
    // pixels.
    drawLineValue(small.data(), -100, -100, 100, 100, 1u, 20, 10);
    EXPECT_EQ(changedPixels(small, kBlack).size(), 20u);
    EXPECT_TRUE(small.guardsIntact());
}

TEST(DrawLineAdd, AddsTheColourScaledByIntensityWithSaturation)
{
    struct Case {
        uint32_t colour;
        int intensity;
        uint32_t expected;
    };
    // The background is 0x10 per byte. At intensity 128, red adds 255 * 128 / 256 = 127, giving
    // 0x8F, and green adds 64, giving 0x50. At 300, red saturates at 0xFF and green adds 150,
    // giving 0xA6. A negative intensity leaves the pixel unchanged, and the top byte is never
    // changed.
    const Case cases[] = {
        {0x00FF8000u, 128, 0x108F5010u},
        {0x00FF8000u, 300, 0x10FFA610u},
        {0x00FF8000u, -40, 0x10101010u},
        {0x00FFFFFFu, 256, 0x10FFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intensity);
        GuardedPixels p(512, 384, 0x10101010u);
        drawLineAdd(p.data(), 10, 10, 20, 10, c.colour, c.intensity, 512, 384);
        EXPECT_EQ(p.at(15, 10), c.expected);
        EXPECT_EQ(p.at(15, 11), 0x10101010u);
    }
}

TEST(ThickLines, ClampedFormDrawsWhatTheClippedOneDoes)
{
    struct Case {
        int x0, y0, x1, y1, bw, bh;
    };
    // The cases include a reversed line, an end far off the frame, a single point, and uneven
    // brush sizes.
    const Case cases[] = {
        {10, 10, 20, 20, 1, 1},   {20, 20, 10, 10, 1, 1}, {600, 10, 100, 500, 6, 6},
        {-50, -50, 300, 30, 4, 2}, {5, 5, 5, 5, 3, 3},    {0, 0, 511, 383, 2, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << ", " << c.y0 << " - " << c.x1 << ", " << c.y1);
        GuardedPixels clipped(512, 384, kBlack);
        GuardedPixels clamped(512, 384, kBlack);
        drawThickLine(clipped.data(), c.x0, c.y0, c.x1, c.y1, 7u, 512, 384, c.bw, c.bh);
        drawThickLineClamped(clamped.data(), c.x0, c.y0, c.x1, c.y1, 7u, 512, 384, c.bw, c.bh);
        EXPECT_EQ(changedPixels(clamped, kBlack), changedPixels(clipped, kBlack));
    }
    // A brush wider than the frame, or a target smaller than it, loses what
    // lies outside.
    GuardedPixels small(100, 50, kBlack);
    // These cases pair a target smaller than the frame with brushes wider than it, including
    // INT_MAX by a negative height; only the guards are checked.
    drawThickLineClamped(small.data(), 0, 0, 511, 383, 7u, 100, 50, 8, 8);
    drawThickLineClamped(small.data(), 0, 0, 50, 40, 7u, 100, 50, 600, 600);
    drawThickLineClamped(small.data(), 0, 0, 50, 40, 7u, 100, 50, INT_MAX, -5);
    EXPECT_TRUE(small.guardsIntact());
}

TEST(ThickLines, DepthFormStepsItsDepthAndKeepsNearerPixels)
{
    // The buffer is indexed y * 512 + x. The preset -100 is nearer than the line's depths, so that
    // one pixel and its depth are kept.
    clearDepthBuffer();
    depthBuffer[10 * 512 + 15] = -100.0f;
    GuardedPixels p(512, 384, kBlack);
    // Depth runs from 0 to 10 over 10 steps, so the pixel at x = 10 + k gets depth k.
    drawThickLineDepth(p.data(), 10, 10, 0.0f, 20, 10, 10.0f, 9u, 512, 384, 1, 1);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        if (k == 5) {
            EXPECT_EQ(p.at(15, 10), kBlack);
            EXPECT_EQ(depthBuffer[10 * 512 + 15], -100.0f);
        } else {
            EXPECT_EQ(p.at(10 + k, 10), 9u);
            EXPECT_EQ(depthBuffer[10 * 512 + 10 + k], static_cast<float>(k));
        }
    }
    // The far end is not stamped.
    EXPECT_EQ(p.at(20, 10), kBlack);
    GuardedPixels wide(600, 400, kBlack);
    // The brush is 700 wide on a 600 by 400 target; only the guards are checked.
    drawThickLineDepth(wide.data(), 0, 0, 0.0f, 599, 399, 1.0f, 9u, 600, 400, 700, 3);
    EXPECT_TRUE(wide.guardsIntact());
}

} // namespace
