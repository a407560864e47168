// The connection step of the client's start-up, run once `canvas` and
// `network_client` exist: online when a host and a port are given, else the
// offline notice. Sets the window caption, so the video mode must be set.
#pragma once

#include "client/network_client.h"

#include <string>

// Offline when host or port is empty: the line "# use '<program> HOSTNAME
// PORT' to connect a networking session" and the caption "Tintwell - offline
// mode". Otherwise "Connecting to: <host>:<p>" with p the port the text
// names (parse_port, which throws for any other text), the connection (a
// failure ends the client), and the caption "Tintwell - online: <host>:<p>".
void start_network(NetworkClient& client, const std::string& program_name, const std::string& host,
                   const std::string& port);
