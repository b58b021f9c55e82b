// FX_3ds: loading its scene file (and where the dump goes), the view and
// time it hands the scene, and its output buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effects/fx_fill_color.h"
#include "render/depth_buffer.h"
#include "render/frustum.h"
#include "render/fx_3ds.h"
#include "render/scene_render.h"
#include "sequencer/effect_rvp.h"
#include "sequencer/effect_type.h"
#include "sequencer/timeline.h"
#include "support/chunk_writer.h"
#include "support/scratch_dir.h"
#include "support/small_scene_3ds.h"

namespace fs = std::filesystem;

namespace {

// The small scene's mesh is a unit square at z = -4, seen by a camera node
// without a target, so it is drawn untransformed over columns 192..256 and
// rows 192..256. Flat and unlit, it shows in its fill colour.
constexpr int kInSquare = 224 * 512 + 224;

void showSquare(FX_3ds& fx, uint32_t colour)
{
    setupFrustum(256.0f, 511.0f, 383.0f, -1.0f, -10000.0f);
    Mesh* mesh = fx.getScene()->getMesh(0);
    ASSERT_NE(mesh, nullptr);
    mesh->setRenderMode(kRenderFlat);
    mesh->lighting = 0;
    mesh->setColor(1, colour);
}

void renderAt(FX_3ds& fx, float t)
{
    fx.isActive(t);
    fx.applyKeys();
    fx.render();
}

} // namespace

