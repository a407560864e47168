// Generating a brush mask: what a painter waits on when a panel slider moves.
#include "engine/brush_mask.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Args: radius, spikes, aspect ratio; the panel's extremes.
void BM_GenerateBrushMask(benchmark::State& state)
{
    const float radius = static_cast<float>(state.range(0));
    const int spikes = static_cast<int>(state.range(1));
    const float aspect = static_cast<float>(state.range(2));
    int width = 0;
    for (auto _ : state) {
        std::unique_ptr<GrayscaleBuffer> mask(
            generate_brush_mask(0, spikes, radius, 0.5f, aspect, 30.0f));
        benchmark::DoNotOptimize(mask->data[0]);
        width = mask->width;
    }
    state.counters["mask_width"] = width;
}
BENCHMARK(BM_GenerateBrushMask)
    ->ArgNames({"radius", "spikes", "aspect"})
    ->ArgsProduct({{10, 48}, {2, 20}, {1, 20}})
    ->Unit(benchmark::kMicrosecond);

// The largest masks the limits accept, to show that none takes much more than
// a quarter of a second.
void BM_GenerateLargestMasks(benchmark::State& state)
{
    struct Params {
        int shape, spikes;
        float radius, aspect;
    };
    const Params cases[] = {
        {0, 1, 1000.0f, 0.5f},   // 4001 x 2001, every row computed
        {0, 3, 1000.0f, 0.71f},  // 3455 x 3455, near the work bound with three spikes
        {0, 359, 300.0f, 1.0f},  // 851 x 851, near the bound with the most odd spikes
        {0, 360, 300.0f, 1.0f},
    };
    const Params& p = cases[state.range(0)];
    for (auto _ : state) {
        std::unique_ptr<GrayscaleBuffer> mask(
            generate_brush_mask(p.shape, p.spikes, p.radius, 0.5f, p.aspect, 10.0f));
        if (!mask) {
            state.SkipWithError("refused");
            break;
        }
        state.counters["mask_width"] = mask->width;
        state.counters["mask_height"] = mask->height;
    }
}
BENCHMARK(BM_GenerateLargestMasks)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
