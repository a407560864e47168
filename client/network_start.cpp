#include "client/network_start.h"

#include "client/protocol_words.h"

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
    const int p = read_int(port);
    std::cout << "Connecting to: " << host << ":" << p << std::endl;
    // Conversion to an unsigned type keeps the low 16 bits: 70000 gives 4464.
    client.connect(host.c_str(), static_cast<Uint16>(p));
    const std::string caption = "Tintwell - online: " + host + ":" + std::to_string(p);
    SDL_WM_SetCaption(caption.c_str(), "Tintwell");
}
