// Mesh::draw: the render modes, the clip-and-fan front end, lighting, the
// textured and sprite modes, and meshes the pipeline must survive.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "model/mesh.h"
#include "render/depth_buffer.h"
#include "render/face_triangles.h"
#include "render/int_depth_buffer.h"
#include "render/int_depth_fill.h"
#include "render/mesh_draw.h"
#include "render/polygon_clip.h"
#include "sequencer/shared_random.h"
#include "support/render_scene.h"

using namespace render_test;

namespace {

constexpr uint32_t kBackground = 0x00123456;

// A triangle well inside the frame at depth z, listed so that its screen
// cross product c is negative: the textured modes draw it.
std::vector<Vector3> screenTriangle(float z = -10.0f)
{
    return {atScreen(100, 100, z), atScreen(150, 300, z), atScreen(300, 120, z)};
}

using Triangle = std::array<RenderVertex, 3>;

// The triangles the clipped modes draw of the mesh as it was last
// transformed, in drawing order, with their projected corners.
template <CornerCarry carry = CornerCarry::kNothing>
std::vector<Triangle> frameTriangles(Mesh& mesh)
{
    std::vector<Triangle> out;
    forEachFaceTriangle<carry>(mesh, [&](const RenderVertex* c) { out.push_back({c[0], c[1], c[2]}); });
    return out;
}

bool litNear(const SceneFixture& f, int x, int y, uint32_t background)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (f.at(x + dx, y + dy) != background) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

TEST(MeshDraw, OnlyTheDrawingModesDrawAndOthersChangeNothing)
{
    struct Case {
        int mode;
        bool draws;
    };
    const Case cases[] = {{0, true},  {-1, false}, {16, true},  {1, true},  {3, true},   {4, true},
                          {5, true},  {2, false},  {6, false},  {-2, false}, {17, false}, {1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SceneFixture f(kBackground);
        f.addTexturedMaterial(4, 4, [](int, int) { return 0xFFFFFFFFu; });
        Mesh& mesh = f.addMesh(screenTriangle(), {{0, 1, 2}}, c.mode, {{0, 0}, {1, 0}, {0, 1}});
        f.prepare();
        f.draw(mesh);
        // The jittered wire shows nothing on its first call: no face is
        // revealed yet.
        EXPECT_EQ(f.countNot(kBackground) > 0, c.draws);
        if (!c.draws) {
            EXPECT_EQ(f.depthAt(200, 170), kDepthEmpty);
            EXPECT_EQ(mesh.textured, 0);
        }
    }
}

TEST(MeshDraw, DrawsOnlyIntoTheFullSizeTarget)
{
    for (int mode : {0, -1, 16, 1, 3, 5}) {
        SCOPED_TRACE(mode);
        SceneFixture f;
        f.addTexturedMaterial(4, 4, [](int, int) { return 0xFFFFFFFFu; });
        Mesh& mesh = f.addMesh(screenTriangle(), {{0, 1, 2}}, mode, {{0, 0}, {1, 0}, {0, 1}});
        f.prepare();
        mesh.resetTransformed();
        Image small(64, 64);
        small.fill(kBackground);
        Image empty;
        for (int i = 0; i < 12; ++i) {
            mesh.draw(&small, f.scene.materials);
            mesh.draw(&empty, f.scene.materials);
            mesh.draw(nullptr, f.scene.materials);
        }
        for (int i = 0; i < small.size; ++i) {
            ASSERT_EQ(small.pixels[i], kBackground);
        }
    }
}

// The clipped modes cut every face to the frustum and fan what is left:
// n corners give n - 2 triangles, and every corner projects inside the frame.
TEST(MeshDraw, FacesAreClippedToTheFrameAndFanned)
{
    constexpr int kSome = -1; // a floor reaching to the horizon: some triangles
    struct Case {
        const char* what;
        std::vector<Vector3> points;
        int entries;
    };
    const Case cases[] = {
        {"inside", screenTriangle(), 3},
        {"left of the frame", {atScreen(-300, 100, -10), atScreen(-100, 100, -10), atScreen(-200, 300, -10)}, 0},
        {"beyond the far plane", screenTriangle(-20000.0f), 0},
        {"behind the eye", {Vector3(-1, 0, 5), Vector3(1, 0, 5), Vector3(0, 1, 5)}, 0},
        {"one corner out to the left", {atScreen(-100, 200, -10), atScreen(200, 100, -10), atScreen(200, 300, -10)}, 6},
        {"over a corner of the frame", {atScreen(-100, 150, -10), atScreen(150, -100, -10), atScreen(300, 300, -10)}, 9},
        {"around the whole frame", {atScreen(-2000, -2000, -10), atScreen(3000, -2000, -10), atScreen(256, 3000, -10)}, 6},
        {"floor through the eye plane", {Vector3(-5, -2, -10), Vector3(5, -2, -10), Vector3(0, -2, 10)}, kSome},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneFixture f;
        Mesh& mesh = f.addMesh(c.points, {{0, 1, 2}}, 1);
        mesh.lighting = 0;
        f.prepare();
        f.draw(mesh);
        const std::vector<Triangle> triangles = frameTriangles(mesh);
        const int entries = 3 * static_cast<int>(triangles.size());
        if (c.entries == kSome) {
            EXPECT_GT(entries, 0);
        } else {
            ASSERT_EQ(entries, c.entries);
        }
        for (const Triangle& t : triangles) {
            for (const RenderVertex& corner : t) {
                EXPECT_GT(corner.position.x, 0.49f);
                EXPECT_LT(corner.position.x, 511.51f);
                EXPECT_GT(corner.position.y, 0.49f);
                EXPECT_LT(corner.position.y, 383.51f);
                EXPECT_LT(corner.position.z, 0.0f);
            }
        }
        EXPECT_EQ(f.countNot(0) > 0, c.entries != 0);
    }
}

// Six clips hand a face wholly inside on rotated once a plane: its corners
// come out in their own order, whatever path the pipeline takes.
TEST(MeshDraw, FacesInsideTheFrustumKeepTheirCornerOrder)
{
    SceneFixture f;
    const std::vector<Vector3> points = screenTriangle();
    Mesh& mesh = f.addMesh(points, {{0, 1, 2}, {2, 0, 1}}, 1);
    f.prepare();
    f.draw(mesh);
    const std::vector<Triangle> triangles = frameTriangles(mesh);
    ASSERT_EQ(triangles.size(), 2u);
    const int order[6] = {0, 1, 2, 2, 0, 1};
    for (int i = 0; i < 6; ++i) {
        const Vector3& p = triangles[static_cast<size_t>(i / 3)][static_cast<size_t>(i % 3)].position;
        const Vector3& want = points[static_cast<size_t>(order[i])];
        const Vector2 screen = projectToFrame(want);
        EXPECT_EQ(p.x, screen.x);
        EXPECT_EQ(p.y, screen.y);
        EXPECT_EQ(p.z, want.z);
    }
}

// Whatever short cut the pipeline takes, a face's triangles are those of its
// six clips done one after another: the same corners in the same order with
// the same texture pairs and edge flags. The faces below are first cut by
// each plane in turn (the skipped clips rotate the corners by one a plane);
// the last two are cut by one plane with every corner just outside a later
// one: the rounded intersections of the first cut land inside the later
// plane and leave a sliver there.
TEST(MeshDraw, FanMatchesTheSixClipsInTurn)
{
    const std::vector<Vector3> cases[] = {
        screenTriangle(),
        {atScreen(-100, 200, -10), atScreen(200, 100, -10), atScreen(200, 300, -10)},
        {atScreen(-300, 100, -10), atScreen(-100, 100, -10), atScreen(-200, 300, -10)},
        {atScreen(-2000, -2000, -10), atScreen(3000, -2000, -10), atScreen(256, 3000, -10)},
        {atScreen(300, 100, -10), atScreen(600, 200, -10), atScreen(300, 300, -10)},
        {atScreen(100, 200, -10), atScreen(300, 200, -10), atScreen(200, 500, -10)},
        {atScreen(300, 200, -10), atScreen(100, 200, -10), atScreen(200, -100, -10)},
        {atScreen(100, 100, -5000), atScreen(300, 120, -15000), atScreen(150, 300, -8000)},
        {Vector3(-64.3621826f, 68.0381317f, -90.954361f), Vector3(-96.000679f, 62.8730392f, -84.0495911f),
         Vector3(135.371902f, 71.5686188f, -95.673912f)},
        {Vector3(25.8923264f, -16.274826f, -21.7564144f), Vector3(-24.5080204f, -18.1666203f, -24.2854023f),
         Vector3(-8.13532448f, -14.04566f, -18.7764263f)},
    };
    const std::vector<Vector2> uvs = {{0.25f, 0.5f}, {1.0f, 0.75f}, {0.125f, 2.0f}};
    const uint8_t flags[3] = {1, 0, 1};
    for (const std::vector<Vector3>& points : cases) {
        SCOPED_TRACE(testing::Message() << points[0].x << " " << points[0].y << " " << points[0].z);
        SceneFixture f;
        Mesh& mesh = f.addMesh(points, {{0, 1, 2, flags[0], flags[1], flags[2]}}, 2, uvs);
        f.prepare();
        f.draw(mesh);
        for (bool wire : {false, true}) {
            SCOPED_TRACE(wire ? "wire" : "filled");
            ClipPolygon stage[2] = {ClipPolygon(kClipStageSlots), ClipPolygon(kClipStageSlots)};
            for (int i = 0; i < 3; ++i) {
                RenderVertex& v = stage[0].vertices[static_cast<size_t>(i)];
                v.position = points[static_cast<size_t>(i)];
                v.position.uv = uvs[static_cast<size_t>(i)];
                v.edgeFlag = flags[i];
            }
            stage[0].vertexCount = 3;
            for (int k = 0; k < kClipStages; ++k) {
                (wire ? clipPolygonWire : clipPolygon)(&stage[(k + 1) % 2], &stage[k % 2], &frustumPlanes[k]);
            }
            const ClipPolygon& last = stage[kClipStages % 2];
            const int n = last.vertexCount;
            const std::vector<Triangle> triangles =
                wire ? frameTriangles<CornerCarry::kEdgeFlags>(mesh) : frameTriangles<CornerCarry::kTexCoords>(mesh);
            ASSERT_EQ(static_cast<int>(triangles.size()), std::max(n - 2, 0));
            for (int j = 0; j + 2 < n; ++j) {
                const int fan[3] = {0, j + 1, j + 2};
                // The fan's inner diagonals are not drawn.
                const bool outer[3] = {j == 0, true, j + 3 == n};
                for (int k = 0; k < 3; ++k) {
                    const RenderVertex& want = last.vertices[static_cast<size_t>(fan[k])];
                    const RenderVertex& got = triangles[static_cast<size_t>(j)][static_cast<size_t>(k)];
                    const Vector2 screen = projectToFrame(want.position);
                    EXPECT_EQ(got.position.x, screen.x) << j << "." << k;
                    EXPECT_EQ(got.position.y, screen.y) << j << "." << k;
                    EXPECT_EQ(got.position.z, want.position.z) << j << "." << k;
                    if (wire) {
                        EXPECT_EQ(got.edgeFlag, outer[k] ? want.edgeFlag : 0) << j << "." << k;
                    } else {
                        EXPECT_EQ(got.position.uv.x, want.position.uv.x) << j << "." << k;
                        EXPECT_EQ(got.position.uv.y, want.position.uv.y) << j << "." << k;
                    }
                }
            }
        }
    }
}

// A triangle tilted so that the normal of its projected corners has
// z = +-0.5: half intensity from the side the light comes from, black or
// hidden from the other.
TEST(MeshDraw, FlatModeLightsByTheNormalOfTheProjectedTriangle)
{
    const float dz = 100.0f * std::sqrt(3.0f);
    const std::vector<Vector3> tilted = {atScreen(100, 100, -10), atScreen(200, 100, -10),
                                         atScreen(100, 200, -10 - dz)};
    constexpr int kHidden = -1;
    struct Case {
        uint8_t lighting;
        uint8_t backFaceTest;
        bool reversed; // corners listed the other way round: normal z +0.5
        int level;     // expected channel level of a 0xC08040 fill, in 1/256
    };
    const Case cases[] = {
        {0, 1, false, 256}, {0, 1, true, 256}, {0, 0, false, 256}, {0, 0, true, 256},
        {1, 1, false, 0},   {1, 1, true, 128}, {1, 0, false, 128}, {1, 0, true, kHidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.lighting) << int(c.backFaceTest) << c.reversed);
        SceneFixture f(kBackground);
        Mesh& mesh = f.addMesh(tilted, {c.reversed ? Tri{0, 2, 1} : Tri{0, 1, 2}}, 1);
        mesh.lighting = c.lighting;
        mesh.backFaceTest = c.backFaceTest;
        mesh.setColor(1, 0xFFC08040);
        f.prepare();
        f.draw(mesh);
        const uint32_t p = f.at(130, 130);
        if (c.level == kHidden) {
            EXPECT_EQ(p, kBackground);
            EXPECT_EQ(f.depthAt(130, 130), kDepthEmpty);
            continue;
        }
        EXPECT_EQ(p >> 24, 0u) << "the fill colour's top byte is not drawn";
        const int want[3] = {0xC0 * c.level / 256, 0x80 * c.level / 256, 0x40 * c.level / 256};
        const int got[3] = {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_NEAR(got[ch], want[ch], 1) << "channel " << ch;
        }
        EXPECT_LT(f.depthAt(130, 130), 0.0f);
    }
}

TEST(MeshDraw, FlatModeWithoutDepthTestFillsTheFrameAndLeavesDepthAlone)
{
    SceneFixture f(kBackground);
    Mesh& mesh = f.addMesh({atScreen(-2000, -2000, -10), atScreen(3000, -2000, -10), atScreen(256, 3000, -10)},
                           {{0, 1, 2}}, 1);
    mesh.lighting = 0;
    mesh.depthTest = 0;
    mesh.setColor(1, 0x00FF00);
    f.prepare();
    f.draw(mesh);
    // The frame's clipped corners sit half a pixel inside it, so the last
    // row is the filler's to leave.
    for (int y = 0; y < kHeight - 1; ++y) {
        EXPECT_EQ(f.at(256, y), 0x00FF00u) << "row " << y;
    }
    for (int i = 0; i < kDepthBufferSide * kDepthBufferSide; ++i) {
        ASSERT_EQ(depthBuffer[i], kDepthEmpty);
    }
}

TEST(MeshDraw, NearerFacesHideFartherOnesWhateverTheOrder)
{
    for (bool nearFirst : {false, true}) {
        SceneFixture f;
        std::vector<Vector3> points = screenTriangle(-10.0f);
        for (const Vector3& p : screenTriangle(-20.0f)) {
            points.push_back(p);
        }
        Mesh& mesh = f.addMesh(points, {}, 1);
        mesh.allocFaces(2);
        Face nearFace(0, 1, 2);
        Face farFace(3, 4, 5);
        mesh.addFace(nearFirst ? nearFace : farFace);
        mesh.addFace(nearFirst ? farFace : nearFace);
        mesh.lighting = 0;
        mesh.setColor(1, 0xFFFFFF);
        f.prepare();
        f.draw(mesh);
        EXPECT_FLOAT_EQ(f.depthAt(200, 170), 1.0f / -10.0f) << nearFirst;
    }
}

// Modes 3 and 4 cull by the screen winding when the back-face test is on;
// the screen triangle (100, 100), (110, 100), (100, 110) has c = 100 > 0.
TEST(MeshDraw, TexturedModesCullByScreenWinding)
{
    struct Case {
        int mode;
        uint8_t backFaceTest;
        bool reversed;
        bool drawn;
    };
    const Case cases[] = {{3, 1, false, false}, {3, 1, true, true}, {4, 1, false, false},
                          {4, 1, true, true},   {3, 0, false, true}, {4, 0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << int(c.backFaceTest) << c.reversed);
        SceneFixture f(kBackground);
        f.addTexturedMaterial(8, 8, [](int, int) { return 0xFF00FF00u; });
        const std::vector<Vector3> points = {atScreen(100, 100, -10), atScreen(140, 100, -10),
                                             atScreen(100, 140, -10)};
        Mesh& mesh = f.addMesh(points, {c.reversed ? Tri{0, 2, 1} : Tri{0, 1, 2}}, c.mode,
                               {{0, 0}, {1, 0}, {0, 1}});
        mesh.backFaceTest = c.backFaceTest;
        f.prepare();
        f.draw(mesh);
        EXPECT_EQ(f.at(110, 110) == 0xFF00FF00u, c.drawn);
        EXPECT_EQ(mesh.textured, 1);
        EXPECT_EQ(mesh.currentTexture != nullptr, c.drawn);
    }
}

TEST(MeshDraw, TexturedMeshUsesItsLastFacesMaterialAndSkipsTransparentTexels)
{
    SceneFixture f(kBackground);
    f.addTexturedMaterial(4, 4, [](int, int) { return 0xFFFF0000u; });
    // Left half opaque blue, right half the transparent texel.
    Material& last = f.addTexturedMaterial(2, 1, [](int x, int) { return x == 0 ? 0xFF0000FFu : 0xFF000000u; });
    const std::vector<Vector3> points = {atScreen(100, 100, -10), atScreen(100, 300, -10), atScreen(400, 100, -10),
                                         atScreen(400, 300, -10)};
    const std::vector<Vector2> uvs = {{0.001f, 0.5f}, {0.001f, 0.5f}, {0.999f, 0.5f}, {0.999f, 0.5f}};
    Mesh& mesh = f.addMesh(points, {{0, 1, 2, 1, 1, 1, 0}, {2, 1, 3, 1, 1, 1, 1}}, 3, uvs);
    f.prepare();
    f.draw(mesh);
    EXPECT_EQ(mesh.currentTexture, last.getTexture(0));
    EXPECT_EQ(f.at(150, 200), 0xFF0000FFu);
    EXPECT_EQ(f.at(350, 200), kBackground);
    EXPECT_EQ(f.depthAt(350, 200), kDepthEmpty) << "a transparent texel leaves the depth alone";
}

// Without a texture to draw with (no material, a material without texture,
// an empty image) the textured modes draw the mesh flat and lit.
TEST(MeshDraw, TexturedModesWithoutATextureDrawFlat)
{
    enum Setup { kNoMaterial, kNoTexture, kEmptyImage };
    for (Setup setup : {kNoMaterial, kNoTexture, kEmptyImage}) {
        SCOPED_TRACE(setup);
        SceneFixture f(kBackground);
        if (setup != kNoMaterial) {
            Material& m = *f.scene.addMaterial();
            if (setup == kEmptyImage) {
                m.textures.push_back(std::make_unique<Image>());
            }
        }
        Mesh& mesh = f.addMesh(screenTriangle(), {{0, 1, 2}}, 4, {{0, 0}, {1, 0}, {0, 1}});
        mesh.lighting = 0;
        mesh.setColor(1, 0x00ABCDEF);
        f.prepare();
        f.draw(mesh);
        EXPECT_EQ(f.at(180, 170), 0x00ABCDEFu);
        EXPECT_EQ(mesh.currentTexture, nullptr);
    }
}

TEST(MeshDraw, TexturesOfAnySizeStayInsideTheirTexels)
{
    for (int size : {1, 3, 5, 6, 100}) {
        SCOPED_TRACE(size);
        SceneFixture f(kBackground);
        f.addTexturedMaterial(size, size + 1, [](int x, int y) { return 0xFF000000u | uint32_t(x * 7 + y); });
        const std::vector<Vector2> uvs = {{-3.7f, 2.5f}, {9.25f, -4.0f}, {0.5f, 17.0f}};
        Mesh& mesh = f.addMesh(screenTriangle(), {{0, 1, 2}}, 3, uvs);
        f.prepare();
        f.draw(mesh);
        EXPECT_GT(f.countNot(kBackground), 1000);
    }
}

// The wobble moves every transformed vertex k by
// (1 + 2 cos(t + 0.2 + 0.8k), 1 + 2 sin(t + 1.4 + 0.5k), 1 + 2 sin(t + 1.0 + 1.2k)).
TEST(MeshDraw, WobbleMovesTheTransformedVerticesOverTime)
{
    struct Case {
        float time;
        int vertex;
    };
    const Case cases[] = {{0.0f, 0}, {0.0f, 2}, {3.5f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " " << c.vertex);
        SceneFixture f;
        f.addTexturedMaterial(4, 4, [](int, int) { return 0xFFFFFFFFu; });
        Mesh& mesh = f.addMesh(screenTriangle(), {{0, 1, 2}}, 3, {{0, 0}, {1, 0}, {0, 1}});
        mesh.wobble = 1;
        mesh.time = c.time;
        f.prepare();
        f.draw(mesh);
        const Vector3 before = mesh.vertices[static_cast<size_t>(c.vertex)].position;
        const Vector3 after = mesh.transformed[static_cast<size_t>(c.vertex)].position;
        const double t = c.time;
        const double k = c.vertex;
        EXPECT_FLOAT_EQ(after.x, float(before.x + (1 + 2 * std::cos(t + 0.2 + 0.8 * k))));
        EXPECT_FLOAT_EQ(after.y, float(before.y + (1 + 2 * std::sin(t + 1.4 + 0.5 * k))));
        EXPECT_FLOAT_EQ(after.z, float(before.z + (1 + 2 * std::sin(t + 1.0 + 1.2 * k))));
        EXPECT_EQ(mesh.vertices[static_cast<size_t>(c.vertex)].position.x, before.x) << "loaded vertices stay";
    }
}

// Mode 5: one sprite per vertex; its alpha argument is trunc(2z + 400), so
// an opaque white texel at z = -100 (alpha 200) blends to 199 over black.
TEST(MeshDraw, SpriteModeDrawsOneSpritePerVertexInFrontOfTheEye)
{
    struct Case {
        float z;
        bool drawn;
        uint32_t centre;
    };
    // At z = -300 the sprite is 2 x 2 pixels and its weight is 0: black,
    // with its depth written.
    const Case cases[] = {{-100.0f, true, 0x00C7C7C7}, {-300.0f, true, 0x00000000},
                          {0.0f, false, 0}, {10.0f, false, 0}, {std::numeric_limits<float>::quiet_NaN(), false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        SceneFixture f(0);
        f.addTexturedMaterial(32, 32, [](int, int) { return 0xFFFFFFFFu; });
        const Vector3 p = std::isfinite(c.z) && c.z < 0 ? atScreen(200, 150, c.z) : Vector3(1.0f, 1.0f, c.z);
        Mesh& mesh = f.addMesh({p, p, p}, {{0, 1, 2}}, 5);
        f.prepare();
        f.draw(mesh);
        if (c.drawn) {
            EXPECT_EQ(f.at(200, 150), c.centre);
            EXPECT_TRUE(f.depthAt(200, 150) < kDepthEmpty || f.depthAt(199, 149) < kDepthEmpty);
        } else {
            EXPECT_EQ(f.countNot(0), 0);
        }
    }
}

TEST(MeshDraw, SpriteModeWithoutFacesOrTextureDrawsNothing)
{
    for (bool withFaces : {false, true}) {
        SceneFixture f(kBackground);
        f.scene.addMaterial(); // no texture
        Mesh& mesh = f.addMesh(screenTriangle(), {}, 5);
        if (withFaces) {
            mesh.allocFaces(1);
            mesh.addFace(Face(0, 1, 2));
            mesh.faces[0].material = 0;
        }
        f.prepare();
        f.draw(mesh);
        EXPECT_EQ(f.countNot(kBackground), 0);
    }
}

// Mode 0 draws the flagged edges of every face; a triangle with one
// horizontal edge and two slanted ones shows which were drawn.
TEST(MeshDraw, WireframeDrawsTheFlaggedEdges)
{
    struct Case {
        uint8_t ab, bc, ca;
    };
    const Case cases[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.ab) << int(c.bc) << int(c.ca));
        SceneFixture f(0);
        Mesh& mesh = f.addMesh({atScreen(100, 100, -10), atScreen(300, 100, -10), atScreen(200, 300, -10)},
                               {{0, 1, 2, c.ab, c.bc, c.ca}}, 0);
        mesh.setColor(0, 0xFFFFFF);
        f.prepare();
        f.draw(mesh);
        EXPECT_EQ(litNear(f, 200, 100, 0), c.ab == 1);
        EXPECT_EQ(litNear(f, 250, 200, 0), c.bc == 1);
        EXPECT_EQ(litNear(f, 150, 200, 0), c.ca == 1);
        EXPECT_EQ(f.depthAt(200, 100), kDepthEmpty);
    }
}

