#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "render/depth_buffer.h"
#include "render/edge_scan.h"
#include "render/triangle_fillers.h"
#include "support/guarded_pixels.h"

namespace {

constexpr uint32_t kBackground = 0x11223344u;
constexpr uint32_t kColour = 0x00ABCDEFu;

RenderVertex at(float x, float y, float z, float u = 0.0f, float v = 0.0f)
{
    RenderVertex r;
    r.position.set(x, y, z);
    r.position.uv.set(u, v);
    return r;
}

// The columns of one row that hold something other than the background.
std::vector<int> drawnColumns(const GuardedPixels& p, int row)
{
    std::vector<int> columns;
    for (int x = 0; x < p.width(); ++x) {
        if (p.at(x, row) != kBackground) {
            columns.push_back(x);
        }
    }
    return columns;
}

std::vector<int> range(int first, int last)
{
    std::vector<int> r;
    for (int i = first; i <= last; ++i) {
        r.push_back(i);
    }
    return r;
}

class TriangleFillers : public testing::Test {
protected:
    void SetUp() override { clearDepthBuffer(); }

    GuardedPixels frame{512, 384, kBackground};
};

TEST_F(TriangleFillers, ScanEdgeCoversTheRowsOfItsEndsWithoutSubPixelCorrection)
{
    struct Case {
        float ay, by;
        int first, last; // rows written, last < first for none
    };
    const Case cases[] = {
        {10.7f, 20.2f, 10, 19},
        {10.2f, 20.7f, 10, 20},
        {30.0f, 30.0f, 30, 30},  // horizontal: one row, from a alone
        {20.0f, 10.0f, 0, -1},   // upward: nothing
        {-5.5f, 3.2f, 0, 3},     // rows above the table are stepped over
        {380.5f, 400.0f, 380, 383},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ay << " -> " << c.by);
        resetEdgeTables();
        const RenderVertex a = at(100.0f, c.ay, -2.0f, 0.5f, 1.0f);
        const RenderVertex b = at(200.0f, c.by, -4.0f, 1.0f, 0.0f);
        scanEdge(leftEdges, rightEdges, &a, &b);
        const float dx = 100.0f / (c.by - c.ay);
        for (int r = 0; r < kRenderHeight; ++r) {
            const bool written = r >= c.first && r <= c.last;
            ASSERT_EQ(leftEdges[r].position.x != 512.0f, written) << r;
            ASSERT_EQ(rightEdges[r].position.x != 0.0f, written) << r;
        }
        if (c.last >= c.first) {
            const RenderVertex& first = leftEdges[c.first];
            if (c.ay >= 0.0f) {
                // The first row gets a's values exactly: x, 1/z, u/z, v/z.
                EXPECT_EQ(first.position.x, 100.0f);
                EXPECT_EQ(first.position.z, -0.5f);
                EXPECT_EQ(first.position.uv.x, -0.25f);
                EXPECT_EQ(first.position.uv.y, -0.5f);
            } else {
                // Row 0 after five steps from row -5.
                EXPECT_FLOAT_EQ(first.position.x, 100.0f + 5.0f * dx);
            }
        }
    }
}

TEST_F(TriangleFillers, TablesHoldOnlyTheLastTrianglesRows)
{
    // Both reach left of the frame, so their edges go through the tables.
    const RenderVertex first[3] = {at(-10, 10, -2.0f), at(300, 50, -2.0f), at(40, 100, -2.0f)};
    const RenderVertex second[3] = {at(-10, 200.5f, -2.0f), at(120, 200.5f, -2.0f), at(100, 210.5f, -2.0f)};
    fillTriangleDepth(frame.data(), 512, 384, first, kColour);
    fillTriangleDepth(frame.data(), 512, 384, second, kColour);
    // As if every row had been reset before the second triangle's edges.
    for (int r = 0; r < kRenderHeight; ++r) {
        const bool scanned = r >= 200 && r <= 210;
        ASSERT_EQ(leftEdges[r].position.x != 512.0f, scanned) << r;
        ASSERT_EQ(rightEdges[r].position.x != 0.0f, scanned) << r;
    }
    // A table reset of one's own, then an edge straight in: the next
    // triangle's reset clears that edge's rows too.
    resetEdgeTables();
    const RenderVertex a = at(5, 300, -2.0f);
    const RenderVertex b = at(5, 320, -2.0f);
    scanEdge(leftEdges, rightEdges, &a, &b);
    fillTriangleDepth(frame.data(), 512, 384, second, kColour);
    EXPECT_EQ(leftEdges[310].position.x, 512.0f);
}

