// Scene::render: the frame from the time, the choice of view (keyframed
// camera, camera path, fallback view, plain spin), and the lens flare.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "model/scene.h"
#include "render/depth_buffer.h"
#include "render/scene_render.h"
#include "support/png_write.h"
#include "support/render_scene.h"

using namespace render_test;

namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

void expectNear(const Vector3& got, const Vector3& want, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

void expectSameMatrix(const Matrix4& got, const Matrix4& want)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(got.m[i], want.m[i]) << "element " << i;
    }
}

// A node of the given type that stays at one position (or one roll).
KeyframeNode& addStillNode(Keyframer& k, int type, Vector3 position, float roll = 0.0f)
{
    KeyframeNode& node = *k.addNode();
    node.setType(type);
    k.hasNodes = 1;
    if (type == kNodeRoll) {
        node.addRollKey()->angle = roll;
    } else {
        node.addPositionKey()->value = position;
        node.prepareTangents();
    }
    return node;
}

// A scene with one mesh holding the given points (drawn in a mode that
// draws nothing, so only the transforms are seen).
struct ProbeScene : SceneFixture {
    Mesh* mesh;
    explicit ProbeScene(std::vector<Vector3> points = {Vector3(1, 0, 0)})
    {
        mesh = &addMesh(points, {}, kRenderNothing);
        prepare();
    }
    Vector3 seen(int i = 0) const { return mesh->transformed[static_cast<size_t>(i)].position; }
};

} // namespace

TEST(SceneRender, FrameRunsAtThirtyASecondAndWrapsAtTheEndFrame)
{
    struct Case {
        float seconds;
        int endFrame;
        float frame;
    };
    const Case cases[] = {
        {0.0f, 100, 0.0f},     {4.0f, 100, 20.0f},  {3.0f, 100, 90.0f},  {10.0f, 300, 0.0f},
        {-1.0f, 100, -30.0f},  {2.0f, 0, 0.0f},     {5.0f, -1, 150.0f},  {0.5f, 7, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frameAt(c.seconds, c.endFrame), c.frame) << c.seconds << " s, end " << c.endFrame;
    }
    ProbeScene s;
    s.scene.addKeyframer()->endFrame = 100;
    s.scene.render(&s.target, 4.0f);
    EXPECT_EQ(sceneSeconds, 4.0f);
    EXPECT_EQ(sceneFrame, 20.0f);
    s.scene.getKeyframer(0)->endFrame = 0;
    s.scene.render(&s.target, 4.0f);
    EXPECT_EQ(sceneFrame, 0.0f);
}

// Without animated nodes (or without a keyframer at all) the scene spins
// 144 units in front of the eye; at time 0 that is a pure translation.
TEST(SceneRender, ScenesWithoutNodesSpin)
{
    for (bool withKeyframer : {false, true}) {
        SCOPED_TRACE(withKeyframer);
        ProbeScene s({Vector3(1, 2, 3)});
        if (withKeyframer) {
            s.scene.addKeyframer()->endFrame = 100;
        }
        s.mesh->time = 5.0f;
        s.scene.render(&s.target, 0.0f);
        expectNear(s.seen(), Vector3(1, 2, -141), 0.0f);
        Matrix4 translation;
        translation.setTranslation(Vector3(0, 0, -144));
        expectSameMatrix(s.scene.workMatrix, translation);

        s.scene.render(&s.target, 2.0f);
        Matrix4 spin;
        spin.setRotation(Vector3(0.8f, 1.5f, 1.8f));
        spin *= translation;
        expectNear(s.seen(), spin.transform(Vector3(1, 2, 3)), 0.0f);
        EXPECT_EQ(s.mesh->time, 5.0f) << "the spin leaves the animation time alone";
    }
}

