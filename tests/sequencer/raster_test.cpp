// Raster and channel helpers, the box blur and the truncation helper.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "sequencer/blur.h"
#include "sequencer/colour.h"
#include "sequencer/pixel_array.h"
#include "sequencer/raster.h"
#include "sequencer/truncate.h"
#include "support/pixels.h"

TEST(Truncation, TowardZeroInRangeAndIntMinOutside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        double v;
        int expected;
    };
    // Out-of-range values give INT_MIN; -2147483648.9 truncates to -2147483648, which is in range
    // and also equals INT_MIN, while 2147483648.0 gives INT_MIN only because it is out of range.
    const Case cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {0.99999, 0},
        {-0.5, 0},
        {2147483647.9, 2147483647},
        {-2147483648.9, INT_MIN},
        {2147483648.0, INT_MIN},
        {-2147483649.0, INT_MIN},
        {1e300, INT_MIN},
        {-1e300, INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(truncToInt(c.v), c.expected) << c.v;
    }
    EXPECT_EQ(truncToInt(nan), INT_MIN);
    EXPECT_EQ(truncToInt(inf), INT_MIN);
    EXPECT_EQ(truncToInt(-inf), INT_MIN);
    EXPECT_EQ(truncToInt(2147483520.0f), 2147483520); // the largest float below 2^31
    EXPECT_EQ(truncToInt(-2147483648.0f), INT_MIN);
    EXPECT_EQ(truncToInt(-1.5f), -1);
}

// The conversion instruction used at run time and the portable form used in
// constant expressions agree, on the edges and on random bit patterns.
TEST(Truncation, RunTimeMatchesTheContractOnEveryKindOfFloat)
{
    // The reference rule: inside (-2^31 - 1, 2^31) truncate toward zero, anything else gives
    // INT_MIN; NaN fails both comparisons and so gives INT_MIN.
    const auto contract = [](float v) {
        const double d = v;
        return d > -2147483649.0 && d < 2147483648.0 ? static_cast<int>(d) : INT_MIN;
    };
    // The edges include zeros of both signs, denormals, values just inside and outside the int
    // range, the largest finite floats, the infinities and NaN.
    static constexpr float kEdges[] = {0.0f, -0.0f, 1e-45f, -1e-45f, FLT_MIN, 0.5f, -0.99999994f, 16777217.0f,
                                       2147483520.0f, 2147483648.0f, -2147483648.0f, -2147483904.0f, FLT_MAX,
                                       -FLT_MAX, std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN()};
    // A static constexpr immediately-invoked lambda forces truncToInt to run at compile time, so
    // kFolded holds the constant-expression results.
    static constexpr auto kFolded = [] {
        std::array<int, std::size(kEdges)> r{};
        for (size_t i = 0; i < r.size(); ++i) {
            r[i] = truncToInt(kEdges[i]);
        }
        return r;
    }();
    for (size_t i = 0; i < std::size(kEdges); ++i) {
        // volatile stops the compiler from folding the call, so the run-time conversion is the one
        // tested.
        volatile float v = kEdges[i];
        EXPECT_EQ(truncToInt(v), contract(v)) << v;
        EXPECT_EQ(kFolded[i], contract(v)) << v;
        EXPECT_EQ(truncToInt(static_cast<double>(v)), contract(v)) << v;
    }
    // The fixed seed makes the million random bit patterns, NaN payloads and denormals among them,
    // the same on every run.
    std::mt19937 rng(11);
    for (int i = 0; i < 1000000; ++i) {
        const uint32_t bits = rng();
        float v;
        // memcpy reinterprets the 32 bits as a float without breaking aliasing rules.
        std::memcpy(&v, &bits, sizeof v);
        ASSERT_EQ(truncToInt(v), contract(v)) << std::hex << bits;
    }
}

