#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "model/clip_polygon.h"
#include "render/frustum.h"
#include "render/polygon_clip.h"
#include "sequencer/truncate.h"

namespace {

// Keeps z < -1: distance = -z - 1.
Plane nearPlane()
{
    Plane p;
    p.normal.set(0.0f, 0.0f, -1.0f);
    p.distance = 1.0f;
    return p;
}

RenderVertex corner(float x, float y, float z, float u = 0.0f, float v = 0.0f)
{
    RenderVertex r;
    r.position.set(x, y, z);
    r.position.uv.set(u, v);
    return r;
}

ClipPolygon polygon(std::initializer_list<RenderVertex> corners, int slots = 9)
{
    ClipPolygon p(slots);
    int i = 0;
    for (const RenderVertex& c : corners) {
        p.vertices[static_cast<size_t>(i++)] = c;
    }
    p.vertexCount = i;
    return p;
}

// Output slots start marked, so a test sees which fields a clipper wrote.
ClipPolygon markedOutput(int slots = 9)
{
    ClipPolygon out(slots);
    for (RenderVertex& v : out.vertices) {
        v.position.w = 7.0f;
        v.screen.set(-3.0f, -4.0f);
        v.edgeFlag = 9;
        v.aux.set(5.0f, 6.0f, 8.0f);
    }
    return out;
}

struct Point {
    float x, y, z, u, v;
};

void expectCorners(const ClipPolygon& out, const std::vector<Point>& expected)
{
    ASSERT_EQ(out.vertexCount, static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const Vector3& p = out.vertices[i].position;
        EXPECT_FLOAT_EQ(p.x, expected[i].x);
        EXPECT_FLOAT_EQ(p.y, expected[i].y);
        EXPECT_FLOAT_EQ(p.z, expected[i].z);
        EXPECT_FLOAT_EQ(p.uv.x, expected[i].u);
        EXPECT_FLOAT_EQ(p.uv.y, expected[i].v);
    }
}

TEST(ClipEdge, ClassifiesByTheSignsOfBothDistancesAndWritesOnlyCrossings)
{
    const Plane plane = nearPlane();
    struct Case {
        float za, zb;
        int code;
        bool writes;
    };
    const Case cases[] = {
        {-2.0f, -3.0f, 1, false}, // both inside
        {0.0f, 2.0f, 2, false},   // both outside
        {0.0f, -3.0f, 3, true},   // entering
        {-3.0f, 0.0f, 4, true},   // leaving
        {-1.0f, -3.0f, -1, false}, // a on the plane
        {-3.0f, -1.0f, -1, false}, // b on the plane
        {-1.0f, -1.0f, -1, false}, // both on the plane
        {NAN, -3.0f, -1, false},   // a distance that is no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.za << " -> " << c.zb);
        const RenderVertex a = corner(2.0f, 4.0f, c.za, 0.0f, 1.0f);
        const RenderVertex b = corner(6.0f, 8.0f, c.zb, 1.0f, 0.0f);
        ClipPolygon out = markedOutput(1);
        RenderVertex& o = out.vertices[0];
        EXPECT_EQ(clipEdge(&o, &a, &b, &plane), c.code);
        if (c.writes) {
            // Both crossings meet the plane at z = -1.
            const float t = (-c.za - 1.0f) / ((-c.za - 1.0f) - (-c.zb - 1.0f));
            EXPECT_FLOAT_EQ(o.position.z, -1.0f);
            EXPECT_FLOAT_EQ(o.position.x, 2.0f + t * 4.0f);
            EXPECT_FLOAT_EQ(o.position.y, 4.0f + t * 4.0f);
            EXPECT_FLOAT_EQ(o.position.uv.x, t);
            EXPECT_FLOAT_EQ(o.position.uv.y, 1.0f - t);
        } else {
            EXPECT_EQ(o.position.x, 0.0f);
        }
        // Fields beside the position and texture pair are never written.
        EXPECT_EQ(o.position.w, 7.0f);
        EXPECT_EQ(o.screen.x, -3.0f);
        EXPECT_EQ(o.edgeFlag, 9);
        EXPECT_EQ(o.aux.z, 8.0f);
    }
}

// Triangles against z < -1, for both clippers: they agree on positions and
// texture pairs.
TEST(ClipPolygon, KeepsCutsOrDropsCornersByTheirSide)
{
    const Plane plane = nearPlane();
    struct Case {
        const char* name;
        std::vector<RenderVertex> in;
        std::vector<Point> out;
    };
    const std::vector<Case> cases = {
        {"wholly inside comes out rotated by one",
         {corner(0, 0, -2, 0, 0), corner(1, 0, -3, 1, 0), corner(0, 1, -4, 0, 1)},
         {{1, 0, -3, 1, 0}, {0, 1, -4, 0, 1}, {0, 0, -2, 0, 0}}},
        {"one corner outside gives a quadrilateral",
         {corner(0, 0, -3, 0, 0), corner(4, 0, 1, 1, 0), corner(0, 4, -3, 0, 1)},
         {{2, 0, -1, 0.5f, 0}, {2, 2, -1, 0.5f, 0.5f}, {0, 4, -3, 0, 1}, {0, 0, -3, 0, 0}}},
        {"two corners outside give a triangle",
         {corner(0, 0, -3, 0, 0), corner(4, 0, 1, 1, 0), corner(0, 4, 1, 0, 1)},
         {{2, 0, -1, 0.5f, 0}, {0, 2, -1, 0, 0.5f}, {0, 0, -3, 0, 0}}},
        {"all outside is empty", {corner(0, 0, 0), corner(1, 0, 0), corner(0, 1, 5)}, {}},
        {"a corner on the plane adds nothing on its two edges",
         {corner(0, 0, -1), corner(1, 0, -3), corner(0, 1, -3)},
         {{0, 1, -3, 0, 0}}},
        {"a single inside corner comes back", {corner(1, 2, -5, 0.25f, 0.75f)}, {{1, 2, -5, 0.25f, 0.75f}}},
        {"no corners give none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipPolygon in(9);
        for (size_t i = 0; i < c.in.size(); ++i) {
            in.vertices[i] = c.in[i];
        }
        in.vertexCount = static_cast<int>(c.in.size());
        ClipPolygon filled = markedOutput();
        clipPolygon(&filled, &in, &plane);
        expectCorners(filled, c.out);
        ClipPolygon wire = markedOutput();
        clipPolygonWire(&wire, &in, &plane);
        expectCorners(wire, c.out);
    }
}

// The filled form copies kept corners whole; the wireframe form only their
// position and texture pair, and edge flags follow the edges.
TEST(ClipPolygon, FilledFormCopiesWholeCornersWireFormCarriesEdgeFlags)
{
    const Plane plane = nearPlane();
    RenderVertex a = corner(0, 0, -3);
    RenderVertex b = corner(4, 0, 1);
    RenderVertex c = corner(0, 4, -3);
    a.edgeFlag = 1;
    b.edgeFlag = 0;
    c.edgeFlag = 1;
    c.screen.set(11.0f, 12.0f);
    c.aux.set(1.0f, 2.0f, 3.0f);
    c.position.w = 1.0f;
    const ClipPolygon in = polygon({a, b, c});

    ClipPolygon filled = markedOutput();
    clipPolygon(&filled, &in, &plane);
    ASSERT_EQ(filled.vertexCount, 4);
    // Slot 2 is c, whole; slot 3 is a, whole; the crossings keep the slot's
    // other fields.
    EXPECT_EQ(filled.vertices[2].screen.x, 11.0f);
    EXPECT_EQ(filled.vertices[2].aux.z, 3.0f);
    EXPECT_EQ(filled.vertices[2].position.w, 1.0f);
    EXPECT_EQ(filled.vertices[2].edgeFlag, 1);
    EXPECT_EQ(filled.vertices[0].screen.x, -3.0f);
    EXPECT_EQ(filled.vertices[0].edgeFlag, 9);

    ClipPolygon wire = markedOutput();
    clipPolygonWire(&wire, &in, &plane);
    ASSERT_EQ(wire.vertexCount, 4);
    // Leaving crossing on a -> b: its edge runs along the plane. Entering
    // crossing on b -> c: the rest of b's edge. Then c and a with their own.
    const int flags[] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wire.vertices[static_cast<size_t>(i)].edgeFlag, flags[i]);
        EXPECT_EQ(wire.vertices[static_cast<size_t>(i)].screen.x, -3.0f);
        EXPECT_EQ(wire.vertices[static_cast<size_t>(i)].aux.z, 8.0f);
        EXPECT_EQ(wire.vertices[static_cast<size_t>(i)].position.w, 7.0f);
    }
}

