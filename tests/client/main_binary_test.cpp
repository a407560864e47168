// The real client binary's command line, start-up lines and ways to end.
#include "tests/client/client_binary.h"
#include "tests/client/client_help_text.h"
#include "tests/client/paint_reference.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/running_server.h"
#include "tests/support/socket.h"
#include "tests/support/terminal_text_cases.h"
#include "tintwell_version.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace client_binary;
using namespace test_support;

namespace {

// With this driver SDL_Init fails, so anything that reaches SDL shows as
// "SDL_Init: " and status 1.
const std::vector<std::string> kNoSdl = {"SDL_VIDEODRIVER=no-such-driver"};

std::string offline_line(const std::string& program)
{
    return "# use '" + program + " HOSTNAME PORT' to connect a networking session\n";
}

const std::string kGeometryError =
    "Exception: Geometry option '-g' requires argument of type {WIDTH}x{HEIGHT}\n";
const std::string kCanvasError =
    "Exception: Canvas option '-c' requires argument of type {WIDTH}x{HEIGHT}\n";

std::string port_error(const std::string& text)
{
    return "Exception: invalid port '" + text + "': not a number from 1 to 65535\n";
}

TEST(ClientHelp, PrintsHelpWithoutStartingSdl)
{
    TempDir dir;
    for (const char* option : {"-h", "--help"}) {
        ProcessResult r = run_process(client_with({option}), dir.path(), kStartTimeoutMs, kNoSdl);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_EQ(r.out, client_help_text(kClient)) << option;
        EXPECT_EQ(r.err, "") << option;
    }
}

TEST(ClientHelp, ProgramNameIsArgvZeroAsTyped)
{
    // Started by a relative name from the binary's own folder.
    std::string folder = kClient.substr(0, kClient.rfind('/'));
    std::string name = "./" + kClient.substr(kClient.rfind('/') + 1);
    ProcessResult r = run_process({name, "-h"}, folder, kStartTimeoutMs, kNoSdl);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, client_help_text(name));
}

TEST(ClientHelp, VersionThenHelp)
{
    TempDir dir;
    ProcessResult r = run_process(client_with({"-v", "-h"}), dir.path(), kStartTimeoutMs, kNoSdl);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Tintwell " TINTWELL_VERSION "\n" + client_help_text(kClient));
}

// Every case ends before SDL starts (kNoSdl would show "SDL_Init: ").
struct EarlyEndCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EarlyEndCase& c, std::ostream* os)
{
    *os << c.name;
}

