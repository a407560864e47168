// The test helpers themselves: every other test relies on their waits and
// kills being right.
#include "tests/support/files.h"
#include "tests/support/flags.h"
#include "tests/support/process.h"
#include "tests/support/socket.h"
#include "tests/support/xvfb.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace test_support;

TEST(RunProcess, CapturesBothStreamsAndStatus)
{
    // Exit status 3 and the two streams are captured separately.
    ProcessResult r = run_process({"sh", "-c", "echo out; echo err >&2; exit 3"});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "out\n");
    EXPECT_EQ(r.err, "err\n");
}

TEST(RunProcess, UsesWorkingDirectoryAndExtraEnvironment)
{
    TempDir dir;
    // Runs in dir with both variables added to the environment.
    ProcessResult r = run_process({"sh", "-c", "pwd; echo \"$TW_A $HOME_SET\""}, dir.path(), 10000,
                                  {"TW_A=first", "HOME_SET=yes"});
    EXPECT_EQ(r.out, dir.path() + "\nfirst yes\n");
    // TW_B is listed twice; the later value wins.
    ProcessResult replaced =
        run_process({"sh", "-c", "echo $TW_B"}, "", 10000, {"TW_B=old", "TW_B=new"});
    EXPECT_EQ(replaced.out, "new\n");
}

