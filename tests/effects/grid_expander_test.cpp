// The grid expander's node modes, its cell fillers and the plain/shaded
// switch.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/fx_grid_expander.h"
#include "effects/grid_raster.h"
#include "effects/rotate_euler.h"
#include "sequencer/effect_type.h"
#include "support/pixels.h"

namespace {

constexpr uint32_t kSentinel = 0xDEADBEEF;

// Opaque texels that name their own position, so a missing alpha shows.
inline uint32_t texel(int u, int v) { return 0xFF000000u | static_cast<uint32_t>(v & 255) << 8 | static_cast<uint32_t>(u & 255); }

struct NamedTexture : PixelArray {
    NamedTexture(int w, int h) : PixelArray(w, h)
    {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                data[y * w + x] = texel(x, y);
            }
        }
    }
};

// A 512 x 384 expander over a 256 x 256 named texture, rendered at a given
// local time.
struct Grid {
    NamedTexture texture{256, 256};
    FX_GridExpander fx{512, 384};

    explicit Grid(int flags)
    {
        fx.setTexture(&texture);
        fx.setInt(12, flags);
        fx.setTimes(10.0f, 20.0f);
    }
    void renderAt(float local)
    {
        fx.isActive(10.0f + local);
        fx.render();
    }
    uint32_t at(int x, int y) const { return fx.data[y * 512 + x]; }
    const GridNode& node(int i, int j) const { return fx.nodes[static_cast<size_t>(j * fx.cols + i)]; }
};

} // namespace

TEST(GridExpander, ConstructionSizesAndZeroesTheGrid)
{
    FX_GridExpander fx(512, 384);
    EXPECT_EQ(fx.cols, 65);
    EXPECT_EQ(fx.rows, 49);
    EXPECT_EQ(fx.nodeCount, 65 * 49);
    EXPECT_FALSE(fx.shaded);
    EXPECT_EQ(fx.texture, nullptr);
    for (const GridNode& n : fx.nodes) {
        ASSERT_EQ(n.u, 0.0f);
        ASSERT_EQ(n.v, 0.0f);
        ASSERT_EQ(n.light, 0.0f);
    }
    // A first frame that fills no node shows texel (0, 0) everywhere.
    NamedTexture texture(256, 256);
    fx.setTexture(&texture);
    fx.render();
    for (int i = 0; i < fx.count; ++i) {
        ASSERT_EQ(fx.data[i], texel(0, 0));
    }
}

TEST(GridExpander, FlatGridTilesTheTextureAndScrollsTwentyFiveTexelsASecond)
{
    Grid g(8);
    struct Case {
        float local;
        int shift;
    };
    const Case cases[] = {{0.0f, 0}, {1.0f, 25}, {4.0f, 100}, {12.0f, 300}};
    for (const Case& c : cases) {
        g.renderAt(c.local);
        for (int y = 0; y < 384; y += 7) {
            for (int x = 0; x < 512; x += 5) {
                ASSERT_EQ(g.at(x, y), texel(x + c.shift, y)) << "time " << c.local << " at " << x << "," << y;
            }
        }
    }
}

TEST(GridExpander, TextureSmallerThanTheWindowRepeatsWithinItself)
{
    Grid g(8);
    NamedTexture small(16, 8);
    g.fx.setTexture(&small);
    g.renderAt(0.0f);
    for (int y = 0; y < 384; y += 3) {
        for (int x = 0; x < 512; x += 3) {
            ASSERT_EQ(g.at(x, y), texel(x % 16, y % 8)) << x << "," << y;
        }
    }
}

TEST(GridExpander, ShadedAfterARayCastUntilSwirlsDrawPlainAgain)
{
    // Flags 8 after a plane cast draws triangles at full light: the texels'
    // colours with alpha 0. Swirls switch back to plain blocks, which copy
    // the texels with their alpha.
    Grid g(2);
    g.renderAt(0.0f);
    EXPECT_TRUE(g.fx.shaded);
    g.fx.flags = 8;
    g.renderAt(0.0f);
    EXPECT_TRUE(g.fx.shaded);
    for (int y = 0; y < 384; y += 5) {
        for (int x = 0; x < 512; x += 5) {
            ASSERT_EQ(g.at(x, y), texel(x, y) & 0x00FFFFFFu) << x << "," << y;
        }
    }
    g.fx.flags = 4;
    g.renderAt(0.0f);
    EXPECT_FALSE(g.fx.shaded);
    g.fx.flags = 8;
    g.renderAt(0.0f);
    EXPECT_EQ(g.at(100, 100), texel(100, 100));
}

