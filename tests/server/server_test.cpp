// The real tintwell-server over loopback sockets: greeting, relay, history,
// session files, the server's own commands and the connection limits.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "options/terminal_text.h"
#include "tests/server/server_fixture.h"
#include "tests/support/files.h"
#include "tests/support/socket.h"
#include "tests/support/terminal_text_cases.h"

namespace {

using test_support::read_file;
using test_support::wait_until_stopped;

// Cuts text at each line feed and drops the feeds; a last piece without a feed is dropped, and a
// carriage return stays, so "dab 7 8 9\r\n" gives "dab 7 8 9\r".
std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// Keeps every client behind a unique_ptr, so the references that join returns stay valid while the
// vector grows.
class ServerTest : public RunningServerTest {
protected:
    // Joins a new client with the next id.
    RawClient& join(bool handshake = true)
    {
        clients_.emplace_back(new RawClient);
        // The server never reuses an id, so the expected id is the count of ids handed out so far,
        // refused connections included through skip_id.
        int id = static_cast<int>(++ids_);
        // EXPECT rather than ASSERT, since the function returns a reference; a failed join is
        // recorded and the test goes on with that client.
        EXPECT_TRUE(clients_.back()->join(server, id, handshake)) << "client " << id;
        return *clients_.back();
    }
    void skip_id() { ++ids_; }

