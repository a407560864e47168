// The real tintwell-server at the bound of its session history, 1 GiB: a
// relayed line that would pass it is neither relayed nor logged and its
// sender is closed, one that just fits is relayed, and "clear" starts over.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/server/receiver.h"
#include "tests/server/server_fixture.h"
#include "tests/support/files.h"
#include "tests/support/history_filler.h"

namespace {

const std::size_t kBound = std::size_t(1) << 30;
// How much of what a client received is kept for the checks.
const std::size_t kTailBytes = 1 << 20;

std::string file_tail(const std::string& path, std::size_t bytes)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::streamoff size = in.tellg();
    std::streamoff start = size > static_cast<std::streamoff>(bytes) ? size - bytes : 0;
    in.seekg(start);
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    in.read(&tail[0], static_cast<std::streamsize>(tail.size()));
    return tail;
}

std::size_t file_size(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return static_cast<std::size_t>(in.tellg());
}

// A chat line whose relayed text, "client ID " included, is text_bytes long.
std::string line_of_text(int id, std::size_t text_bytes, char fill)
{
    std::size_t prefix = ("client " + std::to_string(id) + " ").size();
    return "message " + std::string(text_bytes - prefix - 1 - 8, fill);
}

// The last lines of the server's console, and how it ended if it has.
std::string console_end(RunningServer& server)
{
    std::string console = server.console();
    std::string end = console.substr(console.size() > 2000 ? console.size() - 2000 : 0);
    if (!server.process().running())
        end += "\n(the server ended with status " + std::to_string(server.process().wait(0)) + ")";
    return end;
}

using HistoryBoundTest = RunningServerTest;

TEST_F(HistoryBoundTest, LineThatWouldPassTheBoundIsNeitherRelayedNorLogged)
{
    RawClient watcher;
    ASSERT_TRUE(watcher.join(server, 1));
    Receiver watching(watcher.socket.fd(), Receiver::kAtOnce, kTailBytes);

    test_support::HistoryFill fill = test_support::fill_history(server.port(), kBound - 200000);
    ASSERT_TRUE(fill.ok) << server.console().substr(0, 2000);
    // Up to 100 bytes short of the bound, in lines of at most 65 000 bytes.
    RawClient topper;
    ASSERT_TRUE(topper.join(server, 0, false));
    const int topper_id = topper.id;
    std::size_t left = kBound - fill.bytes - 100;
    std::size_t pieces = left / 65000 + 1;
    std::size_t history = fill.bytes;
    for (std::size_t i = 0; i < pieces; ++i) {
        std::size_t text = left / pieces + (i < left % pieces ? 1 : 0);
        ASSERT_TRUE(topper.socket.send_all(line_of_text(topper_id, text, 't') + "\n"));
        history += text;
    }
    ASSERT_TRUE(server.sync(topper.socket));
    ASSERT_EQ(history, kBound - 100);

    int id = topper_id + 1;
    RawClient over;
    ASSERT_TRUE(over.join(server, id, false));
    ASSERT_TRUE(over.socket.send_all(line_of_text(id, 101, 'o') + "\n"));
    EXPECT_TRUE(over.socket.closed_by_peer(kWaitMs));
    const std::string full = " closed: the session history is full\n";
    EXPECT_TRUE(server.console_shows("# client " + std::to_string(id) + full + "# client " +
                                     std::to_string(id) + " got disconnected\n"))
        << console_end(server);

    RawClient exact;
    ASSERT_TRUE(exact.join(server, ++id, false));
    const std::string last_text =
        "client " + std::to_string(id) + " " + line_of_text(id, 100, 'e') + "\n";
    ASSERT_TRUE(exact.socket.send_all(line_of_text(id, 100, 'e') + "\nmessage one more\n"));
    EXPECT_TRUE(exact.socket.closed_by_peer(kWaitMs));
    EXPECT_TRUE(server.console_shows("# client " + std::to_string(id) + full));
    ASSERT_TRUE(watching.wait_for_bytes(kBound, 120000)) << watching.count();
    std::string log = server.last_log_name();
    EXPECT_EQ(file_size(server.path(log)), kBound);
    EXPECT_EQ(file_tail(server.path(log), 100), last_text);

    RawClient clearer;
    ASSERT_TRUE(clearer.join(server, ++id, false));
    ASSERT_TRUE(clearer.socket.send_all("clear\nmessage after\n"));
    const std::string after = "client " + std::to_string(id) + " message after\n";
    ASSERT_TRUE(watching.wait_for_bytes(kBound + 6 + after.size(), kWaitMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(watching.count(), kBound + 6 + after.size());
    std::string tail = watching.bytes();
    EXPECT_EQ(tail.substr(tail.size() - 100 - 6 - after.size()), last_text + "clear\n" + after);
    EXPECT_EQ(test_support::read_file(server.path(server.last_log_name())), after);
}

}  // namespace
