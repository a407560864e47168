// What a client pays for the stream of relayed lines: reading a stroke block
// of many points and committing it to a default-sized canvas, and writing a
// canvas to a PNG file.
#include "client/canvas.h"
#include "client/client_painter.h"
#include "client/globals.h"
#include "client/network_client.h"

#include "tests/support/process.h"

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::string relayed_block(int points)
{
    std::string block =
        "client 1 set_generic_brush 0 10 2 0.5 1 0 \nclient 1 set_tool 1\n"
        "client 1 set_opacity 128\nclient 1 set_color 10 20 30\nclient 1 stroke_begin\n";
    for (int i = 0; i < points; ++i)
        block += "client 1 dab " + std::to_string(i * 16) + " " + std::to_string(100 + i % 1800) +
                 " " + std::to_string(100 + (i * 7) % 1800) + "\n";
    return block + "client 1 stroke_end\n";
}

// Bytes per second through NetworkClient::receive, drawing included.
void BM_ReceiveStrokeBlock(benchmark::State& state)
{
    SDL_Init(SDL_INIT_TIMER);
    canvas = new Canvas(2048, 2048);
    canvas->clear();
    NetworkClient client;
    const std::string block = relayed_block(static_cast<int>(state.range(0)));
    for (auto _ : state)
        client.receive(block.data(), block.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(block.size()));
    client_painters.clear();
    delete canvas;
    canvas = nullptr;
    SDL_Quit();
}
BENCHMARK(BM_ReceiveStrokeBlock)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

// Only the reading: lines of an unknown command are parsed and rejected.
void BM_ReaderRejectsLines(benchmark::State& state)
{
    NetworkClient client;
    std::string lines;
    for (int i = 0; i < 1000; ++i)
        lines += "# comment line number " + std::to_string(i) + " with some words\n";
    for (auto _ : state)
        client.receive(lines.data(), lines.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_ReaderRejectsLines);

// A canvas painted as a picture is: smooth runs with some detail, which
// deflate neither skips through nor chokes on.
void paint_pattern(Canvas& c)
{
    SDL_Surface* s = c.surface.get();
    uint8_t* pixels = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
        uint8_t* row = pixels + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            row[3 * x] = static_cast<uint8_t>(x / 8);
            row[3 * x + 1] = static_cast<uint8_t>(y / 8);
            row[3 * x + 2] = static_cast<uint8_t>((x ^ y) & 0xe0);
        }
    }
}

// The kernel then counts VmHWM afresh from the resident size of now.
bool reset_peak_memory()
{
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool written = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && written;
}

// Time of a save of a side x side canvas, the peak resident size during the
// saves (reset before them through /proc/self/clear_refs), and that peak less
// the resident size before: the memory a save takes beyond what the client
// holds already.
void BM_SavePng(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    canvas = new Canvas(side, side);
    paint_pattern(*canvas);
    const std::string file = "/tmp/tintwell-bench-canvas-" + std::to_string(getpid()) + ".png";
    std::remove(file.c_str());
    const long long before = test_support::status_kb(getpid(), "VmRSS");
    const bool peak_reset = reset_peak_memory();
    for (auto _ : state) {
        benchmark::DoNotOptimize(canvas->save_png(file));
        // A save never writes over a file.
        std::remove(file.c_str());
    }
    const long long peak = test_support::status_kb(getpid(), "VmHWM");
    if (peak_reset && before >= 0 && peak >= 0) {
        state.counters["extra_MB"] = static_cast<double>(peak - before) / 1024.0;
        state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    }
    state.counters["canvas_MB"] = static_cast<double>(side) * side * 3 / (1 << 20);
    delete canvas;
    canvas = nullptr;
}
BENCHMARK(BM_SavePng)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
