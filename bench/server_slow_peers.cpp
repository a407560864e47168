// What peers that read slowly, or join again and again without reading, cost
// the painters of a session, measured on the real server over loopback. The
// session first holds a history of 100-byte chat lines, as a long session
// does; a peer receives all of it when it joins, then every line relayed. A
// painter sends for --baseline_seconds (default 10) alone, in a session of its
// own with the same history, then for --seconds (default 60; the long runs
// take 300) beside the peer. It sends either 100-byte chat lines, each as soon
// as the echo of the one before is back (the most the session lets through),
// or, with --pace_ms=N, a stroke block of 100 points (about 3 KB as relayed)
// every N ms without waiting, as the stock client sends each stroke.
//   slow_reader        a peer with a 4 KB receive buffer (SO_RCVBUF, set before
//                      it connects) that reads 8 KB every 9 s, so that no send
//                      to it waits the 10 s that would drop it; history
//                      --slow_history_mb (default 2: its sockets take in about
//                      2.9 MB in all, so more keeps the server in its join
//                      until it has read the rest)
//   rejoining_staller  a peer that every 10 s opens a new connection, sends the
//                      handshake and never reads; history --rejoin_history_mb
//                      (default 4, more than one connection's sockets take in)
// Counters (a unit is a chat line or a stroke block):
//   baseline_per_s      units echoed per second alone
//   echoed_per_s        the same beside the peer; throughput_pct compares them
//   steady_per_s        the same from the first wait over 1 s on, once the
//                       peer's sockets are full; steady_pct compares it
//   echo_median_ms      the median wait for an echo beside the peer
//                       (baseline_median_ms alone)
//   echo_max_s          the longest wait for an echo that came back
//   held_s              the same, counting also the wait of the first unit
//                       still unanswered when the time was up
//   held_pct            chat lines: the share of the time spent in waits of
//                       over 1 s
//   unanswered          1 when some unit was still unanswered then
//   dropped             slow_reader: 1 when the server dropped the slow peer
//   slow_read_kb        slow_reader: what the slow peer read
//   joins, drops        rejoining_staller: connections opened, and dropped by
//                       the server for making no progress for 10 s
//   load                the machine's load average over the last minute, at
//                       the end
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/flags.h"
#include "tests/support/history_filler.h"
#include "tests/support/process.h"
#include "tests/support/running_server.h"
#include "tests/support/socket.h"

