// The command line of the real tintwell-server, and how it starts with
// standard streams closed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/server/server_fixture.h"
#include "tests/support/files.h"
#include "tests/support/folder_watch.h"
#include "tests/support/history_filler.h"
#include "tests/support/process.h"
#include "tests/support/socket.h"
#include "tintwell_version.h"

namespace {

using test_support::ProcessResult;
using test_support::run_process;

// Path of the server binary; it is argv[0] of every run, and the usage texts below print it back,
// so they must use the same value.
const std::string kServer = TINTWELL_SERVER_PATH;

// The help that -h and --help print, and that an empty command line prints too before ending with
// status 1.
std::string help_text()
{
    return "Usage: " + kServer +
           " [OPTIONS] PORT\n"
           "\n"
           "General:\n"
           "  -v, --version      Print the Tintwell server version\n"
           "  -h, --help         Print this help\n"
           "\n";
}

// The one line written for a port that is not a whole number from 1 to 65535, with the text echoed
// exactly as typed.
std::string port_error(const std::string& text)
{
    return "Exception: invalid port '" + text + "': not a number from 1 to 65535\n";
}

// Each test gets a fresh temporary folder holding empty images and sessions folders, and every run
// starts there, so the relative session paths the server prints land inside it.
class ServerCommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        mkdir((dir_.path() + "/images").c_str(), 0755);
        mkdir((dir_.path() + "/sessions").c_str(), 0755);
    }
    // Runs the server to its end with the given arguments in the test's folder, allowing it 10000
    // ms before the result counts as timed out.
    ProcessResult run(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv = {kServer};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return run_process(argv, dir_.path(), 10000);
    }
    // File names in sessions; a run that began a session leaves one there.
    std::vector<std::string> logs() { return files_in(dir_.path() + "/sessions"); }

    test_support::TempDir dir_;
};

// The order of arguments decides the outcome: a help or version option before a second port still
// wins, while a second port read before an option fails first with Invalid argument.
TEST_F(ServerCommandLine, PathsThatEndBeforeServing)
{
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string out;
    } cases[] = {
        {{}, 1, help_text()},
        {{"-h"}, 0, help_text()},
        {{"--help"}, 0, help_text()},
        {{"-v"}, 0, "Tintwell Server " TINTWELL_VERSION "\n"},
        {{"--version"}, 0, "Tintwell Server " TINTWELL_VERSION "\n"},
        {{"--version=3"}, 0, "Tintwell Server " TINTWELL_VERSION "\n"},
        {{"-vh"}, 0, "Tintwell Server " TINTWELL_VERSION "\n"},
        {{"-h", "4711", "5000"}, 0, help_text()},
        {{"4711", "5000"}, 1, "Invalid argument: 5000\n"},
        {{"4711", "5000", "-h"}, 1, "Invalid argument: 5000\n"},
        {{"4711", "-", "-v"}, 1, "Invalid argument: -\n"},
        {{"-x"}, 1, "Exception: invalid option -- x\n"},
        {{"4711", "-hx"}, 1, "Exception: invalid option -- x\n"},
        {{"--port=1"}, 1, "Exception: unrecognized option '--port=1'\n"},
        {{"--ver"}, 1, "Exception: unrecognized option '--ver'\n"},
        // Read as atoi reads them, these listened on 4464, a port the system
        // picks, and 4711.
        {{"70000"}, 1, port_error("70000")},
        {{"0"}, 1, port_error("0")},
        {{"abc"}, 1, port_error("abc")},
        {{"4711abc"}, 1, port_error("4711abc")},
        {{"--", "70000"}, 1, port_error("70000")},
    };
    // shown quotes each argument so a failed expectation names its case; for example 4711 and -hx
    // give "'4711' '-hx' ".
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments)
            shown += "'" + a + "' ";
        ProcessResult result = run(c.arguments);
        EXPECT_FALSE(result.timed_out) << shown;
        EXPECT_EQ(result.status, c.status) << shown;
        EXPECT_EQ(result.out, c.out) << shown;
        // Every message in the table goes to standard output; standard error must stay empty.
        EXPECT_EQ(result.err, "") << shown;
    }
    // None of them started a session.
    EXPECT_TRUE(logs().empty());
}