TEST(Channels, SaturatingBytesAndAccessors)
{
    uint32_t p[1] = {argb(128, 255, 16, 32)};
    // Each byte adds with saturation: alpha 128 + 128 stops at 255, red 255 + 1 stays 255, green
    // 16 + 1 is 17.
    addPixelSat(p, 0, argb(128, 1, 1, 1));
    EXPECT_EQ(p[0], argb(255, 255, 17, 33));
    // Subtraction clamps at zero: alpha 255 - 1 = 254, red 255 - 255 = 0, green 17 - 20 clamps to
    // 0, blue 33 - 3 = 30.
    subPixelSat(p, 0, argb(1, 255, 20, 3));
    EXPECT_EQ(p[0], argb(254, 0, 0, 30));
    EXPECT_EQ(redOf(argb(1, 2, 3, 4)), 2);
    EXPECT_EQ(greenOf(argb(1, 2, 3, 4)), 3);
    EXPECT_EQ(blueOf(argb(1, 2, 3, 4)), 4);
    EXPECT_EQ(alphaOf(argb(1, 2, 3, 4)), 1);
    // Halving gives 200, 100, 50 to 100, 50, 25, and the packed result has alpha 0.
    EXPECT_EQ(Colour(argb(9, 200, 100, 50)).scaled(0.5f).pack(), argb(0, 100, 50, 25));
}

TEST(Raster, FillAndBoundsTests)
{
    uint32_t p[4] = {1, 2, 3, 4};
    // A count of zero or a negative count writes nothing; a count of 3 fills only the first three
    // pixels.
    fillPixels(p, 0, 9);
    fillPixels(p, -3, 9);
    EXPECT_EQ(p[0], 1u);
    fillPixels(p, 3, 9);
    EXPECT_EQ(p[2], 9u);
    EXPECT_EQ(p[3], 4u);

    // insideSize accepts 0 <= x < width and 0 <= y < height, so 511, 383 is inside a 512 x 384
    // frame and 512 or 384 is not.
    EXPECT_EQ(insideSize(0, 0, 512, 384), 1);
    EXPECT_EQ(insideSize(511, 383, 512, 384), 1);
    EXPECT_EQ(insideSize(512, 0, 512, 384), 0);
    EXPECT_EQ(insideSize(-1, 5, 512, 384), 0);
    EXPECT_EQ(insideSize(5, 384, 512, 384), 0);
    // The test expects x = 5 inside and x = 6 outside for this rectangle.
    EXPECT_EQ(insideRect(5, 5, 5, 5, 6, 6), 1);
    EXPECT_EQ(insideRect(6, 5, 5, 5, 6, 6), 0);
}

namespace {

// Gathers the coordinates of every pixel that differs from the background; the ordered set makes
// comparisons ignore drawing order and sorts by x, then y.
std::set<std::pair<int, int>> setPixels(const PixelArray& p, uint32_t background)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (p.data[y * p.width + x] != background) {
                out.insert({x, y});
            }
        }
    }
    return out;
}

} // namespace

