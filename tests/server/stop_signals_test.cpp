// The real server stopped by SIGINT, SIGTERM or SIGHUP: idle, with a save
// being written, and in a flood of long lines. It ends by that signal soon
// after, its log holding whole lines only, with no empty log and no temporary
// file left behind; a stop signal it was started ignoring stays ignored.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "tests/server/server_fixture.h"
#include "tests/support/files.h"
#include "tests/support/folder_watch.h"
#include "tests/support/history_filler.h"
#include "tests/support/process.h"

namespace {

using test_support::file_size;
using test_support::FolderWatch;
using test_support::read_file;

// The server notices a stop within a quarter of a second; the rest is room for
// a loaded machine and for valgrind's own end. A server that waited for
// activity or for a client's time-out (10 s) would not make it.
const int kStopMs = 5000;

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Sends line over socket again and again from a thread of its own until the
// connection fails, which the destructor makes sure of by killing the server.
class Flood {
public:
    Flood(test_support::LineSocket& socket, const std::string& line,
          test_support::ChildProcess& server)
        : server_(server), sender_([this, &socket, line] {
              while (!done_ && socket.send_all(line)) {
              }
          })
    {}
    ~Flood()
    {
        done_ = true;
        server_.signal(SIGKILL);
        sender_.join();
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

private:
    test_support::ChildProcess& server_;
    std::atomic<bool> done_{false};
    std::thread sender_;
};

std::string signal_name(const ::testing::TestParamInfo<int>& info)
{
    switch (info.param) {
    case SIGINT:
        return "Interrupt";
    case SIGTERM:
        return "Terminate";
    default:
        return "Hangup";
    }
}

class StopSignalTest : public RunningServerTest, public ::testing::WithParamInterface<int> {
protected:
    // Sends the signal; the server must end by it within kStopMs.
    ::testing::AssertionResult stops()
    {
        server.process().signal(GetParam());
        return ends_by_the_signal();
    }

    ::testing::AssertionResult ends_by_the_signal()
    {
        const int status = server.process().wait(kStopMs);
        if (status == 128 + GetParam())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "status " << status << " (-1: still running); console:\n"
               << server.console();
    }

    std::string log_path() { return server.path(server.last_log_name()); }
};

TEST_P(StopSignalTest, AnIdleServerEndsAndLeavesNoEmptyLog)
{
    ASSERT_EQ(file_size(log_path()), 0);
    const std::string console = server.console();
    ASSERT_TRUE(stops());
    EXPECT_TRUE(files_in(server.path("sessions")).empty());
    EXPECT_EQ(server.console(), console) << "a stop prints nothing";
}

TEST_P(StopSignalTest, TheLogKeepsEveryLineRelayedBeforeTheStop)
{
    RawClient painter;
    ASSERT_TRUE(painter.join(server, 1));
    ASSERT_TRUE(painter.socket.send_all("dab 0 1 2\nmessage hello\n"));
    ASSERT_TRUE(server.sync(painter.socket));
    const std::string log = log_path();
    ASSERT_TRUE(stops());
    EXPECT_EQ(read_file(log), "client 1 dab 0 1 2\nclient 1 message hello\n");
}

// The signal lands while the history is written to the save's temporary file:
// the server is held still once that file has some of it, and the signal then
// waits for it to go on. The save ends whole under its name or not at all.
TEST_P(StopSignalTest, ASaveBeingWrittenEndsWholeOrLeavesNoTrace)
{
    const std::string images = server.path("images");
    FolderWatch watch(images);
    ASSERT_TRUE(watch.ok());
    const test_support::HistoryFill fill = test_support::fill_history(server.port(), 64 << 20);
    ASSERT_TRUE(fill.ok);
    RawClient saver;
    ASSERT_TRUE(saver.join(server, 0, false));
    auto being_written = [&] { return server.save_being_written(); };
    // A save that is whole before the hold lands is asked for again.
    std::string stopped_save;
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, 5) << "every save was whole before the signal could come between";
        stopped_save = "images/big" + std::to_string(attempt) + ".twl";
        ASSERT_TRUE(saver.socket.send_all("save big" + std::to_string(attempt) + "\n"));
        ASSERT_TRUE(watch.wait_until(being_written, kWaitMs)) << "the save was never seen";
        server.process().signal(SIGSTOP);
        ASSERT_TRUE(test_support::wait_until_stopped(server.process().pid()));
        if (!server.temporary_save_file().empty())
            break;
        server.process().signal(SIGCONT);
        ASSERT_TRUE(server.sync(saver.socket));
    }
    const std::string log = log_path();
    server.process().signal(GetParam());
    server.process().signal(SIGCONT);
    ASSERT_TRUE(ends_by_the_signal());

