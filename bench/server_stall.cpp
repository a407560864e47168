// What one handshaken client that stops reading for good costs a session. The
// server sends with blocking calls, so once that client's socket buffers are
// full the whole server waits in its send, until the send time-out drops the
// client. Measured on the real server over loopback: a client that never reads
// (its receive buffer as given), a chat client that sends 100-byte lines and
// waits for each echo, and a newcomer that knocks during the stall. Counters:
//   stall_bytes    relayed bytes the chat client received before the stall
//   stall_lines    its lines that came back before the stall
//   resume_ms      from the send of the first line held up to its echo: how
//                  long the session stood still (the target is under 11 s)
//   greeted_ms     from the newcomer's connect to its greeting
//   lost_lines     lines sent but never echoed after the stall ended (must be 0)
#include <benchmark/benchmark.h>

#include "tests/support/running_server.h"
#include "tests/support/socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const int kLineBytes = 100;
// No echo for this long means the session has stalled.
const int kStallMs = 1500;
const std::size_t kMaxLines = 200000;
const int kConnectMs = 4000;

// Reads into buffer until it holds needle or timeout_ms pass.
bool read_until(int fd, std::string& buffer, const std::string& needle, int timeout_ms)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    char chunk[65536];
    while (buffer.find(needle) == std::string::npos) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0)
            return false;
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

// Joins and waits for the greeting; the greeting is removed from buffer.
int join(int port, int receive_buffer, std::string& buffer)
{
    int fd = test_support::connect_loopback(port, kConnectMs, receive_buffer);
    if (fd < 0)
        return -1;
    if (!test_support::send_all(fd, "client_version 1\n") ||
        !read_until(fd, buffer, "your_id ", 5000) || !read_until(fd, buffer, "\n", 5000)) {
        close(fd);
        return -1;
    }
    buffer.erase(0, buffer.find('\n', buffer.find("your_id ")) + 1);
    return fd;
}

void measure_stall(benchmark::State& state)
{
    const int receive_buffer = static_cast<int>(state.range(0));
    for (auto _ : state) {
        test_support::RunningServer server;
        if (!server.listening()) {
            state.SkipWithError("cannot start the server");
            return;
        }
        std::string stalled_bytes, chat_bytes, newcomer_bytes;
        int stalled = join(server.port(), receive_buffer, stalled_bytes);
        int chat = join(server.port(), 0, chat_bytes);
        if (stalled < 0 || chat < 0) {
            state.SkipWithError("cannot join");
            return;
        }

        // Lines of kLineBytes with their line feed, as relayed.
        std::size_t lines = 0;
        std::size_t relayed_bytes = 0;
        std::string last_echo;
        Clock::time_point stalled_at;
        for (; lines < kMaxLines; ++lines) {
            std::string number = std::to_string(lines);
            std::string line =
                "message " + number + " " + std::string(kLineBytes - 10 - number.size(), 'x');
            std::string echo = "client 2 " + line + "\n";
            stalled_at = Clock::now();
            if (!test_support::send_all(chat, line + "\n"))
                break;
            if (!read_until(chat, chat_bytes, echo, kStallMs)) {
                last_echo = echo;
                break;
            }
            relayed_bytes = chat_bytes.find(echo) + echo.size();
        }
        state.counters["stall_bytes"] = static_cast<double>(relayed_bytes);
        state.counters["stall_lines"] = static_cast<double>(lines);

        // The chat line that got no echo is on its way once the server has
        // given up on the stopped reader.
        const Clock::time_point knocked = Clock::now();
        int newcomer = test_support::connect_loopback(server.port(), kConnectMs);
        bool echoed = !last_echo.empty() && read_until(chat, chat_bytes, last_echo, 30000);
        state.counters["resume_ms"] =
            std::chrono::duration<double, std::milli>(Clock::now() - stalled_at).count();
        bool greeted = read_until(newcomer, newcomer_bytes, "your_id", 30000);
        state.counters["greeted_ms"] =
            greeted ? std::chrono::duration<double, std::milli>(Clock::now() - knocked).count()
                    : -1.0;
        state.counters["lost_lines"] = echoed ? 0.0 : 1.0;
        close(newcomer);
        close(chat);
        close(stalled);
    }
}

}  // namespace

// The stalled client's receive buffer: the system default, then set small.
BENCHMARK(measure_stall)
    ->Arg(0)
    ->Arg(4096)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