TEST(RunProcess, StdinIsEmpty)
{
    // cat reads stdin to EOF, so an empty stdin lets it exit at once instead of waiting out the
    // timeout.
    ProcessResult r = run_process({"cat"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST(RunProcess, KillsOnTimeOut)
{
    auto start = std::chrono::steady_clock::now();
    ProcessResult r = run_process({"sleep", "30"}, "", 200);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(r.timed_out);
    // A killed run reports 128 plus the signal, as a shell does.
    EXPECT_EQ(r.status, 128 + SIGKILL);
    EXPECT_LT(took, std::chrono::seconds(10));
}

TEST(RunProcess, MissingProgramExits127)
{
    // A program that cannot be started reports 127, as a shell does for "not found".
    ProcessResult r = run_process({"/nonexistent/program"});
    EXPECT_EQ(r.status, 127);
}

TEST(ChildProcess, WaitsForOutputAndReportsSignal)
{
    // exec makes sleep the child itself, so SIGTERM reaches it directly and the status is 128 +
    // SIGTERM.
    ChildProcess child({"sh", "-c", "echo ready; exec sleep 30"});
    ASSERT_TRUE(child.wait_for_output("ready", 5000));
    EXPECT_TRUE(child.running());
    // -1 means the child is still running when the 50 ms wait ends.
    EXPECT_EQ(child.wait(50), -1);
    child.signal(SIGTERM);
    EXPECT_EQ(child.wait(5000), 128 + SIGTERM);
    EXPECT_FALSE(child.running());
}

TEST(ChildProcess, WaitForOutputGivesUpWhenTheProcessEnds)
{
    ChildProcess child({"sh", "-c", "echo something; echo else >&2"});
    // The child ends before the needle appears, so the wait returns false instead of running out
    // its 5 s.
    EXPECT_FALSE(child.wait_for_output("never", 5000));
    EXPECT_EQ(child.wait(5000), 0);
    EXPECT_EQ(child.output(), "something\n");
    EXPECT_EQ(child.error_output(), "else\n");
}

TEST(ChildProcess, DestructorKillsTheProcess)
{
    pid_t pid;
    {
        ChildProcess child({"sleep", "30"});
        pid = child.pid();
        // Signal 0 only checks that the pid exists.
        EXPECT_EQ(kill(pid, 0), 0);
    }
    // Reaped as well as killed: the pid no longer names a process of ours.
    EXPECT_NE(kill(pid, 0), 0);
}

TEST(Files, TempDirHoldsFilesAndIsRemoved)
{
    std::string path;
    {
        TempDir dir;
        path = dir.path();
        // The embedded NUL checks that writing and reading keep every byte.
        write_file(path + "/a.bin", std::string("x\0y", 3));
        EXPECT_EQ(read_file(path + "/a.bin"), std::string("x\0y", 3));
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(Files, WorkingFolderGoesBackWhenItGoes)
{
    char before[PATH_MAX];
    ASSERT_TRUE(getcwd(before, sizeof before));
    TempDir dir;
    {
        WorkingFolder in_dir(dir.path());
        write_file("here.txt", "x");
        EXPECT_EQ(read_file(dir.path() + "/here.txt"), "x");
    }
    char after[PATH_MAX];
    ASSERT_TRUE(getcwd(after, sizeof after));
    EXPECT_STREQ(after, before);
    // A missing folder throws, and the working folder stays where it was.
    EXPECT_THROW(WorkingFolder(dir.path() + "/missing"), std::runtime_error);
    ASSERT_TRUE(getcwd(after, sizeof after));
    EXPECT_STREQ(after, before);
}

TEST(Files, LoadAverageIsThatOfTheLastMinute)
{
    // The kernel renews the figure every 5 s: compare only between two
    // readings that agree.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string before = read_file("/proc/loadavg");
        const double load = load_average();
        const std::string after = read_file("/proc/loadavg");
        // The first field is the one-minute figure; retry if it changed between the two reads.
        if (before.substr(0, before.find(' ')) != after.substr(0, after.find(' ')))
            continue;
        EXPECT_GE(load, 0.0);
        // Exact equality, since both sides parse the same text.
        EXPECT_EQ(load, std::atof(before.c_str()));
        return;
    }
    ADD_FAILURE() << "the load average kept changing";
}

TEST(Sockets, FreePortCanBeListenedOnAndTalkedTo)
{
    int port = free_loopback_port();
    ASSERT_GT(port, 0);
    LoopbackListener listener(port);
    ASSERT_TRUE(listener.ok());
    EXPECT_EQ(listener.port(), port);

    LineSocket client;
    ASSERT_TRUE(client.connect(port, 2000));
    int peer = listener.accept(2000);
    ASSERT_GE(peer, 0);

    ASSERT_TRUE(client.send_all("hello\n"));
    char buffer[16] = {};
    EXPECT_EQ(recv(peer, buffer, sizeof buffer, 0), 6);
    EXPECT_STREQ(buffer, "hello\n");

    const char reply[] = "one\ntwo\nthree";
    // sizeof counts the terminating NUL, so 1 is subtracted. "three" is sent without a newline.
    send(peer, reply, sizeof reply - 1, 0);
    EXPECT_EQ(client.read_until("\n", 2000), "one\n");
    EXPECT_EQ(client.read_until("\n", 2000), "two\n");
    // No newline follows "three", so read_for returns it once the 100 ms pass.
    EXPECT_EQ(client.read_for(100), "three");
    EXPECT_FALSE(client.closed_by_peer(50));

    send(peer, "tail", 4, 0);
    close(peer);
    // closed_by_peer reads "tail" into the buffer before it sees EOF; read_until then returns it
    // even though no newline came.
    EXPECT_TRUE(client.closed_by_peer(2000));
    EXPECT_EQ(client.read_until("\n", 100), "tail");
}

TEST(Sockets, ListenerOnAPortTheKernelPicksAcceptsOrGivesUp)
{
    LoopbackListener listener;
    ASSERT_TRUE(listener.ok());
    ASSERT_GT(listener.port(), 0);
    // A second listener on a port already in use fails.
    EXPECT_FALSE(LoopbackListener(listener.port()).ok()) << "the port is taken";

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(listener.accept(100), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    LineSocket client;
    ASSERT_TRUE(client.connect(listener.port(), 2000));
    int peer = listener.accept(2000);
    ASSERT_GE(peer, 0);
    close(peer);
    EXPECT_TRUE(client.closed_by_peer(2000));
}

TEST(Sockets, ConnectGivesUpWhenNothingListens)
{
    int port = free_loopback_port();
    LineSocket client;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.connect(port, 200));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(Sockets, JoinSessionHandshakesAndReadsTheIdOfTheGreeting)
{
    LoopbackListener listener;
    ASSERT_TRUE(listener.ok());
    LineSocket client;
    std::thread server([&listener] {
        int peer = listener.accept(2000);
        if (peer < 0)
            return;
        // A 2 s receive timeout keeps the server thread from blocking forever if the handshake
        // never comes.
        timeval bound{2, 0};
        setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        // Exactly the length of "client_version 1\n". Any other handshake gets id 1, so getting 42
        // proves the right one was sent.
        char handshake[17] = {};
        std::size_t got = 0;
        while (got < sizeof handshake) {
            ssize_t n = recv(peer, handshake + got, sizeof handshake - got, 0);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        const std::string reply = std::string(handshake, got) == "client_version 1\n"
                                      ? "version 0\nyour_id 42\nclient 1 dab 1 2 3\n"
                                      : "version 0\nyour_id 1\n";
        send(peer, reply.data(), reply.size(), 0);
        close(peer);
    });
    EXPECT_EQ(join_session(client, listener.port(), 2000, 4096), 42);
    server.join();
    int buffer = 0;
    int plain_buffer = 0;
    socklen_t size = sizeof buffer;
    ASSERT_EQ(getsockopt(client.fd(), SOL_SOCKET, SO_RCVBUF, &buffer, &size), 0);
    LineSocket plain;
    ASSERT_TRUE(plain.connect(listener.port(), 2000));
    ASSERT_EQ(getsockopt(plain.fd(), SOL_SOCKET, SO_RCVBUF, &plain_buffer, &size), 0);
    // 4096 was requested, so the buffer is smaller than a default socket's. size still holds
    // sizeof(int) from the first call.
    EXPECT_LT(buffer, plain_buffer) << "the receive buffer asked for is set";
    // The session line sent after the greeting is still waiting in the client's buffer.
    EXPECT_EQ(client.read_until("\n", 2000), "client 1 dab 1 2 3\n") << "the session stays unread";
}

TEST(Sockets, JoinSessionGivesZeroWithoutAGreeting)
{
    LoopbackListener listener;
    ASSERT_TRUE(listener.ok());
    std::thread server([&listener] {
        int peer = listener.accept(2000);
        if (peer < 0)
            return;
        // A version line alone carries no id, so join_session gives 0.
        send(peer, "version 0\n", 10, 0);
        close(peer);
    });
    LineSocket client;
    EXPECT_EQ(join_session(client, listener.port(), 2000), 0);
    server.join();
    // Nothing listens on a free port, so the connect fails within 200 ms and the result is 0.
    EXPECT_EQ(join_session(client, free_loopback_port(), 200), 0);
}

TEST(Flags, TakesTheLastValueAndLeavesTheOtherArguments)
{
    std::string words[] = {"bench", "--seconds=5", "--benchmark_filter=x", "--seconds=300",
                           "--second=1"};
    char* argv[] = {&words[0][0], &words[1][0], &words[2][0], &words[3][0], &words[4][0]};
    int argc = 5;
    // Both --seconds entries are removed, leaving argc 3, and the last value wins.
    EXPECT_EQ(take_flag(argc, argv, "seconds", "60"), "300");
    ASSERT_EQ(argc, 3);
    EXPECT_STREQ(argv[1], "--benchmark_filter=x");
    EXPECT_STREQ(argv[2], "--second=1");
    // Once the flag is gone the default is returned and argc is left as it is.
    EXPECT_EQ(take_flag(argc, argv, "seconds", "60"), "60");
    EXPECT_EQ(argc, 3);
}

TEST(Flags, ReadsListsOfWholeNumbersOnly)
{
    EXPECT_EQ(int_list("5,15,28"), (std::vector<int>{5, 15, 28}));
    EXPECT_EQ(int_list("7"), (std::vector<int>{7}));
    EXPECT_TRUE(int_list("").empty());
    EXPECT_TRUE(int_list("5,,28").empty());
    EXPECT_TRUE(int_list("5,x").empty());
    EXPECT_TRUE(int_list("5,").empty());
    EXPECT_TRUE(int_list("1.5").empty());
    // Past the range it would come back as some other number.
    EXPECT_TRUE(int_list("5,4294967301").empty());
    EXPECT_TRUE(int_list("99999999999999999999").empty());
}

TEST(Xvfb, TwoServersGetTheirOwnDisplays)
{
    std::string first_display;
    {
        // Two servers run at once: one at the default size and one at 640 x 480.
        Xvfb first;
        Xvfb second(640, 480);
        ASSERT_TRUE(first.ok()) << "Xvfb is required for the window tests";
        ASSERT_TRUE(second.ok());
        EXPECT_NE(first.display(), second.display());
        EXPECT_EQ(first.env(),
                  (std::vector<std::string>{"DISPLAY=" + first.display(), "SDL_VIDEODRIVER=x11"}));
        EXPECT_TRUE(xdotool(second.display(), {"getdisplaygeometry"}));
        // Nothing has that name, so "" comes back after 200 ms.
        EXPECT_EQ(find_window(first.display(), "no such window", 200), "");
        first_display = first.display();
    }
    // Both servers are gone: xdotool can no longer reach the display.
    EXPECT_FALSE(xdotool(first_display, {"getdisplaygeometry"}));
}
