// The operating system's descriptor behind an SDL_net TCP socket, which SDL_net
// 1.2 keeps to itself. The server needs it for socket options that SDL_net has
// no call for; every read, send and close still goes through SDL_net.
#pragma once

#include <SDL_net.h>

// The descriptor of a connected socket, or -1 when it cannot be found and
// proven to be that socket's (a listening socket, or an SDL_net whose record
// is laid out otherwise).
int socket_descriptor(TCPsocket socket);
