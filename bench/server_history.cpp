// What a long session costs the server, measured on the real server over
// loopback.
//   memory_at_history   the server's resident memory once it holds a history of
//                       the given size in MB: rss_mb, and mb_per_history_mb
//                       (resident MB per MB of history, the target is at most
//                       1.2) and added_per_history_mb (the same without the
//                       resident size at start)
//   late_joiner         a history of the given size in MB, then a client that
//                       joins and reads like the stock client (1024 bytes, then
//                       10 ms of sleep) while another client sends a chat line
//                       every 50 ms and waits for its echo: replay_s, how long
//                       the joiner takes to receive the history; held_s, the
//                       longest wait for an echo meanwhile, which is how long
//                       every other client waits; dropped, 1 if the server
//                       dropped the joiner
// Compare held_s for two sizes to get the seconds per MB beyond what the
// sockets buffer.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/history_filler.h"
#include "tests/support/process.h"
#include "tests/support/running_server.h"
#include "tests/support/socket.h"

namespace {

using Clock = std::chrono::steady_clock;
using test_support::LineSocket;
using test_support::RunningServer;

const int kWaitMs = 60000;
const double kMegabyte = 1024.0 * 1024.0;

// The server's resident memory in MB, 0 when it cannot be read.
double resident_mb(RunningServer& server)
{
    const long long kb = test_support::status_kb(server.process().pid(), "VmRSS");
    return kb > 0 ? kb / 1024.0 : 0;
}

// Fills a history of about bytes in lines of line_bytes; false, with the
// reason given to state, when the server cannot be started or filled.
bool fill(RunningServer& server, benchmark::State& state, std::size_t bytes, std::size_t line_bytes,
          test_support::HistoryFill& filled)
{
    if (!server.listening()) {
        state.SkipWithError("cannot start the server");
        return false;
    }
    filled = test_support::fill_history(server.port(), bytes, line_bytes, 24);
    if (!filled.ok)
        state.SkipWithError("cannot fill the history");
    return filled.ok;
}

// Joined and handshaken; the greeting is read.
bool join(LineSocket& socket, int port)
{
    return test_support::join_session(socket, port, kWaitMs) != 0;
}

void memory_at_history(benchmark::State& state)
{
    const std::size_t history = static_cast<std::size_t>(state.range(0)) << 20;
    for (auto _ : state) {
        RunningServer server;
        const double start_mb = resident_mb(server);
        test_support::HistoryFill filled;
        if (!fill(server, state, history, 65000, filled))
            return;
        const double rss_mb = resident_mb(server);
        const double history_mb = filled.bytes / kMegabyte;
        state.counters["history_mb"] = history_mb;
        state.counters["rss_mb"] = rss_mb;
        state.counters["mb_per_history_mb"] = rss_mb / history_mb;
        state.counters["added_per_history_mb"] = (rss_mb - start_mb) / history_mb;
    }
}

void late_joiner(benchmark::State& state)
{
    const std::size_t history = static_cast<std::size_t>(state.range(0)) << 20;
    for (auto _ : state) {
        RunningServer server;
        test_support::HistoryFill filled;
        if (!fill(server, state, history, 100, filled))
            return;
        LineSocket chat;
        if (!join(chat, server.port())) {
            state.SkipWithError("cannot set the session up");
            return;
        }
        // Everything the chat client receives is the replay of the history
        // first; only then does it time its own lines.
        std::size_t replayed = 0;
        while (replayed < filled.bytes) {
            std::string got = chat.read_for(50);
            if (got.empty())
                break;
            replayed += got.size();
        }

        LineSocket joiner;
        std::atomic<bool> done{false};
        std::atomic<bool> dropped{false};
        Clock::time_point joined = Clock::now();
        double replay_s = 0;
        if (!join(joiner, server.port())) {
            state.SkipWithError("cannot join");
            return;
        }
        std::thread reader([&] {
            char buffer[1024];
            std::size_t received = 0;
            while (received < filled.bytes) {
                pollfd p{joiner.fd(), POLLIN, 0};
                if (poll(&p, 1, kWaitMs) <= 0)
                    break;
                ssize_t n = recv(joiner.fd(), buffer, sizeof buffer, 0);
                if (n <= 0) {
                    dropped = true;
                    break;
                }
                received += static_cast<std::size_t>(n);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            replay_s = std::chrono::duration<double>(Clock::now() - joined).count();
            done = true;
        });
        double held_s = 0;
        for (int n = 0; !done; ++n) {
            std::string line = "message ping " + std::to_string(n);
            Clock::time_point sent = Clock::now();
            if (!chat.send_all(line + "\n"))
                break;
            std::string echo = chat.read_until(line + "\n", 10 * kWaitMs);
            held_s = std::max(held_s, std::chrono::duration<double>(Clock::now() - sent).count());
            if (echo.find(line + "\n") == std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        reader.join();
        state.counters["history_mb"] = filled.bytes / kMegabyte;
        state.counters["replay_s"] = replay_s;
        state.counters["held_s"] = held_s;
        state.counters["dropped"] = dropped ? 1.0 : 0.0;
    }
}

}  // namespace

BENCHMARK(memory_at_history)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(late_joiner)
    ->Arg(4)
    ->Arg(8)
    ->Arg(12)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
