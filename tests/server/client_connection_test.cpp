/*
 * Drives client connections in a session built by SessionFixture, feeding lines through take_bytes
 * or receive and checking what each RecordingPeer was sent, what reached the console, the session
 * history and the log file. A line whose first word is a relay word goes, as "client N " plus the
 * line, to every handshaken client, into the history and into the log. "client_version" accepts a
 * client and replays the history to it, and "clear" opens a new log. A line past 65536 bytes, a
 * closed peer or a failed send marks only that connection failed, and remove_failed_clients later
 * empties its slot.
 */
#include "server/client_connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/server.h"
#include "server/session.h"
#include "tests/server/session_fixture.h"
#include "tests/support/files.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class ConnectionTest : public SessionFixture {
protected:
    // open_session_log prints "# writing log to NAME" and a line feed; the name is cut out of that
    // output so later checks can read the file.
    void SetUp() override
    {
        SessionFixture::SetUp();
        CaptureStdout();
        open_session_log();
        log_name_ = GetCapturedStdout();
        const std::string prefix = "# writing log to ";
        ASSERT_EQ(log_name_.compare(0, prefix.size(), prefix), 0) << log_name_;
        // The length drops the prefix and the final line feed: "# writing log to x\n" yields "x".
        log_name_ = log_name_.substr(prefix.size(), log_name_.size() - prefix.size() - 1);
    }

    // path comes from the fixture and places the log name under the session's directory.
    std::string log_contents() { return test_support::read_file(path(log_name_)); }

    // Hands line and a line feed to client id; returns the console output.
    std::string feed(std::size_t id, const std::string& line)
    {
        CaptureStdout();
        std::string bytes = line + "\n";
        // take_bytes handles each finished line before it returns, so everything it prints is
        // captured here.
        client(id).take_bytes(bytes.data(), bytes.size());
        return GetCapturedStdout();
    }

    std::string log_name_;
};

// Clients added with false have not handshaken: their lines are relayed, but they receive nothing.
// The lines include a carriage return, a NUL, leading blanks and doubled or trailing blanks, and
// each is relayed, stored and logged exactly as fed.
TEST_F(ConnectionTest, EveryRelayWordGoesToEveryHandshakenClientByteForByte)
{
    RecordingPeer& first = add_client();
    RecordingPeer& second = add_client();
    RecordingPeer& waiting = add_client(false);
    const std::vector<std::string> lines = {
        "dab 5000 100 200",
        "stroke_begin",
        "message hello  there ",
        "stroke_end",
        "set_brush brushes/round.png",
        "set_generic_brush 0 10 2 0.5 1 0 ",
        "set_color 0 0 0",
        "set_tool 1",
        "set_opacity 128",
        "dab 1 2 3\r",
        "  dab   leading blanks",
        std::string("message a\0b", 11),
    };
    std::string expected;
    for (const std::string& line : lines) {
        // A relayed line prints nothing on the console.
        EXPECT_EQ(feed(2, line), "") << line;
        expected += "client 2 " + line + "\n";
    }
    EXPECT_EQ(first.sent, expected);
    EXPECT_EQ(second.sent, expected);
    EXPECT_EQ(waiting.sent, "");
    std::string history;
    for (const std::string& text : history_texts())
        history += text;
    EXPECT_EQ(history, expected);
    EXPECT_EQ(log_contents(), expected);
}

// The word is matched case-sensitively and a tab does not separate words, so "dab\t1" is one
// unknown word. "clear" with an argument, "save" without exactly one, and "load", "import" or
// "client_version" with the wrong number of arguments are all invalid.
TEST_F(ConnectionTest, LinesThatAreNoCommandAreReportedAndGoNowhere)
{
    RecordingPeer& peer = add_client();
    const std::vector<std::string> lines = {
        "",
        "   ",
        "clear now",
        "save",
        "save a b",
        "load",
        "import a b",
        "client_version",
        "client_version 1 2",
        "hello",
        "Dab 1 2 3",
        "dab\t1",
        "#comment",
    };
    for (const std::string& line : lines) {
        EXPECT_EQ(feed(1, line), "# invalid command: " + line + "\n") << line;
    }
    // A carriage return is part of the word, and reaches the console as an escape.
    EXPECT_EQ(feed(1, "clear\r"), "# invalid command: clear\\x0d\n");
    // An invalid line is neither relayed, stored nor logged.
    EXPECT_EQ(peer.sent, "");
    EXPECT_TRUE(session_history.empty());
    EXPECT_EQ(log_contents(), "");
}

// A relay word is relayed with any number of arguments, even none.
TEST_F(ConnectionTest, RelayWordWithOneArgumentIsRelayed)
{
    RecordingPeer& peer = add_client();
    feed(1, "set_tool 0");
    feed(1, "message");
    EXPECT_EQ(peer.sent, "client 1 set_tool 0\nclient 1 message\n");
}

