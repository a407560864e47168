// Load on the session server. 1, 8 or 30 handshaken clients on loopback; one
// of them sends stroke blocks as fast as the server takes them, and every
// client checks that it receives every relayed line, byte for byte and in
// order. Reported: relayed lines per second received by each client, and the
// 50th and 99th percentile of the time from a line's send to its echo at the
// sender. The same load runs against a minimal broadcast relay built in here
// (poll, one read, one send per client per line, no files, no history), and
// the end of the run prints the server's throughput as a share of the relay's.
#include "tests/support/running_server.h"
#include "tests/support/socket.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The shape of the load: a stroke block as the client sends it, with this
// many points, and this many blocks per timed iteration.
const int kDabsPerBlock = 32;
const int kBlocksPerIteration = 200;
const int kIterations = 10;
// Longest wait for any one step before the run is called broken.
const int kStepTimeoutMs = 30000;
// The server's read size per pass, used by the minimal relay as well so that
// the comparison is about everything else.
const int kRelayReadBytes = 1024;

enum class Target { server, minimal_relay };

struct Figures {
    double lines_per_second = 0;  // received by each client
    double p50_us = 0;
    double p99_us = 0;
};
std::map<Target, std::map<int, Figures>> results;

int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

using test_support::loopback;
using test_support::send_all;

// The least a broadcast relay can do: one thread, poll, a read of at most
// kRelayReadBytes per ready client, and per complete line one send to every
// handshaken client, on sockets set up as SDL_net sets up the server's. It
// greets like the server and takes its handshake. It
// runs in a process of its own, as the server does, so that both pay the same
// for switching between the relay and the clients.
class MinimalRelay {
public:
    MinimalRelay()
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // SDL_net sets this on the server's listening socket and the accepted
        // sockets inherit it: one segment per line, no Nagle coalescing. The
        // relay does the same, or it would be measuring another transport.
        setsockopt(listener_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 64) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("minimal relay cannot listen");
        }
        port_ = ntohs(address.sin_port);
        pid_ = fork();
        if (pid_ == 0) {
            run();
            _exit(0);
        }
        close(listener_);
    }
    ~MinimalRelay()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }

private:
    struct Peer {
        int fd;
        int id;
        bool accepted;
        std::string line;
    };

    void run()
    {
        char buffer[kRelayReadBytes];
        std::vector<pollfd> polled;
        for (;;) {
            polled.assign(1, pollfd{listener_, POLLIN, 0});
            for (const Peer& peer : peers_)
                polled.push_back(pollfd{peer.fd, POLLIN, 0});
            if (poll(polled.data(), polled.size(), 100) <= 0)
                continue;
            if (polled[0].revents & POLLIN) {
                int fd = accept(listener_, nullptr, nullptr);
                if (fd >= 0) {
                    int id = ++ids_;
                    peers_.push_back(Peer{fd, id, false, ""});
                    send_all(fd, "version 0\nyour_id " + std::to_string(id) + "\n");
                }
            }
            for (std::size_t i = 1; i < polled.size(); ++i) {
                if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                Peer& peer = peers_[i - 1];
                ssize_t n = recv(peer.fd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    // poll skips a negative descriptor
                    close(peer.fd);
                    peer.fd = -1;
                    peer.accepted = false;
                    continue;
                }
                for (ssize_t k = 0; k < n; ++k) {
                    if (buffer[k] != '\n') {
                        peer.line += buffer[k];
                        continue;
                    }
                    if (peer.line == "client_version 1") {
                        peer.accepted = true;
                    } else {
                        std::string text =
                            "client " + std::to_string(peer.id) + " " + peer.line + "\n";
                        for (const Peer& to : peers_) {
                            if (to.accepted)
                                send_all(to.fd, text);
                        }
                    }
                    peer.line.clear();
                }
            }
        }
    }

    int listener_ = -1;
    int port_ = -1;
    pid_t pid_ = -1;
    int ids_ = 0;
    std::vector<Peer> peers_;
};

// One bench client: a socket and what it has read but not yet consumed.
struct Client {
    int fd = -1;
    int id = 0;
    std::string pending;

