// Stamping strokes into a canvas-sized coverage and compositing it: the work
// between a stroke arriving and its pixels showing.
#include "engine/display.h"
#include "engine/stroke_buffer.h"
#include "engine/surface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kCanvas = 2048;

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

// Arg: brush radius.
void BM_RenderPaintbrushStroke(benchmark::State& state)
{
    Brush brush;
    brush.tool = 1;
    brush.shape.radius = static_cast<float>(state.range(0));
    brush.set_mask(brush.shape.generate());
    StrokeBuffer buffer(kCanvas, kCanvas);
    const Stroke stroke = wave_stroke();
    for (auto _ : state) {
        buffer.render(stroke, brush);
        benchmark::DoNotOptimize(buffer.coverage_buffer().data[1024 * kCanvas + 1024]);
        benchmark::ClobberMemory();
    }
    state.counters["stamps"] =
        static_cast<double>(interpolate_stroke(stroke, brush.spacing()).size());
    state.counters["mask_width"] = brush.mask()->width;
}
BENCHMARK(BM_RenderPaintbrushStroke)
    ->ArgName("radius")
    ->Arg(10)
    ->Arg(48)
    ->Unit(benchmark::kMillisecond);

// Arg: bits per pixel of the destination (24: a canvas surface, 32: the display).
// Coverage takes every value, so no pixel is skipped. Each iteration also copies
// the same number of pixel bytes with memcpy; ratio = composite / memcpy time.
void BM_Composite(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    SurfacePtr dst(depth == 24 ? create_surface(kCanvas, kCanvas)
                               : SDL_CreateRGBSurface(0, kCanvas, kCanvas, 32, 0x00ff0000,
                                                      0x0000ff00, 0x000000ff, 0));
    if (depth == 32)
        screen = dst.get();
    std::memset(dst->pixels, 0xc0, static_cast<size_t>(dst->pitch) * kCanvas);

    Brush brush;
    brush.color = Color(20, 140, 230);
    brush.opacity = 200;
    StrokeBuffer buffer(kCanvas, kCanvas);
    buffer.set_brush(&brush);
    GrayscaleBuffer pattern(kCanvas, kCanvas, 0);
    for (int i = 0; i < kCanvas * kCanvas; ++i)
        pattern.data[i] = static_cast<uint8_t>((i * 7 + i / kCanvas * 13) | 1);
    const_cast<GrayscaleBuffer&>(buffer.coverage_buffer())
        .blend(pattern, 0, 0, GrayscaleBuffer::COPY);

    const size_t bytes = static_cast<size_t>(kCanvas) * kCanvas * (depth / 8);
    std::vector<unsigned char> from(bytes, 1);
    std::vector<unsigned char> to(bytes, 2);

    using Clock = std::chrono::steady_clock;
    double composite_s = 0;
    double memcpy_s = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        buffer.composite(dst.get(), Rect(0, 0, kCanvas, kCanvas), 0, 0);
        benchmark::ClobberMemory();
        const Clock::time_point t1 = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
        const Clock::time_point t2 = Clock::now();
        const double c = std::chrono::duration<double>(t1 - t0).count();
        composite_s += c;
        memcpy_s += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(c);
        // Keep the pixels from saturating toward the brush colour between runs.
        std::memset(dst->pixels, 0xc0, static_cast<size_t>(dst->pitch) * kCanvas);
    }
    state.counters["memcpy_ms"] = memcpy_s * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ratio_to_memcpy"] = composite_s / memcpy_s;
    screen = nullptr;
}
BENCHMARK(BM_Composite)
    ->ArgName("bpp")
    ->Arg(24)
    ->Arg(32)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