// A version other than 1 is refused without a console line. The sender still has its lines relayed
// and logged, but as an unaccepted client it gets nothing back.
TEST_F(ConnectionTest, UnhandshakenSenderIsRelayedButReceivesNothing)
{
    RecordingPeer& other = add_client();
    RecordingPeer& sender = add_client(false);
    EXPECT_EQ(feed(2, "client_version 2"), "");
    EXPECT_FALSE(client(2).is_accepted());
    feed(2, "dab 1 2 3");
    EXPECT_EQ(other.sent, "client 2 dab 1 2 3\n");
    EXPECT_EQ(sender.sent, "");
    EXPECT_EQ(log_contents(), "client 2 dab 1 2 3\n");
}

// The version must read as the number 1: zero, negative, non-numeric and overflowing text are
// refused, while "01" is accepted. Each accepted "client_version" sends the whole history again,
// even to a client that was already accepted.
TEST_F(ConnectionTest, HandshakeReplaysTheHistoryEachTime)
{
    add_client();
    feed(1, "dab 1 2 3");
    feed(1, "message hi");
    RecordingPeer& joiner = add_client(false);
    const std::string history = "client 1 dab 1 2 3\nclient 1 message hi\n";
    const struct {
        const char* version;
        bool accepted;
    } versions[] = {
        {"0", false}, {"-1", false}, {"x1", false}, {"99999999999999999999", false}, {"01", true}};
    for (const auto& v : versions) {
        joiner.sent.clear();
        feed(2, std::string("client_version ") + v.version);
        EXPECT_EQ(client(2).is_accepted(), v.accepted) << v.version;
        EXPECT_EQ(joiner.sent, v.accepted ? history : "") << v.version;
    }
    joiner.sent.clear();
    feed(2, "client_version 1");
    feed(2, "client_version 1");
    EXPECT_EQ(joiner.sent, history + history);
}

// Any client, handshaken or not, may clear. The old log keeps its lines, a new empty log is
// opened, and "clear" goes only to handshaken clients.
TEST_F(ConnectionTest, ClearStartsAnEmptySessionAndTellsHandshakenClients)
{
    RecordingPeer& first = add_client();
    RecordingPeer& waiting = add_client(false);
    feed(1, "dab 1 2 3");
    std::string console = feed(2, "clear");
    const std::string prefix = "# writing log to sessions/session-";
    ASSERT_EQ(console.compare(0, prefix.size(), prefix), 0) << console;
    // 17 is the length of "# writing log to "; taking one more byte off the size drops the line
    // feed.
    std::string new_log = console.substr(17, console.size() - 18);
    EXPECT_NE(new_log, log_name_);
    EXPECT_EQ(first.sent, "client 1 dab 1 2 3\nclear\n");
    EXPECT_EQ(waiting.sent, "");
    EXPECT_TRUE(session_history.empty());
    EXPECT_EQ(log_contents(), "client 1 dab 1 2 3\n");
    EXPECT_EQ(test_support::read_file(path(new_log)), "");

    feed(1, "message after");
    EXPECT_EQ(test_support::read_file(path(new_log)), "client 1 message after\n");
    RecordingPeer& joiner = add_client(false);
    feed(3, "client_version 1");
    // A client that joins after the clear gets only the lines relayed since then.
    EXPECT_EQ(joiner.sent, "client 1 message after\n");
}

TEST_F(ConnectionTest, LoadAndImportAnswerUnimplementedAndChangeNothing)
{
    RecordingPeer& peer = add_client();
    feed(1, "dab 1 2 3");
    peer.sent.clear();
    EXPECT_EQ(feed(1, "load sketch"), "# load unimplemented\n");
    EXPECT_EQ(feed(1, "import sketch"), "# import unimplemented\n");
    EXPECT_EQ(peer.sent, "");
    EXPECT_EQ(history_texts(), std::vector<std::string>{"client 1 dab 1 2 3\n"});
    EXPECT_EQ(log_contents(), "client 1 dab 1 2 3\n");
}

// A read may end in the middle of a line; the unfinished "stroke_" waits in the connection until
// the next bytes bring its line feed.
TEST_F(ConnectionTest, BytesBecomeLinesAcrossAndWithinReads)
{
    RecordingPeer& peer = add_client();
    const std::string bytes = "dab 1 2 3\nmessage a\nstroke_";
    client(1).take_bytes(bytes.data(), bytes.size());
    EXPECT_EQ(peer.sent, "client 1 dab 1 2 3\nclient 1 message a\n");
    const std::string rest = "end\n";
    client(1).take_bytes(rest.data(), rest.size());
    EXPECT_EQ(peer.sent, "client 1 dab 1 2 3\nclient 1 message a\nclient 1 stroke_end\n");
}

