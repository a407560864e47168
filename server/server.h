// The session server's listening socket, its socket set and its table of
// connections, and the polling loop that serves them. Slot i of `clients`
// holds the connection with id i + 1 and owns it; a removed connection leaves
// its slot empty for good, so no id is ever given twice in one run.
#pragma once

#include <SDL_net.h>

#include <memory>
#include <string>
#include <vector>

#include "server/client_connection.h"

extern std::vector<std::unique_ptr<ClientConnection>> clients;
extern TCPsocket server_socket;
extern SDLNet_SocketSet socket_set;

// Opens the listening socket on all interfaces at port and serves until a
// stop signal ends the process.
[[noreturn]] void serve(Uint16 port);
// Accepts at most one waiting connection and greets it.
void accept_client();
// Sends text to every connection in `clients`, in slot order.
void send_to_all_clients(const std::string& text);
// Closes every connection whose handshake is overdue.
void close_unhandshaken_clients();
// Removes, closes and deletes every connection that has failed.
void remove_failed_clients();