    for (const std::string& name : files_in(images)) {
        EXPECT_NE(name.rfind(".save-", 0), 0u) << "a temporary file was left: " << name;
        EXPECT_EQ(file_size(images + "/" + name), static_cast<long long>(fill.bytes))
            << name << " is not the whole history";
    }
    EXPECT_EQ(file_size(log), static_cast<long long>(fill.bytes));
    // A save given up is not left to pass for one written.
    if (file_size(server.path(stopped_save)) < 0) {
        EXPECT_NE(server.console().find("# ERROR: cannot write " + stopped_save + "\n"),
                  std::string::npos)
            << server.console();
    }
}

INSTANTIATE_TEST_SUITE_P(Server, StopSignalTest, ::testing::ValuesIn(kStopSignals), signal_name);

// Lines of 65 000 bytes keep the server writing its log for much of its time.
// Ended by a signal's default action, about one server in twelve cut its log
// inside a line; each round stops one after a different number of lines, with
// the three signals in turn.
TEST(StopSignalFlood, NoStopInAFloodOfLongLinesCutsALine)
{
    const int kRounds = 100;
    const std::string line = "message " + std::string(65000, 'f') + "\n";
    const long long text_bytes =
        static_cast<long long>(std::string("client 1 ").size() + line.size());
    std::mt19937 random(20261216);
    std::uniform_int_distribution<long long> stop_after(text_bytes, 20 * text_bytes);
    // The watch wakes just after a write; a pause of up to a few lines' time
    // lets the signal land anywhere in the server's work, writes included.
    std::uniform_int_distribution<int> pause_us(0, 2000);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int stop_signal = kStopSignals[round % 3];
        RunningServer server;
        ASSERT_TRUE(server.listening()) << server.console();
        const std::string log = server.path(server.last_log_name());
        FolderWatch watch(server.path("sessions"));
        ASSERT_TRUE(watch.ok());
        test_support::LineSocket flooder;
        ASSERT_TRUE(flooder.connect(server.port(), kWaitMs));
        const long long after = stop_after(random);
        bool grew = false;
        int status = -1;
        {
            Flood flood(flooder, line, server.process());
            grew = watch.wait_until([&] { return file_size(log) >= after; }, kWaitMs);
            std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
            server.process().signal(stop_signal);
            status = server.process().wait(kStopMs);
        }
        ASSERT_TRUE(grew) << "the log never reached " << after << " bytes";
        ASSERT_EQ(status, 128 + stop_signal);
        const long long size = file_size(log);
        ASSERT_EQ(size % text_bytes, 0) << "the log ends inside a line: " << size << " bytes";
    }
}

// A client that reads nothing holds the server in its send for up to 10 s
// before it is dropped. A stop comes first: the server ends within the bound,
// and does not report the send it gave up as the client's failure.
TEST_F(RunningServerTest, AStopEndsASendThatWaitsForAClientThatReadsNothing)
{
    test_support::LineSocket reader;
    ASSERT_NE(test_support::join_session(reader, server.port(), kWaitMs, 4096), 0);
    const std::string log = server.path(server.last_log_name());
    test_support::LineSocket sender;
    ASSERT_TRUE(sender.connect(server.port(), kWaitMs));
    long long size = -1;
    int status = -1;
    {
        Flood flood(sender, "message " + std::string(65000, 'f') + "\n", server.process());
        // The log stops growing once the server waits in its send to the reader.
        for (int waited = 0; waited < kWaitMs; waited += 500) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const long long now = file_size(log);
            if (now > 0 && now == size)
                break;
            size = now;
        }
        server.process().signal(SIGTERM);
        status = server.process().wait(kStopMs);
    }
    ASSERT_GT(size, 0) << "the server never waited in a send";
    EXPECT_EQ(status, 128 + SIGTERM);
    const std::string console = server.console();
    EXPECT_EQ(console.find("Error: SDLNet_TCP_Send"), std::string::npos) << console;
    EXPECT_EQ(console.find("got disconnected"), std::string::npos) << console;
}

// nohup starts a program with SIGHUP ignored so that it outlives its
// terminal: the server must keep it so, and still stop by the others.
TEST(StopSignalIgnored, AHangupIgnoredAtTheStartStaysIgnored)
{
    RunningServer server({{"nohup"}, {}, {}});
    ASSERT_TRUE(server.listening()) << server.console();
    RawClient painter;
    ASSERT_TRUE(painter.join(server, 1));
    server.process().signal(SIGHUP);
    ASSERT_TRUE(painter.socket.send_all("message still here\n"));
    EXPECT_TRUE(painter.receives("client 1 message still here\n"));
    EXPECT_TRUE(server.process().running());
    server.process().signal(SIGTERM);
    EXPECT_EQ(server.process().wait(kStopMs), 128 + SIGTERM);
}

}  // namespace
