// The server's record of one connected client: it assembles the received bytes
// into lines and interprets each line (handshake, the server's own commands,
// the relay to every handshaken client). Records live in `clients`; the loop
// deletes a record after it has failed and closes its socket, the record never does.
#pragma once

#include <SDL_net.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "server/peer_socket.h"

// The protocol version in the greeting of every connection ("version 0"), and
// the only client version whose handshake is accepted ("client_version 1").
constexpr int kProtocolVersion = 0;
constexpr int kAcceptedClientVersion = 1;

class ClientConnection {
public:
    // The server's connections: reads and sends go to socket through SDL_net.
    ClientConnection(Uint32 id, TCPsocket socket);
    // A connection without a network socket (`socket` stays NULL), for tests
    // and fuzzers: every read and send goes to peer.
    ClientConnection(Uint32 id, std::unique_ptr<PeerSocket> peer);
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    bool has_failed() const { return failed; }
    bool is_accepted() const { return accepted; }
    // Prints "# client N closed: " and why, and fails the connection, which
    // the loop then removes.
    void close_because(const char* why);

    // Sends text if the client is handshaken and the connection has not failed.
    void send(const std::string& text);
    // Reads once if the socket is ready and handles every complete line.
    void receive();
    // What receive does with the bytes of one read: completes lines and hands
    // each to handle_line. Callable with any bytes, such as a fuzzer's input.
    void take_bytes(const char* data, std::size_t count);
    // Interprets one line, given without its line feed.
    void handle_line(const std::string& received);

    const Uint32 id;
    const TCPsocket socket;
    // When the record was made, which is when the server accepted the connection.
    const std::chrono::steady_clock::time_point connected_at;

private:
    void send_bytes(const char* text, std::size_t count);
    void relay(const std::string& received);
    void handshake(const std::string& version);

    std::unique_ptr<PeerSocket> peer;
    std::string line;
    bool failed = false;
    bool accepted = false;
};
