// The generator's account of what the demo shows of a scene, against the
// demo's own player and renderer: the scenes keep only the faces it counts
// as seen, so a face the renderer draws but the generator misses would be a
// hole in the picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "mesh_builder.h"
#include "model/keyframe_node.h"
#include "render/scene_render.h"
#include "scene_file.h"
#include "support/read_3ds.h"
#include "support/render_scene.h"
#include "support/temp_dir.h"
#include "visibility.h"

namespace {

// --- The camera between its keys ---------------------------------------------

struct Track {
    const char* what;
    TrackMode mode;
    std::vector<ScenePositionKey> eye, target;
    std::vector<SceneRollKey> rolls;
    int endFrame;
};

const Track kTracks[] = {
    {"a Catmull-Rom curve through unevenly spaced keys",
     TrackMode::Once,
     {{0, V3(0, -40, 10)}, {10, V3(25, -30, 14)}, {35, V3(40, 5, 9)}, {45, V3(20, 30, 20)}, {90, V3(-30, 20, 6)}},
     {{0, V3(0, 0, 0)}, {20, V3(10, 10, -5)}, {60, V3(-10, 20, 3)}, {90, V3(0, 0, 0)}},
     {{0, -5}, {10, 12}, {35, 3}, {45, -20}, {90, 0}},
     100},
    {"stops on every key, as the dancer's camera does",
     TrackMode::Once,
     {{0, V3(0, -9, 4.4), 1}, {9, V3(0, -9, 4.4), 1}, {14, V3(16, -8.2, 5), 1}, {23, V3(16, -8.2, 5), 1},
      {28, V3(32, -8.6, 3.6), 1}},
     {{0, V3(0, 0, 4.3), 1}, {9, V3(0, 0, 4.3), 1}, {14, V3(16, 0, 4.3), 1}, {23, V3(16, 0, 4.3), 1},
      {28, V3(32, 0, 4.3), 1}},
     {{0, -3}, {9, -3}, {14, 3}, {23, 3}, {28, -3}},
     60},
    {"a loop whose last key is its first, as the summer flight's",
     TrackMode::Loop,
     {{0, V3(100, 0, 30)}, {15, V3(0, 100, 35)}, {30, V3(-100, 0, 40)}, {45, V3(0, -100, 32)}, {60, V3(100, 0, 30)}},
     {{0, V3(100, 80, 10)}, {15, V3(-80, 100, 12)}, {30, V3(-100, -80, 9)}, {45, V3(80, -100, 11)}, {60, V3(100, 80, 10)}},
     {{0, 10}, {15, -10}, {30, 20}, {45, 0}, {60, 10}},
     60},
    {"two keys", TrackMode::Once, {{0, V3(5, -20, 3)}, {30, V3(-5, -25, 8)}}, {{0, V3(0, 0, 0)}, {30, V3(3, 3, 3)}}, {}, 40},
};

KeyframeNode* nodeOfType(const Keyframer& k, int type)
{
    for (int i = 0; i < k.getNodeCount(); ++i)
        if (k.getNode(i)->getType() == type) return k.getNode(i);
    return nullptr;
}

void expectNear(const V3& want, const Vector3& got, const char* which, float t)
{
    const double tolerance = 1e-4 * (1 + length(want));
    EXPECT_NEAR(got.x, want.x, tolerance) << which << " at " << t << " s";
    EXPECT_NEAR(got.y, want.y, tolerance) << which << " at " << t << " s";
    EXPECT_NEAR(got.z, want.z, tolerance) << which << " at " << t << " s";
}

// Written to a file, read by the player and played at many moments (past the
// end, too, where the animation wraps), the camera is where the generator
// puts it.
TEST(SceneVisibility, ViewsFollowTheCameraAsThePlayerMovesIt)
{
    for (const Track& track : kTracks) {
        SCOPED_TRACE(track.what);
        SceneFile s;
        SceneCamera cam;
        cam.name = "eye";
        s.cameras.push_back(cam);
        s.nodes.push_back({NodeKind::Camera, "eye", 0, track.mode, track.eye, track.rolls});
        s.nodes.push_back({NodeKind::CameraTarget, "eye", 1, track.mode, track.target, {}});
        s.endFrame = track.endFrame;
        fixture::TempDir dir;
        auto loaded = fixture::read3ds(dir, encode3ds(s));
        const Keyframer* k = loaded->scene.getKeyframer(0);
        ASSERT_NE(k, nullptr);
        KeyframeNode* eye = nodeOfType(*k, kNodeCamera);
        KeyframeNode* target = nodeOfType(*k, kNodeCameraTarget);
        KeyframeNode* roll = nodeOfType(*k, kNodeRoll);
        ASSERT_TRUE(eye != nullptr && target != nullptr);
        ASSERT_EQ(roll != nullptr, !track.rolls.empty());
        for (float t = 0.0f; t < 2.5f * static_cast<float>(track.endFrame) / 30.0f; t += 0.037f) {
            const View v = keyframedViews(s, t, t, 1).front();
            const float frame = frameAt(t, k->endFrame);
            expectNear(v.eye, eye->positionAt(frame), "eye", t);
            expectNear(v.target, target->positionAt(frame), "target", t);
            EXPECT_NEAR(roll != nullptr ? roll->rollAt(frame) : 0.0f, v.roll, 1e-3) << "roll at " << t << " s";
        }
    }
}

// --- What reaches the screen ------------------------------------------------------

// A small world in the scenes' way, z up: rolling ground drawn on its upper
// side, and two balls drawn on both sides, one half in front of the other.
std::vector<MeshBuilder> world()
{
    MeshBuilder ground;
    const int n = 10;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = 8.0 * i - 40, y = 8.0 * j - 40;
            ground.vertex(V3(x, y, 3 * std::sin(x / 7) * std::cos(y / 5)), {0.5, 0.5});
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            ground.quad(a, a + 1, a + n + 2, a + n + 1);
        }
    MeshBuilder balls;
    ellipsoid(balls, V3(0, 0, 10), V3(6, 6, 5), 6, 8);
    ellipsoid(balls, V3(4, 12, 12), V3(5, 5, 5), 6, 8);
    // The file's single precision, for the generator as for the renderer.
    for (MeshBuilder* m : {&ground, &balls})
        m->moveVertices([](const V3& p) { return V3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)); });
    return {ground, balls};
}

