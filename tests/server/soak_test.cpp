// The real server under a busy session: 30 handshaken clients on loopback.
// Some send stroke blocks, chat, saves and clears; two vanish in the middle of
// a line and come back; one sends megabytes without a line feed; one reads
// slowly; one stops reading for good early on. Every client that stays must
// receive the same complete stream, the session logs must hold exactly what
// was relayed, the reader that stopped must be dropped once the stream has
// outgrown every buffer on its way, and the server's memory must stay bounded
// by the history it keeps.
// TINTWELL_SOAK_SECONDS sets the length of the traffic phase (default 6).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/running_server.h"
#include "tests/support/socket.h"

namespace {

using Clock = std::chrono::steady_clock;
using test_support::ChildProcess;
using test_support::kWaitMs;
using test_support::LineSocket;
using test_support::read_file;
using test_support::RunningServer;
using test_support::status_kb;

const int kClients = 30;       // handshaken at once, every role below included
const int kStrokeSenders = 6;  // steady clients 0..5
const int kChatSenders = 2;    // steady clients 6, 7
const int kSaver = 8;
const int kClearer = 9;
const int kVanishers = 2;
// Minus the slow reader, the flooder and the reader that stops.
const int kSteady = kClients - kVanishers - 3;
const std::size_t kFloodBytes = 2 * 1024 * 1024;
const int kSlowReadBytes = 512;  // then a pause of kSlowReadPauseMs
const int kSlowReadPauseMs = 10;
// The stopped reader's receive buffer, and more than it and the server's send
// buffer can hold (the system's largest send buffer here is 4 MB): past this
// much stream the server must have dropped it.
const int kStoppedReceiveBuffer = 4096;
const std::size_t kBeyondEveryBuffer = 8 << 20;
const char kEndMarker[] = "message soak-end ";

int soak_seconds()
{
    const char* text = std::getenv("TINTWELL_SOAK_SECONDS");
    int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 6;
}

void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Reads what is there within timeout_ms (at most max bytes); false once the peer is gone.
bool read_some(int fd, std::string& into, int timeout_ms, std::size_t max = 65536)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0)
        return true;
    std::vector<char> buffer(max);
    ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
    if (n <= 0)
        return false;
    into.append(buffer.data(), static_cast<std::size_t>(n));
    return true;
}

// The server in a fresh folder. Under ASan the quarantine of freed memory is
// kept small, so that its resident size shows what the server holds rather
// than what the sanitizer holds back.
test_support::ServerStart soak_start()
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string options =
        std::string(asan ? asan : "") + ":quarantine_size_mb=1:thread_local_quarantine_size_kb=64";
    return {{}, {}, {"ASAN_OPTIONS=" + options}};
}

// One connection: greeted, optionally handshaken; what it receives after the
// greeting is collected by whoever drives it.
struct Peer {
    LineSocket socket;
    int id = 0;
    std::string received;  // after the greeting
    std::mutex mutex;      // guards received while a reader thread runs

    bool join(int port)
    {
        if (!socket.connect(port, kWaitMs))
            return false;
        std::string greeting;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
        std::string::size_type at;
        std::string::size_type end = std::string::npos;
        while ((at = greeting.find("your_id ")) == std::string::npos ||
               (end = greeting.find('\n', at)) == std::string::npos) {
            if (Clock::now() > deadline || !read_some(socket.fd(), greeting, 100, 1))
                return false;
        }
        if (greeting.compare(0, 18, "version 0\nyour_id ") != 0)
            return false;
        id = std::atoi(greeting.c_str() + 18);
        received = greeting.substr(end + 1);
        return id > 0 && socket.send_all("client_version 1\n");
    }

    std::string snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
};

std::string relay_of(int id, const std::string& line)
{
    return "client " + std::to_string(id) + " " + line + "\n";
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(text.substr(start, end - start + 1));
    }
    return lines;
}

std::string stroke_block(std::mt19937& random)
{
    std::uniform_int_distribution<int> coordinate(-50, 2100);
    std::uniform_int_distribution<int> points(1, 30);
    std::string block = "set_generic_brush " + std::to_string(random() % 3) + " " +
                        std::to_string(1 + random() % 40) + " 2 0.5 1 0 \n" + "set_tool " +
                        std::to_string(random() % 2) + "\nset_opacity " +
                        std::to_string(random() % 256) + "\nset_color 1 2 3\nstroke_begin\n";
    for (int i = points(random), t = 0; i > 0; --i, t += 16) {
        block += "dab " + std::to_string(t) + " " + std::to_string(coordinate(random)) + " " +
                 std::to_string(coordinate(random)) + "\n";
    }
    return block + "stroke_end\n";
}

