// Stamping strokes into a canvas-sized coverage and compositing it: the work
// between a stroke arriving and its pixels showing. Where a benchmark has a
// baseline, each iteration also runs the code the engine had before
// (bench/engine_baseline.h) on the same data: the benchmark's time is the
// engine's, the counters give the baseline's time and the ratio, and the
// benchmark fails when the two give different bytes.
#include "bench/engine_baseline.h"
#include "bench/engine_timing.h"
#include "engine/display.h"
#include "engine/row_kernels.h"
#include "engine/stroke_buffer.h"
#include "engine/surface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using engine_bench::Clock;
using engine_bench::kCanvas;
using engine_bench::seconds;
using engine_bench::SideBySide;

// 500 points about 3 pixels apart along a wave across the canvas.
Stroke wave_stroke()
{
    Stroke s;
    for (int i = 0; i < 500; ++i) {
        const float t = static_cast<float>(i);
        s.add(Dab{0, 200.0f + 2.9f * t, 1024.0f + 300.0f * std::sin(t * 0.01f), 1.0f});
    }
    return s;
}

void make_paintbrush(Brush& brush, float radius)
{
    brush.tool = 1;
    brush.shape.radius = radius;
    brush.set_mask(brush.shape.generate());
}

// Stamping a whole stroke into the coverage, spacing included. Arg: brush radius.
void BM_RenderPaintbrushStroke(benchmark::State& state)
{
    Brush brush;
    make_paintbrush(brush, static_cast<float>(state.range(0)));
    StrokeBuffer buffer(kCanvas, kCanvas);
    GrayscaleBuffer before(kCanvas, kCanvas, 0);
    const Stroke stroke = wave_stroke();
    SideBySide timing;
    for (auto _ : state)
        timing.iterate(
            state, [&] { buffer.render(stroke, brush); },
            [&] { baseline::render(before, stroke, brush); });
    if (std::memcmp(buffer.coverage_buffer().data.get(), before.data.get(),
                    static_cast<size_t>(kCanvas) * kCanvas))
        state.SkipWithError("the engine and the baseline stamped different coverage");
    state.counters["stamps"] =
        static_cast<double>(interpolate_stroke(stroke, brush.spacing()).size());
    state.counters["mask_width"] = brush.mask()->width;
    timing.report(state);
}
BENCHMARK(BM_RenderPaintbrushStroke)
    ->ArgName("radius")
    ->Arg(10)
    ->Arg(48)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One row of one stamp: coverage and mask offsets and the length.
struct StampRow {
    size_t coverage, mask;
    int n;
};

// The rows that stamping the wave with a radius-48 brush blends, whole mask
// rows clipped to the canvas, as the baseline stamps them.
std::vector<StampRow> stamp_rows(const Brush& brush)
{
    const GrayscaleBuffer& mask = *brush.mask();
    std::vector<StampRow> rows;
    for (const Dab& d : interpolate_stroke(wave_stroke(), brush.spacing())) {
        const int x = canvas_coordinate_to_int(d.x - static_cast<float>(mask.width / 2));
        const int y = canvas_coordinate_to_int(d.y - static_cast<float>(mask.height / 2));
        const int left = std::max(x, 0);
        const int right = std::min(x + mask.width, kCanvas);
        for (int r = std::max(y, 0); r < std::min(y + mask.height, kCanvas); ++r)
            rows.push_back(
                StampRow{static_cast<size_t>(r) * kCanvas + static_cast<size_t>(left),
                         static_cast<size_t>(r - y) * mask.width + static_cast<size_t>(left - x),
                         right - left});
    }
    return rows;
}

// The stamping loop alone, on the rows of a radius-48 stroke: the engine's row
// kernel against the baseline's loop, each on its own coverage.
void BM_StampRows(benchmark::State& state)
{
    Brush brush;
    make_paintbrush(brush, 48.0f);
    const GrayscaleBuffer& mask = *brush.mask();
    const std::vector<StampRow> rows = stamp_rows(brush);
    GrayscaleBuffer now(kCanvas, kCanvas, 0);
    GrayscaleBuffer before(kCanvas, kCanvas, 0);
    SideBySide timing;
    for (auto _ : state)
        timing.iterate(
            state,
            [&] {
                for (const StampRow& r : rows)
                    add_quarter_row(now.data.get() + r.coverage, mask.data.get() + r.mask, r.n);
            },
            [&] {
                for (const StampRow& r : rows)
                    baseline::blend_row_add_quarter(before.data.get() + r.coverage,
                                                    mask.data.get() + r.mask, r.n);
            });
    if (std::memcmp(now.data.get(), before.data.get(), static_cast<size_t>(kCanvas) * kCanvas))
        state.SkipWithError("the row kernel and the baseline loop differ");
    long bytes = 0;
    for (const StampRow& r : rows)
        bytes += r.n;
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["bytes"] = static_cast<double>(bytes);
    timing.report(state);
}
BENCHMARK(BM_StampRows)->UseManualTime()->Unit(benchmark::kMillisecond);