TEST(GridExpander, SwirlLightDarkensBySixtyThreeWhenShaded)
{
    // Swirls give every node light 6; drawn shaded that is 255 - 6 * 32 = 63
    // off each channel.
    Grid g(4);
    PixelArray plain(256, 256);
    fillWith(plain, argb(255, 200, 100, 50));
    g.fx.setTexture(&plain);
    g.renderAt(1.0f);
    for (const GridNode& n : g.fx.nodes) {
        ASSERT_EQ(n.light, 6.0f);
    }
    g.fx.shaded = true;
    g.fx.flags = 0;
    g.renderAt(1.0f);
    for (int i = 0; i < g.fx.count; ++i) {
        ASSERT_EQ(g.fx.data[i], argb(0, 137, 37, 0)) << "pixel " << i;
    }
}

TEST(GridExpander, PlanesCastBothWaysFromTheHorizon)
{
    Grid g(2);
    g.renderAt(0.0f);
    // Rows below the centre meet the plane y = +256, rows above it y = -256:
    // the two are mirror images, and both lie in front of the eye.
    for (int j = 0; j < 24; ++j) {
        for (int i = 0; i < 65; ++i) {
            const GridNode& above = g.node(i, j);
            const GridNode& below = g.node(i, 48 - j);
            ASSERT_EQ(above.u, below.u) << i << "," << j;
            ASSERT_EQ(above.v, below.v) << i << "," << j;
            ASSERT_EQ(above.light, below.light) << i << "," << j;
            ASSERT_GT(above.v, 0.0f) << i << "," << j;
        }
    }
    // Straight ahead, one row off the horizon: hit at z = 256 * 92.
    EXPECT_NEAR(g.node(32, 25).v, 7065.0f, 1.0f);
    EXPECT_EQ(g.node(32, 25).u, 0.0f);
    EXPECT_EQ(g.node(32, 25).light, 2.0f);
    EXPECT_EQ(g.node(32, 48).light, 49.0f);
    EXPECT_EQ(g.node(0, 48).light, 46.0f);
    // The horizon row is parallel to the planes: black, with finite values.
    for (int i = 0; i < 65; ++i) {
        const GridNode& n = g.node(i, 24);
        ASSERT_EQ(n.light, 0.0f);
        ASSERT_TRUE(std::isfinite(n.u) && std::isfinite(n.v));
    }
}

TEST(GridExpander, CylinderBitWinsOverPlanes)
{
    Grid both(3);
    Grid cylinder(1);
    Grid planes(2);
    for (Grid* g : {&both, &cylinder, &planes}) {
        g->fx.vecA = Vector3(10.0f, -20.0f, 5.0f);
        g->fx.vecB = Vector3(5.0f, 10.0f, 15.0f);
        g->renderAt(2.0f);
    }
    int differs = 0;
    for (int i = 0; i < both.fx.count; ++i) {
        ASSERT_EQ(both.fx.data[i], cylinder.fx.data[i]);
        differs += both.fx.data[i] != planes.fx.data[i];
    }
    EXPECT_GT(differs, both.fx.count / 2);
}

TEST(GridExpander, CylinderRaysThatMissGiveBlackFiniteNodes)
{
    // From outside the cylinder, looking along its axis beside it: the rays
    // near the middle of the view pass it by.
    Grid g(1);
    g.fx.vecA = Vector3(600.0f, 0.0f, 0.0f);
    g.renderAt(0.0f);
    int misses = 0;
    for (const GridNode& n : g.fx.nodes) {
        ASSERT_TRUE(std::isfinite(n.u) && std::isfinite(n.v) && std::isfinite(n.light));
        misses += n.light == 0.0f && n.u == 0.0f && n.v == 0.0f;
    }
    EXPECT_GT(misses, 0);
    // From the axis every ray but the one along it meets the wall in front
    // of the eye.
    Grid inside(1);
    inside.renderAt(0.0f);
    for (int k = 0; k < inside.fx.nodeCount; ++k) {
        const GridNode& n = inside.fx.nodes[static_cast<size_t>(k)];
        ASSERT_TRUE(std::isfinite(n.u) && std::isfinite(n.v));
        ASSERT_TRUE(k == 24 * 65 + 32 || n.light >= 0.0f) << "node " << k;
    }
    EXPECT_EQ(inside.node(64, 24).light, 25.0f) << "the wall 779 away along the edge ray";
}