TEST_F(TriangleFillers, TopRowIsDrawnBottomRowIsNotAndSpansEndByTruncation)
{
    // Row 2 runs from L.x = 10.7 to R.x = 20.2: columns 10 to 19.
    const RenderVertex corners[3] = {at(10.7f, 2.0f, -2.0f), at(20.2f, 2.0f, -2.0f), at(10.7f, 10.0f, -2.0f)};
    fillTriangleDepth(frame.data(), 512, 384, corners, kColour);
    EXPECT_EQ(drawnColumns(frame, 2), range(10, 19));
    EXPECT_TRUE(drawnColumns(frame, 1).empty());
    EXPECT_TRUE(drawnColumns(frame, 10).empty());
    for (int row = 3; row <= 9; ++row) {
        const std::vector<int> cols = drawnColumns(frame, row);
        ASSERT_FALSE(cols.empty()) << row;
        EXPECT_EQ(cols.front(), 10) << row;
        EXPECT_LE(cols.back(), 19) << row;
    }
    EXPECT_EQ(frame.at(12, 2), kColour);
    EXPECT_EQ(depthBuffer[2 * 512 + 12], -0.5f);
    EXPECT_TRUE(frame.guardsIntact());
}

TEST_F(TriangleFillers, DepthTestKeepsTheNearerAndTheFirstOfEqualDepths)
{
    struct Case {
        float firstZ, secondZ;
        bool secondWins;
    };
    const Case cases[] = {{-2.0f, -2.0f, false}, {-4.0f, -2.0f, true}, {-2.0f, -4.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstZ << " then " << c.secondZ);
        clearDepthBuffer();
        GuardedPixels p(512, 384, kBackground);
        const RenderVertex first[3] = {at(0, 0, c.firstZ), at(100, 0, c.firstZ), at(0, 100, c.firstZ)};
        const RenderVertex second[3] = {at(0, 0, c.secondZ), at(100, 0, c.secondZ), at(0, 100, c.secondZ)};
        fillTriangleDepth(p.data(), 512, 384, first, 0x111111u);
        fillTriangleDepth(p.data(), 512, 384, second, 0x222222u);
        EXPECT_EQ(p.at(20, 20), c.secondWins ? 0x222222u : 0x111111u);
        EXPECT_EQ(depthBuffer[20 * 512 + 20], 1.0f / (c.secondWins ? c.secondZ : c.firstZ));
    }
}

// A 256 x 4 texture whose texel in column c is c | 0x00AB0000, with
// transparent and zero texels in two columns.
std::vector<uint32_t> columnTexture()
{
    std::vector<uint32_t> t(256 * 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 256; ++x) {
            t[static_cast<size_t>(y * 256 + x)] = 0x00AB0000u | static_cast<uint32_t>(x);
        }
        t[static_cast<size_t>(y * 256 + 100)] = 0xFF000000u;
        t[static_cast<size_t>(y * 256 + 101)] = 0u;
    }
    return t;
}