TEST(MeshDraw, WireframeSkipsEdgesOffTheFrameAndKeepsThoseCrossingIt)
{
    SceneFixture f(0);
    // Edge a-b lies wholly left of the frame; edge b-c crosses it.
    Mesh& mesh = f.addMesh({atScreen(-50, 100, -10), atScreen(-20, 300, -10), atScreen(300, -100, -10)},
                           {{0, 1, 2, 1, 1, 0}}, 0);
    f.prepare();
    f.draw(mesh);
    EXPECT_GT(f.countNot(0), 100);
    // The line drawer would force a-b onto the left border.
    for (int y = 100; y < 280; ++y) {
        EXPECT_EQ(f.at(0, y), 0u) << "row " << y;
    }
}

// The unclipped wireframes hand far ends to the line drawer, which forces
// them onto the border: a vertex just in front of the eye, far left of the
// frame, still draws its edge along row 192 from column 0.
TEST(MeshDraw, WireframesDrawEdgesToFarEndsOnTheBorder)
{
    const std::vector<Vector3> points = {Vector3(80.0f, 0.0f, -1.0f), atScreen(200, 192, -10),
                                         atScreen(200, 300, -10)};
    ASSERT_LT(RenderVertex(points[0]).screen.x, -20000.0f);
    for (int mode : {0, -1}) {
        SCOPED_TRACE(mode);
        SceneFixture f(0);
        Mesh& mesh = f.addMesh(points, {{0, 1, 2, 1, 0, 0}}, mode);
        mesh.revealStep = 0.5f;
        f.prepare();
        // The jittered wire shows the half at the edge's end vertex on its
        // third call.
        for (int call = 0; call < (mode == 0 ? 1 : 3); ++call) {
            f.draw(mesh);
        }
        EXPECT_TRUE(litNear(f, 100, 192, 0));
        EXPECT_TRUE(litNear(f, 2, 192, 0));
        EXPECT_FALSE(litNear(f, 100, 250, 0));
    }
}

