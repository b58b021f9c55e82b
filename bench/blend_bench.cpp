// Compositing at 512 x 384 against memcpy of the same frame, with pixman's
// masked ADD and OVER as the peer for blend modes 1 and 3.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "ratio_reporter.h"
#include "render/depth_buffer.h"
#include "sequencer/blur.h"
#include "sequencer/pixel_array.h"
#include "sequencer/raster.h"

namespace {

constexpr int kW = 512;
constexpr int kH = 384;
// Each blend below takes this as its strength out of 255; runPixman turns the same value into its
// mask's alpha.
constexpr int kAmount = 200;

// Both frames get pseudo-random words from a generator seeded with 42, so every channel and alpha
// varies and each run starts from the same bytes.
struct Frames {
    PixelArray dst{kW, kH};
    PixelArray src{kW, kH};
    Frames()
    {
        std::mt19937 rng(42);
        for (int i = 0; i < kW * kH; ++i) {
            dst.data[i] = rng();
            src.data[i] = rng();
        }
    }
};

// Built on first call and shared by every benchmark in this file; each one writes dst in place, so
// a benchmark starts from whatever the previous one left there.
Frames& frames()
{
    static Frames f;
    return f;
}

void BM_Memcpy(benchmark::State& state)
{
    Frames& f = frames();
    for (auto _ : state) {
        std::memcpy(f.dst.data, f.src.data, sizeof(uint32_t) * kW * kH);
        // Makes the copy's stores count as observed, so the loop is not optimised away.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy);

// Applies op in place to the shared destination frame once per iteration, with the shared source
// frame as its second operand.
template <typename Op>
void runBlend(benchmark::State& state, Op op)
{
    Frames& f = frames();
    for (auto _ : state) {
        op(f.dst, f.src);
        benchmark::ClobberMemory();
    }
}

void BM_Mode0_Copy(benchmark::State& s) { runBlend(s, [](PixelArray& d, PixelArray& src) { d.copyFrom(src); }); }
void BM_Mode1_AddScaled(benchmark::State& s)
{
    runBlend(s, [](PixelArray& d, PixelArray& src) { d.addScaled(src, kAmount); });
}
void BM_Mode2_SubtractScaled(benchmark::State& s)
{
    runBlend(s, [](PixelArray& d, PixelArray& src) { d.subtractScaled(src, kAmount); });
}
void BM_Mode3_AlphaBlend(benchmark::State& s)
{
    runBlend(s, [](PixelArray& d, PixelArray& src) { d.alphaBlend(src, kAmount); });
}
void BM_Mode4_Difference(benchmark::State& s)
{
    // The destination is both operands here, so the source frame is not read.
    runBlend(s, [](PixelArray& d, PixelArray&) { d.difference(d, kAmount); });
}
void BM_Mode5_CopyNonZero(benchmark::State& s)
{
    runBlend(s, [](PixelArray& d, PixelArray& src) { d.copyNonZero(src); });
}
void BM_Mode6_Blur(benchmark::State& s)
{
    // The blur's setup for this size and radius runs before the timed loop, so it is not counted.
    initBlur(kW, kH, 8);
    runBlend(s, [](PixelArray& d, PixelArray&) { d.blur(d, 0); });
}
void BM_LuminanceMosaic(benchmark::State& s)
{
    // Four 16 x 16 tiles built outside the loop; pixel i of tile t is i * (t + 1), so pixel 10 of
    // tile 2 is 30.
    std::vector<std::unique_ptr<PixelArray>> tiles;
    for (int t = 0; t < 4; ++t) {
        tiles.push_back(std::make_unique<PixelArray>(16, 16));
        for (int i = 0; i < 256; ++i) {
            tiles.back()->data[i] = static_cast<uint32_t>(i * (t + 1));
        }
    }
    runBlend(s, [&](PixelArray& d, PixelArray& src) { d.luminanceMosaic(src, tiles); });
}
void BM_BoxBlurRadius8(benchmark::State& s)
{
    initBlur(kW, kH, 8);
    runBlend(s, [](PixelArray& d, PixelArray& src) { boxBlur(src.data, d.data, kW, kH, 8); });
}
void BM_FillPixels(benchmark::State& s)
{
    runBlend(s, [](PixelArray& d, PixelArray&) { fillPixels(d.data, d.count, 0x00123456u); });
}
void BM_ClearDepthBuffer(benchmark::State& state)
{
    for (auto _ : state) {
        clearDepthBuffer();
        benchmark::ClobberMemory();
    }
}

// Wraps the shared frames' own pixel memory as pixman images with a stride of kW * 4 bytes.
void runPixman(benchmark::State& state, pixman_op_t op)
{
    Frames& f = frames();
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, f.src.data, kW * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, f.dst.data, kW * 4);
    // Only alpha is set, in 16 bits: 200 * 257 = 51400, which is 200/255 of the full 65535.
    const pixman_color_t amount = {0, 0, 0, static_cast<uint16_t>(kAmount * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&amount);
    for (auto _ : state) {
        // Composites src through the solid mask onto dst, all origins at 0, over the full frame.
        pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(mask);
    pixman_image_unref(dst);
    pixman_image_unref(src);
}
void BM_Pixman_MaskedAdd(benchmark::State& s) { runPixman(s, PIXMAN_OP_ADD); }
void BM_Pixman_MaskedOver(benchmark::State& s) { runPixman(s, PIXMAN_OP_OVER); }

} // namespace

// Each pixman peer is registered right after the mode it is compared with (ADD after mode 1, OVER
// after mode 3).
BENCHMARK(BM_Mode0_Copy);
BENCHMARK(BM_Mode1_AddScaled);
BENCHMARK(BM_Pixman_MaskedAdd);
BENCHMARK(BM_Mode2_SubtractScaled);
BENCHMARK(BM_Mode3_AlphaBlend);
BENCHMARK(BM_Pixman_MaskedOver);
BENCHMARK(BM_Mode4_Difference);
BENCHMARK(BM_Mode5_CopyNonZero);
BENCHMARK(BM_Mode6_Blur);
BENCHMARK(BM_LuminanceMosaic);
BENCHMARK(BM_BoxBlurRadius8);
BENCHMARK(BM_FillPixels);
BENCHMARK(BM_ClearDepthBuffer);

// RatioReporter takes the first row whose name starts with this as the baseline.
VELMORRA_BENCHMARK_MAIN("BM_Memcpy")
