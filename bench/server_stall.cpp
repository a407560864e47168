// What handshaken clients that stop reading for good cost a session. The
// server sends with blocking calls, so once such a client's socket buffers are
// full the whole server waits in its send, until the send time-out drops the
// client; with several, it waits that long for each in turn. Measured on the
// real server over loopback: clients that never read, a chat client that sends
// 100-byte lines and waits for each echo, and a newcomer that knocks during
// the stall.
//   measure_stall/B     one client that never reads, with receive buffer B
//                       (0: the system's)
//   stalled_readers/N   N clients that never read, with the system's buffer;
//                       N from --stalled_readers=5,15,28 (default 5: each
//                       costs about 10 s, so 28 run for five minutes)
// The chat client goes on until every client that never reads has been
// dropped: their sockets fill at about the same line, but not all at once, so
// the session may stand still more than once. Counters:
//   stall_bytes    relayed bytes the chat client received before the first stall
//   stall_lines    its lines that came back before the first stall
//   resume_ms      from the send of the first line held up to its echo: how
//                  long the session stood still the first time (the target is
//                  under 11 s for each client dropped then)
//   stalls         how many times the session stood still
//   held_s         how long it stood still in all; per_reader_ms for each
//                  client that never reads
//   longest_s      its longest stall
//   span_s         from the first stall to the end of the last
//   dropped        how many of them the server dropped for making no
//                  progress (must be all)
//   greeted_ms     from the connect of a newcomer, during the first stall, to
//                  its greeting
//   lost_lines     1 when a line sent never came back (must be 0)
//   load           the machine's load average over the last minute, at the end
#include <benchmark/benchmark.h>

#include "tests/support/flags.h"
#include "tests/support/process.h"
#include "tests/support/running_server.h"
#include "tests/support/socket.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using test_support::LineSocket;

const int kLineBytes = 100;
// No echo for this long means the session has stalled.
const int kStallMs = 1500;
// Enough for every stalled client's sockets to fill.
const std::size_t kMaxLines = 2000000;
const int kConnectMs = 4000;
// How long the echo held up may take for each client that never reads: the
// send time-out with room for a loaded machine.
const int kResumeMsPerReader = 15000;
const int kResumeSlackMs = 30000;
// A chat client, a newcomer and the clients that never read share the
// server's 31 places.
const int kMaxStalledReaders = 29;

void run_stall(benchmark::State& state, int receive_buffer, int readers)
{
    for (auto _ : state) {
        test_support::RunningServer server;
        if (!server.listening()) {
            state.SkipWithError("cannot start the server");
            return;
        }
        std::vector<std::unique_ptr<LineSocket>> stalled;
        for (int i = 0; i < readers; ++i) {
            stalled.push_back(std::make_unique<LineSocket>());
            if (test_support::join_session(*stalled.back(), server.port(), kConnectMs,
                                           receive_buffer) == 0) {
                state.SkipWithError("cannot join");
                return;
            }
        }
        LineSocket chat;
        const int chat_id = test_support::join_session(chat, server.port(), kConnectMs);
        if (chat_id == 0) {
            state.SkipWithError("cannot join");
            return;
        }

        // Lines of kLineBytes with their line feed, as relayed, until every
        // client that never reads has been dropped. Their sockets fill at
        // about the same line, but not all at once, so the session may stand
        // still several times.
        std::size_t lines = 0;
        std::size_t relayed_bytes = 0;
        std::size_t stall_lines = 0;
        int stalls = 0;
        double held_s = 0;
        double longest_s = 0;
        bool lost = false;
        Clock::time_point first_stall, last_resume;
        LineSocket newcomer;
        Clock::time_point knocked;
        for (; lines < kMaxLines; ++lines) {
            std::string number = std::to_string(lines);
            std::string line =
                "message " + number + " " + std::string(kLineBytes - 10 - number.size(), 'x');
            std::string echo = "client " + std::to_string(chat_id) + " " + line + "\n";
            const Clock::time_point sent = Clock::now();
            if (!chat.send_all(line + "\n")) {
                lost = true;
                break;
            }
            std::string got = chat.read_until(echo, kStallMs);
            if (got.find(echo) != std::string::npos) {
                if (stalls == 0)
                    relayed_bytes += got.size();
                continue;
            }
            if (stalls == 0) {
                stall_lines = lines;
                first_stall = sent;
                knocked = Clock::now();
                newcomer.connect(server.port(), kConnectMs);
            }
            // The line that got no echo is on its way once the server has
            // given up on the clients that never read and are full.
            const int resume_wait_ms = readers * kResumeMsPerReader + kResumeSlackMs;
            if (chat.read_until(echo, resume_wait_ms).find(echo) == std::string::npos) {
                lost = true;
                break;
            }
            last_resume = Clock::now();
            const double stall_s = std::chrono::duration<double>(last_resume - sent).count();
            held_s += stall_s;
            longest_s = std::max(longest_s, stall_s);
            if (++stalls == 1) {
                state.counters["resume_ms"] = stall_s * 1000;
                const bool greeted =
                    newcomer.read_until("your_id", kResumeSlackMs).find("your_id") !=
                    std::string::npos;
                state.counters["greeted_ms"] =
                    greeted
                        ? std::chrono::duration<double, std::milli>(Clock::now() - knocked).count()
                        : -1.0;
                newcomer.close();
            }
            // The server reports a drop before it sends on.
            if (server.console_count(test_support::kNoProgressLine) >=
                static_cast<std::size_t>(readers))
                break;
        }
        state.counters["stall_bytes"] = static_cast<double>(relayed_bytes);
        state.counters["stall_lines"] = static_cast<double>(stall_lines);
        state.counters["stalls"] = stalls;
        state.counters["held_s"] = held_s;
        state.counters["longest_s"] = longest_s;
        state.counters["span_s"] =
            stalls > 0 ? std::chrono::duration<double>(last_resume - first_stall).count() : 0;
        state.counters["per_reader_ms"] = held_s * 1000 / readers;
        state.counters["lost_lines"] = lost ? 1.0 : 0.0;
        state.counters["dropped"] =
            static_cast<double>(server.console_count(test_support::kNoProgressLine));
        state.counters["load"] = test_support::load_average();
    }
}

void measure_stall(benchmark::State& state)
{
    run_stall(state, static_cast<int>(state.range(0)), 1);
}

void stalled_readers(benchmark::State& state)
{
    run_stall(state, 0, static_cast<int>(state.range(0)));
}

}  // namespace

// The stalled client's receive buffer: the system default, then set small.
BENCHMARK(measure_stall)
    ->Arg(0)
    ->Arg(4096)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::vector<int> readers =
        test_support::int_list(test_support::take_flag(argc, argv, "stalled_readers", "5"));
    bool valid = !readers.empty();
    for (int n : readers)
        valid = valid && n >= 1 && n <= kMaxStalledReaders;
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!valid) {
        std::fprintf(stderr, "--stalled_readers takes whole numbers from 1 to %d, as 5,15,28\n",
                     kMaxStalledReaders);
        return 1;
    }
    for (int n : readers) {
        benchmark::RegisterBenchmark("stalled_readers", stalled_readers)
            ->Arg(n)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
