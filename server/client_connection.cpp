#include "server/client_connection.h"

#include <cstring>
#include <iostream>

#include "options/terminal_text.h"
#include "server/console.h"
#include "server/server.h"
#include "server/session.h"
#include "server/stop_signals.h"
#include "server/words.h"

namespace {

// A connection reads at most this much per pass, so that one busy client
// cannot keep the others waiting for long.
const int kReadBytes = 1024;

// The longest line a client may send. A stroke block holds one point per line
// and a chat line is typed by hand, so a real line is far shorter; the limit
// stops a peer that never sends a line feed from growing the buffer without end.
const std::size_t kMaxLineBytes = 65536;

// The first words of the lines that are relayed, in the order they are tested.
const char* const kRelayWords[] = {
    "dab",       "stroke_begin", "message",     "stroke_end", "set_brush", "set_generic_brush",
    "set_color", "set_tool",     "set_opacity",
};

bool is_relay_word(const std::string& word)
{
    for (const char* relay_word : kRelayWords) {
        if (word == relay_word)
            return true;
    }
    return false;
}

}  // namespace

ClientConnection::ClientConnection(Uint32 id, TCPsocket socket)
    : id(id), socket(socket), connected_at(std::chrono::steady_clock::now()),
      peer(new SdlPeerSocket(socket))
{}

ClientConnection::ClientConnection(Uint32 id, std::unique_ptr<PeerSocket> peer)
    : id(id), socket(nullptr), connected_at(std::chrono::steady_clock::now()), peer(std::move(peer))
{}

void ClientConnection::close_because(const char* why)
{
    std::cout << "# client " << id << " closed: " << why << std::endl;
    failed = true;
}

void ClientConnection::send(const std::string& text)
{
    send_bytes(text.data(), text.size());
}

void ClientConnection::send_bytes(const char* text, std::size_t count)
{
    // Once a stop has arrived nothing more is sent: the server ends before
    // anyone could be waiting for it.
    if (!accepted || failed || stop_requested())
        return;
    int sent = peer->send(text, static_cast<int>(count));
    // A send cut short by a stop is no failure of the client's.
    if (sent < static_cast<int>(count) && !stop_requested()) {
        console_printf("Error: SDLNet_TCP_Send: '%s'\n", SDL_GetError());
        failed = true;
    }
}

void ClientConnection::receive()
{
    if (failed || !peer || !peer->ready())
        return;
    char buffer[kReadBytes];
    int count = peer->receive(buffer, kReadBytes);
    if (count <= 0) {
        std::cout << "# Connection break, abort" << std::endl;
        failed = true;
        return;
    }
    take_bytes(buffer, static_cast<std::size_t>(count));
}

void ClientConnection::take_bytes(const char* data, std::size_t count)
{
    const char* end = data + count;
    // A stop ends the handling before the next line.
    while (data < end && !failed && !stop_requested()) {
        const char* feed = static_cast<const char*>(std::memchr(data, '\n', end - data));
        const char* stop = feed ? feed : end;
        std::size_t piece = static_cast<std::size_t>(stop - data);
        if (piece > kMaxLineBytes - line.size()) {
            std::cout << "# client " << id << " sent a line longer than " << kMaxLineBytes
                      << " bytes, abort" << std::endl;
            failed = true;
            std::string().swap(line);
            return;
        }
        line.append(data, piece);
        if (!feed)
            return;
        handle_line(line);
        line.clear();
        data = feed + 1;
    }
}

void ClientConnection::handle_line(const std::string& received)
{
    if (failed)
        return;
    std::vector<std::string> words = split(received, ' ');
    std::size_t n = words.size();
    if (n == 2 && words[0] == "load") {
        // Loading is not implemented; the clients keep their canvases, which
        // still agree with the history that joiners replay.
        std::cout << "# load unimplemented" << std::endl;
    } else if (n == 2 && words[0] == "import") {
        std::cout << "# import unimplemented" << std::endl;
    } else if (n == 2 && words[0] == "save") {
        save_session(words[1]);
    } else if (n == 2 && words[0] == "client_version") {
        handshake(words[1]);
    } else if (n == 1 && words[0] == "clear") {
        reset_session();
        send_to_all_clients("clear\n");
    } else if (n > 0 && is_relay_word(words[0])) {
        relay(received);
    } else {
        std::cout << "# invalid command: " << terminal_text(received) << std::endl;
    }
}

void ClientConnection::handshake(const std::string& version)
{
    if (leading_decimal(version) != kAcceptedClientVersion)
        return;
    accepted = true;
    session_history.for_each_text([this](const char* text, std::size_t count) {
        send_bytes(text, count);
        return !failed && !stop_requested();
    });
}

void ClientConnection::relay(const std::string& received)
{
    std::string text = "client " + std::to_string(id) + " " + received + "\n";
    // A line that is not kept must not reach anyone either: a client that
    // joins later could not draw it, and the canvases would differ.
    if (!record_relayed_text(text)) {
        close_because("the session history is full");
        return;
    }
    send_to_all_clients(text);
}