// Mode 16 carries each face's edge flags through the clip: a corner cut
// off the frame leaves no line along the border and no fan diagonal.
TEST(MeshDraw, ClippedWireframeDrawsOnlyTheFacesOwnEdges)
{
    const std::vector<Vector3> points = {atScreen(-200, 50, -10), atScreen(400, 60, -10), atScreen(100, 350, -10)};
    struct Case {
        uint8_t ab, bc, ca;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{1, 0, 1}, Case{0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.ab) << int(c.bc) << int(c.ca));
        SceneFixture f(0);
        Mesh& mesh = f.addMesh(points, {{0, 1, 2, c.ab, c.bc, c.ca}}, 16);
        f.prepare();
        f.draw(mesh);
        const std::vector<Triangle> triangles = frameTriangles<CornerCarry::kEdgeFlags>(mesh);
        ASSERT_GE(triangles.size(), 2u) << "clipped into more than one triangle";
        // Every segment the mode draws lies on a flagged edge of the face,
        // on the frame.
        auto onEdge = [&](const Vector3& p, int from, int to) {
            const Vector2 a = projectToFrame(points[static_cast<size_t>(from)]);
            const Vector2 b = projectToFrame(points[static_cast<size_t>(to)]);
            const Vector2 d(b.x - a.x, b.y - a.y);
            const Vector2 off(p.x - a.x, p.y - a.y);
            return std::fabs(off.cross(d)) < 1e-3f * d.lengthSq();
        };
        const int edges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
        const uint8_t flags[3] = {c.ab, c.bc, c.ca};
        int drawn = 0;
        for (size_t t = 0; t < triangles.size(); ++t) {
            for (int e = 0; e < 3; ++e) {
                const RenderVertex& from = triangles[t][static_cast<size_t>(e)];
                const RenderVertex& to = triangles[t][static_cast<size_t>((e + 1) % 3)];
                if (from.edgeFlag != 1) {
                    continue;
                }
                drawn += 1;
                bool found = false;
                for (int k = 0; k < 3; ++k) {
                    found = found || (flags[k] == 1 && onEdge(from.position, edges[k][0], edges[k][1]) &&
                                      onEdge(to.position, edges[k][0], edges[k][1]));
                }
                EXPECT_TRUE(found) << "segment " << t << "." << e;
            }
        }
        EXPECT_EQ(drawn, c.ab + c.bc + c.ca) << "each flagged edge is cut to one visible piece here";
        for (int y = 80; y < 230; y += 10) {
            EXPECT_EQ(f.at(0, y) | f.at(1, y), 0u) << "no line along the cut, row " << y;
        }
    }
}