// A scene with nodes but no camera and no path is seen through the effect's
// rotation and position: turned by -2pi/3 - 0.725 rz about z, ry about y and
// rx + pi/2 about x, then moved to (px, py, -20 - 30 pz).
TEST(SceneRender, FallbackViewFollowsTheEffectsRotationAndPosition)
{
    struct Case {
        Vector3 rotation;
        Vector3 position;
        Vector3 seen; // where (1, 0, 0) ends up
    };
    const float rzFlat = -2.0943951607f / 0.725f; // undoes the z turn
    const Case cases[] = {
        {Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(-0.5f, 0.0f, -20.8660254f)},
        {Vector3(0, 0, 0), Vector3(1, 2, 1), Vector3(0.5f, 2.0f, -50.8660254f)},
        {Vector3(-1.5707963705f, 0, 0), Vector3(0, 0, 0), Vector3(-0.5f, -0.8660254f, -20.0f)},
        {Vector3(0, 0, rzFlat), Vector3(0, 0, 0), Vector3(1.0f, 0.0f, -20.0f)},
        {Vector3(0, 1.5707963705f, rzFlat), Vector3(0, 0, 0), Vector3(0.0f, 1.0f, -20.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation.x << " " << c.rotation.y << " " << c.rotation.z);
        ProbeScene s;
        s.scene.addKeyframer()->hasNodes = 1;
        s.scene.rotation = c.rotation;
        s.scene.position = c.position;
        s.scene.render(&s.target, 2.5f);
        expectNear(s.seen(), c.seen);
        EXPECT_EQ(s.mesh->time, 2.5f * 1.2f);
    }
}

// The keyframed camera looks from the camera node at the target node,
// rolled by the roll node; from (0, -10, 0) at the origin, (1, 0, 0) is
// seen at (-1, 0, -10) unrolled.
TEST(SceneRender, KeyframedCameraLooksFromItsNodeAtItsTarget)
{
    struct Case {
        bool withRollNode;
        float roll;
        Vector3 seen;
    };
    const Case cases[] = {{true, 0.0f, Vector3(-1, 0, -10)}, {true, 90.0f, Vector3(0, -1, -10)},
                          {false, 90.0f, Vector3(-1, 0, -10)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        ProbeScene s;
        s.scene.addCamera();
        Keyframer& k = *s.scene.addKeyframer();
        addStillNode(k, kNodeCamera, Vector3(0, -10, 0));
        addStillNode(k, kNodeCameraTarget, Vector3(0, 0, 0));
        addStillNode(k, kNodeMesh, Vector3(50, 50, 50));
        if (c.withRollNode) {
            addStillNode(k, kNodeRoll, Vector3(), c.roll);
        }
        s.scene.render(&s.target, 1.0f);
        expectNear(s.seen(), c.seen);
    }
}

TEST(SceneRender, KeyframedCameraNeedsItsEyeAndTarget)
{
    struct Case {
        int cameraNodes;
        bool targetNode;
        Vector3 seen;
    };
    const Case cases[] = {
        {2, true, Vector3(-1, 0, -10)}, // two camera nodes still transform once
        {1, false, Vector3(1, 0, 0)},   // no target: the camera matrix stays as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameraNodes);
        ProbeScene s;
        s.scene.addCamera();
        Keyframer& k = *s.scene.addKeyframer();
        for (int i = 0; i < c.cameraNodes; ++i) {
            addStillNode(k, kNodeCamera, Vector3(0, -10, 0));
        }
        if (c.targetNode) {
            addStillNode(k, kNodeCameraTarget, Vector3(0, 0, 0));
        }
        s.scene.render(&s.target, 1.0f);
        expectNear(s.seen(), c.seen);
    }
}

// The camera path is sampled 4.75 times a second and wraps after 70
// samples; the eye moves between samples in a straight line.
TEST(SceneRender, CameraPathMovesTheEyeAlongItsSamples)
{
    std::vector<Vector3> samples;
    for (int i = 0; i < 71; ++i) {
        samples.emplace_back(100.0f + 10.0f * float(i), 50.0f - float(i), 30.0f);
    }
    float backAtStart = 70.0f / 4.75f;
    while (backAtStart * 4.75f < 70.0f) {
        backAtStart = std::nextafter(backAtStart, 100.0f);
    }
    while (backAtStart * 4.75f > 70.0f) {
        backAtStart = std::nextafter(backAtStart, 0.0f);
    }
    ASSERT_EQ(backAtStart * 4.75f, 70.0f);
    Vector3 threeQuarters = samples[4];
    threeQuarters.lerp(samples[5], 0.75f);
    struct Case {
        float seconds;
        Vector3 eye;
    };
    const Case cases[] = {{0.0f, samples[0]}, {1.0f, threeQuarters}, {backAtStart, samples[0]},
                          {-1.0f / 4.75f, samples[69]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        ProbeScene s;
        s.scene.addKeyframer()->hasNodes = 1;
        s.scene.paths.push_back(std::make_unique<CameraPath>());
        s.scene.paths.back()->samples = samples;
        s.scene.followPath = 1;
        s.scene.render(&s.target, c.seconds);
        Matrix4 want;
        want.lookAt(c.eye, Vector3(0, 0, 0), Vector3(0, 0, -1), 0.0f);
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(s.scene.cameraMatrix.m[i], want.m[i], 1e-5f) << "element " << i;
        }
        expectNear(s.seen(), want.transform(Vector3(1, 0, 0)), 1e-3f);
    }
}

TEST(SceneRender, ShortOrMissingCameraPathsAreSafe)
{
    struct Case {
        int samples;
        Vector3 eye; // expected at 1 s (sample position 4.75)
    };
    for (const Case& c : {Case{0, Vector3()}, Case{1, Vector3(100, 50, 30)}, Case{3, Vector3(120, 48, 30)}}) {
        SCOPED_TRACE(c.samples);
        ProbeScene s;
        s.scene.addKeyframer()->hasNodes = 1;
        s.scene.followPath = 1;
        if (c.samples > 0) {
            s.scene.paths.push_back(std::make_unique<CameraPath>());
            for (int i = 0; i < c.samples; ++i) {
                s.scene.paths.back()->samples.emplace_back(100.0f + 10.0f * float(i), 50.0f - float(i), 30.0f);
            }
        }
        s.scene.render(&s.target, 1.0f);
        if (c.samples == 0) {
            expectNear(s.seen(), Vector3(1, 0, 0), 0.0f);
            continue;
        }
        Matrix4 want;
        want.lookAt(c.eye, Vector3(0, 0, 0), Vector3(0, 0, -1), 0.0f);
        expectNear(s.seen(), want.transform(Vector3(1, 0, 0)), 1e-3f);
    }
}

// The flare of light 0 advances the flare index once per render; the flare
// images stay empty, so nothing is drawn, unless a picture is put in one.
TEST(SceneRender, FirstLightAdvancesTheFlareAndDrawsItsPicture)
{
    ProbeScene none;
    flareIndex = 2;
    none.scene.render(&none.target, 1.0f);
    EXPECT_EQ(flareIndex, 2) << "a scene without lights leaves the index";

    ProbeScene s(std::vector<Vector3>{});
    s.target.fill(0);
    Light& light = *s.scene.addLight();
    light.position = Vector3(0, 0, -10);
    flareIndex = 0;
    for (int expected : {1, 2, 3, 0, 1}) {
        s.scene.render(&s.target, 1.0f);
        EXPECT_EQ(flareIndex, expected);
    }
    EXPECT_EQ(s.countNot(0), 0);
    EXPECT_EQ(s.depthAt(256, 192), kDepthEmpty);
    expectNear(light.viewPosition, Vector3(0, 0, -10), 0.0f);

    Image& picture = s.scene.flareImages[1];
    picture.create(3, 3);
    picture.fill(0x00402010);
    s.scene.render(&s.target, 1.0f);
    EXPECT_EQ(s.at(256, 192), 0x00402010u);
    EXPECT_EQ(s.at(255, 191), 0x00402010u);
    EXPECT_EQ(s.at(258, 192), 0u);
    EXPECT_EQ(s.depthAt(256, 192), 1.0f / -10.0f);
}

TEST(SceneRender, LightFollowsItsNodeOrKeepsItsPosition)
{
    struct Case {
        bool lightNode;
        float z;
        Vector3 position;
    };
    const Case cases[] = {{true, -5.0f, Vector3(3, 4, -5)}, {false, -7.0f, Vector3(0, 0, -7)},
                          {true, 0.0f, Vector3(0, 0, 0)}, {true, kNan, Vector3(1, 1, kNan)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        ProbeScene s(std::vector<Vector3>{});
        Keyframer& k = *s.scene.addKeyframer();
        k.endFrame = 100;
        addStillNode(k, kNodeMesh, Vector3());
        s.scene.addLight()->position = Vector3(0, 0, -7);
        s.scene.flareImages[0].create(2, 2);
        s.scene.flareImages[0].fill(0xFFFFFFFF);
        flareIndex = 0;
        if (c.lightNode) {
            addStillNode(k, kNodeOmniLight, c.position);
        }
        s.scene.render(&s.target, 1.0f);
        const Vector3 p = s.scene.getLight(0)->position;
        EXPECT_EQ(p.x, c.position.x);
        if (std::isnan(c.z)) {
            EXPECT_TRUE(std::isnan(p.z));
        } else {
            EXPECT_EQ(p.z, c.position.z);
        }
        EXPECT_EQ(flareIndex, 1);
    }
}

// Scenes that the renderer must survive: nodes without keys, cameras
// without nodes, a camera at its target.
TEST(SceneRender, IncompleteScenesRenderSafely)
{
    struct Case {
        const char* what;
        bool camera;
        std::vector<int> nodeTypes; // nodes without any key
        bool lookAtItself;
    };
    const Case cases[] = {
        {"nodes without keys", true, {kNodeCamera, kNodeCameraTarget, kNodeRoll, kNodeOmniLight}, false},
        {"camera without nodes", true, {kNodeMesh}, false},
        {"camera at its target", true, {}, true},
    };
    for (const Case& c : cases) {
        for (int mode : {0, -1, 16, 1, 3, 5}) {
            SCOPED_TRACE(testing::Message() << c.what << ", mode " << mode);
            SceneFixture f;
            f.addTexturedMaterial(4, 4, [](int, int) { return 0xFFFFFFFFu; });
            Mesh& mesh = f.addMesh({Vector3(-10, 0, 0), Vector3(10, 0, 0), Vector3(0, 10, 0)}, {{0, 1, 2}}, mode,
                                   {{0, 0}, {1, 0}, {0, 1}});
            f.prepare();
            if (c.camera) {
                f.scene.addCamera();
            }
            f.scene.addLight();
            Keyframer& k = *f.scene.addKeyframer();
            k.endFrame = 60;
            for (int type : c.nodeTypes) {
                k.addNode()->setType(type);
                k.hasNodes = 1;
            }
            if (c.lookAtItself) {
                addStillNode(k, kNodeCamera, Vector3(1, 2, 3));
                addStillNode(k, kNodeCameraTarget, Vector3(1, 2, 3));
            }
            for (float t : {0.0f, 0.7f, 100.0f, -3.0f, kNan}) {
                f.scene.render(&f.target, t);
            }
            EXPECT_GE(flareIndex, 0);
            EXPECT_LT(flareIndex, 4);
            EXPECT_EQ(mesh.getVertexCount(), 3);
        }
    }
}

// A spinning cube of side 60, flat lit and textured, as a viewer would see
// it: written to PNG beside the build for a look.
TEST(SceneRender, SpinningCubeLooksSolid)
{
    const std::filesystem::path out = std::filesystem::path(VELMORRA_BINARY_DIR) / "render-look";
    std::filesystem::create_directories(out);
    struct Case {
        const char* name;
        int mode;
    };
    for (const Case& c : {Case{"cube_flat.png", 1}, Case{"cube_textured.png", 3}}) {
        SCOPED_TRACE(c.name);
        SceneFixture f(0);
        f.addTexturedMaterial(16, 16, [](int x, int y) { return ((x / 4 + y / 4) % 2) ? 0xFFE0C020u : 0xFF2040A0u; });
        Mesh& cube = *f.scene.addMesh();
        cube.makeCube();
        for (RenderVertex& v : cube.vertices) {
            v.position = v.position * 30.0f;
        }
        cube.allocTexCoords(8);
        for (int i = 0; i < 8; ++i) {
            cube.addTexCoord(Vector2(float(i & 1), float((i >> 1) & 1)));
        }
        // Counter-clockwise seen from outside, as scene files have them.
        for (Face& face : cube.faces) {
            std::swap(face.b, face.c);
            face.material = 0;
        }
        cube.setRenderMode(c.mode);
        cube.setColor(1, 0xFFEF6F);
        f.prepare();
        f.scene.render(&f.target, 0.7f);
        std::vector<uint32_t> opaque(f.target.pixels, f.target.pixels + f.target.size);
        for (uint32_t& p : opaque) {
            p |= 0xFF000000u;
        }
        ASSERT_TRUE(writePng((out / c.name).c_str(), opaque.data(), kWidth, kHeight));

        // A cube of side 60 at 144 units: a solid blob about the centre.
        int covered = 0;
        long sumX = 0;
        long sumY = 0;
        std::set<uint32_t> colours;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (f.at(x, y) != 0) {
                    covered += 1;
                    sumX += x;
                    sumY += y;
                    colours.insert(f.at(x, y));
                }
            }
        }
        EXPECT_GT(covered, 10000);
        EXPECT_LT(covered, 40000);
        EXPECT_NEAR(double(sumX) / covered, 256.0, 12.0);
        EXPECT_NEAR(double(sumY) / covered, 192.0, 12.0);
        if (c.mode == 1) {
            // Shaded by the projected triangles' normals: one shade for each
            // triangle seen, every one a scaled fill colour.
            EXPECT_GE(colours.size(), 2u);
            EXPECT_LE(colours.size(), 6u);
            for (uint32_t colour : colours) {
                const int r = int(colour >> 16 & 255);
                EXPECT_NEAR(int(colour >> 8 & 255), r * 0xEF / 0xFF, 1) << std::hex << colour;
                EXPECT_NEAR(int(colour & 255), r * 0x6F / 0xFF, 1) << std::hex << colour;
            }
        } else {
            EXPECT_EQ(colours, (std::set<uint32_t>{0xFFE0C020u, 0xFF2040A0u}));
        }
        EXPECT_EQ(f.at(256, 192) == 0, false) << "the centre is covered";
    }
}
