// The 3D renderer's raster layer against a memcpy of one 512 x 384 frame.
// Triangle benchmarks cover the whole frame once with triangles of one size
// (pairs of right triangles tiling it), clearing the depth buffer first as
// every frame does, so every pixel passes the depth test (the slivers cover
// it twice, in two layers, one of them hidden or drawn over); the
// depth-tested ones run each table of span loops the processor has (avx2:0
// the plain one, avx2:1 the eight-wide one), and the span benchmarks time
// those tables alone over the frame in runs of one length. Line, sprite and
// flare benchmarks draw a fixed batch per iteration.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "model/image.h"
#include "render/depth_buffer.h"
#include "render/line_draw.h"
#include "render/span_kernels.h"
#include "render/triangle_fillers.h"
#include "ratio_reporter.h"

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 384;
constexpr int64_t kFrameBytes = static_cast<int64_t>(kWidth) * kHeight * 4;

struct Frame {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, 0xFF000000u);
};

RenderVertex corner(float x, float y, float z, float u, float v)
{
    RenderVertex r;
    r.position.set(x, y, z);
    r.position.uv.set(u, v);
    return r;
}

// Two triangles per size x size cell of the frame, at depths that vary, with
// texture coordinates running about one texel of a 256 x 256 texture per
// pixel (four of a 1024 x 1024 one).
std::vector<RenderVertex> tiling(int size)
{
    std::vector<RenderVertex> t;
    const float s = static_cast<float>(size);
    const float w = s / 256.0f;
    for (int y = 0; y < kHeight; y += size) {
        for (int x = 0; x < kWidth; x += size) {
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            const float z = -2.0f - static_cast<float>((x + y) % 97);
            t.push_back(corner(fx, fy, z, 0.0f, 0.0f));
            t.push_back(corner(fx + s, fy, z * 1.5f, w, 0.0f));
            t.push_back(corner(fx, fy + s, z, 0.0f, w));
            t.push_back(corner(fx + s, fy, z * 1.5f, w, 0.0f));
            t.push_back(corner(fx + s, fy + s, z * 1.5f, w, w));
            t.push_back(corner(fx, fy + s, z, 0.0f, w));
        }
    }
    return t;
}

// Two layers of slivers as thin as the foil rings' (24 rows by 8 columns,
// leaning 6 columns), a near one at z = -2 and one right behind it at
// z = -3, each tiling the frame; the far layer first when farFirst, else
// after the near one, which hides all of it.
std::vector<RenderVertex> sliverLayers(bool farFirst)
{
    std::vector<RenderVertex> t;
    for (const float z : farFirst ? std::array{-3.0f, -2.0f} : std::array{-2.0f, -3.0f}) {
        for (int y = 0; y + 24 <= kHeight; y += 24) {
            for (int x = 0; x + 14 <= kWidth; x += 8) {
                const float fx = static_cast<float>(x);
                const float fy = static_cast<float>(y);
                const RenderVertex a = corner(fx, fy, z, fx / 256.0f, fy / 256.0f);
                const RenderVertex b = corner(fx + 8.0f, fy, z, (fx + 8.0f) / 256.0f, fy / 256.0f);
                const RenderVertex c = corner(fx + 14.0f, fy + 24.0f, z, (fx + 14.0f) / 256.0f, (fy + 24.0f) / 256.0f);
                const RenderVertex d = corner(fx + 6.0f, fy + 24.0f, z, (fx + 6.0f) / 256.0f, (fy + 24.0f) / 256.0f);
                t.insert(t.end(), {a, b, c, a, c, d});
            }
        }
    }
    return t;
}

// A side x side checker of 16-texel squares.
std::vector<uint32_t> checkerTexture(int side = 256)
{
    std::vector<uint32_t> t(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            t[static_cast<size_t>(y) * side + x] = ((x / 16 + y / 16) & 1) != 0 ? 0xFFE0C040u : 0xFF3050A0u;
        }
    }
    return t;
}

void frameCounters(benchmark::State& state, size_t triangles)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrameBytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(triangles));
}

