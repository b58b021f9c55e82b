#pragma once

// Console output of Google Benchmark, followed by a table of every run's
// time as a multiple of a baseline run of the same program (memcpy of the
// same bytes, as a rule), so figures stay comparable across machines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::string baseline) : baseline_(std::move(baseline)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                rows_.emplace_back(run.benchmark_name(), seconds(run));
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                rows_.emplace_back(run.benchmark_name(), seconds(run));
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        double base = 0.0;
        for (const auto& [name, t] : rows_) {
            if (name.rfind(baseline_, 0) == 0) {
                base = t;
                break;
            }
        }
        if (base <= 0.0) {
            return;
        }
        std::printf("\nTime as a multiple of %s:\n", baseline_.c_str());
        for (const auto& [name, t] : rows_) {
            std::printf("  %-48s %8.2f x\n", name.c_str(), t / base);
        }
    }

private:
    // Runs may report in different units (ns, ms): compare them in seconds.
    static double seconds(const Run& run)
    {
        return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    std::string baseline_;
    std::vector<std::pair<std::string, double>> rows_;
};

// A main that runs the registered benchmarks and then prints the ratios.
#define VELMORRA_BENCHMARK_MAIN(baselineName)                                                                     \
    int main(int argc, char** argv)                                                                               \
    {                                                                                                             \
        benchmark::Initialize(&argc, argv);                                                                       \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {                                                 \
            return 1;                                                                                             \
        }                                                                                                         \
        RatioReporter reporter(baselineName);                                                                     \
        benchmark::RunSpecifiedBenchmarks(&reporter);                                                             \
        benchmark::Shutdown();                                                                                    \
        return 0;                                                                                                 \
    }
