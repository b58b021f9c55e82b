// The 2D effects' render at 512 x 384 each, and a full pass of the demo
// script's timeline at 60 frames per second of demo time, against a memcpy of
// one frame in the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
#include "render/frustum.h"
#include "effects/fx_sticks.h"
#include "host/demo_script.h"
#include "sequencer/texture_list.h"
#include "sequencer/timeline.h"
#include "tests/support/demo_textures.h"
#include "tests/support/png_write.h"
#include "ratio_reporter.h"

namespace fs = std::filesystem;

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

// The demo's own data when the build has generated it beside the benchmark;
// otherwise stand-ins of the same sizes in a scratch folder.
class ScriptData {
public:
    ScriptData()
    {
        previous_ = fs::current_path();
        const fs::path demo = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "demo";
        if (fs::exists(demo / "data") && fs::exists(demo / "dot1.png")) {
            fs::current_path(demo);
            loadDemoTextures(textures);
            real = true;
            return;
        }
        scratch_ = fs::temp_directory_path() / ("velmorra-bench-" + std::to_string(::getpid()));
        fs::create_directories(scratch_);
        fs::current_path(scratch_);
        for (int t = 1; t <= 4; ++t) {
            std::vector<uint32_t> tile(16 * 16);
            for (size_t i = 0; i < tile.size(); ++i) {
                tile[i] = 0xFF000000u | static_cast<uint32_t>(i * 37 * t & 255) * 0x010101u;
            }
            writePng(("dot" + std::to_string(t) + ".png").c_str(), tile.data(), 16, 16);
        }
        for (int i = 0; i < 41; ++i) {
            // The tunnel and grid textures are 256 x 256, the pictures full frames.
            const bool square = i == 0 || i == 6 || i == 10 || i == 14 || i == 40;
            textures.items.push_back(std::make_unique<Bitmap>());
            Bitmap& b = *textures.items.back();
            b.create(square ? 256 : kW, square ? 256 : kH);
            fillPattern(b);
        }
    }
    ~ScriptData()
    {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
        if (!scratch_.empty()) {
            fs::remove_all(scratch_, ignored);
        }
    }

    TextureList textures;
    bool real = false;

private:
    fs::path previous_;
    fs::path scratch_;
};

// One pass over the whole demo, frame by frame at 60 frames per second of
// demo time; per-frame times are measured one by one for the median and the
// worst, beside a memcpy of one frame timed the same way.
void BM_ScriptPass(benchmark::State& state)
{
    ScriptData data;
    // The view volume the program sets up before its script, so the 3D
    // rows draw as they do in the demo.
    setupFrustum(256.0f, 511.0f, 383.0f, -1.0f, -10000.0f);
    Timeline timeline;
    timeline.setSize(kW, kH);
    timeline.setLength(300.0f);
    buildDemoScript(timeline, data.textures);
    timeline.useExternalTime();
    std::vector<uint32_t> copy(kW * kH);

    using Clock = std::chrono::steady_clock;
    std::vector<double> frames;
    std::vector<double> copies;
    for (auto _ : state) {
        frames.clear();
        copies.clear();
        for (int i = 0;; ++i) {
            const float t = static_cast<float>(i / 60.0);
            if (t >= 110.85f) {
                break;
            }
            const auto a = Clock::now();
            PixelArray* screen = timeline.render(t);
            const auto b = Clock::now();
            std::memcpy(copy.data(), screen->data, copy.size() * sizeof(uint32_t));
            benchmark::ClobberMemory();
            const auto c = Clock::now();
            frames.push_back(std::chrono::duration<double, std::milli>(b - a).count());
            copies.push_back(std::chrono::duration<double, std::milli>(c - b).count());
        }
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double frameMedian = median(frames);
    const double copyMedian = median(copies);
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["median_ms"] = frameMedian;
    const auto worst = std::max_element(frames.begin(), frames.end());
    state.counters["worst_ms"] = *worst;
    state.counters["worst_at_s"] = static_cast<double>(worst - frames.begin()) / 60.0;
    state.counters["memcpy_median_ms"] = copyMedian;
    state.counters["median_per_memcpy"] = frameMedian / copyMedian;
    state.counters["real_data"] = data.real ? 1 : 0;
}
BENCHMARK(BM_ScriptPass)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

VELMORRA_BENCHMARK_MAIN("BM_MemcpyFrame")
