// The real tintwell-server with connections that do not complete the
// handshake: each is closed 10 s after it was accepted, and until then its
// lines are handled like any other.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/server_fixture.h"
#include "tests/support/socket.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed steady-clock time since start, in seconds with fractions.
double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The console line printed when a connection is closed for missing the handshake deadline.
std::string closed_line(int id)
{
    return "# client " + std::to_string(id) + " closed: no handshake within 10 s\n";
}

using HandshakeDeadlineTest = RunningServerTest;

// 31 silent connections fill every place, so the next connection is refused with "no room". Each
// silent one is closed 10 to 12 s after its accept, and the connection after that gets id 33: ids
// keep counting and are not reused.
TEST_F(HandshakeDeadlineTest, SilentConnectionsHoldTheirPlacesOnlyUntilTheDeadline)
{
    const int places = 31;
    std::vector<std::unique_ptr<test_support::LineSocket>> silent;
    std::vector<Clock::time_point> accepted;
    for (int id = 1; id <= places; ++id) {
        // The server accepts the connection after this moment, never before.
        accepted.push_back(Clock::now());
        silent.emplace_back(new test_support::LineSocket);
        ASSERT_TRUE(silent.back()->connect(server.port()));
        std::string greeting = "version 0\nyour_id " + std::to_string(id) + "\n";
        ASSERT_EQ(silent.back()->read_until(greeting, kWaitMs), greeting);
    }
    RawClient refused;
    ASSERT_TRUE(refused.socket.connect(server.port()));
    EXPECT_TRUE(refused.socket.closed_by_peer(kWaitMs));
    EXPECT_TRUE(server.console_shows("# client 32 closed: no room for more clients\n"));

    // Taking the time before connect makes held an upper bound on the real time since the accept;
    // the 2 s slack allows for the server's timer and scheduling.
    for (int i = 0; i < places; ++i) {
        ASSERT_TRUE(silent[i]->closed_by_peer(kWaitMs)) << "client " << i + 1;
        double held = seconds_since(accepted[i]);
        EXPECT_GE(held, 10.0) << "client " << i + 1;
        EXPECT_LE(held, 12.0) << "client " << i + 1;
    }
    std::string console = server.console();
    for (int id = 1; id <= places; ++id) {
        EXPECT_NE(console.find(closed_line(id)), std::string::npos) << id;
        EXPECT_NE(console.find("# client " + std::to_string(id) + " got disconnected\n"),
                  std::string::npos)
            << id;
    }

    // With all places freed, a new client can join and have its own line relayed back to it.
    RawClient painter;
    ASSERT_TRUE(painter.join(server, 33));
    ASSERT_TRUE(painter.socket.send_all("message served\n"));
    EXPECT_TRUE(painter.receives("client 33 message served\n"));
}

// The lines of unaccepted clients are relayed as usual. A handshake at 5 s replays them and keeps
// the connection past the deadline, while a refused version leaves the client to be closed at 10
// s.
TEST_F(HandshakeDeadlineTest, LinesCountUntilTheDeadlineAndAHandshakeInTimeKeepsTheConnection)
{
    Clock::time_point start = Clock::now();
    RawClient watcher;
    ASSERT_TRUE(watcher.join(server, 1));
    RawClient late;
    ASSERT_TRUE(late.join(server, 2, false));
    RawClient wrong_version;
    ASSERT_TRUE(wrong_version.join(server, 3, false));

    ASSERT_TRUE(late.socket.send_all("dab 1 2 3\n"));
    ASSERT_TRUE(wrong_version.socket.send_all("client_version 2\nmessage before\n"));
    EXPECT_TRUE(watcher.receives("client 2 dab 1 2 3\nclient 3 message before\n"));

    std::this_thread::sleep_until(start + std::chrono::seconds(5));
    ASSERT_TRUE(late.socket.send_all("client_version 1\n"));
    EXPECT_TRUE(late.receives("client 2 dab 1 2 3\nclient 3 message before\n"));

    EXPECT_TRUE(wrong_version.socket.closed_by_peer(kWaitMs));
    EXPECT_TRUE(server.console_shows(closed_line(3) + "# client 3 got disconnected\n"));
    // 13 s passes every deadline with slack; the clients that handshook still exchange lines, and
    // the console never named them as closed.
    std::this_thread::sleep_until(start + std::chrono::seconds(13));
    ASSERT_TRUE(watcher.socket.send_all("message after\n"));
    EXPECT_TRUE(late.receives("client 1 message after\n"));
    EXPECT_TRUE(watcher.receives("client 1 message after\n"));
    std::string console = server.console();
    EXPECT_EQ(console.find(closed_line(1)), std::string::npos);
    EXPECT_EQ(console.find(closed_line(2)), std::string::npos);
}

}  // namespace
