// How soon the real server ends after a stop signal, and what an idle server
// costs while it waits for one.
//   stop_idle           SIGTERM to a server idle for a random part of a
//                       second, so that it lands anywhere in the server's
//                       wait: stop_ms (the mean from the signal to the end of
//                       the process, to within 5 ms) and worst_ms
//   stop_during_save/M  SIGTERM while a save of an M MB history is being
//                       written: stop_ms, worst_ms, saved (saves published
//                       whole), abandoned (saves given up, leaving no file)
//                       and left (temporary files left behind: must be 0)
//   idle_cost           a server without clients watched for
//                       --idle_seconds=S (default 20): wakeups_per_s (its
//                       voluntary context switches a second) and cpu_percent
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/flags.h"
#include "tests/support/folder_watch.h"
#include "tests/support/history_filler.h"
#include "tests/support/process.h"
#include "tests/support/running_server.h"
#include "tests/support/socket.h"

namespace {

using Clock = std::chrono::steady_clock;
using test_support::RunningServer;

const int kWaitMs = 60000;
int idle_seconds = 20;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The times from SIGTERM to the end of the server, over the iterations.
struct StopTimes {
    double total_ms = 0;
    double worst_ms = 0;
    int stops = 0;

    // Stops server; false, with the reason given to state, when it has not
    // ended by the signal within kWaitMs.
    bool stop(RunningServer& server, benchmark::State& state)
    {
        const Clock::time_point sent = Clock::now();
        server.process().signal(SIGTERM);
        if (server.process().wait(kWaitMs) != 128 + SIGTERM) {
            state.SkipWithError("the server did not end by the signal");
            return false;
        }
        const double ms = ms_since(sent);
        total_ms += ms;
        worst_ms = std::max(worst_ms, ms);
        ++stops;
        return true;
    }

    void report(benchmark::State& state) const
    {
        state.counters["stop_ms"] = total_ms / stops;
        state.counters["worst_ms"] = worst_ms;
        state.counters["load"] = test_support::load_average();
    }
};

// Both fields of /proc/PID/stat that count the CPU time used, in ticks.
long long cpu_ticks(pid_t pid)
{
    const std::string stat = test_support::read_file("/proc/" + std::to_string(pid) + "/stat");
    // The name in parentheses may hold spaces; the fields after it do not.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skipped;
    for (int i = 0; i < 11; ++i)
        fields >> skipped;
    long long user = 0;
    long long system = 0;
    fields >> user >> system;
    return user + system;
}

void stop_idle(benchmark::State& state)
{
    std::mt19937 random(1216);
    std::uniform_int_distribution<int> idle_ms(0, 1000);
    StopTimes times;
    for (auto _ : state) {
        RunningServer server;
        if (!server.listening()) {
            state.SkipWithError("cannot start the server");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms(random)));
        if (!times.stop(server, state))
            return;
    }
    times.report(state);
}

void stop_during_save(benchmark::State& state)
{
    const std::size_t history = static_cast<std::size_t>(state.range(0)) << 20;
    StopTimes times;
    int saved = 0;
    int abandoned = 0;
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RunningServer server;
        const std::string images = server.path("images");
        test_support::FolderWatch watch(images);
        test_support::HistoryFill fill;
        if (server.listening())
            fill = test_support::fill_history(server.port(), history, 65000, 24);
        test_support::LineSocket saver;
        if (!fill.ok || !watch.ok() || !saver.connect(server.port(), kWaitMs)) {
            state.SkipWithError("cannot set the session up");
            return;
        }
        if (!saver.send_all("save big\n") ||
            !watch.wait_until([&] { return server.save_being_written(); }, kWaitMs)) {
            state.SkipWithError("the save was never seen being written");
            return;
        }
        state.ResumeTiming();
        if (!times.stop(server, state))
            return;
        // One save at a time: at most one temporary file.
        if (!server.temporary_save_file().empty())
            ++left;
        if (test_support::file_size(images + "/big.twl") == static_cast<long long>(fill.bytes))
            ++saved;
        else
            ++abandoned;
    }
    times.report(state);
    state.counters["saved"] = saved;
    state.counters["abandoned"] = abandoned;
    state.counters["left"] = left;
}

void idle_cost(benchmark::State& state)
{
    for (auto _ : state) {
        RunningServer server;
        if (!server.listening()) {
            state.SkipWithError("cannot start the server");
            return;
        }
        const pid_t pid = server.process().pid();
        // A count, read as the kB fields are.
        const long long switches = test_support::status_kb(pid, "voluntary_ctxt_switches");
        const long long ticks = cpu_ticks(pid);
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
        const double seconds = ms_since(start) / 1000;
        state.counters["wakeups_per_s"] =
            (test_support::status_kb(pid, "voluntary_ctxt_switches") - switches) / seconds;
        state.counters["cpu_percent"] =
            100.0 * (cpu_ticks(pid) - ticks) / sysconf(_SC_CLK_TCK) / seconds;
    }
}

}  // namespace

BENCHMARK(stop_idle)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stop_during_save)->Arg(30)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(idle_cost)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    idle_seconds = std::max(1, std::atoi(test_support::take_flag(argc, argv, "idle_seconds",
                                                                 std::to_string(idle_seconds))
                                             .c_str()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
