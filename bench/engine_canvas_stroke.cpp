// What one relayed stroke costs a client: Canvas::apply_stroke on a 2048 x 2048
// canvas, against the code path the engine had before
// (bench/engine_baseline.h) on a canvas of its own, in the same iterations.
// The benchmark's time is the engine's; the counters give the baseline's and
// the ratio. Both canvases receive the same strokes, and the benchmark fails
// when they end up different.
#include "bench/engine_baseline.h"
#include "bench/engine_timing.h"
#include "client/canvas.h"
#include "engine/surface.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstring>

namespace {

using engine_bench::kCanvas;
using engine_bench::SideBySide;

// A relayed stroke: whole-number points, as the protocol carries them.
Stroke relayed_wave()
{
    Stroke s;
    for (int i = 0; i < 500; ++i) {
        const double t = i;
        s.add(Dab{0, static_cast<float>(200 + (29 * i) / 10),
                  static_cast<float>(1024 + static_cast<int>(300.0 * std::sin(t * 0.01))), 1.0f});
    }
    return s;
}

// 2,000 dabs on a small circle round the centre, where a radius-1000 stamp
// covers nearly the whole canvas: the most a peer's 50 KB of lines can ask.
Stroke airbrush_dabs()
{
    Stroke s;
    for (int i = 0; i < 2000; ++i) {
        const double t = i * 0.1;
        s.add(Dab{0, static_cast<float>(1024 + static_cast<int>(40.0 * std::cos(t))),
                  static_cast<float>(1024 + static_cast<int>(40.0 * std::sin(t))), 1.0f});
    }
    return s;
}

// The stroke with a generated round brush of the tool and radius, in the
// default opacity.
void run(benchmark::State& state, const Stroke& stroke, int tool, float radius)
{
    Brush brush;
    brush.tool = tool;
    brush.shape.radius = radius;
    brush.set_mask(brush.shape.generate());
    brush.color = Color(200, 30, 90);
    SDL_Init(SDL_INIT_TIMER);
    {
        Canvas canvas(kCanvas, kCanvas);
        canvas.clear();
        SurfacePtr before(create_surface(kCanvas, kCanvas));
        SDL_FillRect(before.get(), nullptr, SDL_MapRGB(before->format, 255, 255, 255));
        GrayscaleBuffer coverage(kCanvas, kCanvas, 0);
        SideBySide timing;
        for (auto _ : state)
            timing.iterate(
                state, [&] { canvas.apply_stroke(stroke, brush); },
                [&] { baseline::apply_stroke(before.get(), coverage, stroke, brush); });
        for (int y = 0; y < kCanvas; ++y)
            if (std::memcmp(static_cast<Uint8*>(canvas.surface->pixels) + y * canvas.surface->pitch,
                            static_cast<Uint8*>(before->pixels) + y * before->pitch,
                            static_cast<size_t>(kCanvas) * 3)) {
                state.SkipWithError("the engine and the baseline painted different pixels");
                break;
            }
        // What one stroke paints, and the rectangle that it is drawn in.
        StrokeBuffer alone(kCanvas, kCanvas);
        alone.render(stroke, brush);
        long painted = 0;
        for (int i = 0; i < kCanvas * kCanvas; ++i)
            painted += alone.coverage_buffer().data[i] != 0;
        const int h = brush.size() / 2;
        Rect r(stroke.bbox().left - h, stroke.bbox().top - h, stroke.bbox().right + h,
               stroke.bbox().bottom + h);
        r.intersect(Rect(0, 0, kCanvas, kCanvas));
        state.counters["rect_pixels"] = static_cast<double>(r.width()) * r.height();
        state.counters["painted_pixels"] = static_cast<double>(painted);
        timing.report(state);
    }
    SDL_Quit();
}

// 500 whole-number points about 3 pixels apart, paintbrush of radius 48.
void BM_ApplyPaintbrushStroke(benchmark::State& state)
{
    run(state, relayed_wave(), 1, 48.0f);
}
BENCHMARK(BM_ApplyPaintbrushStroke)->UseManualTime()->Unit(benchmark::kMillisecond);

// 2,000 airbrush dabs of radius 1000 in one stroke. The baseline takes
// seconds, so one iteration.
void BM_ApplyAirbrushDabs(benchmark::State& state)
{
    run(state, airbrush_dabs(), 0, 1000.0f);
}
BENCHMARK(BM_ApplyAirbrushDabs)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