TEST(GridExpander, CylinderRayAlongTheAxisStopsAtItsOrigin)
{
    // The centre ray at angles 0 is (0, 0, 1): qa is 0, the 1e-8 keeps the
    // division finite, t1 = 0 is not ahead and t2 = -0 is taken. The hit is
    // the origin itself, and 20000 / -0 is -inf, which truncates to INT_MIN:
    // a black corner.
    Grid g(1);
    g.fx.vecA = Vector3(30.0f, 40.0f, 100.0f);
    g.renderAt(0.0f);
    const GridNode& n = g.node(32, 24);
    EXPECT_EQ(n.u, 20.0f) << "|100| * 0.2";
    EXPECT_EQ(n.v, 75.0f) << "atan2(40, 30) * 256 / pi";
    EXPECT_EQ(n.light, static_cast<float>(INT_MIN));
}

TEST(GridExpander, WaveAndWarpAccumulateWhenNothingRefillsTheGrid)
{
    Grid g(8 | 16);
    g.renderAt(1.0f);
    const GridNode once = g.node(3, 4);
    g.fx.flags = 16;
    g.renderAt(1.0f);
    const GridNode twice = g.node(3, 4);
    EXPECT_FLOAT_EQ(twice.u - once.u, once.u - (100.0f * 0.25f + 24.0f));
    Grid warp(8 | 32);
    warp.renderAt(0.0f);
    // u += 64 cos(0.1 i), v += 32 sin(0.1 j) at local time 0.
    EXPECT_FLOAT_EQ(warp.node(10, 10).u, 80.0f + static_cast<float>(64.0 * std::cos(1.0)));
    EXPECT_FLOAT_EQ(warp.node(10, 10).v, 80.0f + static_cast<float>(32.0 * std::sin(1.0)));
}

TEST(GridExpander, NodeModesAreSinglePrecision)
{
    // Each mode on a flat grid against its formula in floats: the sine and
    // cosine of a float are floats too; only decimal constants bring in
    // doubles (the swirl centres).
    using Expect = void (*)(int i, int j, float& u, float& v);
    struct Mode {
        const char* name;
        void (*apply)(FX_GridExpander&);
        Expect expect;
    };
    const Mode modes[] = {
        {"radial wave", [](FX_GridExpander& fx) { fx.addRadialWave(0.4f, 1.7f, 0.8f); },
         [](int i, int j, float& u, float& v) {
             const float dx = static_cast<float>(i) - 32.5f;
             const float dy = static_cast<float>(j) - 24.5f;
             const float k = 0.8f * (std::cos(std::sqrt(dx * dx + dy * dy) * 0.4f - 1.7f) + 1.0f);
             u += k * dx;
             v += k * dy;
         }},
        {"sine warp", [](FX_GridExpander& fx) { fx.addSineWarp(0.1f, 0.1f, 2.3f, 1.9f, 64.0f, 32.0f); },
         [](int i, int j, float& u, float& v) {
             u += 64.0f * std::cos(static_cast<float>(i) * 0.1f + 2.3f);
             v += 32.0f * std::sin(static_cast<float>(j) * 0.1f + 1.9f);
         }},
        {"swirls", [](FX_GridExpander& fx) { fx.addSwirls(1.3f); },
         [](int i, int j, float& u, float& v) {
             const double t = 1.3f;
             const float cx[3] = {static_cast<float>((std::sin(7.5 * t) * 78 + 140) * 0.22),
                                  static_cast<float>((std::sin(7.2 * t) * 52 + 140) * 0.22),
                                  static_cast<float>((std::sin(5.9 * t) * 70 + 140) * 0.22)};
             const float cy[3] = {static_cast<float>((std::cos(5.9 * t) * 38 + 120) * 0.2),
                                  static_cast<float>((std::cos(6.2 * t) * 38 + 120) * 0.2),
                                  static_cast<float>((std::cos(8.6 * t) * 22 + 120) * 0.2)};
             for (int k = 0; k < 3; ++k) {
                 const float dx = cx[k] - static_cast<float>(i);
                 const float dy = cy[k] - static_cast<float>(j);
                 const float s = 6.0f / (dx * dx + dy * dy);
                 const float angle = 1.3f + static_cast<float>(8 * k);
                 u += 256.0f * s * (dx * std::cos(angle) - dy * std::sin(angle));
                 v += 256.0f * s * (dx * std::sin(angle) + dy * std::cos(angle));
             }
         }},
    };
    for (const Mode& m : modes) {
        FX_GridExpander fx(512, 384);
        fx.setFlatGrid(3.0f, 5.0f);
        m.apply(fx);
        for (int j = 0; j < fx.rows; ++j) {
            for (int i = 0; i < fx.cols; ++i) {
                float u = 3.0f + static_cast<float>(8 * i);
                float v = 5.0f + static_cast<float>(8 * j);
                m.expect(i, j, u, v);
                const GridNode& n = fx.nodes[static_cast<size_t>(j * fx.cols + i)];
                ASSERT_EQ(n.u, u) << m.name << " at " << i << "," << j;
                ASSERT_EQ(n.v, v) << m.name << " at " << i << "," << j;
            }
        }
    }
}

