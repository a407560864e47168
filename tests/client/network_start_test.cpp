// The connection step of start-up: offline notice and caption, or the
// "Connecting to: " line, the connection to the port the text names and the
// online caption.
#include "client/network_client.h"
#include "client/network_start.h"
#include "tests/client/loopback_peer.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_net.h>

#include <stdexcept>
#include <string>

namespace {

// The dummy video driver lets SDL_SetVideoMode work with no display. The caption starts as
// "Tintwell" for both title and icon, so any change start_network makes shows up.
class NetworkStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before SDL_Init, which reads the driver choice.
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
        // Title and icon are joined with '|'; a null one counts as empty.
        return std::string(title ? title : "") + "|" + (icon ? icon : "");
    }
};

TEST_F(NetworkStartTest, WithoutHostOrPortTheClientStaysOffline)
{
    // An empty host or an empty port each leave the client offline.
    for (const auto& args : {std::pair<std::string, std::string>{"", "4711"}, {"localhost", ""}}) {
        NetworkClient client;
        testing::internal::CaptureStdout();
        // The first argument is the program name shown in the usage line.
        start_network(client, "./build/tintwell", args.first, args.second);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "# use './build/tintwell HOSTNAME PORT' to connect a networking session\n");
        EXPECT_FALSE(client.online());
        EXPECT_EQ(caption(), "Tintwell - offline mode|Tintwell");
    }
}

TEST_F(NetworkStartTest, PlusAndLeadingZerosNameThePortTheyShow)
{
    Listener listener;
    ASSERT_TRUE(listener.ok());
    const std::string shown = std::to_string(listener.port());
    // Both spellings must reach the same port the listener shows.
    for (const std::string& text : {"+" + shown, "000" + shown}) {
        NetworkClient client;
        testing::internal::CaptureStdout();
        start_network(client, "tintwell", "127.0.0.1", text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Connecting to: 127.0.0.1:" + shown + "\n");
        EXPECT_TRUE(client.online());
        EXPECT_EQ(caption(), "Tintwell - online: 127.0.0.1:" + shown + "|Tintwell");
        Peer peer = listener.accept(2000);
        ASSERT_TRUE(peer.ok()) << text;
        // The 17 bytes are the client's handshake line.
        EXPECT_EQ(peer.read_bytes(17, 1000), "client_version 1\n");
    }
}

// Read the way atoi reads them, these connected to another port than typed:
// 70000 to 4464, "4711abc" to 4711, letters to port 0.
TEST_F(NetworkStartTest, TextThatNamesNoPortConnectsNowhere)
{
    Listener listener;
    ASSERT_TRUE(listener.ok());
    const std::string port = std::to_string(listener.port());
    // Read as atoi would, port + 65536 wraps to the listener's own port and port + "abc" is that
    // port, so either would be accepted here if read that way.
    for (const std::string& text : {std::to_string(listener.port() + 65536), port + "abc"}) {
        NetworkClient client;
        testing::internal::CaptureStdout();
        // A rejected port throws before anything prints and before the caption changes from
        // SetUp's.
        EXPECT_THROW(start_network(client, "tintwell", "127.0.0.1", text), std::runtime_error);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << text;
        EXPECT_FALSE(client.online()) << text;
        EXPECT_EQ(caption(), "Tintwell|Tintwell") << text;
        // A short accept that finds nothing shows no connect was made.
        EXPECT_FALSE(listener.accept(200).ok()) << text;
    }
}

}  // namespace
