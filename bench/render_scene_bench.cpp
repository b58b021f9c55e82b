// The 3D renderer's frame work: one mesh of about 4000 faces drawn in each
// render mode (and half across the frame's border in the filled modes), and
// a whole scene render, against a memcpy of one 512 x 384
// frame. Each iteration is what a frame costs the mesh: the depth clear, the
// vertex transform and the draw.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "model/scene.h"
#include "render/depth_buffer.h"
#include "render/frustum.h"
#include "ratio_reporter.h"

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 384;
constexpr int kRings = 45;
constexpr int kSegments = 45;

// A sphere of radius r, (kRings - 1) x kSegments quads split in two, its
// faces counter-clockwise seen from outside, texture coordinates wrapping
// twice round it.
void buildSphere(Mesh& mesh, float r)
{
    const int rows = kRings + 1;
    const int columns = kSegments + 1;
    mesh.allocVertices(rows * columns);
    mesh.allocTexCoords(rows * columns);
    for (int i = 0; i < rows; ++i) {
        const double theta = M_PI * i / kRings;
        for (int j = 0; j < columns; ++j) {
            const double phi = 2.0 * M_PI * j / kSegments;
            mesh.addVertex(RenderVertex(Vector3(static_cast<float>(r * std::sin(theta) * std::cos(phi)),
                                                static_cast<float>(r * std::cos(theta)),
                                                static_cast<float>(r * std::sin(theta) * std::sin(phi)))));
            mesh.addTexCoord(Vector2(2.0f * float(j) / kSegments, 2.0f * float(i) / kRings));
        }
    }
    mesh.allocFaces(2 * kRings * kSegments);
    for (int i = 0; i < kRings; ++i) {
        for (int j = 0; j < kSegments; ++j) {
            const int a = i * columns + j;
            const int b = a + columns;
            Face upper(a, a + 1, b);
            Face lower(a + 1, b + 1, b);
            for (Face* f : {&upper, &lower}) {
                f->setEdgeFlags(1, 1, 0);
                f->setMaterial(0);
                mesh.addFace(*f);
            }
        }
    }
}

struct Bench {
    Scene scene;
    Image target{kWidth, kHeight};
    Matrix4 view;

    // offsetX moves the meshes sideways in view: 110 puts the sphere's
    // centre on the frame's left border.
    explicit Bench(int meshes = 1, float offsetX = 0.0f)
    {
        setupFrustum(256.0f, 511.0f, 383.0f, -1.0f, -10000.0f);
        Material& material = *scene.addMaterial();
        material.textures.push_back(std::make_unique<Image>(64, 64));
        Image& texture = *material.textures.back();
        for (int i = 0; i < texture.size; ++i) {
            texture.pixels[i] = ((i / 8 + i / 512) % 2) ? 0xFFE0C020u : 0xFF2040A0u;
        }
        for (int m = 0; m < meshes; ++m) {
            buildSphere(*scene.addMesh(), 40.0f);
        }
        scene.assignFaceUVs();
        scene.prepareRenderBuffers();
        view.setRotation(Vector3(0.3f, 0.5f, 0.0f));
        Matrix4 push;
        push.setTranslation(Vector3(offsetX, 0.0f, -110.0f));
        view *= push;
    }
};

void setFrameBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<uint32_t> from(kWidth * kHeight, 0x00123456u);
    std::vector<uint32_t> to(kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    setFrameBytes(state);
}

void BM_MeshDraw(benchmark::State& state, int mode, bool depthTest, float offsetX = 0.0f)
{
    Bench b(1, offsetX);
    Mesh& mesh = *b.scene.getMesh(0);
    mesh.setRenderMode(mode);
    mesh.depthTest = depthTest ? 1 : 0;
    mesh.revealedFaces = mesh.getFaceCount(); // the jittered wire fully shown
    for (auto _ : state) {
        clearDepthBuffer();
        mesh.transformFromSource(b.view);
        mesh.draw(&b.target, b.scene.materials);
        benchmark::DoNotOptimize(b.target.pixels);
        benchmark::ClobberMemory();
    }
    state.counters["faces"] = mesh.getFaceCount();
    setFrameBytes(state);
}

// A frame of a scene of three spheres spinning: clear, transform, draw.
void BM_SceneRender(benchmark::State& state)
{
    Bench b(3);
    for (int m = 0; m < 3; ++m) {
        b.scene.getMesh(m)->setRenderMode(m == 1 ? kRenderTextured : kRenderFlat);
        for (RenderVertex& v : b.scene.getMesh(m)->vertices) {
            v.position.x += 45.0f * float(m - 1);
        }
    }
    float t = 0.0f;
    for (auto _ : state) {
        clearDepthBuffer();
        b.target.fill(0);
        b.scene.render(&b.target, t);
        t += 0.02f;
        benchmark::DoNotOptimize(b.target.pixels);
        benchmark::ClobberMemory();
    }
    setFrameBytes(state);
}

BENCHMARK(BM_MemcpyFrame);
BENCHMARK_CAPTURE(BM_MeshDraw, wire, kRenderWire, true);
BENCHMARK_CAPTURE(BM_MeshDraw, jittered_wire, kRenderJitteredWire, true);
BENCHMARK_CAPTURE(BM_MeshDraw, clipped_wire, kRenderClippedWire, true);
BENCHMARK_CAPTURE(BM_MeshDraw, flat_depth, kRenderFlat, true);
BENCHMARK_CAPTURE(BM_MeshDraw, flat_no_depth, kRenderFlat, false);
BENCHMARK_CAPTURE(BM_MeshDraw, textured, kRenderTextured, true);
BENCHMARK_CAPTURE(BM_MeshDraw, sprites, kRenderSprites, true);
// Half the sphere off the frame: the faces the left border cuts go through
// the clippers, those beyond it are dropped before any.
BENCHMARK_CAPTURE(BM_MeshDraw, flat_across_border, kRenderFlat, true, 110.0f);
BENCHMARK_CAPTURE(BM_MeshDraw, textured_across_border, kRenderTextured, true, 110.0f);
BENCHMARK(BM_SceneRender);

} // namespace

VELMORRA_BENCHMARK_MAIN("BM_MemcpyFrame")