    std::vector<std::unique_ptr<RawClient>> clients_;
    unsigned ids_ = 0;
};

TEST_F(ServerTest, GreetingIsTheTwoLinesAndNothingBehind)
{
    test_support::LineSocket socket;
    ASSERT_TRUE(socket.connect(server.port()));
    EXPECT_EQ(socket.read_until("your_id 1\n", kWaitMs), "version 0\nyour_id 1\n");
    EXPECT_EQ(socket.read_for(300), "");
    // Sockets used is one more than the number of clients: 2 here, and 32 with the 31 clients of
    // the limit test below.
    EXPECT_TRUE(server.console_shows("# Sockets used: 2\n"));
    EXPECT_NE(server.console().find("# Got client connection from "), std::string::npos);
}

TEST_F(ServerTest, RelayReachesEveryHandshakenClientByteForByte)
{
    RawClient& first = join();
    // waiting never completes the handshake and old_version announces client_version 2; neither
    // receives relayed lines, yet what old_version sends is still relayed, as client 4.
    RawClient& waiting = join(false);
    RawClient& sender = join();
    RawClient& old_version = join(false);
    ASSERT_TRUE(old_version.socket.send_all("client_version 2\n"));
    // The sync makes sure the server has seen the version 2 line before any relay starts.
    ASSERT_TRUE(server.sync(old_version.socket));

    // Odd spacing, a trailing space and a CR before the feed must all come back unchanged behind
    // "client 3 ".
    const std::string block = "set_generic_brush 0 10 2 0.5 1 0 \n"
                              "set_tool 1\n"
                              "set_opacity 128\n"
                              "set_color 0 0 0\n"
                              "stroke_begin\n"
                              "dab 5000 100 200\n"
                              "dab 5016  101 202 \n"
                              "dab 7 8 9\r\n"
                              "stroke_end\n"
                              "message hi  there\n";
    std::string expected;
    for (const std::string& line : split_lines(block))
        expected += "client 3 " + line + "\n";
    ASSERT_TRUE(sender.socket.send_all(block));
    ASSERT_TRUE(old_version.socket.send_all("dab 1 2 3\n"));
    expected += "client 4 dab 1 2 3\n";

    // The sender gets its own lines back too, and the log holds exactly the same bytes.
    EXPECT_TRUE(first.receives(expected));
    EXPECT_TRUE(sender.receives(expected));
    EXPECT_TRUE(waiting.receives(""));
    EXPECT_TRUE(old_version.receives(""));
    EXPECT_EQ(read_file(server.path(server.last_log_name())), expected);
}

TEST_F(ServerTest, HandshakeReplaysTheHistoryOncePerHandshake)
{
    RawClient& painter = join();
    ASSERT_TRUE(painter.socket.send_all("stroke_begin\ndab 1 2 3\nstroke_end\n"));
    const std::string history = "client 1 stroke_begin\nclient 1 dab 1 2 3\nclient 1 stroke_end\n";
    ASSERT_TRUE(painter.receives(history));

    RawClient& joiner = join(false);
    ASSERT_TRUE(joiner.socket.send_all("client_version 1\n"));
    // Each client_version 1 line replays the whole history once, so two of them give it twice, and
    // only to the joiner.
    EXPECT_TRUE(joiner.receives(history));
    ASSERT_TRUE(joiner.socket.send_all("client_version 1\nclient_version 1\n"));
    EXPECT_TRUE(joiner.receives(history + history));
    EXPECT_TRUE(painter.receives(""));
}

TEST_F(ServerTest, LogHoldsExactlyTheRelayedTexts)
{
    std::string log = server.last_log_name();
    ASSERT_NE(log, "");
    EXPECT_EQ(read_file(server.path(log)), "");
    RawClient& a = join();
    RawClient& b = join(false);
    // Among these, only the message and the dab are relayed texts; save, the unknown line, the
    // handshake and import leave the log unchanged.
    ASSERT_TRUE(a.socket.send_all("message one\nsave x\nbogus\n"));
    ASSERT_TRUE(b.socket.send_all("dab 9 8 7\nclient_version 1\nimport y\n"));
    ASSERT_TRUE(server.sync(a.socket));
    ASSERT_TRUE(server.sync(b.socket));
    EXPECT_EQ(read_file(server.path(log)), "client 1 message one\nclient 2 dab 9 8 7\n");
}

TEST_F(ServerTest, SavesAreNumberedAndNamedInsideImages)
{
    RawClient& a = join();
    ASSERT_TRUE(a.socket.send_all("dab 1 2 3\nsave sketch\n"));
    ASSERT_TRUE(a.socket.send_all("message two\nsave sketch\nsave sketch\nsave a/b\n"));
    // Built with a length of 10 so that the NUL inside the name is sent.
    ASSERT_TRUE(a.socket.send_all(std::string("save n\0ul\n", 10)));
    ASSERT_TRUE(server.sync(a.socket));
    std::string console = server.console();
    // A taken name gets -1, -2 and so on, and both the slash and the NUL become a dot in the file
    // name.
    for (const char* name : {"sketch.twl", "sketch-1.twl", "sketch-2.twl", "a.b.twl", "n.ul.twl"}) {
        EXPECT_NE(console.find(std::string("# writing log to images/") + name + "\n"),
                  std::string::npos)
            << name;
    }
    // Each save holds the history as it stood when the save line was read: the first holds only
    // the dab, the later ones hold the dab and the message.
    EXPECT_EQ(read_file(server.path("images/sketch.twl")), "client 1 dab 1 2 3\n");
    const std::string both = "client 1 dab 1 2 3\nclient 1 message two\n";
    EXPECT_EQ(read_file(server.path("images/sketch-1.twl")), both);
    EXPECT_EQ(read_file(server.path("images/sketch-2.twl")), both);
    EXPECT_EQ(read_file(server.path("images/a.b.twl")), both);
    EXPECT_EQ(read_file(server.path("images/n.ul.twl")), both);
    // The client sees only the relayed lines, nothing from the saves.
    EXPECT_TRUE(a.receives("client 1 dab 1 2 3\nclient 1 message two\n"));
}

TEST_F(ServerTest, ClearStartsANewSessionLoadAndImportChangeNothing)
{
    RawClient& a = join();
    RawClient& waiting = join(false);
    std::string first_log = server.last_log_name();
    ASSERT_TRUE(a.socket.send_all("dab 1 2 3\nclear\n"));
    // clear is relayed without a client prefix, and it ends the first log and starts an empty
    // second one.
    EXPECT_TRUE(a.receives("client 1 dab 1 2 3\nclear\n"));
    ASSERT_TRUE(server.sync(a.socket));
    std::string second_log = server.last_log_name();
    EXPECT_NE(second_log, first_log);
    EXPECT_EQ(read_file(server.path(first_log)), "client 1 dab 1 2 3\n");
    EXPECT_EQ(read_file(server.path(second_log)), "");

    ASSERT_TRUE(a.socket.send_all("message after\nload x\nimport y\n"));
    EXPECT_TRUE(a.receives("client 1 message after\n"));
    ASSERT_TRUE(server.sync(a.socket));
    std::string console = server.console();
    // load and import only write these console lines; neither is relayed or logged.
    EXPECT_NE(console.find("# load unimplemented\n# import unimplemented\n"), std::string::npos);
    EXPECT_EQ(read_file(server.path(second_log)), "client 1 message after\n");

    // Completing its handshake only now, waiting gets the history since the clear, not the dab
    // before it.
    ASSERT_TRUE(waiting.socket.send_all("client_version 1\n"));
    EXPECT_TRUE(waiting.receives("client 1 message after\n"));
}

TEST_F(ServerTest, InvalidCommandsAreReportedAsReceived)
{
    RawClient& a = join();
    // Empty and blank lines, a CR before the feed, save without a name or with two words, clear
    // with an argument and an unknown word: each appears in the console as sent, the CR shown as
    // \x0d, and none is relayed.
    ASSERT_TRUE(a.socket.send_all("\n  \nclear\r\nsave\nsave a b\nclear now\nhello world\n"));
    ASSERT_TRUE(server.sync(a.socket));
    EXPECT_NE(server.console().find("# invalid command: \n"
                                    "# invalid command:   \n"
                                    "# invalid command: clear\\x0d\n"
                                    "# invalid command: save\n"
                                    "# invalid command: save a b\n"
                                    "# invalid command: clear now\n"
                                    "# invalid command: hello world\n"),
              std::string::npos)
        << server.console();
    EXPECT_TRUE(a.receives(""));
}

// A peer's bytes reach the server's terminal only as escapes: an ESC sequence
// set the terminal's title and colours, and a CR overwrote the line's start.
// They still travel byte for byte, and a save keeps its name as sent.
TEST_F(ServerTest, ControlBytesFromAPeerReachTheConsoleAsEscapes)
{
    RawClient& a = join();
    // The chat line travels raw to the peer and into the save, while the console shows the invalid
    // line and the save's name with every control byte escaped.
    const std::string chat = "message \x1b[31mred\x1b]0;owned\x07 back\rdel\x7f\n";
    ASSERT_TRUE(a.socket.send_all("oops \x1b]0;owned\x07\x1b[41m over\rdel\x7f\n" + chat +
                                  "save \x1b[2Jname\n"));
    EXPECT_TRUE(a.receives("client 1 " + chat));
    ASSERT_TRUE(server.sync(a.socket));
    const std::string console = server.console();
    EXPECT_NE(console.find("# invalid command: oops \\x1b]0;owned\\x07\\x1b[41m over\\x0ddel\\x7f\n"
                           "# writing log to images/\\x1b[2Jname.twl\n"),
              std::string::npos)
        << console;
    // Each console line must already be as terminal_text would show it.
    for (const std::string& line : split_lines(console))
        EXPECT_EQ(terminal_text(line), line) << "a byte reached the terminal unescaped";
    EXPECT_EQ(read_file(server.path("images/\x1b[2Jname.twl")), "client 1 " + chat);
}

// Every case of the rule in an invalid line, and a C1 control that begins one:
// CSI 2J written in UTF-8 would clear a terminal that decodes UTF-8 first.
TEST_F(ServerTest, PeerBytesReachTheConsoleOnlyAsTheTerminalRuleShowsThem)
{
    RawClient& a = join();
    std::string lines = "\xc2\x9b\x32J\n";  // "\x32" is "2"
    std::string expected = "# invalid command: \\xc2\\x9b2J\n";
    // Each case from the shared table becomes one invalid line, and the console must show exactly
    // that case's shown text behind the prefix.
    for (const test_support::TerminalTextCase& c : test_support::kTerminalTextCases) {
        if (c.bytes.find('\n') != std::string::npos)
            continue;  // a feed ends the line
        lines += "oops " + c.bytes + "\n";
        expected += "# invalid command: oops " + c.shown + "\n";
    }
    ASSERT_TRUE(a.socket.send_all(lines));
    ASSERT_TRUE(server.sync(a.socket));
    const std::string console = server.console();
    EXPECT_NE(console.find(expected), std::string::npos) << console;
    for (const std::string& line : split_lines(console))
        EXPECT_EQ(terminal_text(line), line) << "a byte reached the terminal unescaped";
}

TEST_F(ServerTest, IdsAreNeverGivenTwice)
{
    RawClient& first = join();
    // After client 1 leaves, the next joins still get ids 2 and 3, as join's counter expects.
    first.socket.close();
    ASSERT_TRUE(server.console_shows("# Connection break, abort\n# client 1 got disconnected\n"));
    RawClient& second = join();
    RawClient& third = join();
    ASSERT_TRUE(second.socket.send_all("message from two\n"));
    EXPECT_TRUE(third.receives("client 2 message from two\n"));
}

TEST_F(ServerTest, ThirtyOneClientsAreServedTheThirtySecondIsClosed)
{
    // The 31 joins fill every place the server has for clients.
    for (int i = 0; i < 31; ++i)
        join();
    ASSERT_TRUE(server.console_shows("# Sockets used: 32\n"));

    RawClient extra;
    ASSERT_TRUE(extra.socket.connect(server.port()));
    // The 32nd connection is still greeted with id 32 before the server closes it, so skip_id
    // accounts for that id.
    EXPECT_EQ(extra.socket.read_until("your_id 32\n", kWaitMs), "version 0\nyour_id 32\n");
    EXPECT_TRUE(extra.socket.closed_by_peer(kWaitMs));
    EXPECT_TRUE(server.console_shows("SDLNet_AddSocket: "));
    EXPECT_TRUE(server.console_shows("# client 32 closed: no room for more clients\n"));
    skip_id();

    ASSERT_TRUE(clients_[30]->socket.send_all("message last\n"));
    // clients_[30] is client 31; all 31 clients must receive its line, each with no quiet time
    // after it.
    for (auto& client : clients_)
        EXPECT_TRUE(client->receives("client 31 message last\n", 0));

    // Room again after one leaves; the next id follows the refused one.
    clients_[0]->socket.close();
    ASSERT_TRUE(server.console_shows("# client 1 got disconnected\n"));
    // The late client gets 33, since 32 went to the refused connection; clients_[1] is client 2.
    RawClient& late = join();
    EXPECT_EQ(late.greeting, "version 0\nyour_id 33\n");
    ASSERT_TRUE(late.socket.send_all("message late\n"));
    EXPECT_TRUE(clients_[1]->receives("client 33 message late\n"));
}

TEST_F(ServerTest, AbruptDisconnectMidLineDropsTheUnfinishedLine)
{
    RawClient& watcher = join();
    RawClient& leaver = join();
    RawClient& resetter = join();
    // Each leaver sends a whole line and then part of one, then ends with an orderly close or a
    // reset; the test checks that the whole dab line is relayed and that both partial lines are
    // lost.
    ASSERT_TRUE(leaver.socket.send_all("dab 1 2 3\ndab 4 5"));
    ASSERT_TRUE(resetter.socket.send_all("message x\nmessage unfinished"));
    leaver.socket.close();
    resetter.reset();
    ASSERT_TRUE(server.console_shows("# client 2 got disconnected\n"));
    ASSERT_TRUE(server.console_shows("# client 3 got disconnected\n"));
    ASSERT_TRUE(watcher.socket.send_all("message still here\n"));
    // Reading up to the watcher's own echo collects everything relayed before it.
    std::string got = watcher.socket.read_until("client 1 message still here\n", kWaitMs);
    EXPECT_NE(got.find("client 2 dab 1 2 3\n"), std::string::npos) << got;
    EXPECT_EQ(got.find("dab 4 5"), std::string::npos) << got;
    EXPECT_EQ(got.find("unfinished"), std::string::npos) << got;
    EXPECT_NE(got.find("client 1 message still here\n"), std::string::npos) << got;
    EXPECT_EQ(read_file(server.path(server.last_log_name())).find("unfinished"), std::string::npos);
}

TEST_F(ServerTest, OverlongLineEndsOnlyThatConnection)
{
    RawClient& watcher = join();
    RawClient& talker = join();
    // "message " is 8 bytes, so the line has exactly 65536 bytes before its feed and is still
    // relayed.
    const std::string longest = "message " + std::string(65536 - 8, 'a');
    ASSERT_TRUE(talker.socket.send_all(longest + "\n"));
    EXPECT_TRUE(watcher.receives("client 2 " + longest + "\n"));

    // Far more than the limit and no line feed: the connection ends as soon as
    // the limit is passed, whatever else the peer would send.
    const std::string flood = "message " + std::string(200000, 'b');
    // 200008 bytes without a feed; the send's result is not checked, because the server may close
    // the connection while it is still sending.
    talker.socket.send_all(flood);
    EXPECT_TRUE(server.console_shows("# client 2 sent a line longer than 65536 bytes, abort\n"
                                     "# client 2 got disconnected\n"));
    EXPECT_TRUE(talker.socket.closed_by_peer(kWaitMs));
    EXPECT_TRUE(watcher.receives(""));
    EXPECT_EQ(read_file(server.path(server.last_log_name())), "client 2 " + longest + "\n");
}

TEST_F(ServerTest, ClientThatGoesAwayWhileLinesAreSentToItDoesNotEndTheServer)
{
    RawClient& sender = join();
    RawClient& leaver = join();
    // Held still, the server finds the closed peer and a batch of lines in
    // one pass, and sends to the closed connection before it reads from it.
    server.process().signal(SIGSTOP);
    // The wait makes sure the process has really stopped before the close and the batch, so both
    // are pending when it resumes.
    ASSERT_TRUE(wait_until_stopped(server.process().pid()));
    leaver.socket.close();
    std::string batch;
    for (int i = 0; i < 100; ++i)
        batch += "dab " + std::to_string(i) + "\n";
    ASSERT_TRUE(sender.socket.send_all(batch));
    server.process().signal(SIGCONT);
    ASSERT_TRUE(server.console_shows("# client 2 got disconnected\n")) << server.console();
    // The send to the closed peer fails with an SDLNet_TCP_Send error, yet the server goes on
    // running.
    EXPECT_NE(server.console().find("Error: SDLNet_TCP_Send: '"), std::string::npos)
        << server.console();
    EXPECT_TRUE(server.process().running());
    RawClient& next = join();
    ASSERT_TRUE(sender.socket.send_all("message alive\n"));
    std::string history;
    for (int i = 0; i < 100; ++i)
        history += "client 1 dab " + std::to_string(i) + "\n";
    // The new client's handshake replays the 100 dabs, and the fresh message follows them.
    EXPECT_TRUE(next.receives(history + "client 1 message alive\n"));
}

}  // namespace
