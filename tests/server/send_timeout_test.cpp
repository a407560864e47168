// The real tintwell-server with a client that stops reading and with one that
// reads slowly: a send that makes no progress for 10 s drops only that client,
// and a client that keeps reading is never dropped, however long it takes.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/receiver.h"
#include "tests/server/server_fixture.h"
#include "tests/support/files.h"
#include "tests/support/history_filler.h"

namespace {

using Clock = std::chrono::steady_clock;

using SendTimeoutTest = RunningServerTest;

TEST_F(SendTimeoutTest, ReaderThatStopsIsDroppedAndEveryoneElseReceivesEveryLine)
{
    RawClient stopped;
    ASSERT_TRUE(stopped.join(server, 1));
    // A small receive buffer fills sooner; the server's own buffer still
    // takes megabytes before its sends block.
    int small = 4096;
    setsockopt(stopped.socket.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    RawClient watcher;
    ASSERT_TRUE(watcher.join(server, 2));
    RawClient sender;
    ASSERT_TRUE(sender.join(server, 3));
    Receiver watching(watcher.socket.fd());
    Receiver echoes(sender.socket.fd());

    // Far more than every buffer on the way to the stopped reader holds
    // (the system's largest send buffer here is 4 MB).
    const int lines = 100;
    std::string expected;
    std::vector<std::string> sent;
    for (int i = 0; i < lines; ++i) {
        std::string line = "message " + std::to_string(i) + " " + std::string(65000, 'x');
        sent.push_back(line + "\n");
        expected += "client 3 " + line + "\n";
    }
    std::thread sending([&] {
        for (const std::string& line : sent) {
            if (!sender.socket.send_all(line))
                return;
        }
    });
    bool all_arrived = watching.wait_for_bytes(expected.size(), 90000);
    // A server that stays stuck would hold the sending thread for good.
    if (!all_arrived)
        shutdown(sender.socket.fd(), SHUT_RDWR);
    sending.join();
    ASSERT_TRUE(all_arrived) << watching.count() << " of " << expected.size();
    ASSERT_TRUE(echoes.wait_for_bytes(expected.size(), kWaitMs));

    EXPECT_TRUE(watching.bytes() == expected);
    EXPECT_TRUE(echoes.bytes() == expected);
    // The session stood still once, for the time-out and not much more.
    double held = watching.longest_gap_s();
    EXPECT_GE(held, 10.0);
    EXPECT_LE(held, 12.0);
    std::string console = server.console();
    EXPECT_NE(console.find("Error: SDLNet_TCP_Send: 'no progress for 10 s'\n"
                           "# client 1 got disconnected\n"),
              std::string::npos)
        << console;
    EXPECT_EQ(console.find("# client 2 got disconnected"), std::string::npos);
    EXPECT_EQ(console.find("# client 3 got disconnected"), std::string::npos);
    EXPECT_FALSE(watching.closed());
    EXPECT_FALSE(echoes.closed());
}

TEST_F(SendTimeoutTest, ReaderAsSlowAsTheStockClientIsNeverDropped)
{
    // A history far larger than the socket buffers: its replay holds the
    // server for much longer than the time-out, while the joiner reads on.
    RawClient watcher;
    ASSERT_TRUE(watcher.join(server, 1));
    Receiver watching(watcher.socket.fd());
    test_support::HistoryFill fill = test_support::fill_history(server.port(), 6 << 20);
    ASSERT_TRUE(fill.ok);
    ASSERT_TRUE(watching.wait_for_bytes(fill.bytes, kWaitMs));
    RawClient joiner;
    ASSERT_TRUE(joiner.join(server, 0, false));
    // Left to itself, the system may grow the joiner's buffer to hold the
    // whole history; kept small, the server's sends have to wait for it.
    int buffer = 65536;
    setsockopt(joiner.socket.fd(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    ASSERT_TRUE(joiner.socket.send_all("client_version 1\n"));
    Receiver replay(joiner.socket.fd(), Receiver::kLikeStockClient);
    // Once the replay has begun, the server is held in it for longer than
    // the time-out: a line sent now comes back only after it.
    ASSERT_TRUE(replay.wait_for_bytes(1, kWaitMs));
    Clock::time_point joined = Clock::now();
    ASSERT_TRUE(watcher.socket.send_all("message meanwhile\n"));
    const std::string echo = "client 1 message meanwhile\n";
    ASSERT_TRUE(watching.wait_for_bytes(fill.bytes + echo.size(), 300000));
    double held = std::chrono::duration<double>(Clock::now() - joined).count();
    EXPECT_GT(held, 10.0);

    // At most 100 KB a second: a minute or more.
    EXPECT_TRUE(replay.wait_for_bytes(fill.bytes + echo.size(), 300000)) << replay.count();
    EXPECT_TRUE(replay.bytes() == test_support::read_file(server.path(server.last_log_name())));
    EXPECT_FALSE(replay.closed());
    EXPECT_EQ(server.console().find("Error: SDLNet_TCP_Send"), std::string::npos);
}

}  // namespace
