// The cost of showing a frame: one present (lock, copy and blit of 512 x
// 384 pixels) against memcpy of the same bytes, and one pass of the main
// loop with an empty timeline, whose rate is the program's frame rate with
// no effects. Runs on the display in DISPLAY (Xvfb, say), else on SDL's
// dummy video driver.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "host/display.h"
#include "host/main_loop.h"
#include "host/music_player.h"
#include "ratio_reporter.h"
#include "sequencer/timeline.h"

namespace {

constexpr int kW = 512;
constexpr int kH = 384;
constexpr int64_t kFrameBytes = int64_t{kW} * kH * 4;

Display& display()
{
    static Display* d = [] {
        const char* x = std::getenv("DISPLAY");
        if (x == nullptr || *x == '\0') {
            setenv("SDL_VIDEODRIVER", "dummy", 0);
        }
        return new Display("bench", 0, kW, kH);
    }();
    return *d;
}

std::vector<uint32_t>& frame()
{
    static std::vector<uint32_t> f = [] {
        std::vector<uint32_t> v(static_cast<size_t>(kW) * kH);
        for (size_t i = 0; i < v.size(); ++i) {
            v[i] = static_cast<uint32_t>(i * 2654435761u);
        }
        return v;
    }();
    return f;
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint32_t> dst(frame().size());
    for (auto _ : state) {
        std::memcpy(dst.data(), frame().data(), static_cast<size_t>(kFrameBytes));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

void BM_Present(benchmark::State& state)
{
    Display& d = display();
    state.SetLabel(d.presenter.device->rendererName());
    for (auto _ : state) {
        d.presenter.showFrame(frame().data(), kW, kH);
    }
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

void BM_EmptyTimelinePass(benchmark::State& state)
{
    Display& d = display();
    Timeline timeline;
    timeline.setSize(kW, kH);
    timeline.setLength(300.0f);
    timeline.setTime(1.0f);
    MusicPlayer music; // not the clock: the time stays put
    MainLoop loop(timeline, music, d, nullptr);
    for (auto _ : state) {
        if (!loop.pass()) {
            state.SkipWithError("the loop left");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_Present)->UseRealTime();
BENCHMARK(BM_EmptyTimelinePass)->UseRealTime();

VELMORRA_BENCHMARK_MAIN("BM_Memcpy")