TEST(GridExpander, SwirlModeStartsFromTheMovingFlatGrid)
{
    // Flags 4: the flat grid at (400 cos(3g), 300 sin(3.2g)), then swirls at
    // time 3g, g being a quarter of the local time; every product of g is
    // rounded to float.
    for (float local : {0.02f, 0.09f, 0.7f, 3.3f, 6.9f}) {
        Grid g(4);
        g.renderAt(local);
        const float q = ((10.0f + local) - 10.0f) * 0.25f; // as the effect sees it
        FX_GridExpander want(512, 384);
        want.setFlatGrid(400.0f * std::cos(3.0f * q), 300.0f * std::sin(static_cast<float>(3.2 * q)));
        want.addSwirls(3.0f * q);
        for (size_t k = 0; k < want.nodes.size(); ++k) {
            ASSERT_EQ(g.fx.nodes[k].u, want.nodes[k].u) << "local " << local << " node " << k;
            ASSERT_EQ(g.fx.nodes[k].v, want.nodes[k].v) << "local " << local << " node " << k;
        }
    }
}

// The Euler turn of a single vector: quarter turns about each axis land on
// the axes the formula names, any angles match the formula worked out in
// double precision, the result may overwrite its input, and it is the very
// turn the ray casts take from EulerRotation.
TEST(GridExpander, RotateEulerTurnsOneVectorByItsFormula)
{
    const float q = 1.57079637f;
    struct Case {
        Vector3 in;
        float a, b, c;
        Vector3 expected;
    };
    const Case quarters[] = {
        {Vector3(1, 0, 0), 0, 0, 0, Vector3(1, 0, 0)},
        {Vector3(1, 0, 0), 0, q, 0, Vector3(0, 0, 1)},
        {Vector3(0, 0, 1), 0, q, 0, Vector3(-1, 0, 0)},
        {Vector3(1, 0, 0), 0, 0, q, Vector3(0, -1, 0)},
        {Vector3(0, 1, 0), q, 0, 0, Vector3(0, 0, -1)},
        {Vector3(0, 0, 1), q, 0, 0, Vector3(0, 1, 0)},
    };
    for (const Case& c : quarters) {
        Vector3 out(9, 9, 9);
        rotateEuler(out, c.in, c.a, c.b, c.c);
        EXPECT_NEAR(out.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-6f);
    }

    const float a = 0.7f;
    const float b = -1.3f;
    const float c = 2.9f;
    const Vector3 in(3.0f, -2.0f, 5.0f);
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
                 sc = std::sin(c);
    Vector3 out = in;
    rotateEuler(out, out, a, b, c);
    EXPECT_NEAR(out.x, in.x * (cb * cc) + in.y * (cb * sc) + in.z * -sb, 1e-5);
    EXPECT_NEAR(out.y, in.x * (sa * sb * cc - ca * sc) + in.y * (ca * cc + sa * sb * sc) + in.z * (sa * cb), 1e-5);
    EXPECT_NEAR(out.z, in.x * (sa * sc + ca * sb * cc) + in.y * (ca * sb * sc - sa * cc) + in.z * (ca * cb), 1e-5);

    Vector3 shared;
    EulerRotation(a, b, c).apply(shared, in);
    EXPECT_EQ(out.x, shared.x);
    EXPECT_EQ(out.y, shared.y);
    EXPECT_EQ(out.z, shared.z);
}

