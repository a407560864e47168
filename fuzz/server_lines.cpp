// The server's line handling, fed bytes as its connections read them from
// their sockets. Three connections share one session; the input's bytes go to
// one of them at a time, with a few control bytes that steer the harness:
//   0x01 0x02 0x03  the following bytes come from connection 1, 2 or 3
//   0x04            the current connection's peer vanishes (its read fails)
//                   and a new connection takes its place, as after a reconnect
//   0x05            sends to the current connection fail from now on
// Every other byte is data. Everything the server sends must be whole lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/scratch_dir.h"
#include "server/client_connection.h"
#include "server/peer_socket.h"
#include "server/server.h"
#include "server/session.h"

namespace {

const std::size_t kConnections = 3;
// Reconnects per input: enough to mix joins with traffic, few enough that
// the table of connections stays small.
const int kMaxReconnects = 16;

class FakePeer : public PeerSocket {
public:
    bool ready() override { return !incoming.empty() || gone; }

    int receive(char* buffer, int capacity) override
    {
        if (incoming.empty())
            return gone ? 0 : -1;
        int count = static_cast<int>(std::min<std::size_t>(incoming.size(), capacity));
        std::memcpy(buffer, incoming.data(), count);
        incoming.erase(0, count);
        return count;
    }

    int send(const char* data, int length) override
    {
        if (refuses)
            return -1;
        std::string text(data, length);
        // One whole line per send: the relay, the history replay and "clear"
        // each hand over exactly one line with its line feed.
        if (text.empty() || text.back() != '\n' || text.find('\n') != text.size() - 1)
            std::abort();
        if (text != "clear\n" && text.compare(0, 7, "client ") != 0)
            std::abort();
        return length;
    }

    std::string incoming;
    bool gone = false;
    bool refuses = false;
};

// A connection of the table and its peer; the connection may have been
// removed (failed) since, which leaves its entry in the table empty.
struct Slot {
    std::size_t index = 0;
    FakePeer* peer = nullptr;  // valid while the connection exists

    ClientConnection* connection() const { return clients[index].get(); }
    bool alive() const { return connection() && !connection()->has_failed(); }
};

Slot connect_new()
{
    auto peer = std::make_unique<FakePeer>();
    Slot slot{clients.size(), peer.get()};
    Uint32 id = static_cast<Uint32>(clients.size() + 1);
    clients.emplace_back(new ClientConnection(id, std::move(peer)));
    return slot;
}

// Reads until the peer has nothing left, as the server's passes would.
void drain(const Slot& slot)
{
    while (slot.alive() && slot.peer->ready())
        slot.connection()->receive();
}

void reset_world()
{
    clients.clear();
    session_history.clear();
    close_session_log();
    empty_scratch_subdir("sessions");
    empty_scratch_subdir("images");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enter_scratch_dir("server");
    silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Slot slots[kConnections];
    for (Slot& slot : slots)
        slot = connect_new();
    std::size_t current = 0;
    int reconnects = 0;

    auto deliver = [&](const uint8_t* begin, const uint8_t* end) {
        Slot& slot = slots[current];
        if (begin == end || !slot.alive())
            return;
        slot.peer->incoming.append(reinterpret_cast<const char*>(begin), end - begin);
        drain(slot);
    };

    const uint8_t* run = data;
    const uint8_t* const end = data + size;
    for (const uint8_t* p = data; p < end; ++p) {
        if (*p < 0x01 || *p > 0x05)
            continue;
        deliver(run, p);
        run = p + 1;
        if (*p <= 0x03) {
            current = *p - 0x01;
        } else if (*p == 0x04 && reconnects < kMaxReconnects) {
            ++reconnects;
            if (slots[current].alive()) {
                slots[current].peer->gone = true;
                drain(slots[current]);
            }
            remove_failed_clients();
            slots[current] = connect_new();
        } else if (*p == 0x05 && slots[current].alive()) {
            slots[current].peer->refuses = true;
        }
    }
    deliver(run, end);
    remove_failed_clients();

    session_history.for_each_text([](const char* text, std::size_t count) {
        if (count == 0 || text[count - 1] != '\n')
            std::abort();
        return true;
    });
    reset_world();
    return 0;
}