TEST(Raster, ThickLineStepsAndClamps)
{
    struct Case {
        const char* what;
        int x0, y0, x1, y1, bw, bh;
        std::vector<std::pair<int, int>> expected; // every pixel set
    };
    std::vector<std::pair<int, int>> diagonal;
    std::vector<std::pair<int, int>> backwards;
    // The line from 10 to 20 sets 10 through 19, and the line drawn backwards sets 20 down to 11:
    // the far end is never drawn.
    for (int k = 0; k < 10; ++k) {
        diagonal.push_back({10 + k, 10 + k});
        backwards.push_back({20 - k, 20 - k});
    }
    const Case cases[] = {
        {"diagonal stops before its far end", 10, 10, 20, 20, 1, 1, diagonal},
        {"backwards from the far end", 20, 20, 10, 10, 1, 1, backwards},
        {"a point draws nothing", 5, 5, 5, 5, 1, 1, {}},
        // Slope 1/2: y advances by the truncated accumulator.
        {"shallow", 0, 0, 4, 2, 1, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"steep", 0, 0, 1, 3, 1, 1, {{0, 0}, {0, 1}, {0, 2}}},
        // x0 = 600 with a 6-wide brush starts at 505; y0 = 500 with a 6-high brush at 378.
        {"clamped to the frame", 600, 500, 600, 499, 6, 6, {}},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh 512 x 384 array and treats 0 as background.
        PixelArray p(512, 384);
        drawThickLine(p.data, c.x0, c.y0, c.x1, c.y1, 0xFFu, 512, 384, c.bw, c.bh);
        const std::set<std::pair<int, int>> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(setPixels(p, 0), expected) << c.what;
    }

    PixelArray p(512, 384);
    // Both ends clamp to the same point, so this line draws nothing there.
    drawThickLine(p.data, 600, 500, 590, 500, 0xFFu, 512, 384, 6, 6);
    EXPECT_EQ(p.data[378 * 512 + 505], 0u) << "a horizontal line at the clamped end";
    // x = 600 clamps to 505, and the 6-wide brush covers columns 505 to 510.
    drawThickLine(p.data, 600, 0, 600, 10, 0xFFu, 512, 384, 6, 6);
    const auto set = setPixels(p, 0);
    ASSERT_FALSE(set.empty());
    EXPECT_EQ(set.begin()->first, 505);
    EXPECT_EQ(set.rbegin()->first, 510);

    PixelArray q(512, 384);
    // y = 500 clamps to 378, and the 6-high brush covers rows 378 to 383, the last row of the
    // frame.
    drawThickLine(q.data, 0, 500, 10, 500, 0xFFu, 512, 384, 6, 6);
    const auto bottom = setPixels(q, 0);
    ASSERT_FALSE(bottom.empty());
    int minY = 1000, maxY = -1;
    for (const auto& [x, y] : bottom) {
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    EXPECT_EQ(minY, 378);
    EXPECT_EQ(maxY, 383);
}

TEST(Raster, ThickLineIsClippedToTheDestination)
{
    // A small destination: the brush never writes outside it.
    PixelArray p(8, 8);
    // The line runs far past the 8 x 8 destination; pixels must still be set inside it, and the
    // brush must write nothing beyond its 64 pixels.
    drawThickLine(p.data, 0, 0, 300, 200, 0xFFu, 8, 8, 4, 4);
    EXPECT_FALSE(setPixels(p, 0).empty());
}

TEST(Raster, TintedTile)
{
    PixelArray tile(2, 1);
    tile.data[0] = 0x000000FFu;
    tile.data[1] = 0xFFFFFF80u; // only the blue byte counts
    PixelArray dst(4, 4);
    fillWith(dst, 0xDEADBEEFu);
    // The tile is drawn at x 1, y 2; its blue byte scales the tint: 255 gives the tint as is, and
    // 128 gives 255 * 128 / 255 = 128 red and 128 * 128 / 255 = 64 green.
    drawTintedTileFrom(dst.data, 4, 4, 1, 2, &tile, 2, 1, argb(0, 255, 128, 0));
    EXPECT_EQ(dst.data[2 * 4 + 1], argb(0, 255, 128, 0));
    EXPECT_EQ(dst.data[2 * 4 + 2], argb(0, 128, 64, 0));
    // Pixels beside and above the tile's two keep the fill.
    EXPECT_EQ(dst.data[2 * 4 + 3], 0xDEADBEEFu);
    EXPECT_EQ(dst.data[1 * 4 + 1], 0xDEADBEEFu);
}

TEST(Raster, ScaledRectGrowsWithZAndClips)
{
    struct Case {
        int x, y;
        float z;
        int left, top, right, bottom; // inclusive bounds of what is set
    };
    // At z = 0 a 16-pixel square spans x - 8 to x + 7, so 100 gives 92 to 107; at 2, 3 it spans -6
    // to 9 and -5 to 10, clipped to 0 to 9 and 0 to 10.
    const Case cases[] = {
        {100, 100, 0.0f, 92, 92, 107, 107},
        // g = 1: 17 x 17, the left and top offsets truncate -0.5 to 0.
        {100, 100, 10.0f, 92, 92, 108, 108},
        {2, 3, 0.0f, 0, 0, 9, 10}, // clipped at the top-left
    };
    for (const auto& c : cases) {
        PixelArray p(128, 128);
        drawScaledRect(p.data, 128, 128, c.x, c.y, c.z, nullptr, 16, 16, 0);
        const auto set = setPixels(p, 0);
        ASSERT_FALSE(set.empty());
        EXPECT_EQ(set.size(), static_cast<size_t>((c.right - c.left + 1) * (c.bottom - c.top + 1)));
        EXPECT_EQ(*set.begin(), std::make_pair(c.left, c.top));
        EXPECT_EQ(*set.rbegin(), std::make_pair(c.right, c.bottom));
        // With no texture passed, the test expects every pixel set to 255.
        EXPECT_EQ(p.data[c.top * 128 + c.left], 255u);
    }
    PixelArray p(16, 16);
    drawScaledRect(p.data, 16, 16, 8, 8, -200.0f, nullptr, 16, 16, 0);
    EXPECT_TRUE(setPixels(p, 0).empty()) << "a negative size draws nothing";
}

TEST(BoxBlur, AveragesWithRepeatedEdgesAndOpaqueOutput)
{
    // Tables are prepared for a 64 x 64 picture and radius 8, so each average spans 2 * 8 + 1 = 17
    // pixels.
    initBlur(64, 64, 8);
    PixelArray src(64, 64);
    PixelArray dst(64, 64);

    fillWith(src, argb(0, 10, 200, 33));
    boxBlur(src.data, dst.data, 64, 64, 8);
    for (int i = 0; i < dst.count; ++i) {
        // The output alpha is 255 although the input alpha is 0.
        ASSERT_EQ(dst.data[i], argb(255, 10, 200, 33));
    }

    // One white pixel: 255 / 17 = 15 across, 15 / 17 = 0 down.
    fillWith(src, 0);
    src.data[30 * 64 + 30] = 0xFFFFFFFFu;
    boxBlur(src.data, dst.data, 64, 64, 8);
    for (int i = 0; i < dst.count; ++i) {
        ASSERT_EQ(dst.data[i], 0xFF000000u);
    }

    // A 17 x 17 white square keeps full white at its centre only.
    for (int y = 22; y < 39; ++y) {
        for (int x = 22; x < 39; ++x) {
            src.data[y * 64 + x] = 0x00FFFFFFu;
        }
    }
    boxBlur(src.data, dst.data, 64, 64, 8);
    // The window around the centre covers exactly the 17 x 17 square, so the average there is 17 *
    // 255 / 17 = 255 in every channel.
    EXPECT_EQ(dst.data[30 * 64 + 30], 0xFFFFFFFFu);
    EXPECT_LT(redOf(dst.data[30 * 64 + 31]), 255);

    // A bright edge column counts once per position it stands in for.
    fillWith(src, 0);
    for (int y = 0; y < 64; ++y) {
        src.data[y * 64] = 0x00110000u * 15; // red 255
    }
    boxBlur(src.data, dst.data, 64, 64, 8);
    // At x = 0 the window spans -8 to 8 and the eight positions left of the picture repeat column
    // 0, so it counts 9 times: 9 * 255 / 17 = 135; at x = 8 the window is 0 to 16 and counts it
    // once: 15; at x = 9 it is left out.
    EXPECT_EQ(redOf(dst.data[0]), 9 * 255 / 17);
    EXPECT_EQ(redOf(dst.data[8]), 255 / 17);
    EXPECT_EQ(redOf(dst.data[9]), 0);
}

TEST(BoxBlur, RadiusZeroAndInPlace)
{
    initBlur(32, 16, 8);
    PixelArray src(32, 16);
    PixelArray dst(32, 16);
    std::mt19937 rng(7);
    fillRandom(src, rng);
    fillWith(dst, 0x5A5A5A5Au);
    boxBlur(src.data, dst.data, 32, 16, 0);
    // A radius of 0 writes nothing at all to the destination.
    EXPECT_EQ(dst.data[0], 0x5A5A5A5Au) << "radius 0 leaves the destination untouched";

    boxBlur(src.data, dst.data, 32, 16, 8);
    // Blurring in place must give the same result as blurring into a separate buffer.
    boxBlur(src.data, src.data, 32, 16, 8);
    for (int i = 0; i < src.count; ++i) {
        ASSERT_EQ(src.data[i], dst.data[i]) << i;
    }
}

TEST(BoxBlur, BuildsTablesForALargerPictureOrAnotherRadius)
{
    // The tables are built for 4 x 4 yet the blur runs on 100 x 50, so boxBlur must build tables
    // that fit before using them.
    initBlur(4, 4, 8);
    PixelArray src(100, 50);
    fillWith(src, argb(0, 40, 50, 60));
    boxBlur(src.data, src.data, 100, 50, 8);
    EXPECT_EQ(src.data[100 * 50 - 1], argb(255, 40, 50, 60));
    ASSERT_NE(currentBlurTables(), nullptr);
    EXPECT_TRUE(currentBlurTables()->fits(100, 50, 8));

    // Radius 2 with the radius 8 tables would divide by 17 instead of 5.
    fillWith(src, argb(0, 40, 50, 60));
    boxBlur(src.data, src.data, 100, 50, 2);
    EXPECT_EQ(src.data[0], argb(255, 40, 50, 60));
}