// Mode -1 reveals one face per cycle of the reveal fraction and draws
// three numbers of the shared generator for every revealed face.
TEST(MeshDraw, JitteredWireRevealsFacesOneByOne)
{
    SceneFixture f;
    std::vector<Vector3> points;
    std::vector<Tri> faces;
    for (int i = 0; i < 4; ++i) {
        const float x = 60.0f + 100.0f * float(i);
        points.push_back(atScreen(x, 100, -10));
        points.push_back(atScreen(x + 80, 100, -10));
        points.push_back(atScreen(x, 200, -10));
        faces.push_back({3 * i, 3 * i + 1, 3 * i + 2});
    }
    Mesh& mesh = f.addMesh(points, faces, -1);
    f.prepare();
    struct Step {
        int calls;    // total calls so far
        int revealed; // faces revealed after them
    };
    const Step steps[] = {{9, 0}, {10, 1}, {45, 4}, {200, 4}};
    int calls = 0;
    for (const Step& s : steps) {
        for (; calls < s.calls; ++calls) {
            seedSharedRand(7);
            const int before = mesh.revealedFaces;
            f.draw(mesh);
            const int next = sharedRand();
            ASSERT_LE(mesh.revealedFaces - before, 1);
            // The generator moved on by three numbers per revealed face.
            seedSharedRand(7);
            for (int i = 0; i < 3 * mesh.revealedFaces; ++i) {
                sharedRand();
            }
            ASSERT_EQ(sharedRand(), next);
        }
        EXPECT_EQ(mesh.revealedFaces, s.revealed) << "after " << s.calls << " calls";
        EXPECT_GE(mesh.revealFraction, 0.0f);
        EXPECT_LT(mesh.revealFraction, 1.0f);
    }
}