const View kViews[] = {
    {V3(-60, -50, 25), V3(0, 0, 0), 0},        // the whole world, the balls over the ground
    {V3(0, -30, 8), V3(10, 20, 0), 35},        // low and rolled: the ground runs off the frame
    {V3(3, -9, 9), V3(5, 30, 6), -20},         // right by a ball: faces cut by the edges and the eye plane
    {V3(30, 30, 45), V3(0, 0, 0), 0},          // from above, the far side of the balls hidden
    {V3(-44, 0, 2), V3(40, 0, 1), 0},          // along the ground: ridges hide the land behind them
};

// Each face drawn as a mesh of its own in a colour of its own, in order, all
// sharing the depth buffer: the faces whose colours reach the frame.
std::set<int> facesTheRendererShows(const std::vector<MeshBuilder>& meshes, const std::vector<DrawnSides>& sides,
                                    const View& view)
{
    render_test::SceneFixture fx(0);
    Matrix4 camera;
    camera.lookAt(Vector3(static_cast<float>(view.eye.x), static_cast<float>(view.eye.y), static_cast<float>(view.eye.z)),
                  Vector3(static_cast<float>(view.target.x), static_cast<float>(view.target.y),
                          static_cast<float>(view.target.z)),
                  Vector3(0.0f, 0.0f, -1.0f), static_cast<float>(view.roll));
    std::vector<Mesh*> drawn;
    int id = 0;
    for (size_t m = 0; m < meshes.size(); ++m) {
        const auto& p = meshes[m].positions();
        for (const SceneFace& f : meshes[m].faces()) {
            std::vector<Vector3> corners;
            for (int c : {f.a, f.b, f.c}) {
                const V3& w = p[static_cast<size_t>(c)];
                corners.push_back(camera.transform(
                    Vector3(static_cast<float>(w.x), static_cast<float>(w.y), static_cast<float>(w.z))));
            }
            const uint32_t colour = static_cast<uint32_t>(++id);
            if (sides[m] == DrawnSides::Both) {
                Mesh& mesh = fx.addMesh(corners, {{0, 1, 2}}, kRenderFlat);
                mesh.lighting = 0;
                mesh.fillColour = colour;
                drawn.push_back(&mesh);
            } else {
                const int material = fx.scene.getMaterialCount();
                fx.addTexturedMaterial(1, 1, [&](int, int) { return 0xFF000000u | colour; });
                render_test::Tri t{0, 1, 2};
                t.material = material;
                drawn.push_back(&fx.addMesh(corners, {t}, kRenderTextured, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}));
            }
        }
    }
    fx.prepare();
    for (Mesh* mesh : drawn) fx.draw(*mesh);
    std::set<int> shown;
    for (int i = 0; i < fx.target.size; ++i)
        if (const uint32_t c = fx.target.pixels[i] & 0xFFFFFFu) shown.insert(static_cast<int>(c) - 1);
    return shown;
}

