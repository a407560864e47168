#include "tests/support/history_filler.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/socket.h"

namespace test_support {

namespace {

// What one connection sends before it closes: small enough for the server to
// take in well before its handshake deadline, even under a sanitizer on a
// busy machine.
const std::size_t kBytesPerConnection = 256 << 10;
const int kWaitMs = 60000;

struct Filler {
    LineSocket socket;
    std::size_t lines = 0;
    bool ok = false;
};

// True when the server closes the connection after reading all of it: an
// orderly end. A close with bytes still unread, as at the handshake
// deadline, arrives as a reset instead.
bool closed_after_reading_all(int fd)
{
    for (int waited = 0; waited < kWaitMs; waited += 100) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char byte;
        ssize_t n = recv(fd, &byte, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n == 0;
    }
    return false;
}

// The id in the greeting, or 0.
int greeted_id(LineSocket& socket)
{
    std::string greeting = socket.read_until("your_id ", kWaitMs);
    greeting += socket.read_until("\n", kWaitMs);
    std::string::size_type at = greeting.find("your_id ");
    return at == std::string::npos ? 0 : std::atoi(greeting.c_str() + at + 8);
}

}  // namespace

HistoryFill fill_history(int port, std::size_t target_bytes, std::size_t line_bytes,
                         int connections)
{
    HistoryFill fill;
    const std::string line = "message " + std::string(line_bytes - 8, 'f') + "\n";
    for (;;) {
        std::vector<std::unique_ptr<Filler>> round;
        std::size_t planned = 0;
        for (int c = 0; c < connections; ++c) {
            std::unique_ptr<Filler> filler(new Filler);
            if (!filler->socket.connect(port, kWaitMs))
                return fill;
            int id = greeted_id(filler->socket);
            if (id <= 0)
                return fill;
            std::size_t text =
                std::string("client " + std::to_string(id) + " ").size() + line.size();
            std::size_t room = target_bytes - fill.bytes - planned;
            filler->lines = std::min(room, kBytesPerConnection) / text;
            planned += filler->lines * text;
            // One with nothing to send is closed at once and ends the rounds.
            round.push_back(std::move(filler));
            if (round.back()->lines == 0)
                break;
        }
        std::vector<std::thread> threads;
        for (std::unique_ptr<Filler>& filler : round) {
            Filler* f = filler.get();
            threads.emplace_back([f, &line] {
                bool sent = true;
                for (std::size_t i = 0; i < f->lines && sent; ++i)
                    sent = f->socket.send_all(line);
                shutdown(f->socket.fd(), SHUT_WR);
                f->ok = sent && closed_after_reading_all(f->socket.fd());
            });
        }
        bool ok = true;
        for (std::size_t i = 0; i < threads.size(); ++i) {
            threads[i].join();
            ok = ok && round[i]->ok;
            fill.lines += round[i]->lines;
        }
        if (!ok)
            return fill;
        fill.bytes += planned;
        if (round.back()->lines == 0) {
            fill.ok = true;
            return fill;
        }
    }
}

}  // namespace test_support
