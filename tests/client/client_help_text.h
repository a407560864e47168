// The client's help text byte for byte, as its option table prints it when
// started as program.
#pragma once

#include <string>

inline std::string client_help_text(const std::string& program)
{
    return "Usage: " + program +
           " [OPTIONS] HOSTNAME PORT\n"
           "\n"
           "Display:\n"
           "  -g, --geometry=WIDTHxHEIGHT Set the windows size to WIDTHxHEIGHT\n"
           "  -c, --canvas=WIDTHxHEIGHT Set the size of the paintable canvas to WIDTHxHEIGHT\n"
           "  -f, --fullscreen   Start the application in fullscreen mode\n"
           "  -w, --window       Start the application in window mode\n"
           "  -v, --version      Display the Tintwell version\n"
           "  -h, --help         Show this help text\n"
           "\n";
}
