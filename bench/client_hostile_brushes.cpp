// What relayed brush lines chosen to be costly make a client spend, through
// its reader (NetworkClient::receive, the painters, a 2048 x 2048 canvas), for
// 3 KB of such lines. The main loop reads 1024 bytes a pass and answers
// nothing, the window included, until it has carried out the lines they end.
//   spiked_masks/C   a generated brush as large as the engine's limits allow
//                    (case C below), each followed by a one-point stroke so
//                    that its mask is used
//   mask_churn/P/D   P painters with the brush of case 0 (12 MB of mask each;
//                    the budget keeps 14), taking turns at strokes of D points:
//                    with more than 14 every stroke makes its mask again. The
//                    brushes are set up before the timing starts.
//   real_client/P    the real client on SDL's dummy display in a session on
//                    the real server: the lines of spiked_masks/0 from one peer
//                    (P = 0), or of mask_churn/P/1 from P peers, each on a
//                    connection of its own; timed from the first line sent to
//                    the client's report of a line sent after the last
// Counters:
//   s_per_kb         seconds of work per 1024 bytes of relayed lines
//   longest_pass_s   the longest pass of the main loop over those bytes
//   kb               the relayed lines timed, in units of 1024 bytes
//   units_per_kb     brushes (spiked_masks) or strokes (mask_churn) per 1024 bytes
//   remade_pct       mask_churn: strokes whose mask had been dropped and was made again
//   load             the machine's load average over the last minute, at the end
#include "client/canvas.h"
#include "client/client_painter.h"
#include "client/globals.h"
#include "client/network_client.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/running_server.h"
#include "tests/support/socket.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using test_support::LineSocket;

struct MaskCase {
    const char* brush;  // set_generic_brush's words
    const char* what;
};

// Each near the mask work bound (2.8e8), where masks cost the most.
const MaskCase kCases[] = {
    {"0 1000 3 0.5 0.71 10", "3455 x 3455, three spikes"},
    {"0 1000 49 0.5 20 10", "2005 x 2005, 49 spikes"},
    {"0 300 359 0.5 1 10", "851 x 851, 359 spikes"},
    {"1 1000 2 0.5 0.547 45", "4001 x 4001, no spikes"},
};

// Relayed bytes per benchmark run: a few passes of the main loop.
const std::size_t kStreamBytes = 3072;
const int kClientWaitMs = 120000;

// The reader with a fresh canvas and no painters, as a client that has just
// joined. It times every line and adds the time to the pass of the main loop
// that would carry it out: the one whose 1024 bytes hold its line feed.
class Reader {
public:
    Reader()
    {
        SDL_Init(SDL_INIT_TIMER);
        canvas = new Canvas(2048, 2048);
        canvas->clear();
    }
    ~Reader()
    {
        reset_painters();
        delete canvas;
        canvas = nullptr;
        SDL_Quit();
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Hands the lines of bytes over one by one, calling before(line) first;
    // the seconds they took.
    double read(const std::string& bytes,
                const std::function<void(const std::string&)>& before = nullptr)
    {
        double seconds = 0;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t end = bytes.find('\n', at) + 1;
            const std::string line = bytes.substr(at, end - at);
            if (before)
                before(line);
            const Clock::time_point start = Clock::now();
            client.receive(line.data(), line.size());
            const double took = std::chrono::duration<double>(Clock::now() - start).count();
            seconds += took;
            const std::size_t pass = (offset + end - 1) / kReceiveChunkBytes;
            pass_s = pass == current_pass ? pass_s + took : took;
            current_pass = pass;
            longest_pass_s = std::max(longest_pass_s, pass_s);
            at = end;
        }
        offset += bytes.size();
        return seconds;
    }

    // What came before is not timed: the next line starts a pass.
    void start_timing()
    {
        offset = (offset + kReceiveChunkBytes - 1) / kReceiveChunkBytes * kReceiveChunkBytes;
        current_pass = offset / kReceiveChunkBytes;
        pass_s = 0;
        longest_pass_s = 0;
    }

    double longest_pass_s = 0;

private:
    NetworkClient client;
    std::size_t offset = 0;  // of the stream so far
    std::size_t current_pass = 0;
    double pass_s = 0;
};

std::string relayed(int id, const std::string& line)
{
    return "client " + std::to_string(id) + " " + line + "\n";
}

std::string stroke(int id, int points)
{
    std::string lines = relayed(id, "stroke_begin");
    for (int i = 0; i < points; ++i)
        lines += relayed(id, "dab 0 1024 1024");
    return lines + relayed(id, "stroke_end");
}

void report(benchmark::State& state, double seconds, std::size_t bytes, std::size_t units,
            const Reader& reader)
{
    const double kb = bytes / 1024.0;
    state.counters["s_per_kb"] = seconds / kb;
    state.counters["longest_pass_s"] = reader.longest_pass_s;
    state.counters["units_per_kb"] = units / kb;
    state.counters["kb"] = kb;
    state.counters["load"] = test_support::load_average();
}

void spiked_masks(benchmark::State& state)
{
    const MaskCase& c = kCases[state.range(0)];
    state.SetLabel(c.what);
    const std::string unit =
        relayed(1, std::string("set_generic_brush ") + c.brush + " ") + stroke(1, 1);
    std::string stream;
    std::size_t units = 0;
    for (; stream.size() < kStreamBytes; ++units)
        stream += unit;
    for (auto _ : state) {
        Reader reader;
        const double seconds = reader.read(stream);
        if (!client_painters.at(1)->get_brush().mask()) {
            state.SkipWithError("the brush was refused");
            return;
        }
        report(state, seconds, stream.size(), units, reader);
    }
}