const EarlyEndCase kEarlyEnds[] = {
    {"GeometryWithoutHeight", {"-g", "1024"}, 1, kGeometryError},
    {"GeometryWithoutWidth", {"-g", "x600"}, 1, kGeometryError},
    {"GeometryNotANumber", {"--geometry=axb"}, 1, kGeometryError},
    {"GeometryZeroWidth", {"-g", "0x600"}, 1, kGeometryError},
    {"GeometryNegativeHeight", {"-g", "800x-1"}, 1, kGeometryError},
    {"CanvasWithoutHeight", {"-c", "512"}, 1, kCanvasError},
    {"CanvasZero", {"--canvas", "0x0"}, 1, kCanvasError},
    {"GoodGeometryThenBadCanvas",
     {"-g", "800x600", "-c", "bad"},
     1,
     "Geometry: 800x600\n" + kCanvasError},
    {"BadGeometryBeforeHelp", {"-g", "bad", "-h"}, 1, kGeometryError},
    {"InvalidLetter", {"-q"}, 1, "Exception: invalid option -- q\n"},
    {"InvalidLetterInCluster", {"-fq"}, 1, "Exception: invalid option -- q\n"},
    {"LetterArgumentMissing", {"-g"}, 1, "Exception: option requires an argument -- g\n"},
    {"LetterArgumentInsideCluster",
     {"-gf", "1x1"},
     1,
     "Exception: option requires an argument -- g\n"},
    {"UnknownLongName", {"--geom=1x1"}, 1, "Exception: unrecognized option '--geom=1x1'\n"},
    {"LongArgumentMissing", {"--canvas"}, 1, "Exception: option '--canvas' requires an argument\n"},
    {"ThirdArgument", {"host", "4711", "extra"}, 1, "Invalide argument extra\n"},
    {"ThirdArgumentAfterMarker", {"host", "-f", "1", "--", "-x"}, 1, "Invalide argument -x\n"},
    {"ThirdArgumentAfterVersion",
     {"-v", "a", "b", "c", "d"},
     1,
     "Tintwell " TINTWELL_VERSION "\nInvalide argument c\n"},
    {"ParseErrorBeforeThirdArgument", {"a", "b", "c", "-q"}, 1, "Exception: invalid option -- q\n"},
    // Read as atoi reads them, these connected to 4464, 0, 0 and 4711.
    {"PortAboveRange", {"127.0.0.1", "70000"}, 1, port_error("70000")},
    {"PortZero", {"127.0.0.1", "0"}, 1, port_error("0")},
    {"PortOfLetters", {"127.0.0.1", "abc"}, 1, port_error("abc")},
    {"PortWithTrailingLetters", {"127.0.0.1", "4711abc"}, 1, port_error("4711abc")},
    {"PortAfterGeometry",
     {"-g", "640x480", "host", "65536"},
     1,
     "Geometry: 640x480\n" + port_error("65536")},
};

class ClientEarlyEnd : public ::testing::TestWithParam<EarlyEndCase> {};

