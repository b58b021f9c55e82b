/*
 * Tests the alternative triangle and span fillers against a guarded 512 x 384 frame, the shared
 * float depth buffer, the shared edge and span tables, and an integer depth buffer. Each test
 * draws through one variant, then reads back pixels, depth cells or table entries to show how that
 * variant differs: clamped or affine texture lookup, depth ignored or written as one constant,
 * spans without widening, a fixed-point triangle shifted right, and integer depth sizing. SetUp
 * clears the float depth buffer before each fixture test. Tests that draw twice reset the edge
 * tables or clear depth again in between, because both are shared between draws.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "render/depth_buffer.h"
#include "render/int_depth_buffer.h"
#include "render/triangle_fillers.h"
#include "render/triangle_variants.h"
#include "support/guarded_pixels.h"

namespace {

constexpr uint32_t kBackground = 0x11223344u;
constexpr uint32_t kColour = 0x00ABCDEFu;

// Builds a vertex from a screen position, a depth and texture coordinates; other fields keep
// whatever RenderVertex's constructor gives them.
RenderVertex at(float x, float y, float z, float u = 0.0f, float v = 0.0f)
{
    RenderVertex r;
    r.position.set(x, y, z);
    r.position.uv.set(u, v);
    return r;
}

// 16 x 2 texels, column c holding c + 1 (so none is 0 or transparent).
std::vector<uint32_t> rampTexture()
{
    std::vector<uint32_t> t(32);
    // The storage is row-major, so index i is column i % 16 and both rows hold the same ramp
    // 1..16.
    for (int i = 0; i < 32; ++i) {
        t[static_cast<size_t>(i)] = static_cast<uint32_t>(i % 16 + 1);
    }
    return t;
}

class TriangleVariants : public testing::Test {
protected:
    void SetUp() override { clearDepthBuffer(); }

    // gtest builds a new fixture for each test, so every test starts from an untouched frame
    // filled with kBackground.
    GuardedPixels frame{512, 384, kBackground};
};

TEST_F(TriangleVariants, ClampedTexturingHoldsTheEdgeTexelsAndIgnoresDepth)
{
    const std::vector<uint32_t> texture = rampTexture();
    struct Case {
        float u;
        uint32_t expected;
    };
    // u is the same at all three corners, so the whole triangle samples one column: -0.5 and -1000
    // clamp to the first texel (1), 1.5 clamps to the last (16), and 0.5 * 16 = column 8, which
    // holds 9.
    const Case cases[] = {{-0.5f, 1}, {0.5f, 9}, {1.5f, 16}, {-1000.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        // A fresh frame per case keeps one case's pixels out of the next case's checks.
        GuardedPixels p(512, 384, kBackground);
        resetEdgeTables();
        // Depth nearer than anything: the clamped filler does not look.
        depthBuffer[20 * 512 + 20] = -1e30f;
        // A right triangle with 50-pixel legs at the top left; pixel (20, 20) is well inside it.
        const RenderVertex corners[3] = {at(10, 10, -2.0f, c.u, 0.25f), at(60, 10, -2.0f, c.u, 0.25f),
                                         at(10, 60, -2.0f, c.u, 0.25f)};
        drawTexturedTriangleClamped(p.data(), 512, 384, corners, texture.data(), 16, 2);
        EXPECT_EQ(p.at(20, 20), c.expected);
        // The sentinel depth is still in place, so the clamped filler neither tested nor wrote
        // depth.
        EXPECT_EQ(depthBuffer[20 * 512 + 20], -1e30f);
        // The shared edge tables are not the ones it uses.
        EXPECT_EQ(leftEdges[20].position.x, 512.0f);
    }
}

TEST_F(TriangleVariants, AffineTexturingIsLinearOnScreenAndLeavesTexelsOutsideTheTexture)
{
    const std::vector<uint32_t> texture = rampTexture();
    // Row 100 from u = 0 at z = -1 to u = 1 at z = -4: halfway across the
    // affine filler samples u = 0.5 (a little past it: column 8).
    const RenderVertex corners[3] = {at(100, 100, -1.0f, 0.0f, 0.0f), at(400, 100, -4.0f, 1.0f, 0.0f),
                                     at(100, 300, -1.0f, 0.0f, 0.0f)};
    drawTexturedTriangleAffine(frame.data(), 512, 384, corners, texture.data(), 16, 2);
    // Column 252 is 152 / 300, about 0.507, of the way along row 100, so u is about 0.507 and
    // 0.507 * 16 is about 8.1, column 8, value 9. A perspective-correct lookup would weight the
    // near end and give a smaller u.
    EXPECT_EQ(frame.at(252, 100), 9u);
    // One depth for the whole triangle: the mean of its corners' 1/z.
    const float mean = (-1.0f + -0.25f + -1.0f) / 3.0f;
    EXPECT_FLOAT_EQ(depthBuffer[100 * 512 + 252], mean);
    // A second pixel, far from the first, holds the same depth, which shows that depth is not
    // interpolated.
    EXPECT_FLOAT_EQ(depthBuffer[150 * 512 + 110], mean);

    // u from 1 to 2 lies wholly outside: nothing is drawn, no depth stored.
    GuardedPixels p(512, 384, kBackground);
    clearDepthBuffer();
    const RenderVertex outside[3] = {at(10, 10, -2.0f, 1.0f, 0.0f), at(60, 10, -2.0f, 2.0f, 0.0f),
                                     at(10, 60, -2.0f, 1.5f, 0.0f)};
    drawTexturedTriangleAffine(p.data(), 512, 384, outside, texture.data(), 16, 2);
    EXPECT_EQ(p.countOtherThan(kBackground), 0);
    EXPECT_EQ(depthBuffer[20 * 512 + 20], kDepthEmpty);
}

TEST_F(TriangleVariants, AffineEdgeScanStoresTextureCoordinatesNotOverZ)
{
    resetEdgeTables();
    // A sentinel z shows whether the affine scan writes depth into the edge table at all.
    leftEdges[12].position.z = 42.0f;
    const RenderVertex a = at(100, 10, -2.0f, 0.5f, 1.0f);
    const RenderVertex b = at(200, 20, -4.0f, 1.0f, 0.0f);
    // The edge runs from (100, 10) to (200, 20), so row 12 is 0.2 of the way: x = 100 + 0.2 * 100
    // = 120, u = 0.5 + 0.2 * 0.5 = 0.6, v = 1 - 0.2 = 0.8, stored as plain values rather than
    // divided by z.
    scanEdgeAffine(leftEdges, rightEdges, &a, &b);
    EXPECT_FLOAT_EQ(leftEdges[12].position.x, 120.0f);
    EXPECT_FLOAT_EQ(leftEdges[12].position.uv.x, 0.6f);
    EXPECT_FLOAT_EQ(leftEdges[12].position.uv.y, 0.8f);
    EXPECT_EQ(leftEdges[12].position.z, 42.0f);
}

TEST_F(TriangleVariants, SpanTableFormsWithoutOffsets)
{
    // fillTriangleFlat widens row 10 to 9..19; without offsets it is 10..19.
    fillTriangleFlatFloat(frame.data(), 512, 384, 10, 10, 20, 10, 10, 20, kColour);
    EXPECT_EQ(spanTable[10].xLeft, 10);
    EXPECT_EQ(spanTable[10].xRight, 20);
    // xRight is exclusive: column 20 stays background while column 19 is filled.
    EXPECT_EQ(frame.at(9, 10), kBackground);
    EXPECT_EQ(frame.at(10, 10), kColour);
    EXPECT_EQ(frame.at(19, 10), kColour);
    EXPECT_EQ(frame.at(20, 10), kBackground);

    // Float corners: rows trunc(10.2) .. trunc(20.2) - 1, ends truncated.
    spanTable[20] = {-7, -7};
    // At row 15 the hypotenuse from (30.5, 10.2) to (10.5, 20.2) is at x = 30.5 - 20 * 4.8 / 10 =
    // 20.9, which truncates to the expected 20.
    const RenderVertex corners[3] = {at(10.5f, 10.2f, 0.0f), at(30.5f, 10.2f, 0.0f), at(10.5f, 20.2f, 0.0f)};
    fillTriangleFloat(corners);
    EXPECT_EQ(spanTable[10].xLeft, 10);
    EXPECT_EQ(spanTable[10].xRight, 30);
    EXPECT_EQ(spanTable[15].xRight, 20);
    // The last row written is trunc(20.2) - 1 = 19, so the sentinel in row 20 survives.
    EXPECT_EQ(spanTable[20].xLeft, -7);
}

TEST_F(TriangleVariants, DepthRowSegmentInterpolatesTestsAndStoresItsDepth)
{
    depthBuffer[50 * 512 + 14] = -10.0f; // nearer than the segment there
    // Arguments are pixels, width, height, x0, x1, y, z0, z1 and colour; here x0 > x1 and z0 > z1.
    drawHLineDepth(frame.data(), 512, 384, 20, 10, 50, 2.0f, 1.0f, kColour);
    // Ends swapped: column 10 has z = 1 and each column adds 0.1.
    EXPECT_FLOAT_EQ(depthBuffer[50 * 512 + 10], 1.0f);
    // 1 + 5 * 0.1 = 1.5; the step is the depth difference of 1 spread over the 10 columns.
    EXPECT_FLOAT_EQ(depthBuffer[50 * 512 + 15], 1.5f);
    // The preset depth at column 14 makes the segment skip that pixel, while column 20, the far
    // end, is never drawn.
    EXPECT_EQ(frame.at(14, 50), kBackground);
    EXPECT_EQ(frame.at(19, 50), kColour);
    EXPECT_EQ(frame.at(20, 50), kBackground);

    // The record form draws the same.
    GuardedPixels p(512, 384, kBackground);
    clearDepthBuffer();
    depthBuffer[50 * 512 + 14] = -10.0f;
    HLineDepth line;
    line.pixels = p.data();
    line.width = 512;
    line.height = 384;
    line.x0 = 20;
    line.x1 = 10;
    line.y = 50;
    line.z0 = 2.0f;
    line.z1 = 1.0f;
    line.colour = kColour;
    drawHLineDepth(line);
    // Every column of row 50 must match the argument form, including the skipped pixel and the end
    // column.
    for (int x = 0; x < 512; ++x) {
        ASSERT_EQ(p.at(x, 50), frame.at(x, 50)) << x;
    }
}

TEST_F(TriangleVariants, FixedPointDepthTriangleSitsTwoColumnsRight)
{
    const RenderVertex corners[3] = {at(100, 10, -2.0f), at(200, 10, -2.0f), at(100, 110, -2.0f)};
    fillTriangleDepthFixed(frame.data(), 512, 384, corners, kColour);
    // The triangle's left edge is at x = 100, but the first filled column is 102, and rows run
    // from 10 up to but not including 110.
    EXPECT_EQ(frame.at(101, 50), kBackground);
    EXPECT_EQ(frame.at(102, 50), kColour);
    EXPECT_EQ(frame.at(102, 109), kColour);
    EXPECT_EQ(frame.at(102, 110), kBackground);
    // This filler writes its depth into the shared float buffer, not into an integer one.
    EXPECT_FLOAT_EQ(depthBuffer[50 * 512 + 102], -2.0f);
}

TEST_F(TriangleVariants, FixedPointTexturedTriangleUsesItsIntegerDepthBuffer)
{
    const std::vector<uint32_t> texture = rampTexture();
    const RenderVertex far[3] = {at(10, 10, -8.0f, 0.5f, 0.0f), at(60, 10, -8.0f, 0.5f, 0.0f),
                                 at(10, 60, -8.0f, 0.5f, 0.0f)};
    const RenderVertex nearer[3] = {at(10, 10, -2.0f, 0.25f, 0.0f), at(60, 10, -2.0f, 0.25f, 0.0f),
                                    at(10, 60, -2.0f, 0.25f, 0.0f)};
    // Without its buffer nothing is drawn.
    allocSpanIntDepthBuffer(0, 0);
    // With a zero-sized integer buffer the fixed-point textured filler draws nothing at all.
    drawTexturedTriangleFixed(frame.data(), 512, 384, far, texture.data(), 16, 2);
    EXPECT_EQ(frame.countOtherThan(kBackground), 0);

    allocSpanIntDepthBuffer(512, 384);
    drawTexturedTriangleFixed(frame.data(), 512, 384, far, texture.data(), 16, 2);
    // u = 0.5 gives column 8, value 9, and the stored integer depth is z * 256 = -8 * 256.
    EXPECT_EQ(frame.at(20, 20), 9u);
    EXPECT_EQ(spanIntDepthBuffer[20 * 512 + 20], -8 * 256);
    // Nearer (greater z) draws over it; farther does not.
    drawTexturedTriangleFixed(frame.data(), 512, 384, nearer, texture.data(), 16, 2);
    // The nearer triangle samples u = 0.25, column 4, value 5.
    EXPECT_EQ(frame.at(20, 20), 5u);
    drawTexturedTriangleFixed(frame.data(), 512, 384, far, texture.data(), 16, 2);
    EXPECT_EQ(frame.at(20, 20), 5u);
    // A count far beyond the buffer's size still resets every cell to kIntDepthEmpty.
    clearSpanIntDepthBuffer(INT_MAX);
    EXPECT_EQ(spanIntDepthBuffer[20 * 512 + 20], kIntDepthEmpty);
    // No drawing strayed into the guard areas around the frame.
    EXPECT_TRUE(frame.guardsIntact());
}

TEST(IntDepthBuffer, AllocatesOnlySizesThatFitAndClearsNoMoreThanItHas)
{
    struct Case {
        int w, h, cells;
    };
    // Zero or negative sizes give no buffer, and 70000 * 70000 exceeds INT_MAX, so that request is
    // refused as well; 3 x 2 gives 6 cells.
    const Case cases[] = {{512, 384, 512 * 384}, {0, 10, 0}, {-1, 5, 0}, {70000, 70000, 0}, {3, 2, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        allocIntDepthBuffer(c.w, c.h);
        ASSERT_EQ(intDepthBufferCells, c.cells);
        EXPECT_EQ(intDepthBuffer == nullptr, c.cells == 0);
        for (int i = 0; i < c.cells; ++i) {
            ASSERT_EQ(intDepthBuffer[i], kIntDepthEmpty);
        }
    }
    // The loop left the 3 x 2 buffer in place, so cells 0 and 5 are its first and last.
    intDepthBuffer[0] = 5;
    intDepthBuffer[5] = 5;
    // A count of 1 clears only the first cell.
    clearIntDepthBuffer(1);
    EXPECT_EQ(intDepthBuffer[0], kIntDepthEmpty);
    EXPECT_EQ(intDepthBuffer[5], 5);
    // A count of 1000 is cut to the 6 cells the buffer has.
    clearIntDepthBuffer(1000);
    EXPECT_EQ(intDepthBuffer[5], kIntDepthEmpty);
    allocIntDepthBuffer(0, 0);
    // Clearing after a zero-sized allocation, when the pointer is null, must leave nothing to
    // touch.
    clearIntDepthBuffer(1000);
}

} // namespace
