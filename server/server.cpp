#include "server/server.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "options/terminal_text.h"
#include "server/console.h"
#include "server/session.h"
#include "server/stop_signals.h"

std::vector<std::unique_ptr<ClientConnection>> clients;
TCPsocket server_socket = nullptr;
SDLNet_SocketSet socket_set = nullptr;

namespace {

// The listening socket and up to 31 clients: more painters than that on one
// canvas are not expected, and an SDL_net socket set cannot grow.
const int kSocketSetSize = 32;

using Clock = std::chrono::steady_clock;

// The longest wait for activity. A signal does not cut SDL_net's wait short,
// so this is also how late an idle server may notice a stop; a pass with
// nothing to do costs next to nothing.
const Uint32 kPollTimeoutMs = 250;

// How long a connection may take from its accept to a completed handshake.
// The stock client sends its handshake at once; a peer that never does would
// otherwise hold one of the 31 places for good.
const std::chrono::milliseconds kHandshakeTimeout(10000);

// Waiting for a connection's handshake: not yet handshaken and not failed.
bool awaits_handshake(const ClientConnection& connection)
{
    return !connection.is_accepted() && !connection.has_failed();
}

// The poll's wait: at most kPollTimeoutMs, and no later than the first
// handshake deadline, so that a silent connection is closed on time even
// when nothing else happens.
Uint32 poll_timeout_ms()
{
    Clock::time_point now = Clock::now();
    std::chrono::milliseconds wait(kPollTimeoutMs);
    for (const std::unique_ptr<ClientConnection>& connection : clients) {
        if (!connection || !awaits_handshake(*connection))
            continue;
        Clock::duration left = connection->connected_at + kHandshakeTimeout - now;
        wait = std::min(wait, std::max(std::chrono::milliseconds(0),
                                       std::chrono::ceil<std::chrono::milliseconds>(left)));
    }
    return static_cast<Uint32>(wait.count());
}

void report_peer(TCPsocket socket)
{
    IPaddress* peer = SDLNet_TCP_GetPeerAddress(socket);
    if (!peer)
        return;
    Uint16 port = SDLNet_Read16(&peer->port);
    const char* name = SDLNet_ResolveIP(peer);
    if (name) {
        // The name comes from the resolver, which may have it from anyone.
        std::cout << "# Got client connection from " << terminal_text(name) << " " << port
                  << std::endl;
    } else {
        std::cout << "# Got client connection from " << SDLNet_Read32(&peer->host) << " " << port
                  << std::endl;
    }
}

void serve_one_pass()
{
    if (SDLNet_CheckSockets(socket_set, poll_timeout_ms()) == -1) {
        console_printf("SDLNet_CheckSockets: %s\n", SDL_GetError());
        std::perror("SDLNet_CheckSockets");
        return;
    }
    accept_client();
    // Lines handled here may send to any client but never add or remove one,
    // so the table keeps its size through this loop.
    for (std::size_t i = 0; i < clients.size() && !stop_requested(); ++i) {
        if (clients[i])
            clients[i]->receive();
    }
    close_unhandshaken_clients();
    remove_failed_clients();
}

// Between two lines: the log holds whole lines only and no save is being
// written, so the process can end as the signal would have ended it.
[[noreturn]] void stop_serving()
{
    end_session_log();
    std::cout.flush();
    end_by_stop_signal();
}

}  // namespace

void accept_client()
{
    if (!server_socket || !SDLNet_SocketReady(server_socket))
        return;
    TCPsocket socket = SDLNet_TCP_Accept(server_socket);
    if (!socket)
        return;
    Uint32 id = static_cast<Uint32>(clients.size() + 1);
    clients.emplace_back(new ClientConnection(id, socket));

    std::ostringstream greeting;
    greeting << "version " << kProtocolVersion << "\n"
             << "your_id " << id << "\n";
    std::string text = greeting.str();
    SDLNet_TCP_Send(socket, text.data(), static_cast<int>(text.size()));

    report_peer(socket);

    int used = SDLNet_TCP_AddSocket(socket_set, socket);
    if (used == -1) {
        console_printf("SDLNet_AddSocket: %s\n", SDL_GetError());
        // It could never be polled: close it rather than leave it hanging.
        std::cout << "# client " << id << " closed: no room for more clients" << std::endl;
        SDLNet_TCP_Close(socket);
        clients.back().reset();
        return;
    }
    std::cout << "# Sockets used: " << used << std::endl;
}

void send_to_all_clients(const std::string& text)
{
    for (std::size_t i = 0; i < clients.size(); ++i) {
        if (clients[i])
            clients[i]->send(text);
    }
}

void close_unhandshaken_clients()
{
    Clock::time_point now = Clock::now();
    for (const std::unique_ptr<ClientConnection>& connection : clients) {
        if (connection && awaits_handshake(*connection) &&
            now - connection->connected_at >= kHandshakeTimeout) {
            const long long seconds =
                std::chrono::duration_cast<std::chrono::seconds>(kHandshakeTimeout).count();
            connection->close_because(
                ("no handshake within " + std::to_string(seconds) + " s").c_str());
        }
    }
}

void remove_failed_clients()
{
    for (std::unique_ptr<ClientConnection>& connection : clients) {
        if (!connection || !connection->has_failed())
            continue;
        std::cout << "# client " << connection->id << " got disconnected" << std::endl;
        if (connection->socket) {
            SDLNet_TCP_DelSocket(socket_set, connection->socket);
            SDLNet_TCP_Close(connection->socket);
        }
        connection.reset();
    }
}

void serve(Uint16 port)
{
    // A client that resets its connection while lines are sent to it makes
    // the send fail, and is removed like any failed connection.
    std::signal(SIGPIPE, SIG_IGN);
    // A log or save that passes the file-size limit fails its write the same
    // way, and is reported like a full disk.
    std::signal(SIGXFSZ, SIG_IGN);

    IPaddress address;
    if (SDLNet_ResolveHost(&address, nullptr, port) == -1) {
        console_printf("SDLNet_ResolveHost: %s\n", SDL_GetError());
        end_session_log();
        std::exit(1);
    }
    server_socket = SDLNet_TCP_Open(&address);
    if (!server_socket) {
        console_printf("SDLNet_TCP_Open: %s\n", SDL_GetError());
        end_session_log();
        std::exit(2);
    }
    socket_set = SDLNet_AllocSocketSet(kSocketSetSize);
    if (!socket_set) {
        console_printf("SDLNet_AllocSocketSet: %s\n", SDL_GetError());
        end_session_log();
        std::exit(1);
    }
    SDLNet_TCP_AddSocket(socket_set, server_socket);
    for (;;) {
        serve_one_pass();
        if (stop_requested())
            stop_serving();
    }
}