TEST(Fx3ds, DirectoryPrefixEndsAtTheLastForwardSlash)
{
    struct Case {
        const char* path;
        const char* prefix;
    };
    const Case cases[] = {
        {"scene/digits/6.3ds", "scene/digits/"}, {"plane.3ds", ""},  {"scene\\plane\\plane.3ds", ""},
        {"/abs.3ds", "/"},                       {"dir/", "dir/"},   {"a\\b/c.3ds", "a\\b/"},
        {"", ""},                                {nullptr, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(directoryPrefix(c.path), c.prefix) << (c.path != nullptr ? c.path : "null");
    }
}

// The scene is read, its chunk dump lands beside the file (in the working
// directory for a bare name), and the scene is made ready to draw.
TEST(Fx3ds, LoadsItsSceneAndDumpsBesideTheFile)
{
    struct Case {
        const char* path;
        const char* dump;
    };
    const Case cases[] = {{"scenes/box/box.3ds", "scenes/box/scene.txt"},
                          {"box.3ds", "scene.txt"},
                          {"scenes\\box.3ds", "scene.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ScratchDir dir("velmorra-fx3ds");
        fs::create_directories("scenes/box");
        ASSERT_TRUE(fixture::writeBytes(c.path, fixture::smallScene()));
        FX_3ds fx(512, 384, c.path);
        EXPECT_EQ(fixture::readText(c.dump).rfind("Chunk: 0x4D4D (Main chunk)", 0), 0u);
        const Scene& scene = *fx.getScene();
        ASSERT_EQ(scene.getMeshCount(), 1);
        const Mesh& mesh = *scene.getMesh(0);
        EXPECT_EQ(mesh.getVertexCount(), 4);
        EXPECT_EQ(mesh.faces[0].uvB.x, 1.0f) << "face corners get their vertices' coordinates";
        EXPECT_EQ(mesh.clipVertices.size(), static_cast<size_t>(mesh.getVertexCount())) << "buffers prepared";
        EXPECT_EQ(fx.target->width, 512);
        EXPECT_EQ(fx.target->height, 384);
        EXPECT_EQ(fx.clearColour, 0u);
        EXPECT_EQ(fx.timeOffset, 0.0f);
        EXPECT_EQ(fx.timeScale, 1.0f);
    }
}

TEST(Fx3ds, MissingOrUnnamedFilesGiveAnEmptySceneThatRenders)
{
    for (const char* path : {"nowhere/missing.3ds", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(path != nullptr ? path : "null");
        ScratchDir dir("velmorra-fx3ds");
        FX_3ds fx(512, 384, path);
        EXPECT_EQ(fx.getScene()->getMeshCount(), 0);
        EXPECT_FALSE(fs::exists("scene.txt"));
        fx.clearColour = 0x00FFFFFF;
        fx.setTimes(1.0f, 2.0f);
        renderAt(fx, 1.5f);
        for (int i = 0; i < fx.count; ++i) {
            ASSERT_EQ(fx.data[i], 0x00FFFFFFu);
        }
    }
}

// Every frame clears the target to the clear colour, top byte included, and
// the target's pixels are the effect's output.
TEST(Fx3ds, RendersIntoItsTargetOverTheClearColour)
{
    ScratchDir dir("velmorra-fx3ds");
    ASSERT_TRUE(fixture::writeBytes("box.3ds", fixture::smallScene()));
    FX_3ds fx(512, 384, "box.3ds");
    showSquare(fx, 0xFF0000);
    fx.clearColour = 0x00FFFFFF;
    fx.setTimes(0.0f, 5.0f);
    clearDepthBuffer();
    renderAt(fx, 1.0f);
    EXPECT_EQ(fx.data, fx.target->getPixels());
    EXPECT_EQ(fx.width, 512);
    EXPECT_EQ(fx.height, 384);
    EXPECT_EQ(fx.count, 512 * 384);
    EXPECT_EQ(fx.data[10 * 512 + 10], 0x00FFFFFFu);
    EXPECT_EQ(fx.data[kInSquare], 0x00FF0000u);
    fx.clearColour = 0xFF102030;
    clearDepthBuffer();
    renderAt(fx, 1.1f);
    EXPECT_EQ(fx.data[10 * 512 + 10], 0xFF102030u);
}

// What the timeline reads through before the effect starts: the effect's
// texture, the scene's meshes and the materials' textures.
TEST(Fx3ds, VisitsTheMemoryItsFramesRead)
{
    ScratchDir dir("velmorra-fx3ds");
    ASSERT_TRUE(fixture::writeBytes("box.3ds", fixture::smallScene()));
    FX_3ds fx(512, 384, "box.3ds");
    PixelArray picture(4, 4);
    fx.setTexture(&picture);
    Scene& scene = *fx.getScene();
    scene.materials.push_back(std::make_unique<Material>());
    scene.materials.back()->textures.push_back(std::make_unique<Image>());
    Image& texture = *scene.materials.back()->textures.back();
    texture.create(8, 2);
    struct Blocks : InputVisitor {
        std::vector<std::pair<const void*, size_t>> seen;
        void visit(const void* data, size_t bytes) override { seen.emplace_back(data, bytes); }
    } blocks;
    fx.visitInputs(blocks);
    const Mesh& mesh = *scene.getMesh(0);
    const std::pair<const void*, size_t> expected[] = {
        {picture.data, 16 * sizeof(uint32_t)},
        {mesh.vertices.data(), 4 * sizeof(RenderVertex)},
        {mesh.transformed.data(), 4 * sizeof(RenderVertex)},
        {mesh.clipVertices.data(), 4 * sizeof(ClipVertex)},
        {mesh.faces.data(), mesh.faces.size() * sizeof(Face)},
        {texture.pixels, 16 * sizeof(uint32_t)},
    };
    for (const auto& block : expected) {
        EXPECT_NE(std::find(blocks.seen.begin(), blocks.seen.end(), block), blocks.seen.end()) << block.second;
    }
}

// The scene's view: rotation = VecA + (Param9, Param10, Param11), position =
// VecB + (Param6, Param7, Param8); its time is the elapsed effect time
// scaled, then offset.
TEST(Fx3ds, HandsTheSceneItsViewAndTime)
{
    struct Case {
        Vector3 vecA;
        Vector3 vecB;
        float params[6]; // Param6 .. Param11
        float scale;
        float offset;
        float elapsed;
        Vector3 rotation;
        Vector3 position;
        float seconds;
    };
    const Case cases[] = {
        {Vector3(0, 0, 0), Vector3(0, 0, 0), {0, 0, 0, 0, 0, 0}, 1.0f, 50.0f, 0.0f, Vector3(0, 0, 0),
         Vector3(0, 0, 0), 50.0f},
        {Vector3(1, 2, 3), Vector3(4, 5, 6), {0.5f, 0.25f, -1, 2, 3, 4}, 2.0f, 0.0f, 1.5f, Vector3(3, 5, 7),
         Vector3(4.5f, 5.25f, 5), 3.0f},
        {Vector3(0, 0.7853982f, 3), Vector3(0, 0, 7), {0, 0, -0.8f, 0, 0, 0}, 1.0f, 0.0f, 14.55f,
         Vector3(0, 0.7853982f, 3), Vector3(0, 0, 6.2f), 14.55f},
    };
    ScratchDir dir("velmorra-fx3ds");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        FX_3ds fx(512, 384, nullptr);
        fx.timeScale = c.scale;
        fx.timeOffset = c.offset;
        fx.setTimes(3.7f, 18.25f);
        fx.isActive(3.7f + c.elapsed);
        fx.setVector(ParamKind::VecA, c.vecA);
        fx.setVector(ParamKind::VecB, c.vecB);
        for (int k = 0; k < 6; ++k) {
            fx.setFloat(ParamKind::Param6 + k, c.params[k]);
        }
        fx.render();
        const Scene& scene = *fx.getScene();
        EXPECT_FLOAT_EQ(scene.rotation.x, c.rotation.x);
        EXPECT_FLOAT_EQ(scene.rotation.y, c.rotation.y);
        EXPECT_FLOAT_EQ(scene.rotation.z, c.rotation.z);
        EXPECT_FLOAT_EQ(scene.position.x, c.position.x);
        EXPECT_FLOAT_EQ(scene.position.y, c.position.y);
        EXPECT_FLOAT_EQ(scene.position.z, c.position.z);
        EXPECT_FLOAT_EQ(sceneSeconds, c.seconds);
    }
}

// The timeline makes effects at its own size; one of another size gets the
// part of the target it covers, and the compositor never reads past it.
TEST(Fx3ds, EffectsOfAnotherSizeGetTheirPartOfTheTarget)
{
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{640, 480}, Size{100, 50}, Size{0, 0}}) {
        SCOPED_TRACE(s.w);
        ScratchDir dir("velmorra-fx3ds");
        FX_3ds fx(s.w, s.h, nullptr);
        fx.clearColour = 0x00ABCDEF;
        fx.setTimes(0.0f, 1.0f);
        renderAt(fx, 0.5f);
        EXPECT_EQ(fx.count, s.w * s.h);
        EXPECT_NE(fx.data, fx.target->getPixels());
        for (int y = 0; y < s.h; ++y) {
            for (int x = 0; x < s.w; ++x) {
                ASSERT_EQ(fx.data[y * s.w + x], x < 512 && y < 384 ? 0x00ABCDEFu : 0u) << x << "," << y;
            }
        }
    }
}