    ~Client()
    {
        if (fd >= 0)
            close(fd);
    }

    bool connect_to(int port)
    {
        fd = test_support::connect_loopback(port, kStepTimeoutMs);
        if (fd < 0)
            return false;
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return true;
    }

    // Reads until needle has arrived; consumes everything up to and including it.
    bool skip_past(const std::string& needle)
    {
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kStepTimeoutMs);
        for (;;) {
            std::string::size_type at = pending.find(needle);
            if (at != std::string::npos) {
                pending.erase(0, at + needle.size());
                return true;
            }
            if (Clock::now() >= deadline)
                return false;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buffer[65536];
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
    }
};

// Connects count clients, handshakes them and waits until each is known to be
// handshaken and all have seen one common line, so that from then on every
// client must receive exactly what the sender sends.
std::vector<std::unique_ptr<Client>> join_clients(int port, int count)
{
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<Client> client(new Client);
        if (!client->connect_to(port) || !client->skip_past("your_id ") ||
            !client->skip_past("\n")) {
            throw std::runtime_error("client cannot join");
        }
        client->id = i + 1;
        if (!send_all(client->fd, "client_version 1\n"))
            throw std::runtime_error("send failed");
        clients.push_back(std::move(client));
    }
    for (auto& client : clients) {
        std::string hello = "message hello " + std::to_string(client->id) + "\n";
        if (!send_all(client->fd, hello) ||
            !client->skip_past("client " + std::to_string(client->id) + " " + hello)) {
            throw std::runtime_error("client was not handshaken");
        }
    }
    if (!send_all(clients[0]->fd, "message sync\n"))
        throw std::runtime_error("send failed");
    for (auto& client : clients) {
        if (!client->skip_past("client 1 message sync\n"))
            throw std::runtime_error("no sync");
    }
    return clients;
}

std::string stroke_block(int block, int* sequence)
{
    std::string text =
        "set_generic_brush 0 10 2 0.5 1 0 \nset_tool 1\nset_opacity 128\nset_color " +
        std::to_string(block % 256) + " 0 0\nstroke_begin\n";
    for (int d = 0; d < kDabsPerBlock; ++d) {
        text += "dab " + std::to_string((*sequence)++) + " " + std::to_string(100 + d) + " " +
                std::to_string(200 + block % 1000) + "\n";
    }
    return text + "stroke_end\n";
}

struct Iteration {
    double seconds = 0;
    std::string error;
};

// Sends kBlocksPerIteration blocks from client 1 on a thread of its own while
// this thread reads every client and compares the bytes with what must come.
Iteration run_iteration(std::vector<std::unique_ptr<Client>>& clients, int* sequence,
                        std::vector<double>* latencies_us)
{
    std::vector<std::string> blocks;
    std::string expected;
    std::vector<std::size_t> line_ends;  // offsets in expected just past each line feed
    std::vector<int> line_block;
    for (int b = 0; b < kBlocksPerIteration; ++b) {
        blocks.push_back(stroke_block(b, sequence));
        std::string::size_type start = 0;
        for (std::string::size_type end;
             (end = blocks.back().find('\n', start)) != std::string::npos; start = end + 1) {
            expected += "client 1 " + blocks.back().substr(start, end + 1 - start);
            line_ends.push_back(expected.size());
            line_block.push_back(b);
        }
    }

    std::vector<std::atomic<int64_t>> sent_at(blocks.size());
    std::atomic<bool> send_failed{false};
    int64_t start = now_ns();
    std::thread sender([&] {
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            sent_at[b].store(now_ns(), std::memory_order_release);
            if (!send_all(clients[0]->fd, blocks[b])) {
                send_failed = true;
                return;
            }
        }
    });

    Iteration result;
    std::vector<std::size_t> offset(clients.size(), 0);
    std::size_t next_line = 0;
    std::size_t done = 0;
    std::vector<pollfd> polled;
    for (auto& client : clients)
        polled.push_back(pollfd{client->fd, POLLIN, 0});
    std::vector<char> buffer(1 << 16);
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kStepTimeoutMs);
    while (done < clients.size() && result.error.empty()) {
        if (Clock::now() > deadline || send_failed) {
            result.error = "timed out or send failed";
            break;
        }
        if (poll(polled.data(), polled.size(), 100) <= 0)
            continue;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = recv(clients[i]->fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                result.error = "connection lost";
                break;
            }
            std::size_t count = static_cast<std::size_t>(n);
            if (offset[i] + count > expected.size() ||
                std::memcmp(buffer.data(), expected.data() + offset[i], count) != 0) {
                result.error = "a line was lost, changed or reordered";
                break;
            }
            offset[i] += count;
            if (offset[i] == expected.size())
                ++done;
            if (i != 0)
                continue;
            int64_t arrived = now_ns();
            for (; next_line < line_ends.size() && line_ends[next_line] <= offset[0]; ++next_line) {
                int64_t sent = sent_at[line_block[next_line]].load(std::memory_order_acquire);
                latencies_us->push_back(static_cast<double>(arrived - sent) / 1000.0);
            }
        }
    }
    sender.join();
    result.seconds = static_cast<double>(now_ns() - start) / 1e9;
    return result;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::size_t at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at),
                     values.end());
    return values[at];
}

