// The 2D effects' render at 512 x 384 each, against a memcpy of one frame in
// the same run. The whole demo's pass is demo_bench.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "effects/effect_kernels.h"
#include "effects/fx_2d_tunnel.h"
#include "effects/fx_blur.h"
#include "effects/fx_disco_mosaic.h"
#include "effects/fx_fill_color.h"
#include "effects/fx_fractal.h"
#include "effects/fx_grid_expander.h"
#include "effects/fx_image.h"
#include "effects/fx_lights.h"
#include "effects/fx_noise.h"
#include "effects/fx_screen.h"
#include "effects/fx_sticks.h"
#include "ratio_reporter.h"

namespace {

constexpr int kW = 512;
constexpr int kH = 384;

// A texture with structure in every channel and in alpha, so nothing is
// uniform enough to take a shortcut.
void fillPattern(PixelArray& p)
{
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const uint32_t a = static_cast<uint32_t>((x + y) & 255);
            p.data[y * p.width + x] = a << 24 | static_cast<uint32_t>(x * 7 & 255) << 16 |
                                      static_cast<uint32_t>(y * 5 & 255) << 8 | (static_cast<uint32_t>(x ^ y) & 255u);
        }
    }
}

struct Texture256 : PixelArray {
    Texture256() : PixelArray(256, 256) { fillPattern(*this); }
};

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<uint32_t> from(kW * kH, 0x12345678u);
    std::vector<uint32_t> to(kW * kH);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.size() * sizeof(uint32_t)));
}
BENCHMARK(BM_MemcpyFrame);

template <class Fx>
void renderLoop(benchmark::State& state, Fx& fx)
{
    for (auto _ : state) {
        fx.render();
        benchmark::DoNotOptimize(fx.data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fx.count) * 4);
}

void BM_FillColor(benchmark::State& state)
{
    FX_FillColor fx(kW, kH);
    renderLoop(state, fx);
}
BENCHMARK(BM_FillColor);

void BM_Noise(benchmark::State& state)
{
    FX_Noise fx(kW, kH);
    fx.param1 = 192;
    fx.colour = 0xFFFFFF;
    renderLoop(state, fx);
}
BENCHMARK(BM_Noise);

// The noise as drawn through the C library's rand() and the % operator:
// the same values, one locked call and one division per pixel.
void BM_NoiseThroughLibcRand(benchmark::State& state)
{
    FX_Noise fx(kW, kH);
    const int modulus = 192;
    for (auto _ : state) {
        for (int i = fx.count - 1; i >= 0; --i) {
            const int r = std::rand() % modulus;
            fx.data[i] = static_cast<uint32_t>(r << 16 | r << 8 | r);
        }
        benchmark::DoNotOptimize(fx.data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fx.count) * 4);
}
BENCHMARK(BM_NoiseThroughLibcRand);

void BM_Image(benchmark::State& state)
{
    PixelArray texture(kW, kH);
    fillPattern(texture);
    FX_Image fx(kW, kH, nullptr);
    fx.setTexture(&texture);
    renderLoop(state, fx);
}
BENCHMARK(BM_Image);

void BM_Tunnel(benchmark::State& state)
{
    Texture256 texture;
    FX_2DTunnel fx(kW, kH);
    fx.setTexture(&texture);
    fx.time = 7.3f;
    renderLoop(state, fx);
}
BENCHMARK(BM_Tunnel);

// Flags: 1 cylinder, 2 planes, 4 swirls, 8 flat grid, 24 flat grid with a
// radial wave, 40 flat grid with a sine warp.
void BM_GridExpander(benchmark::State& state)
{
    Texture256 texture;
    FX_GridExpander fx(kW, kH);
    fx.setTexture(&texture);
    fx.flags = static_cast<int>(state.range(0));
    fx.vecA = Vector3(10.0f, 20.0f, 30.0f);
    fx.vecB = Vector3(5.0f, 10.0f, 15.0f);
    fx.setTimes(0.0f, 100.0f);
    fx.isActive(3.7f);
    renderLoop(state, fx);
}
BENCHMARK(BM_GridExpander)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(24)->Arg(40);

// The same through the scalar rows, the baseline of the wider ones that the
// processor's table (above) uses where it has them.
template <void (*Run)(benchmark::State&)>
void withScalarRows(benchmark::State& state)
{
    const EffectKernels& chosen = effectKernels();
    useEffectKernels(scalarEffectKernels());
    Run(state);
    useEffectKernels(chosen);
}
BENCHMARK(withScalarRows<BM_Tunnel>)->Name("BM_Tunnel_ScalarRows");
BENCHMARK(withScalarRows<BM_GridExpander>)->Name("BM_GridExpander_ScalarRows")->Arg(2)->Arg(4);

void BM_Fractal(benchmark::State& state)
{
    FX_Fractal fx(kW, kH);
    const FractalView saved = fractalView;
    // Twenty zooms in: a view full of boundary, rendered again each time.
    FractalView deep;
    deep.halfWidth = -std::pow(0.85, 19);
    deep.halfHeight = deep.halfWidth;
    for (auto _ : state) {
        fractalView = deep;
        fx.render();
        benchmark::DoNotOptimize(fx.data);
        benchmark::ClobberMemory();
    }
    fractalView = saved;
}
BENCHMARK(BM_Fractal)->Unit(benchmark::kMillisecond);

void BM_Lights(benchmark::State& state)
{
    Texture256 texture;
    FX_Lights fx(kW, kH);
    fx.setTexture(&texture);
    renderLoop(state, fx);
}
BENCHMARK(BM_Lights);

void BM_Sticks(benchmark::State& state)
{
    FX_Sticks fx(kW, kH);
    renderLoop(state, fx);
}
BENCHMARK(BM_Sticks);

void BM_DrawNothing(benchmark::State& state)
{
    FX_Screen screen(kW, kH);
    FX_Blur blur(kW, kH);
    FX_DiscoMosaic mosaic(kW, kH);
    for (auto _ : state) {
        screen.render();
        blur.render();
        mosaic.render();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawNothing);


} // namespace

VELMORRA_BENCHMARK_MAIN("BM_MemcpyFrame")