// Coverage (i * 7 + row * 13) | 1 over the whole canvas, so no pixel is
// skipped, stamped into the buffer through full-canvas airbrush stamps (each
// adds a quarter of its mask, at most 63) and copied into want.
void cover_canvas(StrokeBuffer& buffer, GrayscaleBuffer& want)
{
    for (int i = 0; i < kCanvas * kCanvas; ++i)
        want.data[i] = static_cast<uint8_t>((i * 7 + i / kCanvas * 13) | 1);
    Brush stamp;
    stamp.tool = 0;
    buffer.set_brush(&stamp);
    for (int k = 0; k < 5; ++k) {
        std::unique_ptr<GrayscaleBuffer> part =
            std::make_unique<GrayscaleBuffer>(kCanvas, kCanvas, 0);
        for (int i = 0; i < kCanvas * kCanvas; ++i)
            part->data[i] =
                static_cast<uint8_t>(4 * std::min(63, std::max(0, want.data[i] - 63 * k)));
        stamp.set_mask(std::move(part));
        buffer.add(Dab{0, static_cast<float>(kCanvas / 2), static_cast<float>(kCanvas / 2), 1.0f});
    }
    buffer.set_brush(nullptr);
}

SDL_Surface* make_surface(int depth)
{
    return depth == 24 ? create_surface(kCanvas, kCanvas)
                       : SDL_CreateRGBSurface(0, kCanvas, kCanvas, 32, 0x00ff0000, 0x0000ff00,
                                              0x000000ff, 0);
}

// Arg: bits per pixel of the destination (24: a canvas surface, 32: the display).
// Each iteration composites a full coverage with the engine and with the
// baseline, and copies the same number of pixel bytes with memcpy;
// ratio_to_memcpy = composite / memcpy time.
void BM_Composite(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    SurfacePtr now(make_surface(depth));
    SurfacePtr before(make_surface(depth));
    const size_t surface_bytes = static_cast<size_t>(now->pitch) * kCanvas;

    Brush brush;
    brush.color = Color(20, 140, 230);
    brush.opacity = 200;
    StrokeBuffer buffer(kCanvas, kCanvas);
    GrayscaleBuffer pattern(kCanvas, kCanvas, 0);
    cover_canvas(buffer, pattern);
    buffer.set_brush(&brush);

    const size_t bytes = static_cast<size_t>(kCanvas) * kCanvas * (depth / 8);
    std::vector<unsigned char> from(bytes, 1);
    std::vector<unsigned char> to(bytes, 2);

    // The display's blue, green, red; our own surfaces' red, green, blue.
    const baseline::ChannelOrder order =
        depth == 32 ? baseline::ChannelOrder{2, 1, 0} : baseline::ChannelOrder{0, 1, 2};
    SideBySide timing;
    double memcpy_s = 0;
    bool same = true;
    for (auto _ : state) {
        // Fresh pixels, so they do not saturate toward the brush colour.
        std::memset(now->pixels, 0xc0, surface_bytes);
        std::memset(before->pixels, 0xc0, surface_bytes);
        timing.iterate(
            state,
            [&] {
                screen = depth == 32 ? now.get() : nullptr;
                buffer.composite(now.get(), Rect(0, 0, kCanvas, kCanvas), 0, 0);
            },
            [&] {
                screen = nullptr;
                SDL_LockSurface(before.get());
                baseline::composite_coverage(before.get(), Rect(0, 0, kCanvas, kCanvas), pattern, 0,
                                             0, brush.color, brush.opacity, order);
                SDL_UnlockSurface(before.get());
            });
        const Clock::time_point t0 = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
        memcpy_s += seconds(t0, Clock::now());
        same = same && std::memcmp(now->pixels, before->pixels, surface_bytes) == 0;
    }
    screen = nullptr;
    if (!same)
        state.SkipWithError("the engine and the baseline composite differ");
    state.counters["memcpy_ms"] = memcpy_s * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ratio_to_memcpy"] = timing.engine_s / memcpy_s;
    state.counters["baseline_ratio"] = timing.baseline_s / memcpy_s;
    timing.report(state);
}
BENCHMARK(BM_Composite)
    ->ArgName("bpp")
    ->Arg(24)
    ->Arg(32)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