TEST(GridExpanderDeath, RenderingWithoutATextureEndsTheProgram)
{
    FX_GridExpander fx(64, 48);
    EXPECT_EXIT(fx.render(), ::testing::ExitedWithCode(1), "FX_GridExpander Error!: texture not set!");
}

TEST(GridCells, BlockInterpolatesAndWrapsTheTexture)
{
    const NamedTexture texture(256, 256);
    std::vector<uint32_t> pixels(16 * 16, kSentinel);
    // Corners 8 texels apart: one texel per pixel, starting beyond the wrap.
    drawGridBlock8x8(pixels.data(), 16, 8, 8, 252.0f, 510.0f, 260.0f, 510.0f, 252.0f, 518.0f, 260.0f, 518.0f,
                     texture.data);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const uint32_t want = (x >= 8 && y >= 8) ? texel(252 + x - 8, 510 + y - 8) : kSentinel;
            ASSERT_EQ(pixels[static_cast<size_t>(y * 16 + x)], want) << x << "," << y;
        }
    }
}

TEST(GridCells, TrianglePairCoversTheCellExactlyOnce)
{
    const NamedTexture texture(256, 256);
    const GridVertex tl{8, 0, 0, 0, 0};
    const GridVertex tr{16, 0, 8, 0, 0};
    const GridVertex bl{8, 8, 0, 8, 0};
    const GridVertex br{16, 8, 8, 8, 0};
    std::vector<uint32_t> lower(24 * 8, kSentinel);
    std::vector<uint32_t> upper(24 * 8, kSentinel);
    drawGridTriangle(lower.data(), 24, tl, bl, br, texture.data);
    drawGridTriangle(upper.data(), 24, br, tr, tl, texture.data); // any order
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 24; ++x) {
            const size_t k = static_cast<size_t>(y * 24 + x);
            const bool inCell = x >= 8 && x < 16;
            const bool inLower = inCell && x - 8 < y;
            ASSERT_EQ(lower[k] != kSentinel, inLower) << x << "," << y;
            ASSERT_EQ(upper[k] != kSentinel, inCell && !inLower) << x << "," << y;
            if (inCell) {
                ASSERT_EQ(inLower ? lower[k] : upper[k], texel(x - 8, y) & 0x00FFFFFFu) << x << "," << y;
            }
        }
    }
}

TEST(GridCells, SpanDarkensSwapsAndSkipsEmptyRows)
{
    PixelArray plain(256, 256);
    fillWith(plain, argb(255, 200, 100, 50));
    struct Case {
        int xLeft;
        int xRight;
        int darkLeft;
        int darkRight;
        int drawnFrom;
        int drawnTo;
        uint32_t first;
    };
    const Case cases[] = {
        {2, 6, 0, 0, 2, 6, argb(0, 200, 100, 50)},          // full light, alpha dropped
        {2, 6, 63 << 16, 63 << 16, 2, 6, argb(0, 137, 37, 0)}, // blue clamps at 0
        {6, 2, 255 << 16, 0, 2, 6, argb(0, 200, 100, 50)},   // swapped: left end is the light one
        {4, 4, 0, 0, 0, 0, 0},                                // no width
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> row(8, kSentinel);
        drawGridSpan(row.data(), 8, c.xLeft, c.xRight, 0, 0, 0, 0, 0, c.darkLeft, c.darkRight, plain.data);
        for (int x = 0; x < 8; ++x) {
            const bool drawn = x >= c.drawnFrom && x < c.drawnTo;
            ASSERT_EQ(row[static_cast<size_t>(x)] != kSentinel, drawn) << c.xLeft << ".." << c.xRight << " x " << x;
        }
        if (c.drawnTo > c.drawnFrom) {
            EXPECT_EQ(row[static_cast<size_t>(c.drawnFrom)], c.first);
        }
    }
}