TEST(MeshDraw, JitteredWireGrowsTheNewestFaceFromItsEndVertices)
{
    SceneFixture f(0);
    // Only the edge a -> b, from x = 100 to x = 400 on row 200.
    Mesh& mesh = f.addMesh({atScreen(100, 200, -10), atScreen(400, 200, -10), atScreen(250, 300, -10)},
                           {{0, 1, 2, 1, 0, 0}}, -1);
    mesh.revealStep = 0.5f;
    f.prepare();
    f.draw(mesh); // fraction 0.5, nothing revealed
    EXPECT_EQ(f.countNot(0), 0);
    f.draw(mesh); // face 0 revealed, its edge grown to nothing
    f.target.fill(0);
    f.draw(mesh); // half of it, from the end at x = 400
    EXPECT_EQ(mesh.revealedFaces, 1);
    EXPECT_TRUE(litNear(f, 380, 200, 0));
    EXPECT_TRUE(litNear(f, 270, 200, 0));
    EXPECT_FALSE(litNear(f, 230, 200, 0));
    EXPECT_FALSE(litNear(f, 120, 200, 0));
}

// Faces naming vertices the mesh does not have, vertices at the eye, and
// meshes whose buffers were never prepared draw what they can and never
// reach outside a buffer.
TEST(MeshDraw, BrokenMeshesDrawSafely)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<Vector3> points;
        std::vector<Tri> faces;
        bool prepared;
    };
    const Case cases[] = {
        {"corner index past the vertices", screenTriangle(), {{0, 1, 3}}, true},
        {"negative corner index", screenTriangle(), {{-1, 1, 2}}, true},
        {"huge corner index", screenTriangle(), {{0, 1, 1 << 30}}, true},
        {"vertices at the eye", {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)}, {{0, 1, 2}}, true},
        {"vertex next to the eye plane", {Vector3(5, 3, -1e-30f), atScreen(100, 100, -10), atScreen(400, 300, -10)},
         {{0, 1, 2}},
         true},
        {"not-a-number vertices", {Vector3(nan, 0, -1), Vector3(0, nan, -1), Vector3(0, 0, nan)}, {{0, 1, 2}}, true},
        {"infinite vertices", {Vector3(inf, 0, -1), Vector3(0, -inf, -1), Vector3(0, 0, -inf)}, {{0, 1, 2}}, true},
        {"no faces", screenTriangle(), {}, true},
        {"no vertices", {}, {{0, 1, 2}}, true},
        {"buffers never prepared", screenTriangle(), {{0, 1, 2}}, false},
    };
    for (const Case& c : cases) {
        for (int mode : {0, -1, 16, 1, 3, 4, 5}) {
            SCOPED_TRACE(testing::Message() << c.what << ", mode " << mode);
            SceneFixture f;
            f.addTexturedMaterial(4, 4, [](int, int) { return 0xFFFFFFFFu; });
            Mesh& mesh = f.addMesh(c.points, c.faces, mode, {{0, 0}, {1, 0}, {0, 1}});
            mesh.revealStep = 0.6f;
            mesh.depthTest = static_cast<uint8_t>(mode == 1 ? 0 : 1);
            if (c.prepared) {
                f.prepare();
            }
            for (int i = 0; i < 4; ++i) {
                f.draw(mesh);
            }
        }
    }
}