void BM_Relay(benchmark::State& state, Target target)
{
    int count = static_cast<int>(state.range(0));
    std::unique_ptr<test_support::RunningServer> server;
    std::unique_ptr<MinimalRelay> relay;
    int port;
    if (target == Target::server) {
        server = std::make_unique<test_support::RunningServer>();
        port = server->port();
    } else {
        relay.reset(new MinimalRelay);
        port = relay->port();
    }
    std::vector<std::unique_ptr<Client>> clients;
    try {
        clients = join_clients(port, count);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }

    int sequence = 0;
    double seconds = 0;
    std::size_t lines = 0;
    std::vector<double> latencies_us;
    for (auto _ : state) {
        Iteration iteration = run_iteration(clients, &sequence, &latencies_us);
        if (!iteration.error.empty()) {
            state.SkipWithError(iteration.error.c_str());
            break;
        }
        state.SetIterationTime(iteration.seconds);
        seconds += iteration.seconds;
        lines += static_cast<std::size_t>(kBlocksPerIteration) * (kDabsPerBlock + 6);
    }
    if (seconds <= 0)
        return;
    Figures figures;
    figures.lines_per_second = static_cast<double>(lines) / seconds;
    figures.p50_us = percentile(latencies_us, 0.50);
    figures.p99_us = percentile(latencies_us, 0.99);
    results[target][count] = figures;
    state.counters["lines/s each"] = figures.lines_per_second;
    state.counters["lines/s all"] = figures.lines_per_second * count;
    state.counters["p50_us"] = figures.p50_us;
    state.counters["p99_us"] = figures.p99_us;
}

void register_benchmarks()
{
    for (Target target : {Target::server, Target::minimal_relay}) {
        const char* name = target == Target::server ? "tintwell_server" : "minimal_relay";
        benchmark::RegisterBenchmark(name, BM_Relay, target)
            ->Arg(1)
            ->Arg(8)
            ->Arg(30)
            ->Iterations(kIterations)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

void print_ratios()
{
    std::printf("\nclients  server lines/s each  relay lines/s each  ratio  "
                "server p50/p99 us  relay p50/p99 us\n");
    for (const auto& entry : results[Target::server]) {
        int count = entry.first;
        const Figures& server = entry.second;
        auto relay_entry = results[Target::minimal_relay].find(count);
        if (relay_entry == results[Target::minimal_relay].end())
            continue;
        const Figures& relay = relay_entry->second;
        std::printf("%7d  %19.0f  %18.0f  %5.2f  %8.0f/%-8.0f  %7.0f/%-8.0f\n", count,
                    server.lines_per_second, relay.lines_per_second,
                    server.lines_per_second / relay.lines_per_second, server.p50_us, server.p99_us,
                    relay.p50_us, relay.p99_us);
    }
    std::printf("every client received every line, byte for byte and in order, "
                "unless a benchmark above reports an error\n");
}

}  // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    register_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_ratios();
    return 0;
}
