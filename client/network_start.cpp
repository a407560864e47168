/*
 * Chooses offline or online start-up from whether both a host and a port are given, printing the
 * mode and setting the window caption.
 */
#include "client/network_start.h"

#include "options/port_text.h"

#include <SDL.h>

#include <iostream>

void start_network(NetworkClient& client, const std::string& program_name, const std::string& host,
                   const std::string& port)
{
    if (host.empty() || port.empty()) {
        std::cout << "# use '" << program_name << " HOSTNAME PORT' to connect a networking session"
                  << std::endl;
        SDL_WM_SetCaption("Tintwell - offline mode", "Tintwell");
        return;
    }
    // The port is parsed before any output, so a bad port throws before "Connecting to" is
    // printed.
    const Uint16 p = parse_port(port);
    std::cout << "Connecting to: " << host << ":" << p << std::endl;
    client.connect(host.c_str(), p);
    const std::string caption = "Tintwell - online: " + host + ":" + std::to_string(p);
    SDL_WM_SetCaption(caption.c_str(), "Tintwell");
}
