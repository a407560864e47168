/*
 * Fills a CommandLine with the client's usage line, one "Display:" group and six options, each
 * with its short key, long name, argument name and help text.
 */
#include "client/client_options.h"

void register_client_options(CommandLine& options)
{
    options.add_usage("[OPTIONS] HOSTNAME PORT");
    options.add_group("Display:");
    // "windows size" is the client's own help text, kept as it is.
    options.add_option('g', "geometry", "WIDTHxHEIGHT", "Set the windows size to WIDTHxHEIGHT",
                       true);
    options.add_option('c', "canvas", "WIDTHxHEIGHT",
                       "Set the size of the paintable canvas to WIDTHxHEIGHT", true);
    // Main applies the parsed options in command-line order, so when both -f and -w are given, the
    // later one decides.
    options.add_option('f', "fullscreen", "", "Start the application in fullscreen mode", true);
    options.add_option('w', "window", "", "Start the application in window mode", true);
    options.add_option('v', "version", "", "Display the Tintwell version", true);
    options.add_option('h', "help", "", "Show this help text", true);
}