TEST(Fx3ds, AsFx3dsTellsTheSceneEffectApart)
{
    ScratchDir dir("velmorra-fx3ds");
    FX_3ds scene(512, 384, nullptr);
    FX_FillColor fill(512, 384);
    EXPECT_EQ(asFx3ds(&scene), &scene);
    EXPECT_EQ(asFx3ds(&fill), nullptr);
    EXPECT_EQ(asFx3ds(nullptr), nullptr);
}

// Two scene effects of one frame test against one depth buffer: the
// second's square, at the same depth as the first's, is rejected, and the
// first's colour stays on screen. The next frame starts afresh.
TEST(Fx3ds, SceneEffectsOfOneFrameShareTheDepthBuffer)
{
    ScratchDir dir("velmorra-fx3ds");
    ASSERT_TRUE(fixture::writeBytes("box.3ds", fixture::smallScene()));
    Timeline timeline;
    timeline.setSize(512, 384);
    timeline.setLength(300.0f);
    const uint32_t colours[2] = {0xFF0000, 0x00FF00};
    for (uint32_t colour : colours) {
        timeline.addEffect(EffectType::Scene3ds, "box.3ds");
        FX_3ds* fx = asFx3ds(timeline.getEffect(timeline.getEffectCount() - 1));
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->getType(), EffectType::Scene3ds);
        fx->setTimes(0.0f, 10.0f);
        fx->setBlendMode(BlendMode::CopyNonZero);
        showSquare(*fx, colour);
    }
    timeline.useExternalTime();
    for (float t : {1.0f, 2.0f}) {
        const PixelArray* screen = timeline.render(t);
        EXPECT_EQ(screen->data[kInSquare] & 0xFFFFFF, 0xFF0000u) << "at " << t;
    }
}