namespace {

using Clock = std::chrono::steady_clock;
using test_support::LineSocket;
using test_support::RunningServer;

const int kWaitMs = 60000;
const std::size_t kLineBytes = 100;
const double kMegabyte = 1024.0 * 1024.0;

// The slow peer's reading: a receive buffer the system doubles to 8 KB, and 8
// KB taken every 9 s, just inside the server's 10 s without progress.
const int kSlowReceiveBuffer = 4096;
const std::size_t kSlowReadBytes = 8192;
const int kSlowPeriodMs = 9000;
// Once it reads, the room it makes is filled within this.
const int kSlowReadMs = 500;

const int kRejoinPeriodMs = 10000;

// A stroke of a second or so, drawn with the mouse: about 3 KB as relayed.
const int kStrokeDabs = 100;

struct Settings {
    int pace_ms = 0;
    double seconds = 60;
    double baseline_seconds = 10;
    int slow_history_mb = 2;
    int rejoin_history_mb = 4;
};

Settings settings;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sleeps for ms, or less once stop is set.
void sleep_unless(const std::atomic<bool>& stop, int ms)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    while (!stop && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// The waits of one painter's lines, or stroke blocks, for their echoes.
struct Echoes {
    std::vector<double> waits_s;  // of every one that came back, in order
    std::vector<double> back_s;   // when each came back, from the start
    double unanswered_s = 0;      // how long the first not back had waited at the end
    double seconds = 0;

    void add(Clock::time_point start, Clock::time_point sent, Clock::time_point back)
    {
        waits_s.push_back(std::chrono::duration<double>(back - sent).count());
        back_s.push_back(std::chrono::duration<double>(back - start).count());
    }
    double per_s() const { return seconds > 0 ? waits_s.size() / seconds : 0; }
    // From the first wait over a second on, once the sockets are full.
    double steady_per_s() const
    {
        const auto held =
            std::find_if(waits_s.begin(), waits_s.end(), [](double wait) { return wait > 1.0; });
        if (held == waits_s.end())
            return per_s();
        const double since = back_s[static_cast<std::size_t>(held - waits_s.begin())];
        const double count = static_cast<double>(waits_s.end() - held);
        return seconds > since ? count / (seconds - since) : 0;
    }
    // The time spent in waits of over a second, the last unanswered one included.
    double held_total_s() const
    {
        double total = unanswered_s > 1.0 ? unanswered_s : 0;
        for (double wait : waits_s)
            total += wait > 1.0 ? wait : 0;
        return total;
    }
    double median_s() const
    {
        if (waits_s.empty())
            return 0;
        std::vector<double> sorted = waits_s;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        return sorted[sorted.size() / 2];
    }
    double max_s() const
    {
        return waits_s.empty() ? 0 : *std::max_element(waits_s.begin(), waits_s.end());
    }
};

Clock::time_point after(Clock::time_point start, double seconds)
{
    return start +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

int ms_until(Clock::time_point end)
{
    const long long left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 1 ? static_cast<int>(left) : 1;
}

// A painter in the session, its replay read.
struct Painter {
    LineSocket socket;
    int id = 0;
    long serial = 0;

    bool join(int port)
    {
        id = test_support::join_session(socket, port, kWaitMs);
        if (id == 0)
            return false;
        // Its own line comes back after the whole replay.
        const std::string text = line(serial++);
        return socket.send_all(text + "\n") &&
               socket.read_until(echo_of(text), kWaitMs).find(echo_of(text)) != std::string::npos;
    }

    // A chat line of kLineBytes, its number first.
    static std::string line(long number)
    {
        const std::string digits = std::to_string(number);
        return "message " + digits + " " + std::string(kLineBytes - 9 - digits.size(), 'x');
    }

    // A stroke block of kStrokeDabs points, as the stock client sends it.
    static std::string stroke_block(long number)
    {
        std::string block = "set_generic_brush 0 10 2 0.5 1 0 \nset_tool 1\nset_opacity 128\n"
                            "set_color 10 20 30\nstroke_begin\n";
        for (int i = 0; i < kStrokeDabs; ++i) {
            block += "dab " + std::to_string(number * 1000 + i * 16) + " " +
                     std::to_string(100 + (number * 37 + i * 5) % 1800) + " " +
                     std::to_string(100 + (number * 53 + i * 3) % 1800) + "\n";
        }
        return block + "stroke_end\n";
    }

    std::string echo_of(const std::string& text) const
    {
        return "client " + std::to_string(id) + " " + text + "\n";
    }

    Echoes paint(double seconds)
    {
        return settings.pace_ms > 0 ? paint_strokes(seconds, settings.pace_ms)
                                    : paint_chat(seconds);
    }

    // Sends a line as soon as the one before is back, for seconds; a line
    // without an echo when the time is up ends it.
    Echoes paint_chat(double seconds)
    {
        Echoes echoes;
        const Clock::time_point start = Clock::now();
        const Clock::time_point end = after(start, seconds);
        while (Clock::now() < end) {
            const std::string text = line(serial++);
            const std::string echo = echo_of(text);
            const Clock::time_point sent = Clock::now();
            if (!socket.send_all(text + "\n"))
                break;
            if (socket.read_until(echo, ms_until(end)).find(echo) == std::string::npos) {
                echoes.unanswered_s = seconds_since(sent);
                break;
            }
            echoes.add(start, sent, Clock::now());
        }
        echoes.seconds = seconds_since(start);
        return echoes;
    }

    // Sends a stroke block every pace_ms for seconds without waiting for the
    // echoes, as the stock client sends each stroke once it is drawn; a
    // block waits from its due time to the echo of its stroke_end.
    Echoes paint_strokes(double seconds, int pace_ms)
    {
        Echoes echoes;
        const std::string end_echo = echo_of("stroke_end");
        const Clock::time_point start = Clock::now();
        const Clock::time_point end = after(start, seconds);
        std::mutex mutex;  // guards due
        std::vector<Clock::time_point> due;
        std::thread reader([&] {
            for (std::size_t back = 0; Clock::now() < end; ++back) {
                if (socket.read_until(end_echo, ms_until(end)).find(end_echo) == std::string::npos)
                    break;
                const Clock::time_point now = Clock::now();
                std::lock_guard<std::mutex> lock(mutex);
                if (back < due.size())
                    echoes.add(start, due[back], now);
            }
        });
        for (long k = 0;; ++k) {
            const Clock::time_point when = start + std::chrono::milliseconds(pace_ms) * k;
            if (when >= end)
                break;
            std::this_thread::sleep_until(when);
            {
                std::lock_guard<std::mutex> lock(mutex);
                due.push_back(when);
            }
            if (!socket.send_all(stroke_block(serial++)))
                break;
        }
        reader.join();
        echoes.seconds = seconds_since(start);
        if (echoes.waits_s.size() < due.size())
            echoes.unanswered_s = seconds_since(due[echoes.waits_s.size()]);
        return echoes;
    }
};

// A session with a history of about history_mb MB and a painter that has
// read it; false, with the reason given to state, when it cannot be set up.
bool start_session(RunningServer& server, Painter& painter, int history_mb, benchmark::State& state)
{
    if (!server.listening()) {
        state.SkipWithError("cannot start the server");
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(history_mb) << 20;
    test_support::HistoryFill filled;
    if (bytes > 0) {
        filled = test_support::fill_history(server.port(), bytes, kLineBytes, 24);
        if (!filled.ok) {
            state.SkipWithError("cannot fill the history");
            return false;
        }
    }
    if (!painter.join(server.port())) {
        state.SkipWithError("cannot join");
        return false;
    }
    state.counters["history_mb"] = filled.bytes / kMegabyte;
    return true;
}

// The painter alone, in a session of its own (in the peer's session its lines
// would add to the history the peer is sent), then in the session that the
// peer joins, with the same history.
struct Sessions {
    Echoes alone;
    RunningServer server;
    Painter painter;

    bool start(int history_mb, benchmark::State& state)
    {
        {
            RunningServer alone_server;
            Painter alone_painter;
            if (!start_session(alone_server, alone_painter, history_mb, state))
                return false;
            alone = alone_painter.paint(settings.baseline_seconds);
        }
        return start_session(server, painter, history_mb, state);
    }
};

void report(benchmark::State& state, const Echoes& alone, const Echoes& beside)
{
    state.counters["baseline_per_s"] = alone.per_s();
    state.counters["baseline_median_ms"] = alone.median_s() * 1000;
    state.counters["echoed_per_s"] = beside.per_s();
    state.counters["steady_per_s"] = beside.steady_per_s();
    state.counters["throughput_pct"] = alone.per_s() > 0 ? 100 * beside.per_s() / alone.per_s() : 0;
    state.counters["steady_pct"] =
        alone.per_s() > 0 ? 100 * beside.steady_per_s() / alone.per_s() : 0;
    state.counters["echo_median_ms"] = beside.median_s() * 1000;
    state.counters["echo_max_s"] = beside.max_s();
    state.counters["held_s"] = std::max(beside.max_s(), beside.unanswered_s);
    // Stroke blocks wait side by side; only chat lines wait one at a time.
    if (settings.pace_ms == 0) {
        state.counters["held_pct"] =
            beside.seconds > 0 ? 100 * beside.held_total_s() / beside.seconds : 0;
    }
    state.counters["unanswered"] = beside.unanswered_s > 0 ? 1 : 0;
    state.counters["load"] = test_support::load_average();
}

// Reads up to bytes from fd, waiting at most within_ms for them; false when
// the connection has ended.
bool take(int fd, std::size_t bytes, int within_ms, std::size_t& received)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(within_ms);
    char buffer[kSlowReadBytes];
    for (std::size_t got = 0; got < bytes;) {
        pollfd p{fd, POLLIN, 0};
        if (Clock::now() >= end || poll(&p, 1, ms_until(end)) <= 0)
            return true;
        const ssize_t n = recv(fd, buffer, std::min(sizeof buffer, bytes - got), 0);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
        received += static_cast<std::size_t>(n);
    }
    return true;
}

// The painter's run while peer runs on a thread of its own, until stop.
Echoes paint_beside(Painter& painter,
                    const std::function<void(const std::atomic<bool>& stop)>& peer)
{
    std::atomic<bool> stop{false};
    std::thread thread([&] { peer(stop); });
    const Echoes beside = painter.paint(settings.seconds);
    stop = true;
    thread.join();
    return beside;
}

// Sets up fresh sessions with history_mb of history for each run, and reports
// the painter alone and beside what measure sets going.
void in_sessions(benchmark::State& state, int history_mb,
                 const std::function<Echoes(Sessions& sessions)>& measure)
{
    for (auto _ : state) {
        Sessions sessions;
        if (!sessions.start(history_mb, state))
            return;
        const Echoes beside = measure(sessions);
        report(state, sessions.alone, beside);
    }
}

void slow_reader(benchmark::State& state)
{
    in_sessions(state, settings.slow_history_mb, [&state](Sessions& sessions) {
        LineSocket slow;
        const int slow_id =
            test_support::join_session(slow, sessions.server.port(), kWaitMs, kSlowReceiveBuffer);
        if (slow_id == 0) {
            state.SkipWithError("the slow peer cannot join");
            return Echoes();
        }
        std::atomic<std::size_t> slow_read{0};
        const Echoes beside = paint_beside(sessions.painter, [&](const std::atomic<bool>& stop) {
            std::size_t received = 0;
            for (;;) {
                sleep_unless(stop, kSlowPeriodMs);
                if (stop || !take(slow.fd(), kSlowReadBytes, kSlowReadMs, received))
                    break;
                slow_read = received;
            }
        });
        const std::string gone = "# client " + std::to_string(slow_id) + " got disconnected\n";
        state.counters["dropped"] =
            sessions.server.console().find(gone) != std::string::npos ? 1 : 0;
        state.counters["slow_read_kb"] = slow_read / 1024.0;
        return beside;
    });
}

void rejoining_staller(benchmark::State& state)
{
    in_sessions(state, settings.rejoin_history_mb, [&state](Sessions& sessions) {
        std::vector<int> connections;
        const Echoes beside = paint_beside(sessions.painter, [&](const std::atomic<bool>& stop) {
            while (!stop) {
                // It does not wait for the greeting: the server greets only
                // once it is out of the send it is stuck in.
                const int fd = test_support::connect_loopback(sessions.server.port(), kWaitMs);
                if (fd < 0)
                    break;
                connections.push_back(fd);
                if (!test_support::send_all(fd, "client_version 1\n"))
                    break;
                sleep_unless(stop, kRejoinPeriodMs);
            }
        });
        state.counters["joins"] = static_cast<double>(connections.size());
        state.counters["drops"] =
            static_cast<double>(sessions.server.console_count(test_support::kNoProgressLine));
        for (int fd : connections)
            close(fd);
        return beside;
    });
}

// The whole number a setting gives, or -1 when it is not one of at least minimum.
int setting(int& argc, char** argv, const std::string& name, const std::string& fallback,
            int minimum)
{
    const std::vector<int> values =
        test_support::int_list(test_support::take_flag(argc, argv, name, fallback));
    return values.size() == 1 && values[0] >= minimum ? values[0] : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const int seconds = setting(argc, argv, "seconds", "60", 1);
    const int baseline = setting(argc, argv, "baseline_seconds", "10", 1);
    const int slow_mb = setting(argc, argv, "slow_history_mb", "2", 0);
    const int rejoin_mb = setting(argc, argv, "rejoin_history_mb", "4", 0);
    const int pace_ms = setting(argc, argv, "pace_ms", "0", 0);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (seconds < 0 || baseline < 0 || slow_mb < 0 || rejoin_mb < 0 || pace_ms < 0) {
        std::fprintf(stderr, "--seconds and --baseline_seconds take whole numbers from 1, "
                             "--slow_history_mb, --rejoin_history_mb and --pace_ms from 0\n");
        return 1;
    }
    settings.pace_ms = pace_ms;
    settings.seconds = seconds;
    settings.baseline_seconds = baseline;
    settings.slow_history_mb = slow_mb;
    settings.rejoin_history_mb = rejoin_mb;
    for (auto* run : {benchmark::RegisterBenchmark("slow_reader", slow_reader),
                      benchmark::RegisterBenchmark("rejoining_staller", rejoining_staller)})
        run->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
