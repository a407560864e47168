#include "server/peer_socket.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <chrono>

#include "server/socket_descriptor.h"
#include "server/stop_signals.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a send waits while the peer takes no byte. Every other client
// waits as long, so it is short; a client that keeps reading makes room for
// more well within it (the stock client reads about 95 KB a second).
const int kSendTimeoutMs = 10000;

// A blocking send returns after this long without progress, so that the
// time-out is checked this often and counts from the last byte the peer took:
// the system's own send time-out would return a part sent and then start
// again, so one of 10 s could hold the server for twice as long or more.
const int kSendSliceMs = 250;

}  // namespace

SdlPeerSocket::SdlPeerSocket(TCPsocket socket) : socket_(socket)
{
    int descriptor = socket_descriptor(socket);
    if (descriptor < 0)
        return;
    timeval slice{kSendSliceMs / 1000, (kSendSliceMs % 1000) * 1000};
    timed_ = setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &slice, sizeof slice) == 0;
}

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
    int sent = 0;
    Clock::time_point last_progress = Clock::now();
    for (;;) {
        int count = SDLNet_TCP_Send(socket_, data + sent, length - sent);
        // SDL_net leaves the system's error of its last try in errno.
        int error = errno;
        if (count > 0) {
            sent += count;
            last_progress = Clock::now();
        }
        if (sent >= length || !timed_ || (error != EAGAIN && error != EWOULDBLOCK) ||
            stop_requested())
            return sent;
        if (Clock::now() - last_progress >= std::chrono::milliseconds(kSendTimeoutMs)) {
            SDL_SetError("no progress for %d s", kSendTimeoutMs / 1000);
            return sent;
        }
    }
}
