// What a client pays for the stream of relayed lines: reading a stroke block
// of many points and committing it to a default-sized canvas, and writing that
// canvas to a PNG file.
#include "client/canvas.h"
#include "client/client_painter.h"
#include "client/globals.h"
#include "client/network_client.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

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

void BM_SavePng2048(benchmark::State& state)
{
    canvas = new Canvas(2048, 2048);
    canvas->clear();
    const std::string file = "/tmp/tintwell-bench-canvas.png";
    std::remove(file.c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(canvas->save_png(file));
        // A save never writes over a file.
        std::remove(file.c_str());
    }
    delete canvas;
    canvas = nullptr;
}
BENCHMARK(BM_SavePng2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