TEST(ClipPolygon, StopsAtTheOutputCapacityAndReadsOnlyWhatTheInputHolds)
{
    // A square with every corner inside needs four slots; three are given.
    Plane plane = nearPlane();
    const ClipPolygon square =
        polygon({corner(0, 0, -2), corner(1, 0, -2), corner(1, 1, -2), corner(0, 1, -2)}, 4);
    for (auto clip : {clipPolygon, clipPolygonWire}) {
        ClipPolygon small(3);
        clip(&small, &square, &plane);
        EXPECT_EQ(small.vertexCount, 3);
        ClipPolygon none(0);
        clip(&none, &square, &plane);
        EXPECT_EQ(none.vertexCount, 0);

        // A count beyond the input's slots reads only the slots.
        ClipPolygon overstated = square;
        overstated.vertexCount = 1000;
        ClipPolygon out(9);
        clip(&out, &overstated, &plane);
        EXPECT_EQ(out.vertexCount, 4);
        overstated.vertexCount = -5;
        clip(&out, &overstated, &plane);
        EXPECT_EQ(out.vertexCount, 0);
    }
    // An entering edge appends two corners; with one slot left the crossing
    // takes it.
    const ClipPolygon tri = polygon({corner(0, 0, -3), corner(1, 0, -3), corner(0, 1, 1)}, 3);
    ClipPolygon three = markedOutput(3);
    clipPolygon(&three, &tri, &plane);
    ASSERT_EQ(three.vertexCount, 3);
    EXPECT_FLOAT_EQ(three.vertices[2].position.z, -1.0f);
    EXPECT_EQ(three.vertices[2].edgeFlag, 9);
}