TEST_F(ServerCommandLine, EndOfOptionsBeforeThePortLeavesAnEmptyLog)
{
    // With -- before the port, the server announces a log, prints a usage naming only PORT and
    // ends with status 0; the announced file must exist and stay empty.
    ProcessResult result = run({"--", "4711"});
    EXPECT_EQ(result.status, 0);
    const std::string prefix = "# writing log to sessions/session-";
    ASSERT_EQ(result.out.compare(0, prefix.size(), prefix), 0) << result.out;
    std::string::size_type end = result.out.find('\n');
    // Skips the 17 characters of "# writing log to ", leaving the relative path, such as
    // sessions/session-...
    std::string log = result.out.substr(17, end - 17);
    EXPECT_EQ(result.out.substr(end + 1), "Usage: " + kServer + " PORT\n");
    // substr(9) drops "sessions/", so the only file in the folder must be the announced one.
    ASSERT_EQ(logs(), std::vector<std::string>{log.substr(9)});
    struct stat info;
    ASSERT_EQ(stat((dir_.path() + "/" + log).c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 0);
}

TEST_F(ServerCommandLine, PlusAndLeadingZerosAreShownAsTyped)
{
    // Both spellings name the same numeric port, so the client connects to port itself while the
    // listening line must show the text as typed; each server object lives only for one pass of
    // the loop.
    int port = test_support::free_loopback_port();
    for (const std::string& text : {"+" + std::to_string(port), "00" + std::to_string(port)}) {
        test_support::ChildProcess server({kServer, text}, dir_.path());
        EXPECT_TRUE(server.wait_for_output("# listening on: " + text + "\n", 5000)) << text;
        test_support::LineSocket client;
        ASSERT_TRUE(client.connect(port, 5000)) << text;
        EXPECT_EQ(client.read_until("your_id 1\n", 5000), "version 0\nyour_id 1\n") << text;
    }
}

// The server that cannot listen says so as before, but leaves no empty log.
TEST_F(ServerCommandLine, PortTakenEndsWithStatusTwoAndNoLog)
{
    int port = test_support::free_loopback_port();
    // The first server holds the port, and the probe's connection shows that it accepts; it has
    // written exactly one log.
    test_support::ChildProcess first({kServer, std::to_string(port)}, dir_.path());
    ASSERT_TRUE(first.wait_for_output("# listening on: ", 5000));
    test_support::LineSocket probe;
    ASSERT_TRUE(probe.connect(port, 5000));
    const std::vector<std::string> first_logs = logs();
    ASSERT_EQ(first_logs.size(), 1u);
    // Same port again: status 2, the log announcement first, then the listening line followed by
    // the SDLNet_TCP_Open error, and the sessions folder left as the first server left it.
    ProcessResult second = run({std::to_string(port)});
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.out.rfind("# writing log to sessions/session-", 0), 0u) << second.out;
    EXPECT_NE(second.out.find("\n# listening on: " + std::to_string(port) + "\nSDLNet_TCP_Open: "),
              std::string::npos)
        << second.out;
    EXPECT_EQ(logs(), first_logs);
}

TEST_F(ServerCommandLine, RunningOutOfMemoryEndsWithStatusOne)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#endif
    // About 70 MB more than the server needs at start.
    int port = test_support::free_loopback_port();
    test_support::ChildProcess server({"prlimit", "--as=100000000", kServer, std::to_string(port)},
                                      dir_.path());
    ASSERT_TRUE(server.wait_for_output("# listening on: ", 10000)) << server.output();
    test_support::HistoryFill fill = test_support::fill_history(port, 200 << 20);
    EXPECT_FALSE(fill.ok);
    EXPECT_EQ(server.wait(10000), 1);
    const std::string last = "Exception: std::bad_alloc\n";
    std::string out = server.output();
    // Guards the substr below, which would throw on output shorter than the expected line.
    ASSERT_GE(out.size(), last.size());
    EXPECT_EQ(out.substr(out.size() - last.size()), last) << out;
}

// A launcher or a script's ">&-" may start the server with standard streams
// closed. Its log and saves then took those numbers, and the console's lines
// (peer bytes among them) went into the session's files.
TEST(ServerStreams, ClosedStandardStreamsLeaveTheSessionFilesToTheSession)
{
    // Only the dab and the message are relayed; the unknown line and the save add nothing, so both
    // files must equal this text.
    const std::string relayed = "client 1 dab 0 1 2\nclient 1 message hi\n";
    // Once with standard output closed, once with all three standard streams closed; the shell's
    // exec replaces the shell with the server, $0 being the server path and $@ the port.
    for (const std::string closing : {">&-", "<&- >&- 2>&-"}) {
        SCOPED_TRACE(closing);
        test_support::TempDir dir;
        ASSERT_EQ(mkdir((dir.path() + "/images").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((dir.path() + "/sessions").c_str(), 0755), 0);
        // The watch on images is what the wait below uses to see the save appear.
        test_support::FolderWatch images(dir.path() + "/images");
        ASSERT_TRUE(images.ok());
        const int port = test_support::free_loopback_port();
        test_support::ChildProcess server(
            {"/bin/sh", "-c", "exec \"$0\" \"$@\" " + closing, kServer, std::to_string(port)},
            dir.path());
        test_support::LineSocket painter;
        ASSERT_EQ(test_support::join_session(painter, port, kWaitMs), 1);
        ASSERT_TRUE(painter.send_all("dab 0 1 2\nnot a command\nmessage hi\nsave kept\n"));
        EXPECT_EQ(painter.read_until("message hi\n", kWaitMs), relayed);
        const std::string save = dir.path() + "/images/kept.twl";
        ASSERT_TRUE(images.wait_until(
            [&] {
                struct stat info;
                return stat(save.c_str(), &info) == 0;
            },
            kWaitMs));
        // The expected status is 128 + SIGTERM; the files are read only after the server has
        // ended.
        server.signal(SIGTERM);
        ASSERT_EQ(server.wait(kWaitMs), 128 + SIGTERM);

        // Neither the save nor the single session log may hold console lines: each holds only the
        // relayed text.
        EXPECT_EQ(test_support::read_file(save), relayed);
        const std::vector<std::string> logs = files_in(dir.path() + "/sessions");
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(test_support::read_file(dir.path() + "/sessions/" + logs[0]), relayed);
    }
}

}  // namespace
