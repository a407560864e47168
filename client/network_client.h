// The client's side of the line protocol (doc/protocol.md): the connection
// with its handshake, sending command lines and stroke blocks, and reading
// what arrives, line by line, into the painters, the canvas and the console.
// Offline (no connection) every line it would send goes straight to its own
// reader. One instance, `network_client`; it owns its socket and line buffer.
#pragma once

#include "engine/brush.h"
#include "engine/stroke.h"

#include <SDL_net.h>

#include <cstddef>
#include <string>

// Longest received line that is carried out: the server relays lines of up to
// 65536 bytes and puts "client <id> " in front. Longer lines are dropped.
constexpr std::size_t kMaxReceivedLineBytes = 65600;

// Bytes read from the socket per pass of the main loop.
constexpr int kReceiveChunkBytes = 1024;

// The protocol this client speaks: the server's greeting must say "version 0",
// and the client's handshake is its first 17 bytes on the wire.
constexpr int kProtocolVersion = 0;
constexpr char kHandshakeLine[] = "client_version 1\n";
constexpr int kHandshakeBytes = sizeof kHandshakeLine - 1;

class NetworkClient {
public:
    // Offline, empty line buffer.
    NetworkClient();
    ~NetworkClient();
    NetworkClient(const NetworkClient&) = delete;
    NetworkClient& operator=(const NetworkClient&) = delete;

    // Opens the connection and sends kHandshakeLine. Any failure prints
    // its line and ends the client (status 1 for name resolution, 2 otherwise).
    void connect(const char* host, Uint16 port);
    // One read of at most kReceiveChunkBytes without waiting, carried out line
    // by line; nothing offline. A closed or failed connection saves the canvas
    // under the name F5 would take, prints "# connection lost, canvas saved as
    // <file>" (or the save's error line) and ends the client (status 1).
    void poll();
    // Text of complete lines: online sent in one piece, offline handed to
    // process_line before this returns ("clear" as it is, the rest as client 0).
    void send(const std::string& text);
    // Carries out one received line, given without its line feed. Never stops
    // the client, except for a "version" other than kProtocolVersion (through
    // the exit hook).
    void process_line(const std::string& line);
    // Sends the stroke block of a finished local stroke.
    void send_stroke(const Stroke& stroke, const Brush& brush);

    // Received bytes as poll hands them on: lines are cut at line feeds and
    // carried out, the rest is kept for the next call. For harnesses and tests.
    void receive(const char* bytes, std::size_t count);

    bool online() const { return socket != nullptr; }
    // The bytes after the last line feed.
    const std::string& pending() const { return line_buffer; }

    // Every way this class ends the client goes through the exit hook, which
    // is std::exit unless a harness replaces it. When a replacement returns,
    // the client goes on offline (after a lost connection) or as before.
    using ExitHook = void (*)(int status);
    static void set_exit_hook(ExitHook hook);

private:
    void close_connection();

    TCPsocket socket;
    SDLNet_SocketSet socket_set;
    std::string line_buffer;
    bool discarding;  // within a line that outgrew kMaxReceivedLineBytes
};

// The stroke block of a stroke: the brush line, "set_tool", "set_opacity",
// "set_color", "stroke_begin", one "dab" per point and "stroke_end", each with
// its line feed, numbers as %.6g writes them in the classic locale.
std::string format_stroke_block(const Stroke& stroke, const Brush& brush);