// The session logs in the order the server opened them. A session that ended
// with no line had its log removed at the clear, so the next log may take the
// same name: only a name's last announcement holds what its file holds.
std::vector<std::string> session_logs(RunningServer& server)
{
    std::vector<std::string> names;
    const std::string console = server.process().output();
    const std::string prefix = "# writing log to sessions/";
    for (std::string::size_type at = 0; (at = console.find(prefix, at)) != std::string::npos;) {
        at += prefix.size() - std::string("sessions/").size();
        names.push_back(console.substr(at, console.find('\n', at) - at));
    }
    std::vector<std::string> logs;
    for (auto name = names.begin(); name != names.end(); ++name) {
        const bool announced_again = std::find(name + 1, names.end(), *name) != names.end();
        logs.push_back(announced_again ? "" : read_file(server.path(*name)));
    }
    return logs;
}

// What a client that left part-way saw must be the stream from the start of
// some session on, cut anywhere.
bool is_cut_from_session_start(const std::string& seen, const std::string& stream,
                               const std::vector<std::size_t>& starts)
{
    for (std::size_t start : starts) {
        if (stream.compare(start, seen.size(), seen) == 0 && start + seen.size() <= stream.size()) {
            return true;
        }
    }
    return false;
}

TEST(ServerSoak, BusySessionLosesNothing)
{
    RunningServer server(soak_start());
    ASSERT_TRUE(server.listening());
    const int seconds = soak_seconds();

    std::vector<std::unique_ptr<Peer>> steady;
    for (int i = 0; i < kSteady + 1; ++i) {  // the last one reads slowly
        steady.emplace_back(new Peer);
        ASSERT_TRUE(steady.back()->join(server.port())) << "client " << i;
    }
    Peer& slow = *steady.back();
    Peer stopper;
    ASSERT_TRUE(stopper.join(server.port()));
    int small = kStoppedReceiveBuffer;
    setsockopt(stopper.socket.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);

    // The first session ends with no line in it, so its log is removed and
    // the next one may take its name. Every handshake is handled first, so
    // that every client is sent that clear.
    for (const std::unique_ptr<Peer>& peer : steady)
        ASSERT_TRUE(server.sync(peer->socket));
    ASSERT_TRUE(server.sync(stopper.socket));
    std::atomic<int> clears{1};
    ASSERT_TRUE(steady[kClearer]->socket.send_all("clear\n"));
    ASSERT_TRUE(server.sync(steady[kClearer]->socket));

    std::atomic<bool> stop_reading{false};
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < steady.size(); ++i) {
        Peer* peer = steady[i].get();
        const bool is_slow = peer == &slow;
        readers.emplace_back([peer, is_slow, &stop_reading] {
            while (!stop_reading) {
                std::string got;
                if (!read_some(peer->socket.fd(), got, 50, is_slow ? kSlowReadBytes : 65536))
                    return;
                {
                    std::lock_guard<std::mutex> lock(peer->mutex);
                    peer->received += got;
                }
                if (is_slow)
                    sleep_ms(kSlowReadPauseMs);
            }
        });
    }

    // The stopper reads like the others for a tenth of the traffic phase,
    // then never again, and leaves its connection open.
    const Clock::time_point stop_at = Clock::now() + std::chrono::milliseconds(100 * seconds);
    std::thread stopping([&stopper, stop_at] {
        while (Clock::now() < stop_at) {
            if (!read_some(stopper.socket.fd(), stopper.received, 50))
                return;
        }
    });

    // Resident size, sampled all along.
    std::atomic<bool> stop_sampling{false};
    std::mutex samples_mutex;
    std::vector<long long> samples;
    const long long baseline_kb = status_kb(server.process().pid(), "VmRSS");
    std::thread sampler([&] {
        while (!stop_sampling) {
            long long kb = status_kb(server.process().pid(), "VmRSS");
            {
                std::lock_guard<std::mutex> lock(samples_mutex);
                samples.push_back(kb);
            }
            sleep_ms(100);
        }
    });

    const Clock::time_point end_of_traffic = Clock::now() + std::chrono::seconds(seconds);
    std::map<int, std::vector<std::string>> sent;  // sender id -> relayed lines it sent, in order
    std::mutex sent_mutex;
    std::atomic<int> saves{0};
    auto record = [&](int id, const std::string& text) {
        std::lock_guard<std::mutex> lock(sent_mutex);
        for (const std::string& line : lines_of(text)) {
            sent[id].push_back(relay_of(id, line.substr(0, line.size() - 1)));
        }
    };

    std::vector<std::thread> senders;
    for (int i = 0; i <= kClearer; ++i) {
        Peer* peer = steady[i].get();
        senders.emplace_back([&, peer, i] {
            std::mt19937 random(1000 + i);
            int n = 0;
            while (Clock::now() < end_of_traffic) {
                std::string text;
                int pause = 150;
                if (i < kStrokeSenders) {
                    text = stroke_block(random);
                } else if (i < kStrokeSenders + kChatSenders) {
                    text = "message chat " + std::to_string(i) + " line " + std::to_string(n) +
                           "  with  blanks\tand a tab \n";
                    pause = 100;
                } else if (i == kSaver) {
                    pause = 700;
                    ASSERT_TRUE(peer->socket.send_all("save soak\n"));
                    ++saves;
                } else {
                    pause = 1500;
                    ASSERT_TRUE(peer->socket.send_all("clear\n"));
                    ++clears;
                }
                if (!text.empty()) {
                    record(peer->id, text);
                    ASSERT_TRUE(peer->socket.send_all(text));
                }
                ++n;
                sleep_ms(pause);
            }
        });
    }

    // Clients that leave in the middle of a line, half of them with a reset,
    // and come back as new clients. Each waits for its own message to come
    // back first, so that what it sent whole is known to be relayed.
    std::vector<std::string> cut_streams;  // what each short-lived client saw
    std::mutex cut_mutex;
    std::atomic<int> vanishes{0};
    std::atomic<int> floods{0};
    auto await_disconnect = [&](int id) {
        return server.process().wait_for_output(
            "# client " + std::to_string(id) + " got disconnected\n", kWaitMs);
    };
    std::vector<std::thread> leavers;
    for (int v = 0; v < kVanishers; ++v) {
        leavers.emplace_back([&, v] {
            for (int round = 0; Clock::now() < end_of_traffic; ++round) {
                Peer peer;
                ASSERT_TRUE(peer.join(server.port()));
                const std::string line =
                    "message vanisher " + std::to_string(v) + " round " + std::to_string(round);
                record(peer.id, line + "\n");
                ASSERT_TRUE(peer.socket.send_all(line + "\n"));
                const std::string echo = relay_of(peer.id, line);
                const Clock::time_point deadline =
                    Clock::now() + std::chrono::milliseconds(kWaitMs);
                while (peer.received.find(echo) == std::string::npos && Clock::now() < deadline) {
                    ASSERT_TRUE(read_some(peer.socket.fd(), peer.received, 50));
                }
                ASSERT_NE(peer.received.find(echo), std::string::npos);
                ASSERT_TRUE(
                    peer.socket.send_all(round % 2 ? "dab 1 2" : "message cut off in the mid"));
                if (round % 2) {
                    linger hard{1, 0};
                    setsockopt(peer.socket.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                }
                peer.socket.close();
                {
                    std::lock_guard<std::mutex> lock(cut_mutex);
                    cut_streams.push_back(peer.received);
                }
                ++vanishes;
                ASSERT_TRUE(await_disconnect(peer.id));
                sleep_ms(100);
            }
        });
    }
    // The flooder: a chat line that never ends, until the server drops it.
    leavers.emplace_back([&] {
        while (Clock::now() < end_of_traffic) {
            Peer peer;
            ASSERT_TRUE(peer.join(server.port()));
            const std::string flood = "message " + std::string(kFloodBytes, 'x');
            peer.socket.send_all(flood);  // fails once the server has dropped it
            ASSERT_TRUE(server.process().wait_for_output(
                "# client " + std::to_string(peer.id) +
                    " sent a line longer than 65536 bytes, abort\n",
                kWaitMs));
            ASSERT_TRUE(await_disconnect(peer.id));
            while (read_some(peer.socket.fd(), peer.received, 10)) {
            }
            {
                std::lock_guard<std::mutex> lock(cut_mutex);
                cut_streams.push_back(peer.received);
            }
            ++floods;
            sleep_ms(300);
        }
    });

    for (std::thread& t : senders)
        t.join();
    for (std::thread& t : leavers)
        t.join();
    ASSERT_FALSE(HasFatalFailure());

    // Every sender ends with a marker; once each steady client has all of
    // them, nothing more is on its way.
    std::vector<std::string> markers;
    for (int i = 0; i <= kClearer; ++i) {
        const std::string text = kEndMarker + std::to_string(i);
        record(steady[i]->id, text + "\n");
        ASSERT_TRUE(steady[i]->socket.send_all(text + "\n"));
        markers.push_back(relay_of(steady[i]->id, text));
    }
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(kWaitMs + 1000 * seconds);
    for (std::size_t i = 0; i < steady.size(); ++i) {
        for (const std::string& marker : markers) {
            while (steady[i]->snapshot().find(marker) == std::string::npos &&
                   Clock::now() < deadline) {
                sleep_ms(20);
            }
            ASSERT_NE(steady[i]->snapshot().find(marker), std::string::npos)
                << "client " << i << " misses " << marker;
        }
    }
    sleep_ms(200);  // nothing else may follow: checked below by the exact comparison
    stop_reading = true;
    stop_sampling = true;
    for (std::thread& t : readers)
        t.join();
    sampler.join();
    stopping.join();

    // The whole stream as the logs hold it: each log, then the "clear" that ended it.
    const std::vector<std::string> logs = session_logs(server);
    ASSERT_EQ(logs.size(), static_cast<std::size_t>(clears) + 1);
    std::string stream;
    std::vector<std::size_t> session_starts;
    std::size_t peak_history = 0;
    for (std::size_t k = 0; k < logs.size(); ++k) {
        if (k > 0)
            stream += "clear\n";
        session_starts.push_back(stream.size());
        stream += logs[k];
        peak_history = std::max(peak_history, logs[k].size());
    }

    // Every client that stayed got exactly that stream, in order and whole.
    for (std::size_t i = 0; i < steady.size(); ++i) {
        ASSERT_TRUE(steady[i]->received == stream)
            << "client " << i << " received " << steady[i]->received.size() << " bytes of "
            << stream.size();
    }

    // The logs hold exactly the relayed lines of each sender, in its order;
    // nothing of the cut lines and of the flood.
    std::map<int, std::vector<std::string>> relayed;
    for (const std::string& line : lines_of(stream)) {
        if (line == "clear\n")
            continue;
        ASSERT_EQ(line.compare(0, 7, "client "), 0) << line;
        relayed[std::atoi(line.c_str() + 7)].push_back(line);
    }
    EXPECT_EQ(relayed, sent);

    // The stopped reader is dropped by the send time-out, and no later than
    // once the stream has outgrown its buffers.
    const std::string console = server.process().output();
    const bool stopper_dropped = console.find("# client " + std::to_string(stopper.id) +
                                              " got disconnected\n") != std::string::npos;
    if (stopper_dropped) {
        EXPECT_NE(console.find("Error: SDLNet_TCP_Send: 'no progress for 10 s'\n"),
                  std::string::npos);
    }
    if (stream.size() > stopper.received.size() + kBeyondEveryBuffer) {
        EXPECT_TRUE(stopper_dropped);
    }
    EXPECT_TRUE(stream.compare(0, stopper.received.size(), stopper.received) == 0);

    // Whoever left part-way saw the stream from the start of a session on.
    for (const std::string& seen : cut_streams) {
        EXPECT_TRUE(is_cut_from_session_start(seen, stream, session_starts)) << seen.substr(0, 200);
    }

    // A save holds the history of its moment: the start of one session log.
    int saved_files = 0;
    for (int n = 0; n <= saves; ++n) {
        const std::string name =
            n == 0 ? "images/soak.twl" : "images/soak-" + std::to_string(n) + ".twl";
        if (access(server.path(name).c_str(), F_OK) != 0)
            continue;
        ++saved_files;
        const std::string saved = read_file(server.path(name));
        bool matches = false;
        for (const std::string& log : logs)
            matches = matches || log.compare(0, saved.size(), saved) == 0;
        EXPECT_TRUE(matches) << name;
    }
    EXPECT_EQ(saved_files, saves.load());

    // Memory: bounded by the largest history, and not growing with the
    // traffic of the second half of the run.
    ASSERT_GT(baseline_kb, 0);
    ASSERT_FALSE(samples.empty());
    const long long peak_kb = *std::max_element(samples.begin(), samples.end());
    const long long half_kb =
        *std::max_element(samples.begin(), samples.begin() + samples.size() / 2 + 1);
    const long long history_kb = static_cast<long long>(peak_history / 1024);
    EXPECT_LE(peak_kb, baseline_kb + 16384 + 4 * history_kb);
    EXPECT_LE(peak_kb, half_kb + 4096 + 2 * history_kb);
    std::cout << "soak: " << seconds << " s, " << stream.size() << " bytes relayed to each of "
              << steady.size() << " clients in " << logs.size() << " sessions (largest "
              << peak_history << " bytes), " << saves << " saves, " << vanishes << " vanished, "
              << floods << " floods of " << kFloodBytes << " bytes; the stopped reader "
              << (stopper_dropped ? "dropped" : "kept") << " after " << stopper.received.size()
              << " bytes; server resident " << baseline_kb << " kB at start, " << half_kb
              << " kB peak in the first half, " << peak_kb << " kB peak" << std::endl;
}

}  // namespace