TEST(MeshDrawHelpers, InRectAndFmodFloat)
{
    struct Rect {
        int x, y, w, h, inside;
    };
    for (const Rect& r : {Rect{0, 0, 512, 384, 1}, Rect{511, 383, 512, 384, 1}, Rect{512, 0, 512, 384, 0},
                          Rect{0, 384, 512, 384, 0}, Rect{-1, 5, 512, 384, 0}, Rect{3, -1, 512, 384, 0}}) {
        EXPECT_EQ(inRect(r.x, r.y, r.w, r.h), r.inside) << r.x << "," << r.y;
    }
    EXPECT_EQ(fmodFloat(7.5f, 2.0f), 1.5f);
    EXPECT_EQ(fmodFloat(-7.5f, 2.0f), -1.5f);
    EXPECT_TRUE(std::isnan(fmodFloat(1.0f, 0.0f)));
}

TEST(MeshDrawExtras, VertexPolylineJoinsTheLoadedVerticesInWhite)
{
    SceneFixture f(0);
    Mesh& mesh = f.addMesh({atScreen(100, 100, -10), atScreen(200, 100, -10), atScreen(200, 200, -10)}, {}, 2);
    mesh.drawVertexPolyline(&f.target);
    EXPECT_TRUE(litNear(f, 150, 100, 0));
    EXPECT_TRUE(litNear(f, 200, 150, 0));
    EXPECT_FALSE(litNear(f, 150, 150, 0)) << "no line closes the loop";
    EXPECT_EQ(f.at(150, 100) | f.at(150, 101) | f.at(150, 99), 0xFFFFFFu);
}