TEST_P(ClientEarlyEnd, PrintsAndEndsBeforeSdl)
{
    const EarlyEndCase& c = GetParam();
    TempDir dir;
    ProcessResult r = run_process(client_with(c.args), dir.path(), kStartTimeoutMs, kNoSdl);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Client, ClientEarlyEnd, ::testing::ValuesIn(kEarlyEnds),
                         [](const ::testing::TestParamInfo<EarlyEndCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ClientHelp, HelpEndsTheWalkBeforeLaterResults)
{
    TempDir dir;
    ProcessResult r = run_process(client_with({"-g", "640x480", "-h", "a", "b", "c", "-g", "x"}),
                                  dir.path(), kStartTimeoutMs, kNoSdl);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Geometry: 640x480\n" + client_help_text(kClient));
}

TEST(ClientStartup, NoArgumentsRunsOfflineUntilKilled)
{
    TempDir dir;
    ChildProcess client({kClient}, dir.path(), kDummyVideo);
    ASSERT_TRUE(client.wait_for_output("\n", kStartTimeoutMs)) << client.error_output();
    EXPECT_EQ(client.output(), offline_line(kClient));
    // Still looping a while later.
    EXPECT_EQ(client.wait(500), -1);
    client.signal(SIGKILL);
    EXPECT_EQ(client.wait(kStartTimeoutMs), 128 + SIGKILL);
    EXPECT_EQ(client.output(), offline_line(kClient));
}

TEST(ClientStartup, GeometryLinesThenVersionThenOffline)
{
    TempDir dir;
    ChildProcess client(client_with({"-g", "1024x768x", "--canvas=512x256", "-v", "-f", "-w"}),
                        dir.path(), kDummyVideo);
    ASSERT_TRUE(client.wait_for_output("# use", kStartTimeoutMs)) << client.error_output();
    ASSERT_TRUE(client.wait_for_output("session\n", kStartTimeoutMs));
    EXPECT_EQ(client.output(), "Geometry: 1024x768\nGeometry: 512x256\nTintwell " TINTWELL_VERSION
                               "\n" +
                                   offline_line(kClient));
    EXPECT_TRUE(client.running());
}

TEST(ClientStartup, SdlQuitEndsWithStatusZero)
{
    // SDL turns SIGTERM into an SDL_QUIT event; the loop must end on it.
    TempDir dir;
    ChildProcess client({kClient}, dir.path(), kDummyVideo);
    ASSERT_TRUE(client.wait_for_output("session\n", kStartTimeoutMs)) << client.error_output();
    client.signal(SIGTERM);
    EXPECT_EQ(client.wait(kStartTimeoutMs), 0);
}

TEST(ClientStartup, FailedSdlInitEndsWithStatusOne)
{
    TempDir dir;
    ProcessResult r = run_process({kClient}, dir.path(), kStartTimeoutMs, kNoSdl);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("SDL_Init: ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.out.find("# use"), std::string::npos);
}

TEST(ClientStartup, FailedVideoModeEndsWithStatusOne)
{
    // The dummy driver cannot allocate a frame buffer this size.
    // Under AddressSanitizer the failed allocation must come back as null.
    std::string asan = "ASAN_OPTIONS=";
    if (const char* existing = std::getenv("ASAN_OPTIONS"))
        asan += std::string(existing) + ":";
    asan += "allocator_may_return_null=1";
    TempDir dir;
    ProcessResult r = run_process(client_with({"-g", "2000000000x2"}), dir.path(), kStartTimeoutMs,
                                  {"SDL_VIDEODRIVER=dummy", asan});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("Geometry: 2000000000x2\nSDL_SetVideoMode: ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find("# use"), std::string::npos);
}

// A window larger than SDL 1.2 can describe: its 16-bit pitch and int-sized
// frame buffer wrapped, and the dummy driver wrote past a 4-byte buffer
// (-g 1073741825x1). Such sizes now end the client like any failed video mode.
TEST(ClientStartup, WindowSizesSdlCannotHoldEndWithStatusOne)
{
    const char* const sizes[] = {"1073741825x1", "16384x16", "16x16384", "2147483647x2147483647"};
    for (const char* size : sizes) {
        TempDir dir;
        ProcessResult r = run_process(client_with({"-g", size}), dir.path(), 20000, kDummyVideo);
        EXPECT_FALSE(r.timed_out) << size;
        EXPECT_EQ(r.status, 1) << size << "\n" << r.err;
        EXPECT_EQ(r.out, "Geometry: " + std::string(size) +
                             "\nSDL_SetVideoMode: Width or height is too large\n")
            << size;
    }
}

TEST(ClientStartup, DisplayTooSmallForThePanelIsRefused)
{
    struct Case {
        const char* geometry;
        int status;
        const char* line;
    };
    const Case cases[] = {
        {"195x600", 1, "Display 195x600 is too small for the panel, it needs at least 196x424\n"},
        {"800x423", 1, "Display 800x423 is too small for the panel, it needs at least 196x424\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.geometry);
        TempDir dir;
        const ProcessResult r =
            run_process(client_with({"-g", c.geometry}), dir.path(), kStartTimeoutMs, kDummyVideo);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, std::string("Geometry: ") + c.geometry + "\n" + c.line);
    }
}

// A canvas whose surface still fits under a 1000 MB address space but whose
// two 256 MB coverage buffers do not: the allocation throws std::bad_alloc
// during start-up, and the client must not end as if it had succeeded. The
// limit is set by a shell, which valgrind does not trace, so the client runs
// natively there too.
TEST(ClientStartup, FailedAllocationEndsWithStatusOne)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
    TempDir dir;
    ProcessResult r =
        run_process({"/bin/sh", "-c", "ulimit -v 1024000 && exec \"$0\" -c 16000x16000", kClient},
                    dir.path(), kStartTimeoutMs, kDummyVideo);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, "Geometry: 16000x16000\nException: std::bad_alloc\n") << r.err;
    EXPECT_EQ(r.status, 1);
}

TEST(ClientStartup, PlusAndLeadingZerosConnectToThePortTheyName)
{
    test_support::RunningServer server;
    ASSERT_TRUE(server.listening()) << server.console();
    const std::string port = std::to_string(server.port());
    TempDir dir;
    std::vector<std::unique_ptr<ChildProcess>> clients;
    for (const std::string& text : {"+" + port, "0" + port}) {
        clients.push_back(std::make_unique<ChildProcess>(client_with({"127.0.0.1", text}),
                                                         dir.path(), kDummyVideo));
        ASSERT_TRUE(clients.back()->wait_for_output("\n", kStartTimeoutMs))
            << clients.back()->error_output();
        EXPECT_EQ(clients.back()->output(), "Connecting to: 127.0.0.1:" + port + "\n") << text;
        // Both stay connected: the second is the server's third socket.
        const std::string used = std::to_string(clients.size() + 1);
        EXPECT_TRUE(server.console_shows("# Sockets used: " + used + "\n")) << text;
    }
    for (const std::unique_ptr<ChildProcess>& client : clients)
        EXPECT_TRUE(client->running());
}

// A server that goes away costs no client its picture: the client saves its
// canvas as F5 would, names the file, and ends with status 1.
TEST(ClientEnd, LostServerSavesTheCanvasFirst)
{
    test_support::RunningServer server;
    ASSERT_TRUE(server.listening()) << server.console();
    const int port = server.port();
    LineSocket painter;
    ASSERT_TRUE(painter.connect(port, kStartTimeoutMs));
    ASSERT_TRUE(painter.send_all("client_version 1\nstroke_begin\ndab 0 30 40\ndab 0 150 90\n"
                                 "stroke_end\nset_tool\n"));

    TempDir dir;
    mkdir((dir.path() + "/images").c_str(), 0755);
    write_file(dir.path() + "/images/canvas-1.png", "someone else's");
    // A dangling link takes its name too: nothing is written through it.
    ASSERT_EQ(symlink("../outside.png", (dir.path() + "/images/canvas-2.png").c_str()), 0);
    ChildProcess client(client_with({"-c", "200x150", "127.0.0.1", std::to_string(port)}),
                        dir.path(), kDummyVideo);
    // The session has been replayed up to its last line.
    ASSERT_TRUE(client.wait_for_output("# invalid command: client 1 set_tool\n", kStartTimeoutMs))
        << client.output() << client.error_output();
    server.process().signal(SIGKILL);
    EXPECT_EQ(client.wait(kStartTimeoutMs), 1);
    EXPECT_EQ(client.output(),
              "Geometry: 200x150\nConnecting to: 127.0.0.1:" + std::to_string(port) +
                  "\n# invalid command: client 1 set_tool\n"
                  "# connection lost, canvas saved as images/canvas-3.png\n");

    ReferencePicture expected(200, 150);
    Brush brush;
    expected.paint(make_stroke({{30, 40}, {150, 90}}), brush);
    const DecodedImage png = decode_png(dir.path() + "/images/canvas-3.png", dir.path());
    ASSERT_TRUE(png.ok);
    EXPECT_TRUE(png.rgb == expected.rgb()) << "the saved picture is not the session's";
    EXPECT_EQ(read_file(dir.path() + "/images/canvas-1.png"), "someone else's");
    struct stat entry;
    EXPECT_NE(lstat((dir.path() + "/outside.png").c_str(), &entry), 0) << "saved through a link";
    ASSERT_EQ(lstat((dir.path() + "/images/canvas-2.png").c_str(), &entry), 0);
    EXPECT_TRUE(S_ISLNK(entry.st_mode));
}

// Relayed bytes reach the client's terminal only as escapes: an ESC sequence in
// an invalid line set the terminal's title and colours, a CR overwrote the
// start of the line. Chat goes to the window's console only.
TEST(ClientEnd, PeerBytesReachTheTerminalAsEscapes)
{
    test_support::RunningServer server;
    ASSERT_TRUE(server.listening()) << server.console();
    LineSocket peer;
    ASSERT_TRUE(peer.connect(server.port(), kStartTimeoutMs));
    ASSERT_TRUE(peer.send_all("client_version 1\n"));
    TempDir dir;
    ChildProcess client(client_with({"127.0.0.1", std::to_string(server.port())}), dir.path(),
                        kDummyVideo);
    // Whenever the client's handshake arrives, the history brings it these.
    ASSERT_TRUE(peer.send_all("message \x1b[2J\x1b]0;owned\x07 chat\rdel\x7f\n"
                              "set_tool \x1b]0;owned\x07 \x1b[41mred\rdel\x7f\n"
                              "set_brush \x1b[31mink\r.png\n"
                              "set_tool end now\n"));
    ASSERT_TRUE(
        client.wait_for_output("# invalid command: client 1 set_tool end now\n", kStartTimeoutMs))
        << client.output();
    const std::string port = std::to_string(server.port());
    EXPECT_EQ(
        client.output(),
        "Connecting to: 127.0.0.1:" + port +
            "\n"
            "# invalid command: client 1 set_tool \\x1b]0;owned\\x07 \\x1b[41mred\\x0ddel\\x7f\n"
            "# ERROR: Couldn't load file \\x1b[31mink\\x0d.png\n"
            "# invalid command: client 1 set_tool end now\n");
}

// Every case of the rule in a relayed line that the client refuses, C1
// controls among them: CSI 2J written in UTF-8 would clear the terminal.
TEST(ClientEnd, PeerBytesReachTheTerminalOnlyAsTheTerminalRuleShowsThem)
{
    test_support::RunningServer server;
    ASSERT_TRUE(server.listening()) << server.console();
    LineSocket peer;
    ASSERT_TRUE(peer.connect(server.port(), kStartTimeoutMs));
    std::string lines = "client_version 1\n";
    std::string expected;
    for (const TerminalTextCase& c : kTerminalTextCases) {
        // A feed ends the line, and "set_tool 1 " alone is a valid line.
        if (c.bytes.empty() || c.bytes.find('\n') != std::string::npos)
            continue;
        lines += "set_tool 1 " + c.bytes + "\n";
        expected += "# invalid command: client 1 set_tool 1 " + c.shown + "\n";
    }
    ASSERT_TRUE(peer.send_all(lines + "set_tool end now\n"));
    TempDir dir;
    ChildProcess client(client_with({"127.0.0.1", std::to_string(server.port())}), dir.path(),
                        kDummyVideo);
    ASSERT_TRUE(
        client.wait_for_output("# invalid command: client 1 set_tool end now\n", kStartTimeoutMs))
        << client.output();
    EXPECT_EQ(client.output(), "Connecting to: 127.0.0.1:" + std::to_string(server.port()) + "\n" +
                                   expected + "# invalid command: client 1 set_tool end now\n");
}

// Started with an empty argument vector there is no program name: the client
// runs as usual and names no program in its offline line.
TEST(ClientStartup, ArgcZeroIsHarmless)
{
    TempDir dir;
    std::string out_path = dir.path() + "/out.txt";
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string(*e).rfind("SDL_VIDEODRIVER=", 0) != 0)
            env_strings.push_back(*e);
    }
    env_strings.push_back("SDL_VIDEODRIVER=dummy");
    std::vector<char*> envp;
    for (std::string& s : env_strings)
        envp.push_back(&s[0]);
    envp.push_back(nullptr);
    char* no_args[] = {nullptr};
    int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(out_fd, 0);

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out_fd, 1);
        execve(kClient.c_str(), no_args, envp.data());
        _exit(127);
    }
    close(out_fd);

    bool seen = false;
    for (int waited = 0; waited < kStartTimeoutMs && !seen; waited += 10) {
        seen = read_file(out_path).find('\n') != std::string::npos;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int raw = 0;
    pid_t ended = waitpid(pid, &raw, WNOHANG);
    kill(pid, SIGKILL);
    if (ended == 0)
        waitpid(pid, &raw, 0);
    EXPECT_EQ(ended, 0) << "the client ended early";
    EXPECT_EQ(read_file(out_path), offline_line(""));
}

}  // namespace
