// The descriptor found behind an SDL_net socket must be that socket's on the
// SDL_net installed here: the server sets its send time-out on it.
#include "server/socket_descriptor.h"

#include <SDL.h>
#include <SDL_net.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/socket.h"

namespace {

class SocketDescriptorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(0), 0);
        ASSERT_EQ(SDLNet_Init(), 0);
        port_ = test_support::free_loopback_port();
        IPaddress address;
        ASSERT_EQ(SDLNet_ResolveHost(&address, nullptr, static_cast<Uint16>(port_)), 0);
        listening_ = SDLNet_TCP_Open(&address);
        ASSERT_NE(listening_, nullptr) << SDL_GetError();
    }
    void TearDown() override
    {
        if (accepted_)
            SDLNet_TCP_Close(accepted_);
        if (listening_)
            SDLNet_TCP_Close(listening_);
        SDLNet_Quit();
        SDL_Quit();
    }

    // Connects a plain socket and accepts it through SDL_net.
    void accept_one()
    {
        ASSERT_TRUE(peer_.connect(port_));
        for (int tries = 0; tries < 500 && !accepted_; ++tries) {
            accepted_ = SDLNet_TCP_Accept(listening_);
            if (!accepted_)
                usleep(2000);
        }
        ASSERT_NE(accepted_, nullptr);
    }

    int port_ = 0;
    TCPsocket listening_ = nullptr;
    TCPsocket accepted_ = nullptr;
    test_support::LineSocket peer_;
};

TEST_F(SocketDescriptorTest, IsTheAcceptedConnectionAndSdlNetClosesIt)
{
    accept_one();
    int fd = socket_descriptor(accepted_);
    ASSERT_GE(fd, 0) << "this SDL_net keeps its descriptor elsewhere";

    // Its two ends are the peer's socket and the listening port.
    sockaddr_in mine{}, theirs{}, here{};
    socklen_t length = sizeof mine;
    ASSERT_EQ(getsockname(peer_.fd(), reinterpret_cast<sockaddr*>(&mine), &length), 0);
    length = sizeof theirs;
    ASSERT_EQ(getpeername(fd, reinterpret_cast<sockaddr*>(&theirs), &length), 0);
    EXPECT_EQ(theirs.sin_port, mine.sin_port);
    EXPECT_EQ(theirs.sin_addr.s_addr, mine.sin_addr.s_addr);
    length = sizeof here;
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&here), &length), 0);
    EXPECT_EQ(ntohs(here.sin_port), port_);

    // Blocking, as the send time-out expects, and bytes sent through SDL_net
    // leave by it.
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ASSERT_EQ(SDLNet_TCP_Send(accepted_, "ping\n", 5), 5);
    EXPECT_EQ(peer_.read_until("ping\n", 5000), "ping\n");

    SDLNet_TCP_Close(accepted_);
    accepted_ = nullptr;
    errno = 0;
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST_F(SocketDescriptorTest, SocketWithoutAPeerGivesNone)
{
    EXPECT_EQ(socket_descriptor(listening_), -1);
    EXPECT_EQ(socket_descriptor(nullptr), -1);
}

}  // namespace