TEST_F(TriangleFillers, TexturedSamplesWrapByMaskAndSkipTransparentTexels)
{
    const std::vector<uint32_t> texture = columnTexture();
    struct Case {
        float u;
        uint32_t expected; // kBackground: left alone
    };
    // z = -2 keeps u / z * z exact.
    const Case cases[] = {
        {1.25f, 0x00AB0000u | 64},        {-0.25f, 0x00AB0000u | 192}, {-0.5f / 256.0f, 0x00AB0000u},
        {0.9f / 256.0f, 0x00AB0000u},     {0.5f, 0x00AB0000u | 128},   {100.5f / 256.0f, kBackground},
        {101.5f / 256.0f, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        clearDepthBuffer();
        GuardedPixels p(512, 384, kBackground);
        const RenderVertex corners[3] = {at(10, 10, -2.0f, c.u, 0.5f), at(60, 10, -2.0f, c.u, 0.5f),
                                         at(10, 60, -2.0f, c.u, 0.5f)};
        drawTexturedTriangle(p.data(), 512, 384, corners, texture.data(), 256, 4);
        EXPECT_EQ(p.at(20, 20), c.expected);
        // A transparent texel leaves the depth as well.
        EXPECT_EQ(depthBuffer[20 * 512 + 20], c.expected == kBackground ? kDepthEmpty : -0.5f);
    }
}

TEST_F(TriangleFillers, TexturedInterpolatesInPerspective)
{
    // Along row 100 the span runs from u = 0 at z = -1 to u = 1 at z = -4.
    // Halfway across the screen the perspective-correct u is 0.2, not the
    // affine 0.5.
    const std::vector<uint32_t> texture = columnTexture();
    const RenderVertex corners[3] = {at(100, 100, -1.0f, 0.0f, 0.0f), at(400, 100, -4.0f, 1.0f, 0.0f),
                                     at(100, 300, -1.0f, 0.0f, 0.0f)};
    drawTexturedTriangle(frame.data(), 512, 384, corners, texture.data(), 256, 4);
    const int column = static_cast<int>(frame.at(250, 100) & 255u);
    EXPECT_NEAR(column, 51, 1);
    EXPECT_EQ(frame.at(100, 100), 0x00AB0000u);
}

TEST_F(TriangleFillers, TextureOfAnyWidthIsReadInsideItself)
{
    // 3 x 3 is not a power of two: the mask scrambles the mapping but keeps
    // every index in the texture.
    const std::vector<uint32_t> texture = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::set<uint32_t> texels(texture.begin(), texture.end());
    for (float u : {0.0f, 0.4f, 0.99f, 5.3f, -7.7f, 1000.0f}) {
        SCOPED_TRACE(u);
        clearDepthBuffer();
        GuardedPixels p(512, 384, kBackground);
        const RenderVertex corners[3] = {at(10, 10, -2.0f, u, u), at(60, 10, -2.0f, u, 0.3f),
                                         at(10, 60, -2.0f, 0.1f, u)};
        drawTexturedTriangle(p.data(), 512, 384, corners, texture.data(), 3, 3);
        for (int y = 10; y < 60; ++y) {
            for (int x = 10; x < 60; ++x) {
                const uint32_t v = p.at(x, y);
                ASSERT_TRUE(v == kBackground || texels.count(v) == 1) << x << ", " << y;
            }
        }
    }
}

TEST_F(TriangleFillers, DegenerateTrianglesDrawNothingOrASliver)
{
    // All corners on one row: nothing.
    const RenderVertex flat[3] = {at(10, 20.2f, -2.0f), at(90, 20.7f, -2.0f), at(50, 20.5f, -2.0f)};
    fillTriangleDepth(frame.data(), 512, 384, flat, kColour);
    EXPECT_EQ(frame.countOtherThan(kBackground), 0);
    // Narrower than a pixel: the first pixel of every row, no more.
    const RenderVertex thin[3] = {at(50.5f, 10, -2.0f), at(50.5f, 20, -2.0f), at(50.7f, 15, -2.0f)};
    fillTriangleDepth(frame.data(), 512, 384, thin, kColour);
    for (int row = 10; row < 20; ++row) {
        EXPECT_EQ(drawnColumns(frame, row), std::vector<int>{50}) << row;
    }
    EXPECT_EQ(frame.countOtherThan(kBackground), 10);
}

// A triangle on the frame is filled straight from its edges, unless the
// depth cells around it show it hidden; the pixels it draws are the ones
// its edges give through the tables: random triangles of every shape
// (slivers, horizontal edges, corners on the frame's borders, on whole
// rows), each drawn over the ones before it, both ways.
TEST_F(TriangleFillers, TrianglesOnTheFrameDrawAsTheirEdgeTablesSay)
{
    std::mt19937 rng(11);
    const auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const float xs[] = {-0.5f, 0.0f, 0.25f, 511.0f, 511.5f};
    const float ys[] = {-0.99f, 0.0f, 17.0f, 100.5f, 383.0f, 383.99f};
    const auto coordinate = [&](const float* special, int count, float low, float high) {
        return pick(6) == 0 ? special[pick(count)] : uniform(low, high);
    };
    std::vector<std::array<RenderVertex, 3>> triangles(3000);
    for (auto& t : triangles) {
        const float x = uniform(-0.5f, 511.5f);
        const float y = uniform(-0.99f, 383.99f);
        const float reach = pick(3) == 0 ? 600.0f : 12.0f;
        for (RenderVertex& c : t) {
            c = at(std::clamp(x + uniform(-reach, reach), -0.5f, 511.5f),
                   std::clamp(y + uniform(-reach, reach), -0.99f, 383.99f), uniform(-300.0f, -0.05f),
                   uniform(-4.0f, 4.0f), uniform(-4.0f, 4.0f));
            if (pick(4) == 0) {
                c.position.x = coordinate(xs, 5, -0.5f, 511.5f);
            }
            if (pick(4) == 0) {
                c.position.y = coordinate(ys, 6, -0.99f, 383.99f);
            }
        }
        if (pick(5) == 0) {
            t[1].position.y = t[pick(2) * 2].position.y; // a horizontal edge
        }
        if (pick(3) == 0) {
            // Depths a few units in the last place apart: the steps' own
            // rounding is all that moves q.
            const float z = t[0].position.z;
            for (RenderVertex& c : t) {
                c.position.z = z * (1.0f + static_cast<float>(pick(9)) * 0x1p-23f);
            }
        }
    }
    const std::vector<uint32_t> texture = columnTexture();
    // Every other triangle is drawn over cells as deep as its nearest
    // corner, around its corners: only the pixels that its steps take
    // nearer than that are drawn.
    const auto behindNearestCorner = [](const RenderVertex* c) {
        float q = 1.0f / c[0].position.z;
        float left = 512.0f, right = 0.0f, top = 384.0f, bottom = 0.0f;
        for (int k = 0; k < 3; ++k) {
            q = std::min(q, 1.0f / c[k].position.z);
            left = std::min(left, c[k].position.x);
            right = std::max(right, c[k].position.x);
            top = std::min(top, c[k].position.y);
            bottom = std::max(bottom, c[k].position.y);
        }
        for (int y = std::max(static_cast<int>(top), 0); y <= std::min(static_cast<int>(bottom), 383); ++y) {
            const int last = std::min(static_cast<int>(right) + 2, 511);
            for (int x = std::max(static_cast<int>(left) - 2, 0); x <= last; ++x) {
                depthBuffer[y * 512 + x] = q;
            }
        }
    };
    const auto draw = [&](bool throughTables, GuardedPixels& p) {
        clearDepthBuffer();
        for (size_t i = 0; i < triangles.size(); ++i) {
            const RenderVertex* c = triangles[i].data();
            const bool solid = i % 4 == 0;
            if (i % 2 == 1) {
                behindNearestCorner(c);
            }
            if (!throughTables) {
                if (solid) {
                    fillTriangleDepth(p.data(), 512, 384, c, kColour);
                } else {
                    drawTexturedTriangle(p.data(), 512, 384, c, texture.data(), 256, 4);
                }
                continue;
            }
            resetEdgeTables();
            const CornerOrder o = orderByRow(c);
            scanEdge(leftEdges, rightEdges, &c[o.top], &c[o.mid]);
            scanEdge(leftEdges, rightEdges, &c[o.top], &c[o.bottom]);
            scanEdge(leftEdges, rightEdges, &c[o.mid], &c[o.bottom]);
            std::vector<SpanRun> runs;
            walkSpans(leftEdges, rightEdges, c[o.top].position.y, c[o.bottom].position.y, 384, 512,
                      [&](int row, int x0, int x1, EdgeValues from, EdgeValues step) {
                          SpanRun run{p.data() + row * 512 + x0, depthBuffer + row * 512 + x0, x1 - x0, {}, {}};
                          std::memcpy(&run.at, &from, sizeof from);
                          std::memcpy(&run.step, &step, sizeof step);
                          runs.push_back(run);
                      });
            if (solid) {
                spanKernels().solid(runs.data(), static_cast<int>(runs.size()), kColour);
            } else {
                const SpanTexture tex{texture.data(), 256, 255, 3, 256.0f, 4.0f};
                spanKernels().textured(runs.data(), static_cast<int>(runs.size()), tex);
            }
        }
        return std::vector<float>(depthBuffer, depthBuffer + 512 * 384);
    };
    GuardedPixels viaTables(512, 384, kBackground);
    const std::vector<float> tableDepth = draw(true, viaTables);
    const std::vector<float> edgeDepth = draw(false, frame);
    for (int y = 0; y < 384; ++y) {
        for (int x = 0; x < 512; ++x) {
            ASSERT_EQ(frame.at(x, y), viaTables.at(x, y)) << x << ", " << y;
        }
    }
    EXPECT_EQ(std::memcmp(edgeDepth.data(), tableDepth.data(), tableDepth.size() * sizeof(float)), 0);
    EXPECT_GT(frame.countOtherThan(kBackground), 512 * 384 / 2);
}

// A row wholly left of the frame still draws column 0 (its ends truncate
// towards it), from its own left end: not from the right-end values some
// earlier triangle left in the tables.
TEST_F(TriangleFillers, RowsLeftOfTheFrameDrawColumnZeroFromTheirOwnValues)
{
    const std::vector<uint32_t> texture = columnTexture();
    const RenderVertex left[3] = {at(-40.0f, 45.0f, -2.0f, 0.25f, 0.5f), at(-3.0f, 50.0f, -2.0f, 0.5f, 0.5f),
                                  at(-20.0f, 55.0f, -2.0f, 0.75f, 0.5f)};
    const auto drawAfter = [&](float earlierU) {
        clearDepthBuffer();
        GuardedPixels p(512, 384, kBackground);
        // Reaches left of the frame too, so its edges go through the tables.
        const RenderVertex earlier[3] = {at(-5.0f, 40.0f, -8.0f, earlierU, 0.5f),
                                         at(300.0f, 40.0f, -8.0f, earlierU, 0.5f),
                                         at(300.0f, 60.0f, -8.0f, earlierU, 0.5f)};
        drawTexturedTriangle(p.data(), 512, 384, earlier, texture.data(), 256, 4);
        drawTexturedTriangle(p.data(), 512, 384, left, texture.data(), 256, 4);
        std::vector<uint32_t> column;
        for (int y = 45; y < 55; ++y) {
            column.push_back(p.at(0, y));
        }
        return column;
    };
    const std::vector<uint32_t> first = drawAfter(0.1f);
    EXPECT_EQ(drawAfter(0.9f), first);
    // Row 50's left end lies halfway down the long edge, at x = -30 with
    // u = 0.5: column 0 takes its values, texel trunc(0.5 * 256) = 128.
    EXPECT_EQ(first[5], 0x00AB0000u | 128);
}

// Rows above the table are stepped over, not drawn: what remains on screen
// is exactly what the same triangle moved fully on screen draws there.
TEST_F(TriangleFillers, RowsAboveTheTableAreSteppedOverExactly)
{
    const std::vector<uint32_t> texture = columnTexture();
    auto draw = [&](float dy, bool textured) {
        clearDepthBuffer();
        GuardedPixels p(512, 384, kBackground);
        const RenderVertex corners[3] = {at(20.25f, 5.0f + dy, -1.0f, 0.0f, 0.0f),
                                         at(300.75f, 40.25f + dy, -3.0f, 1.0f, 0.5f),
                                         at(60.5f, 200.75f + dy, -2.0f, 0.25f, 1.0f)};
        if (textured) {
            drawTexturedTriangle(p.data(), 512, 384, corners, texture.data(), 256, 4);
        } else {
            fillTriangleDepth(p.data(), 512, 384, corners, kColour);
        }
        EXPECT_TRUE(p.guardsIntact());
        return p;
    };
    for (bool textured : {false, true}) {
        SCOPED_TRACE(textured);
        const GuardedPixels whole = draw(0.0f, textured);
        const GuardedPixels cut = draw(-30.0f, textured);
        EXPECT_NE(cut.at(100, 20), kBackground);
        for (int y = 0; y + 30 < 384; ++y) {
            for (int x = 0; x < 512; ++x) {
                ASSERT_EQ(cut.at(x, y), whole.at(x, y + 30)) << x << ", " << y;
            }
        }
    }
}

TEST_F(TriangleFillers, DepthFillersStayInsideATargetOfFewerRows)
{
    // A target of 100 rows: the frame's rows below it are not written.
    GuardedPixels small(512, 100, kBackground);
    const RenderVertex corners[3] = {at(10, 10, -2.0f), at(500, 50, -2.0f), at(30, 380, -2.0f)};
    fillTriangleDepth(small.data(), 512, 100, corners, kColour);
    const std::vector<uint32_t> texture = columnTexture();
    drawTexturedTriangle(small.data(), 512, 100, corners, texture.data(), 256, 4);
    EXPECT_TRUE(small.guardsIntact());
    EXPECT_EQ(small.at(30, 99), kColour);
    EXPECT_EQ(depthBuffer[100 * 512 + 30], kDepthEmpty);
}

TEST_F(TriangleFillers, FlatFillerWidensRowsByHalfAPixelAndStopsAboveTheLastRow)
{
    // Rows 10..19; the left end at trunc(10 - 0.5) = 9, the right end at
    // trunc(20 - (r - 10) + 0.5), exclusive.
    fillTriangleFlat(frame.data(), 512, 384, 10, 10, 20, 10, 10, 20, kColour);
    for (int row = 0; row < 384; ++row) {
        const std::vector<int> expected = row >= 10 && row < 20 ? range(9, 29 - row) : std::vector<int>{};
        ASSERT_EQ(drawnColumns(frame, row), expected) << row;
    }
    EXPECT_EQ(spanTable[10].xLeft, 9);
    EXPECT_EQ(spanTable[10].xRight, 20);
    EXPECT_EQ(spanTable[19].xRight, 11);
}

TEST_F(TriangleFillers, FlatFillerEdgeCases)
{
    struct Case {
        const char* name;
        int x1, y1, x2, y2, x3, y3;
        int firstRow, endRow; // rows drawn
    };
    const Case cases[] = {
        {"all on one row", 10, 50, 100, 50, 40, 50, 0, 0},
        {"flat top: lower half only", 100, 30, 10, 30, 40, 60, 30, 60},
        {"flat bottom: upper half only", 40, 30, 10, 60, 100, 60, 30, 60},
        {"corners in any order", 40, 60, 100, 30, 10, 30, 30, 60},
        {"far above and below the frame", 200, -100000, 300, 500000, 100, 200, 0, 384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedPixels p(512, 384, kBackground);
        fillTriangleFlat(p.data(), 512, 384, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, kColour);
        for (int row = 0; row < 384; ++row) {
            ASSERT_EQ(!drawnColumns(p, row).empty(), row >= c.firstRow && row < c.endRow) << row;
        }
        EXPECT_TRUE(p.guardsIntact());
    }
    // Flat top: row 30 starts from the two top corners, x2 = 10 and x1 = 100.
    GuardedPixels p(512, 384, kBackground);
    fillTriangleFlat(p.data(), 512, 384, 100, 30, 10, 30, 40, 60, kColour);
    EXPECT_EQ(drawnColumns(p, 30), range(9, 99));
}

TEST_F(TriangleFillers, FlatFillerDrawsOnlyRowsBelowHeightButSpansThemAll)
{
    fillTriangleFlat(frame.data(), 512, 100, 50, 90, 150, 110, 50, 110, kColour);
    for (int row = 0; row < 384; ++row) {
        ASSERT_EQ(!drawnColumns(frame, row).empty(), row >= 90 && row < 100) << row;
    }
    // Row 105 of the span table is filled all the same.
    EXPECT_EQ(spanTable[105].xLeft, 49);
    EXPECT_EQ(spanTable[105].xRight, 125);
}

TEST_F(TriangleFillers, RowSegmentIsClippedPerPixelAndExcludesItsLastColumn)
{
    struct Case {
        int x0, x1, y;
        int first, last; // columns drawn, last < first for none
    };
    const Case cases[] = {
        {20, 10, 5, 10, 19}, {10, 20, 5, 10, 19}, {15, 15, 5, 0, -1},    {-5, 3, 5, 0, 2},
        {505, 600, 5, 505, 511}, {10, 20, -1, 0, -1}, {10, 20, 384, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << ".." << c.x1 << " row " << c.y);
        GuardedPixels p(512, 384, kBackground);
        drawHLineClipped(p.data(), 512, 384, c.x0, c.x1, c.y, kColour);
        const int drawn = c.last >= c.first ? c.last - c.first + 1 : 0;
        EXPECT_EQ(p.countOtherThan(kBackground), drawn);
        if (drawn > 0) {
            EXPECT_EQ(drawnColumns(p, c.y), range(c.first, c.last));
        }
        EXPECT_TRUE(p.guardsIntact());
    }
}

} // namespace
