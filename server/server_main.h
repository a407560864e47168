// The server's entry: reads the command line, starts SDL and SDL_net, opens
// the first session log and serves. Returns only on the command-line paths.
#pragma once

int server_main(int argc, char** argv);
