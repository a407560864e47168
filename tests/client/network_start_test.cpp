// The connection step of start-up: offline notice and caption, or the
// "Connecting to: " line, the connection to the low 16 bits of the port and
// the online caption.
#include "client/network_client.h"
#include "client/network_start.h"
#include "tests/client/loopback_peer.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_net.h>

#include <string>

namespace {

class NetworkStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        ASSERT_EQ(SDLNet_Init(), 0);
        ASSERT_NE(SDL_SetVideoMode(64, 48, 32, SDL_SWSURFACE), nullptr);
        SDL_WM_SetCaption("Tintwell", "Tintwell");
    }
    void TearDown() override
    {
        SDLNet_Quit();
        SDL_Quit();
    }
    static std::string caption()
    {
        char* title = nullptr;
        char* icon = nullptr;
        SDL_WM_GetCaption(&title, &icon);
        return std::string(title ? title : "") + "|" + (icon ? icon : "");
    }
};

TEST_F(NetworkStartTest, WithoutHostOrPortTheClientStaysOffline)
{
    for (const auto& args : {std::pair<std::string, std::string>{"", "4711"}, {"localhost", ""}}) {
        NetworkClient client;
        testing::internal::CaptureStdout();
        start_network(client, "./build/tintwell", args.first, args.second);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "# use './build/tintwell HOSTNAME PORT' to connect a networking session\n");
        EXPECT_FALSE(client.online());
        EXPECT_EQ(caption(), "Tintwell - offline mode|Tintwell");
    }
}

TEST_F(NetworkStartTest, PortAboveSixteenBitsConnectsToItsLowBits)
{
    Listener listener;
    ASSERT_TRUE(listener.ok());
    const std::string port = std::to_string(listener.port() + 65536);
    NetworkClient client;
    testing::internal::CaptureStdout();
    start_network(client, "tintwell", "127.0.0.1", port);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Connecting to: 127.0.0.1:" + port + "\n");
    EXPECT_TRUE(client.online());
    EXPECT_EQ(caption(), "Tintwell - online: 127.0.0.1:" + port + "|Tintwell");
    Peer peer = listener.accept(2000);
    ASSERT_TRUE(peer.ok());
    EXPECT_EQ(peer.read_bytes(17, 1000), "client_version 1\n");
}

TEST_F(NetworkStartTest, PortTextIsReadAsAtoiReadsIt)
{
    Listener listener;
    ASSERT_TRUE(listener.ok());
    const std::string shown = std::to_string(listener.port());
    NetworkClient client;
    testing::internal::CaptureStdout();
    start_network(client, "tintwell", "127.0.0.1", shown + "abc");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Connecting to: 127.0.0.1:" + shown + "\n");
    EXPECT_EQ(caption(), "Tintwell - online: 127.0.0.1:" + shown + "|Tintwell");
    EXPECT_TRUE(listener.accept(2000).ok());
}

}  // namespace