// Nearer is greater in the integer buffer: the nearer triangle keeps its
// pixels whichever is filled first; without a buffer nothing is filled.
TEST(MeshDrawExtras, IntegerDepthFillKeepsTheNearerTriangle)
{
    auto corners = [](float z) {
        std::vector<RenderVertex> c(3);
        c[0].position.set(100, 100, z);
        c[1].position.set(300, 120, z);
        c[2].position.set(150, 300, z);
        return c;
    };
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst);
        SceneFixture f(0);
        allocIntDepthBuffer(kWidth, kHeight);
        const auto nearer = corners(-5.0f);
        const auto farther = corners(-20.0f);
        fillTriangleIntDepth(f.target.pixels, (nearFirst ? nearer : farther).data(), nearFirst ? 1u : 2u);
        fillTriangleIntDepth(f.target.pixels, (nearFirst ? farther : nearer).data(), nearFirst ? 2u : 1u);
        EXPECT_EQ(f.at(180, 170), 1u);
        EXPECT_EQ(intDepthBuffer[170 * kWidth + 180], -5 * 256);
    }
    // The left edge runs from column 0 to column 2 over 6 rows, stepped by
    // the whole part of 2/6 in 16.16: on row 3 it is still in column 0.
    {
        SceneFixture f(0);
        allocIntDepthBuffer(kWidth, kHeight);
        std::vector<RenderVertex> c(3);
        c[0].position.set(0, 0, -5);
        c[1].position.set(100, 1, -5);
        c[2].position.set(2, 6, -5);
        fillTriangleIntDepth(f.target.pixels, c.data(), 1u);
        EXPECT_EQ(f.at(0, 3), 1u);
        EXPECT_EQ(f.at(0, 4), 0u);
    }
    SceneFixture f(0);
    allocIntDepthBuffer(0, 0);
    fillTriangleIntDepth(f.target.pixels, corners(-5.0f).data(), 1u);
    EXPECT_EQ(f.countNot(0), 0);

    // Spans reaching off the frame are cut to it.
    allocIntDepthBuffer(kWidth, kHeight);
    fillSpanIntDepth(f.target.pixels, 600, -100, 10, 0, 0, 3u);
    fillSpanIntDepth(f.target.pixels, 0, 50, -1, 0, 0, 3u);
    fillSpanIntDepth(f.target.pixels, 0, 50, kHeight, 0, 0, 3u);
    EXPECT_EQ(f.countNot(0), kWidth);
    allocIntDepthBuffer(0, 0);
}

// The second textured path takes its screen points from a projection
// matrix: here x / -z and y / -z, mirrored onto the frame.
TEST(MeshDrawExtras, TexturedProjectedDrawsThroughTheMatrix)
{
    Matrix4 projection;
    projection.m[11] = -1.0f;
    projection.m[15] = 0.0f;
    for (bool withTexture : {true, false}) {
        SCOPED_TRACE(withTexture);
        SceneFixture f(kBackground);
        Image texture(4, 4);
        texture.fill(0xFF00FF00u);
        Mesh& mesh = f.addMesh({Vector3(-5, -5, -10), Vector3(5, -5, -10), Vector3(0, 5, -10)}, {{0, 1, 2}}, 3,
                               {{0, 0}, {1, 0}, {0, 1}});
        f.prepare();
        mesh.resetTransformed();
        mesh.setTexture(withTexture ? &texture : nullptr);
        mesh.drawTexturedProjected(&f.target, projection);
        EXPECT_EQ(f.at(256, 192) == 0xFF00FF00u, withTexture);
        EXPECT_EQ(f.countNot(kBackground) > 0, withTexture);
    }
}
