// The whole demo, headless, at 60 frames per second of demo time from its
// first frame, with the demo's own data (build/demo/), played three times,
// each time from a fresh load: every frame's time (the median of its three
// plays, so that a pause the machine takes in one play is not counted as
// the frame's cost), the median, 95th percentile and worst, in milliseconds
// and as multiples of memcpy of one frame timed the same way, the worst of
// each play on its own, the five costliest demo times with the effects
// active at each, and the process's peak resident memory (the timeline
// alone: pictures, scenes and effects, no window or sound).
//
// For one core: taskset -c 2 build/bench/demo_bench
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "support/demo_frames.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kFrameWords = 512 * 384;
constexpr int kPlays = 3;

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<uint32_t> from(kFrameWords, 0x12345678u);
    std::vector<uint32_t> to(kFrameWords);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameWords * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrameWords * sizeof(uint32_t)));
}
BENCHMARK(BM_MemcpyFrame);

struct FrameCost {
    double ms;
    int frame;
};

// What the whole-demo pass found, printed after the benchmark table.
std::string g_summary;

double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

double percentile(std::vector<double> v, double p)
{
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

std::string activeAt(const Timeline& timeline, float t)
{
    std::string out;
    for (int i = 0; i < timeline.getEffectCount(); ++i) {
        const Effect* e = timeline.getEffect(i);
        if (e != nullptr && e->start <= t && t < e->end) {
            char item[32];
            std::snprintf(item, sizeof item, "%s%d(type %d)", out.empty() ? "" : " ", i, e->getType());
            out += item;
        }
    }
    return out;
}

void BM_WholeDemo(benchmark::State& state)
{
    const fs::path demoDir = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "demo";
    if (!fs::exists(demoDir / "data") || !fs::exists(demoDir / "discoravu-03.mp3")) {
        state.SkipWithError("no demo data in build/demo: build the demo_data target first");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<uint32_t> copy(kFrameWords);
    std::vector<double> plays[kPlays];
    std::vector<double> copies;
    std::unique_ptr<fixture::DemoFrames> demo;
    for (auto _ : state) {
        copies.clear();
        for (std::vector<double>& play : plays) {
            play.clear();
            demo.reset();
            demo = std::make_unique<fixture::DemoFrames>(demoDir);
            auto before = Clock::now();
            demo->forEach([&](int, float, const PixelArray& screen) {
                const auto drawn = Clock::now();
                std::memcpy(copy.data(), screen.data, kFrameWords * sizeof(uint32_t));
                benchmark::ClobberMemory();
                const auto copied = Clock::now();
                play.push_back(std::chrono::duration<double, std::milli>(drawn - before).count());
                copies.push_back(std::chrono::duration<double, std::milli>(copied - drawn).count());
                before = Clock::now();
            });
        }
    }
    std::vector<double> frames(plays[0].size());
    for (size_t i = 0; i < frames.size(); ++i) {
        double times[kPlays];
        for (int k = 0; k < kPlays; ++k) {
            times[k] = plays[k][i];
        }
        std::nth_element(times, times + kPlays / 2, times + kPlays);
        frames[i] = times[kPlays / 2];
    }
    const double copyMedian = percentile(copies, 0.5);
    const double median = percentile(frames, 0.5);
    const double p95 = percentile(frames, 0.95);
    const double worst = *std::max_element(frames.begin(), frames.end());
    const double rss = peakResidentMiB();
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = p95;
    state.counters["worst_ms"] = worst;
    state.counters["peak_MiB"] = rss;

    std::vector<FrameCost> costs;
    for (size_t i = 0; i < frames.size(); ++i) {
        costs.push_back({frames[i], static_cast<int>(i)});
    }
    std::partial_sort(costs.begin(), costs.begin() + 5, costs.end(),
                      [](const FrameCost& a, const FrameCost& b) { return a.ms > b.ms; });

    char line[512];
    g_summary.clear();
    std::snprintf(line, sizeof line,
                  "\nWhole demo: %zu frames, each the median of %d plays; memcpy of one frame %.4f ms (median)\n",
                  frames.size(), kPlays, copyMedian);
    g_summary += line;
    const std::pair<const char*, double> rows[] = {{"median", median}, {"95th percentile", p95}, {"worst", worst}};
    for (const auto& [name, ms] : rows) {
        std::snprintf(line, sizeof line, "  %-16s %8.3f ms %9.1f x memcpy\n", name, ms, ms / copyMedian);
        g_summary += line;
    }
    g_summary += "  worst of each play:";
    for (const std::vector<double>& play : plays) {
        std::snprintf(line, sizeof line, " %.3f ms", *std::max_element(play.begin(), play.end()));
        g_summary += line;
    }
    g_summary += "\n";
    g_summary += "Costliest demo times (effects active: list position and type):\n";
    for (int k = 0; k < 5; ++k) {
        const float t = fixture::demoFrameTime(costs[static_cast<size_t>(k)].frame);
        std::snprintf(line, sizeof line, "  %7.3f s %8.3f ms  %s\n", static_cast<double>(t),
                      costs[static_cast<size_t>(k)].ms, activeAt(demo->timeline, t).c_str());
        g_summary += line;
    }
    std::snprintf(line, sizeof line, "Peak resident memory: %.1f MiB\n", rss);
    g_summary += line;
}
BENCHMARK(BM_WholeDemo)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter("BM_MemcpyFrame");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fputs(g_summary.c_str(), stdout);
    return 0;
}