TEST(ClipPolygon, LeavesOutCrossingsThatCannotBeProjected)
{
    // Keeps x > 0. The edge from (-1, 0, -1) to (1, 0, 1) crosses it at the
    // eye, which projects to no point.
    Plane plane;
    plane.normal.set(1.0f, 0.0f, 0.0f);
    const ClipPolygon through = polygon({corner(-1, 0, -1), corner(1, 0, 1), corner(1, 0, -5)});
    // An infinite corner gives a crossing that is not a number.
    const ClipPolygon infinite = polygon({corner(-1, 0, -1), corner(INFINITY, 0, -2), corner(1, 0, -5)});
    for (auto clip : {clipPolygon, clipPolygonWire}) {
        for (const ClipPolygon* in : {&through, &infinite}) {
            ClipPolygon out(9);
            clip(&out, in, &plane);
            for (int i = 0; i < out.vertexCount; ++i) {
                const Vector3& p = out.vertices[static_cast<size_t>(i)].position;
                EXPECT_NE(p.z, 0.0f);
                EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
            }
        }
    }
    ClipPolygon out(9);
    clipPolygon(&out, &through, &plane);
    // Left: the corner (1, 0, 1), the kept corner and the crossing of its
    // last edge.
    EXPECT_EQ(out.vertexCount, 3);
}

// The whole chain of the start-up frustum, as the mesh pipeline runs it:
// whatever the triangle, every corner that comes out is in front of the eye
// and projects into the frame, so the fillers get columns 0..511 and rows
// 0..383.
TEST(ClipPolygon, FrustumChainKeepsEveryCornerProjectableIntoTheFrame)
{
    setupFrustum(256.0f, 511.0f, 383.0f, -1.0f, -10000.0f);
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> wide(-400.0f, 400.0f);
    std::uniform_real_distribution<float> depth(-12000.0f, 50.0f);
    // Around the eye, where side planes cut close to the apex.
    std::uniform_real_distribution<float> near(-2.0f, 2.0f);
    int kept = 0;
    for (int n = 0; n < 20000; ++n) {
        ClipPolygon stage[7] = {ClipPolygon(3), ClipPolygon(9), ClipPolygon(9), ClipPolygon(9),
                                ClipPolygon(9), ClipPolygon(9), ClipPolygon(9)};
        for (int k = 0; k < 3; ++k) {
            // Some corners right at the eye's plane, some behind it.
            RenderVertex& v = stage[0].vertices[static_cast<size_t>(k)];
            if (n % 2 == 0) {
                v = corner(near(rng), near(rng), n % 7 == 0 ? 0.0f : near(rng));
            } else {
                v = corner(wide(rng), wide(rng), depth(rng));
            }
        }
        stage[0].vertexCount = 3;
        for (int k = 0; k < kFrustumPlaneCount; ++k) {
            clipPolygon(&stage[k + 1], &stage[k], &frustumPlanes[k]);
        }
        const ClipPolygon& out = stage[6];
        kept += out.vertexCount > 0;
        for (int i = 0; i < out.vertexCount; ++i) {
            const Vector3& p = out.vertices[static_cast<size_t>(i)].position;
            ASSERT_LT(p.z, 0.0f);
            ASSERT_GT(p.z, -10001.0f);
            const float inv = 1.0f / p.z;
            const int column = truncToInt(p.x * projectionScale * inv + 256.0f);
            const int row = truncToInt(192.0f - p.y * projectionScale * inv);
            ASSERT_GE(column, 0);
            ASSERT_LE(column, 511);
            ASSERT_GE(row, 0);
            ASSERT_LE(row, 383);
        }
    }
    // The random triangles are not all thrown away.
    EXPECT_GT(kept, 2000);
}

} // namespace
