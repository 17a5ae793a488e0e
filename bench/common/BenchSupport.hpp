#pragma once
// What every benchmark program of the game shares: the table of CPU times as ratios to a baseline
// measured in the same run, the hidden window on SDL's dummy video driver with the software
// renderer, and the --iterations=N flag for runs of a fixed length.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Renderer.hpp"

namespace bench {

// How the ratio table names its baseline and lays itself out.
struct RatioOptions {
    std::string baseline = "BM_BareFrame";  // every result is divided by this one's CPU time
    std::string against = "a bare frame";   // the baseline as the table's heading calls it
    int nameWidth = 28;                      // width of the name column
    int baselineDecimals = 1;                // decimals of the baseline's time in microseconds
    bool skipFailed = false;                 // leave out runs that stopped with an error
};

// The usual console output, then each result's CPU time as a ratio to the baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() = default;
    explicit RatioReporter(RatioOptions options) : _options(std::move(options)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!_options.skipFailed || !r.error_occurred) _cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto base = _cpu.find(_options.baseline);
        if (base == _cpu.end() || base->second <= 0) return;
        std::printf("\nCPU time as a ratio to %s (%.*f us):\n", _options.against.c_str(), _options.baselineDecimals,
                    base->second / 1000);
        for (auto& [name, t] : _cpu) std::printf("  %-*s %8.3f\n", _options.nameWidth, name.c_str(), t / base->second);
    }

private:
    RatioOptions _options;
    std::map<std::string, double> _cpu;
};

// Takes --iterations=N out of the command line before Google Benchmark reads it; 0 without it.
// With N > 0 every benchmark runs exactly N times, for instruction counts under callgrind
// (callgrind_annotate --inclusive=yes gives each BM_ function's total).
inline int takeIterationsFlag(int& argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--iterations=", 0) == 0) {
            int iterations = std::atoi(argv[i] + 13);
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            return iterations;
        }
    return 0;
}

// Wraps a registration: fixed(benchmark::RegisterBenchmark(...)->Arg(1)) runs it exactly
// `iterations` times when that is above 0, and as long as Google Benchmark likes otherwise.
struct FixedIterations {
    int iterations = 0;
    benchmark::internal::Benchmark* operator()(benchmark::internal::Benchmark* b) const {
        if (iterations > 0) b->Iterations(iterations);
        return b;
    }
};

// Runs the registered benchmarks (reading Google Benchmark's own flags) and prints the ratio table.
inline void runWithRatios(int& argc, char** argv, RatioOptions options = {}) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(options));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

// A hidden width x height window on the dummy video driver with the software renderer started on
// it; null when SDL, the window or the renderer fails. closeHeadlessWindow undoes it.
inline SDL_Window* openHeadlessWindow(int width, int height) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    if (!window || !ke::Renderer::instance().init(window, true)) return nullptr;
    return window;
}

inline void closeHeadlessWindow(SDL_Window* window) {
    ke::Renderer::instance().shutdown();
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace bench