// In every view the generator counts as seen each face the renderer shows a
// pixel of, and nothing but those and the faces around them.
TEST(SceneVisibility, SeesEveryFaceTheRendererShowsAndLittleElse)
{
    const std::vector<MeshBuilder> meshes = world();
    const std::vector<DrawnSides> sides = {DrawnSides::Front, DrawnSides::Both};
    for (const View& view : kViews) {
        SCOPED_TRACE(::testing::Message() << "eye " << view.eye.x << " " << view.eye.y << " " << view.eye.z);
        const std::set<int> shown = facesTheRendererShows(meshes, sides, view);
        ASSERT_FALSE(shown.empty());
        const std::vector<std::vector<bool>> seen = seenFaces({{&meshes[0], sides[0]}, {&meshes[1], sides[1]}}, {view});
        int id = 0, seenCount = 0, total = 0;
        for (size_t m = 0; m < meshes.size(); ++m) {
            // The corners of the faces shown: a face seen but not shown must
            // share one of them.
            std::set<int> shownCorners;
            const auto& faces = meshes[m].faces();
            for (size_t f = 0; f < faces.size(); ++f)
                if (shown.count(id + static_cast<int>(f)))
                    for (int c : {faces[f].a, faces[f].b, faces[f].c}) shownCorners.insert(c);
            for (size_t f = 0; f < faces.size(); ++f, ++id) {
                const bool isShown = shown.count(id) > 0;
                ++total;
                seenCount += seen[m][f];
                if (isShown) {
                    EXPECT_TRUE(seen[m][f]) << "mesh " << m << " face " << f << " is shown but not seen";
                } else if (seen[m][f]) {
                    EXPECT_TRUE(shownCorners.count(faces[f].a) || shownCorners.count(faces[f].b) ||
                                shownCorners.count(faces[f].c))
                        << "mesh " << m << " face " << f << " is seen far from anything shown";
                }
            }
        }
        EXPECT_LT(seenCount, total) << "every face counted as seen";
    }
}

// --- Cutting a mesh down -------------------------------------------------------------

// Two quads side by side, sharing an edge by position but not by vertex.
MeshBuilder twoQuads()
{
    MeshBuilder m;
    m.quad(V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0), {0, 0}, {1, 0}, {1, 1}, {0, 1});
    m.quad(V3(1, 0, 0), V3(2, 0, 0), V3(2, 1, 0), V3(1, 1, 0), {0, 0}, {1, 0}, {1, 1}, {0, 1});
    return m;
}

std::vector<std::vector<V3>> cornerPoints(const MeshBuilder& m)
{
    std::vector<std::vector<V3>> out;
    for (const SceneFace& f : m.faces())
        out.push_back({m.positions()[static_cast<size_t>(f.a)], m.positions()[static_cast<size_t>(f.b)],
                       m.positions()[static_cast<size_t>(f.c)]});
    return out;
}

TEST(SceneVisibility, CuttingKeepsTheFacesAsTheyWereAndOnlyTheCornersInUse)
{
    MeshBuilder all = twoQuads();
    MeshBuilder cut = all;
    cut.keepFaces({false, true, true, false});
    const auto before = cornerPoints(all), after = cornerPoints(cut);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[1]);
    EXPECT_EQ(after[1], before[2]);
    EXPECT_EQ(cut.faces()[0].flags, all.faces()[1].flags);
    // Of each quad's four corners the kept triangle uses three: the fourth
    // is gone, the rest keep their order.
    std::vector<V3> used;
    for (size_t v = 0; v < all.vertexCount(); ++v)
        for (size_t f : {1, 2})
            if (v == static_cast<size_t>(all.faces()[f].a) || v == static_cast<size_t>(all.faces()[f].b) ||
                v == static_cast<size_t>(all.faces()[f].c)) {
                used.push_back(all.positions()[v]);
                break;
            }
    EXPECT_EQ(used.size(), 6u);
    EXPECT_EQ(cut.positions(), used);
    EXPECT_THROW(cut.keepFaces({true}), std::logic_error);

    // The two corners each quad has at x = 1 become one.
    MeshBuilder welded = all;
    welded.weldVertices();
    EXPECT_EQ(welded.vertexCount(), 6u);
    EXPECT_EQ(cornerPoints(welded), before);
    // The second quad's first triangle now starts at a corner of the first's.
    const int shared = welded.faces()[2].a;
    EXPECT_TRUE(shared == welded.faces()[0].a || shared == welded.faces()[0].b || shared == welded.faces()[0].c);
}

} // namespace
