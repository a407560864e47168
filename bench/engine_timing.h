// What the engine benchmarks share: the canvas size the client starts with,
// and the timing of the engine and its baseline in the same iterations.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace engine_bench {

constexpr int kCanvas = 2048;

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Times the engine's step and then the baseline's in each iteration; the
// iteration's time is the engine's (the benchmark uses manual time).
struct SideBySide {
    double engine_s = 0;
    double baseline_s = 0;

    template <class Engine, class Baseline>
    void iterate(benchmark::State& state, Engine&& engine, Baseline&& baseline)
    {
        const Clock::time_point t0 = Clock::now();
        engine();
        benchmark::ClobberMemory();
        const Clock::time_point t1 = Clock::now();
        baseline();
        benchmark::ClobberMemory();
        const Clock::time_point t2 = Clock::now();
        engine_s += seconds(t0, t1);
        baseline_s += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }

    // The baseline's time per iteration and how many times the engine's it is.
    void report(benchmark::State& state) const
    {
        state.counters["baseline_ms"] =
            baseline_s * 1000.0 / static_cast<double>(state.iterations());
        state.counters["speedup"] = baseline_s / engine_s;
    }
};

}  // namespace engine_bench