// The pending line is 8 + 2000 + 1 = 2009 bytes. The first receive takes 1024 of them and leaves
// 985, with no line feed yet; the second receive finishes the line.
TEST_F(ConnectionTest, ReceiveReadsAtMost1024BytesPerCall)
{
    RecordingPeer& peer = add_client();
    std::string line(2000, 'x');
    peer.pending_read = "message " + line + "\n";
    client(1).receive();
    EXPECT_EQ(peer.pending_read.size(), 2009u - 1024u);
    EXPECT_EQ(peer.sent, "");
    client(1).receive();
    EXPECT_EQ(peer.sent, "client 1 message " + line + "\n");
}

// When the peer closes, the buffered "dab 1 2", which has no line feed, is discarded and never
// relayed.
TEST_F(ConnectionTest, ClosedPeerFailsTheConnectionAndDropsItsUnfinishedLine)
{
    RecordingPeer& other = add_client();
    RecordingPeer& peer = add_client();
    peer.pending_read = "dab 1 2";
    client(2).receive();
    peer.closed = true;
    CaptureStdout();
    client(2).receive();
    EXPECT_EQ(GetCapturedStdout(), "# Connection break, abort\n");
    EXPECT_TRUE(client(2).has_failed());
    EXPECT_EQ(other.sent, "");
    CaptureStdout();
    remove_failed_clients();
    EXPECT_EQ(GetCapturedStdout(), "# client 2 got disconnected\n");
    // Slots are indexed from zero, so client 2 lives in clients[1].
    EXPECT_EQ(clients[1], nullptr);
    EXPECT_NE(clients[0], nullptr);
}

// A failed send prints an error that starts with the 24-byte "Error: SDLNet_TCP_Send: " and marks
// only the receiving connection failed. Later relays skip that connection silently, and the other
// clients keep receiving.
TEST_F(ConnectionTest, FailedSendMarksOnlyThatConnection)
{
    RecordingPeer& first = add_client();
    RecordingPeer& broken = add_client();
    RecordingPeer& third = add_client();
    broken.fail_sends = true;
    std::string console = feed(1, "dab 1 2 3");
    EXPECT_EQ(console.compare(0, 24, "Error: SDLNet_TCP_Send: "), 0) << console;
    EXPECT_TRUE(client(2).has_failed());
    EXPECT_EQ(feed(1, "dab 4 5 6"), "");
    EXPECT_EQ(first.sent, "client 1 dab 1 2 3\nclient 1 dab 4 5 6\n");
    EXPECT_EQ(third.sent, first.sent);
    // A failed connection handles no more lines of its own.
    EXPECT_EQ(feed(2, "dab 7 8 9"), "");
    // Only client 1's two lines reach the history.
    EXPECT_EQ(history_texts().size(), 2u);
}

// "message " is 8 bytes, so longest is exactly 65536 bytes before its line feed and is relayed,
// while too_long is 65537 bytes.
TEST_F(ConnectionTest, LineOfTheLimitIsRelayedOneByteMoreEndsTheConnection)
{
    RecordingPeer& peer = add_client();
    const std::size_t limit = 65536;
    std::string longest = "message " + std::string(limit - 8, 'a');
    EXPECT_EQ(feed(1, longest), "");
    EXPECT_EQ(peer.sent, "client 1 " + longest + "\n");

    RecordingPeer& sender = add_client();
    peer.sent.clear();
    std::string too_long = "message " + std::string(limit - 7, 'b');
    // In pieces, as reads bring it; the limit holds before any line feed.
    CaptureStdout();
    // Fed in 1000-byte pieces with no line feed: the connection fails once the unfinished line
    // passes 65536 bytes, without waiting for the end of the line.
    for (std::size_t at = 0; at < too_long.size(); at += 1000) {
        std::string piece = too_long.substr(at, 1000);
        client(2).take_bytes(piece.data(), piece.size());
    }
    EXPECT_EQ(GetCapturedStdout(), "# client 2 sent a line longer than 65536 bytes, abort\n");
    EXPECT_TRUE(client(2).has_failed());
    // A failed connection ignores further lines, even an empty one, and prints nothing.
    EXPECT_EQ(feed(2, ""), "");
    EXPECT_EQ(peer.sent, "");
    EXPECT_EQ(sender.sent, "");
    EXPECT_EQ(history_texts().size(), 1u);
    EXPECT_EQ(log_contents(), "client 1 " + longest + "\n");
}

// In a single read, the line before the overlong one is relayed, but the line after it is not,
// because the connection ends at the overlong line.
TEST_F(ConnectionTest, LinesBeforeAnOverlongOneInTheSameReadAreHandled)
{
    RecordingPeer& peer = add_client();
    std::string bytes = "dab 1 2 3\n" + std::string(70000, 'z') + "\ndab 4 5 6\n";
    CaptureStdout();
    client(1).take_bytes(bytes.data(), bytes.size());
    EXPECT_EQ(GetCapturedStdout(), "# client 1 sent a line longer than 65536 bytes, abort\n");
    EXPECT_EQ(peer.sent, "client 1 dab 1 2 3\n");
}

}  // namespace
