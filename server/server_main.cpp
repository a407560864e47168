/*
 * Turns the command line into a port and serves on it. Help and version print and return 0, and a
 * missing or second port argument returns 1. Only once the port parses are stop signals caught,
 * SDL and SDL_net started, and the session log opened before serve takes over. An exception from
 * any step is printed and returns 1.
 */
#include "server/server_main.h"

#include <SDL.h>
#include <SDL_net.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "options/command_line.h"
#include "options/port_text.h"
#include "options/standard_streams.h"
#include "server/console.h"
#include "server/server.h"
#include "server/session.h"
#include "server/stop_signals.h"
#include "tintwell_version.h"

namespace {

const char* const kVersionText = "Tintwell Server " TINTWELL_VERSION;

}  // namespace

int server_main(int argc, char** argv)
{
    try {
        open_closed_standard_streams();
        CommandLine command_line;
        command_line.add_usage("[OPTIONS] PORT");
        command_line.add_group("General:");
        command_line.add_option('v', "version", "", "Print the Tintwell server version", true);
        command_line.add_option('h', "help", "", "Print this help", true);
        command_line.parse(argc, argv);

        std::string port_text;
        while (command_line.next()) {
            switch (command_line.get_key()) {
            case 'h':
                command_line.print_help();
                return 0;
            case 'v':
                std::cout << kVersionText << std::endl;
                return 0;
            case CommandLine::non_option_key:
                // The first non-option argument is the port; any later one is refused.
                if (port_text.empty()) {
                    port_text = command_line.get_argument();
                } else {
                    std::cout << "Invalid argument: " << command_line.get_argument() << std::endl;
                    return 1;
                }
                break;
            default:
                break;
            }
        }
        if (port_text.empty()) {
            command_line.print_help();
            return 1;
        }
        // A mistyped port ends the server before it opens a log or a socket.
        const Uint16 port = parse_port(port_text);
        // Before this, a stop signal still has the process's inherited action.
        catch_stop_signals();

        if (SDL_Init(0) == -1) {
            console_printf("SDL_Init: %s\n", SDL_GetError());
            std::exit(1);
        }
        if (SDLNet_Init() == -1) {
            console_printf("SDLNet_Init: %s\n", SDL_GetError());
            std::exit(2);
        }
        // atexit handlers run in reverse order, so SDLNet_Quit runs before SDL_Quit. Both also run
        // on serve's std::exit calls.
        std::atexit(SDL_Quit);
        std::atexit(SDLNet_Quit);

        open_session_log();

        // Serving needs exactly one argument, the port. serve does not return, so the usage lines
        // below run only when there were more.
        if (argc == 2) {
            std::cout << "# listening on: " << port_text << std::endl;
            serve(port);
        }
        std::cout << "Usage: " << argv[0] << " PORT" << std::endl;
        close_session_log();
        return 0;
    } catch (const std::exception& error) {
        // An option error, or a failure such as running out of memory while
        // serving: either way the program did not do its work.
        std::cout << "Exception: " << error.what() << std::endl;
        return 1;
    }
}
