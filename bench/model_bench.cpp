// The per-frame vertex work of a mesh (copy the loaded vertices, transform
// and re-project them) against a plain memcpy of the same vertex bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "model/mesh.h"

namespace {

// Builds count vertices along a line: vertex i is (0.01 i, 0.005 i - 3, -10 - 0.01 i), so vertex
// 100 is (1, -2.5, -11).
Mesh meshOf(int count)
{
    Mesh mesh;
    mesh.allocVertices(count);
    for (int i = 0; i < count; ++i) {
        const float a = static_cast<float>(i) * 0.01f;
        mesh.addVertex(RenderVertex(Vector3(a, a * 0.5f - 3.0f, -10.0f - a)));
    }
    return mesh;
}

// Both benchmarks report count * sizeof(RenderVertex) bytes per iteration, so their rates are
// directly comparable.
void setBytes(benchmark::State& state, int count)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count *
                            static_cast<int64_t>(sizeof(RenderVertex)));
}

void BM_ResetAndTransformVertices(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Mesh mesh = meshOf(count);
    Matrix4 camera;
    camera.lookAt(Vector3(30, 40, 50), Vector3(0, 0, 0), Vector3(0, 0, -1), 15.0f);
    for (auto _ : state) {
        // Restores the loaded vertices before each transform, so every pass transforms the same
        // input.
        mesh.resetTransformed();
        mesh.transformVertices(camera);
        benchmark::DoNotOptimize(mesh.transformed.data());
        benchmark::ClobberMemory();
    }
    setBytes(state, count);
}

void BM_MemcpyVertices(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Mesh mesh = meshOf(count);
    for (auto _ : state) {
        // Copies the loaded vertices into the transformed ones: the same bytes the reset moves,
        // without the transform.
        std::memcpy(mesh.transformed.data(), mesh.vertices.data(), sizeof(RenderVertex) * static_cast<size_t>(count));
        benchmark::DoNotOptimize(mesh.transformed.data());
        benchmark::ClobberMemory();
    }
    setBytes(state, count);
}

BENCHMARK(BM_ResetAndTransformVertices)->Arg(512)->Arg(4096)->Arg(32767);
BENCHMARK(BM_MemcpyVertices)->Arg(512)->Arg(4096)->Arg(32767);

} // namespace