void mask_churn(benchmark::State& state)
{
    const int painters = static_cast<int>(state.range(0));
    const int points = static_cast<int>(state.range(1));
    std::string brushes;
    for (int id = 1; id <= painters; ++id)
        brushes += relayed(id, std::string("set_generic_brush ") + kCases[0].brush + " ");
    std::string stream;
    std::size_t strokes = 0;
    for (int id = 1; stream.size() < kStreamBytes; id = id % painters + 1, ++strokes)
        stream += stroke(id, points);
    for (auto _ : state) {
        Reader reader;
        reader.read(brushes);
        reader.start_timing();
        std::size_t remade = 0;
        const std::string end = " stroke_end\n";
        const double seconds = reader.read(stream, [&](const std::string& line) {
            const bool ends = line.size() > end.size() &&
                              line.compare(line.size() - end.size(), end.size(), end) == 0;
            if (ends && !client_painters.at(std::atoi(line.c_str() + 7))->get_brush().mask())
                ++remade;
        });
        report(state, seconds, stream.size(), strokes, reader);
        state.counters["remade_pct"] = 100.0 * remade / strokes;
    }
}

// A peer of the real session.
struct Peer {
    LineSocket socket;
    int id = 0;

    // Sends lines and reads what the server relays up to their echo, so that
    // the peer never holds the server up.
    bool send(const std::string& lines)
    {
        const std::string last = lines.substr(lines.rfind('\n', lines.size() - 2) + 1);
        const std::string echo = relayed(id, last.substr(0, last.size() - 1));
        return socket.send_all(lines) &&
               socket.read_until(echo, kClientWaitMs).find(echo) != std::string::npos;
    }
};

// Sends a line that the client reports as invalid once it has carried out
// every line before it, and waits for that report.
bool reported(test_support::ChildProcess& client, Peer& peer, const std::string& mark)
{
    return peer.send("set_tool " + mark + " x\n") &&
           client.wait_for_output(relayed(peer.id, "set_tool " + mark + " x"), kClientWaitMs);
}

void real_client(benchmark::State& state)
{
    const int painters = static_cast<int>(state.range(0));
    for (auto _ : state) {
        test_support::RunningServer server;
        test_support::TempDir folder;
        test_support::ChildProcess client(
            {TINTWELL_CLIENT_PATH, "127.0.0.1", std::to_string(server.port())}, folder.path(),
            {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
        std::vector<std::unique_ptr<Peer>> peers;
        for (int i = 0; i < std::max(painters, 1); ++i) {
            peers.push_back(std::make_unique<Peer>());
            peers.back()->id =
                test_support::join_session(peers.back()->socket, server.port(), kClientWaitMs);
            if (peers.back()->id == 0) {
                state.SkipWithError("a peer cannot join");
                return;
            }
        }
        if (!server.listening() || !client.wait_for_output("Connecting to: ", kClientWaitMs)) {
            state.SkipWithError("cannot start the session");
            return;
        }
        for (int i = 0; i < painters; ++i) {
            if (!peers[i]->send(std::string("set_generic_brush ") + kCases[0].brush + " \n")) {
                state.SkipWithError("a peer cannot send");
                return;
            }
        }
        if (!reported(client, *peers[0], "ready")) {
            state.SkipWithError("the client does not read");
            return;
        }

        // The strokes go one peer after another, each once the one before is
        // relayed, so that they reach the client in turn.
        std::size_t bytes = 0;
        std::size_t units = 0;
        const Clock::time_point start = Clock::now();
        for (int k = 0; bytes < kStreamBytes; ++k, ++units) {
            Peer& peer = *peers[painters > 0 ? k % painters : 0];
            // Alone, a peer sets the brush before every stroke.
            std::string lines;
            if (painters == 0)
                lines = std::string("set_generic_brush ") + kCases[0].brush + " \n";
            lines += "stroke_begin\ndab 0 1024 1024\nstroke_end\n";
            if (!peer.send(lines)) {
                state.SkipWithError("a peer cannot send");
                return;
            }
            for (std::size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1)
                bytes += relayed(peer.id, "").size() - 1;
            bytes += lines.size();
        }
        if (!reported(client, *peers[0], "done")) {
            state.SkipWithError("the client does not read");
            return;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["s_per_kb"] = seconds / (bytes / 1024.0);
        state.counters["units_per_kb"] = units / (bytes / 1024.0);
        state.counters["kb"] = bytes / 1024.0;
        state.counters["load"] = test_support::load_average();
    }
}

}  // namespace

BENCHMARK(spiked_masks)
    ->DenseRange(0, 3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// 8 painters' masks fit in the budget; 16 and 32 do not.
BENCHMARK(mask_churn)
    ->ArgNames({"painters", "points"})
    ->Args({8, 1})
    ->Args({16, 1})
    ->Args({16, 0})
    ->Args({32, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// One peer with the lines of spiked_masks/0, then 16 peers taking turns.
BENCHMARK(real_client)
    ->ArgName("painters")
    ->Arg(0)
    ->Arg(16)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
