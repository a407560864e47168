// The byte stream of one client as its connection sees it. The server reads
// and sends through SDL_net; a test or a fuzzer hands a connection a socket of
// its own and drives the connection without any network. The connection owns
// its PeerSocket; the SDL_net socket underneath stays the server loop's to close.
#pragma once

#include <SDL_net.h>

class PeerSocket {
public:
    virtual ~PeerSocket() = default;
    // The socket had activity in the last poll.
    virtual bool ready() = 0;
    // As SDLNet_TCP_Recv: the count read, 0 or less when the peer is gone.
    virtual int receive(char* buffer, int capacity) = 0;
    // As SDLNet_TCP_Send: the count sent, less than length on failure.
    virtual int send(const char* data, int length) = 0;
};

// A PeerSocket over an SDL_net socket that is in the server's socket set.
// Its sends give up, short, once the peer has taken nothing for
// kSendTimeoutMs, so that a peer that stops reading cannot hold the server.
class SdlPeerSocket : public PeerSocket {
public:
    explicit SdlPeerSocket(TCPsocket socket);
    bool ready() override;
    int receive(char* buffer, int capacity) override;
    int send(const char* data, int length) override;

private:
    TCPsocket socket_;
    bool timed_ = false;  // the socket's sends return after each slice
};
