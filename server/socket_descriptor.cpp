#include "server/socket_descriptor.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace {

// SDL_net 1.2's own record of a TCP socket begins like this. Its header shows
// only the first member (SDLNet_GenericSocket, which every socket starts
// with); the descriptor, which SDL_net calls `channel`, is the next one. A
// test compares what is read here with the addresses SDL_net reports, so a
// release that lays the record out otherwise fails it.
struct TcpSocketHead {
    int ready;
    int channel;
};

}  // namespace

int socket_descriptor(TCPsocket socket)
{
    if (!socket)
        return -1;
    TcpSocketHead head;
    std::memcpy(&head, static_cast<const void*>(socket), sizeof head);
    IPaddress* peer = SDLNet_TCP_GetPeerAddress(socket);
    if (head.channel < 0 || !peer)
        return -1;
    // Proof that it is this socket: a connected TCP socket whose peer is the
    // one SDL_net recorded when it accepted the connection.
    sockaddr_in address;
    socklen_t length = sizeof address;
    int type = 0;
    socklen_t type_length = sizeof type;
    if (getsockopt(head.channel, SOL_SOCKET, SO_TYPE, &type, &type_length) != 0 ||
        type != SOCK_STREAM ||
        getpeername(head.channel, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET || address.sin_addr.s_addr != peer->host ||
        address.sin_port != peer->port) {
        return -1;
    }
    return head.channel;
}
