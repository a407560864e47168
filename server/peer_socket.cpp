#include "server/peer_socket.h"

SdlPeerSocket::SdlPeerSocket(TCPsocket socket) : socket_(socket) {}

bool SdlPeerSocket::ready()
{
    return socket_ != nullptr && SDLNet_SocketReady(socket_);
}

int SdlPeerSocket::receive(char* buffer, int capacity)
{
    return SDLNet_TCP_Recv(socket_, buffer, capacity);
}

int SdlPeerSocket::send(const char* data, int length)
{
    return SDLNet_TCP_Send(socket_, data, length);
}