void BM_MemcpyFrame(benchmark::State& state)
{
    Frame src;
    Frame dst;
    for (auto _ : state) {
        std::memcpy(dst.pixels.data(), src.pixels.data(), static_cast<size_t>(kFrameBytes));
        benchmark::DoNotOptimize(dst.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrameBytes);
}

void BM_ClearDepthBuffer(benchmark::State& state)
{
    for (auto _ : state) {
        clearDepthBuffer();
        benchmark::ClobberMemory();
    }
}

// Runs the benchmark with the span loops of state.range(1): 0 the plain
// ones, 1 the AVX2 ones; false (benchmark skipped) when the processor lacks
// them.
bool useKernelsOf(benchmark::State& state)
{
    const SpanKernels* kernels = state.range(1) == 0 ? &scalarSpanKernels() : avx2SpanKernels();
    if (kernels == nullptr) {
        state.SkipWithError("no AVX2 on this processor");
        return false;
    }
    useSpanKernels(*kernels);
    return true;
}

void BM_TexturedTriangles(benchmark::State& state)
{
    if (!useKernelsOf(state)) {
        return;
    }
    Frame frame;
    const std::vector<RenderVertex> corners = tiling(static_cast<int>(state.range(0)));
    const int side = static_cast<int>(state.range(2));
    const std::vector<uint32_t> texture = checkerTexture(side);
    for (auto _ : state) {
        clearDepthBuffer();
        for (size_t i = 0; i < corners.size(); i += 3) {
            drawTexturedTriangle(frame.pixels.data(), kWidth, kHeight, &corners[i], texture.data(), side, side);
        }
        benchmark::ClobberMemory();
    }
    frameCounters(state, corners.size() / 3);
}

// The foil rings' case: small slivers, half of them behind the other half.
void BM_TexturedSlivers(benchmark::State& state)
{
    if (!useKernelsOf(state)) {
        return;
    }
    Frame frame;
    const std::vector<RenderVertex> corners = sliverLayers(state.range(0) != 0);
    const std::vector<uint32_t> texture = checkerTexture();
    for (auto _ : state) {
        clearDepthBuffer();
        for (size_t i = 0; i < corners.size(); i += 3) {
            drawTexturedTriangle(frame.pixels.data(), kWidth, kHeight, &corners[i], texture.data(), 256, 256);
        }
        benchmark::ClobberMemory();
    }
    frameCounters(state, corners.size() / 3);
}

void BM_FlatDepthTriangles(benchmark::State& state)
{
    if (!useKernelsOf(state)) {
        return;
    }
    Frame frame;
    const std::vector<RenderVertex> corners = tiling(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        clearDepthBuffer();
        for (size_t i = 0; i < corners.size(); i += 3) {
            fillTriangleDepth(frame.pixels.data(), kWidth, kHeight, &corners[i], 0x00C03030u);
        }
        benchmark::ClobberMemory();
    }
    frameCounters(state, corners.size() / 3);
}

// The span loops alone: every row of the frame in runs of state.range(0)
// pixels, handed over a row at a time, 1/z, u/z and v/z stepping as across a
// receding plane (about one texel of a 256 x 256 texture per pixel). Runs
// side by side in a row are the worst case for the eight-wide loop, whose
// masked reads of a run's depths wait for the writes of the run before.
void forEachRun(int length, const std::function<void(const SpanRun*, int)>& draw, Frame& frame)
{
    std::vector<SpanRun> row;
    for (int y = 0; y < kHeight; ++y) {
        row.clear();
        for (int x = 0; x < kWidth; x += length) {
            const float z = -2.0f - static_cast<float>(y) / 64.0f;
            const float q = 1.0f / z;
            const int n = length < kWidth - x ? length : kWidth - x;
            const long start = static_cast<long>(y) * kWidth + x;
            const SpanValues at{static_cast<float>(x) / 256.0f * q, static_cast<float>(y) / 256.0f * q, 0.0f, q};
            const SpanValues step{q / 256.0f, q * 1e-3f, 0.0f, q * 1e-4f};
            row.push_back(SpanRun{frame.pixels.data() + start, depthBuffer + start, n, at, step});
        }
        draw(row.data(), static_cast<int>(row.size()));
    }
}

void BM_TexturedSpans(benchmark::State& state)
{
    if (!useKernelsOf(state)) {
        return;
    }
    Frame frame;
    const std::vector<uint32_t> texels = checkerTexture();
    const SpanTexture texture{texels.data(), 256, 255, 255, 256.0f, 256.0f};
    const SpanKernels& kernels = spanKernels();
    for (auto _ : state) {
        clearDepthBuffer();
        forEachRun(
            static_cast<int>(state.range(0)), [&](const SpanRun* runs, int n) { kernels.textured(runs, n, texture); },
            frame);
        benchmark::ClobberMemory();
    }
    frameCounters(state, 0);
}

void BM_SolidSpans(benchmark::State& state)
{
    if (!useKernelsOf(state)) {
        return;
    }
    Frame frame;
    const SpanKernels& kernels = spanKernels();
    for (auto _ : state) {
        clearDepthBuffer();
        forEachRun(
            static_cast<int>(state.range(0)), [&](const SpanRun* runs, int n) { kernels.solid(runs, n, 0x00C03030u); },
            frame);
        benchmark::ClobberMemory();
    }
    frameCounters(state, 0);
}

void BM_FlatSpanTriangles(benchmark::State& state)
{
    Frame frame;
    const std::vector<RenderVertex> corners = tiling(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (size_t i = 0; i < corners.size(); i += 3) {
            const RenderVertex* c = &corners[i];
            fillTriangleFlat(frame.pixels.data(), kWidth, kHeight, static_cast<int>(c[0].position.x),
                             static_cast<int>(c[0].position.y), static_cast<int>(c[1].position.x),
                             static_cast<int>(c[1].position.y), static_cast<int>(c[2].position.x),
                             static_cast<int>(c[2].position.y), 0x00C03030u);
        }
        benchmark::ClobberMemory();
    }
    frameCounters(state, corners.size() / 3);
}

// 1000 lines of about 100 pixels in every direction.
void BM_LinesAA(benchmark::State& state)
{
    Frame frame;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(60.0f, 450.0f);
    std::uniform_real_distribution<float> y(60.0f, 320.0f);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::vector<float> ends;
    for (int i = 0; i < 1000; ++i) {
        const float x0 = x(rng);
        const float y0 = y(rng);
        const float a = angle(rng);
        ends.insert(ends.end(), {x0, y0, x0 + 100.0f * std::cos(a), y0 + 60.0f * std::sin(a)});
    }
    for (auto _ : state) {
        for (size_t i = 0; i < ends.size(); i += 4) {
            drawLineAA(frame.pixels.data(), ends[i], ends[i + 1], ends[i + 2], ends[i + 3], kWidth, kHeight,
                       0xFFFFFFu);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}

void makeRound(Image& image, int side, uint32_t alpha)
{
    image.create(side, side);
    const float r = static_cast<float>(side) * 0.5f;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - r;
            const float dy = static_cast<float>(y) + 0.5f - r;
            const float d = std::sqrt(dx * dx + dy * dy) / r;
            const uint32_t b = d < 1.0f ? static_cast<uint32_t>(255.0f * (1.0f - d)) : 0u;
            image.pixels[y * side + x] = alpha | b << 16 | b << 8 | b;
        }
    }
}

// 192 sprites of 32 x 32 over the frame, scaled by their depths.
void BM_Sprites(benchmark::State& state)
{
    Image target(kWidth, kHeight);
    target.fill(0xFF000000u);
    Image sprite;
    makeRound(sprite, 32, 0x80000000u);
    for (auto _ : state) {
        clearDepthBuffer();
        for (int i = 0; i < 192; ++i) {
            target.drawSprite(&sprite, 16 + (i % 16) * 32, 16 + (i / 16) * 32, -10.0f - static_cast<float>(i % 7),
                              200);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 192);
}

// 48 flares of 64 x 64 over the frame.
void BM_Flares(benchmark::State& state)
{
    Image target(kWidth, kHeight);
    target.fill(0xFF000000u);
    Image flare;
    makeRound(flare, 64, 0u);
    for (auto _ : state) {
        clearDepthBuffer();
        for (int i = 0; i < 48; ++i) {
            target.drawFlare(&flare, 32 + (i % 8) * 64, 32 + (i / 8) * 64, -0.5f, 160);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 48);
}

BENCHMARK(BM_MemcpyFrame);
BENCHMARK(BM_ClearDepthBuffer);
BENCHMARK(BM_TexturedTriangles)
    ->ArgNames({"size", "avx2", "texture"})
    ->ArgsProduct({{8, 32, 128}, {0, 1}, {256, 1024}});
BENCHMARK(BM_TexturedSlivers)->ArgNames({"far_first", "avx2"})->ArgsProduct({{0, 1}, {0, 1}});
BENCHMARK(BM_FlatDepthTriangles)->ArgNames({"size", "avx2"})->ArgsProduct({{8, 32, 128}, {0, 1}});
BENCHMARK(BM_TexturedSpans)->ArgNames({"run", "avx2"})->ArgsProduct({{4, 16, 64, 512}, {0, 1}});
BENCHMARK(BM_SolidSpans)->ArgNames({"run", "avx2"})->ArgsProduct({{4, 16, 64, 512}, {0, 1}});
BENCHMARK(BM_FlatSpanTriangles)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_LinesAA);
BENCHMARK(BM_Sprites);
BENCHMARK(BM_Flares);

} // namespace

VELMORRA_BENCHMARK_MAIN("BM_MemcpyFrame")
