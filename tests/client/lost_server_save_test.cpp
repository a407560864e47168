// Real clients that lose their server save their canvases: many of them at
// once into one folder, one with a large canvas and little memory to spare,
// and one whose save passes its file-size limit.
#include "tests/client/client_binary.h"
#include "tests/client/png_reader.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/running_server.h"
#include "tests/support/socket.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace client_binary;
using namespace test_support;

namespace {

// Sixteen clients start at once, each under valgrind in its run.
const int kManyStartTimeoutMs = 2 * kStartTimeoutMs;

// Clients started from one folder all search for the first free name at the
// same moment: each must still end with its own file, none with a failure.
TEST(LostServerSave, ClientsInOneFolderEachSaveUnderANameOfTheirOwn)
{
    const int kClients = 16;
    RunningServer server;
    ASSERT_TRUE(server.listening()) << server.console();
    const std::string port = std::to_string(server.port());
    TempDir dir;
    ASSERT_EQ(mkdir((dir.path() + "/images").c_str(), 0755), 0);
    std::vector<std::unique_ptr<ChildProcess>> clients;
    for (int i = 0; i < kClients; ++i)
        clients.push_back(std::make_unique<ChildProcess>(
            client_with({"-c", "300x200", "127.0.0.1", port}), dir.path(), kDummyVideo));
    // Every client is in the session once the server has counted its socket.
    ASSERT_TRUE(server.process().wait_for_output(
        "# Sockets used: " + std::to_string(kClients + 1) + "\n", kManyStartTimeoutMs))
        << server.console();
    server.process().signal(SIGKILL);

    const std::regex saved("# connection lost, canvas saved as (images/canvas-[0-9]+\\.png)\n");
    std::set<std::string> names;
    for (std::unique_ptr<ChildProcess>& client : clients) {
        EXPECT_EQ(client->wait(kManyStartTimeoutMs), 1);
        const std::string out = client->output();
        EXPECT_EQ(out.find("Couldn't write"), std::string::npos) << out;
        std::smatch match;
        if (!std::regex_search(out, match, saved)) {
            ADD_FAILURE() << "no canvas saved: " << out;
            continue;
        }
        EXPECT_TRUE(names.insert(match[1]).second) << match[1] << " named twice";
        RgbPicture png;
        EXPECT_TRUE(read_png(dir.path() + "/" + match[1].str(), png)) << match[1];
        EXPECT_EQ(png.width, 300);
        EXPECT_EQ(png.height, 200);
    }
    EXPECT_EQ(files_in(dir.path() + "/images").size(), static_cast<std::size_t>(kClients));
}

// A canvas of 8192 x 8192 pixels is 192 MB. The client may not hold much
// more than it held at start-up when its server goes away, so the save needs
// to work from the canvas itself; its PNG is written whole.
TEST(LostServerSave, ALargeCanvasIsSavedWholeWithLittleMemoryToSpare)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves far more address space than the limit leaves";
#endif
    const int kSide = 8192;
    RunningServer server;
    ASSERT_TRUE(server.listening()) << server.console();
    // A dab near the far corner, replayed to the client when it joins.
    LineSocket peer;
    ASSERT_TRUE(peer.connect(server.port(), kStartTimeoutMs));
    ASSERT_TRUE(peer.send_all("client_version 1\nstroke_begin\ndab 0 8000 8100\nstroke_end\n"
                              "set_tool end now\n"));
    TempDir dir;
    ASSERT_EQ(mkdir((dir.path() + "/images").c_str(), 0755), 0);
    const std::string size = std::to_string(kSide) + "x" + std::to_string(kSide);
    ChildProcess client(client_with({"-c", size, "127.0.0.1", std::to_string(server.port())}),
                        dir.path(), kDummyVideo);
    ASSERT_TRUE(
        client.wait_for_output("# invalid command: client 1 set_tool end now\n", kStartTimeoutMs))
        << client.output() << client.error_output();

    // What the client holds now, and a little room for libpng and zlib.
    const long long held_kb = status_kb(client.pid(), "VmSize");
    ASSERT_GT(held_kb, 0);
    const rlim_t limit = static_cast<rlim_t>(held_kb + 32 * 1024) * 1024;
    const rlimit address_space = {limit, limit};
    ASSERT_EQ(prlimit(client.pid(), RLIMIT_AS, &address_space, nullptr), 0);
    server.process().signal(SIGKILL);

    EXPECT_EQ(client.wait(kStartTimeoutMs), 1);
    const std::string port = std::to_string(server.port());
    EXPECT_EQ(client.output(), "Geometry: " + size + "\nConnecting to: 127.0.0.1:" + port +
                                   "\n# invalid command: client 1 set_tool end now\n"
                                   "# connection lost, canvas saved as images/canvas-1.png\n")
        << client.error_output();
    RgbPicture png;
    ASSERT_TRUE(read_png(dir.path() + "/images/canvas-1.png", png));
    ASSERT_EQ(png.width, kSide);
    ASSERT_EQ(png.height, kSide);
    const uint8_t* corner = png.at_pixel(0, 0);
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 3 * 255) << "the cleared canvas";
    const uint8_t* dab = png.at_pixel(8000, 8100);
    EXPECT_LT(dab[0], 255) << "the replayed dab";
}

// A file-size limit below the canvas's PNG (a white 2048 x 2048 canvas is
// about 12 KB): the save fails as on a full disk, says so and leaves no
// file, instead of the limit's signal ending the client with a cut-off PNG.
// The limit is set through a shell, which valgrind does not trace, so that
// valgrind's own log is not held to it.
TEST(LostServerSave, ASavePastTheFileSizeLimitFailsAndLeavesNoFile)
{
    RunningServer server;
    ASSERT_TRUE(server.listening()) << server.console();
    LineSocket peer;
    ASSERT_TRUE(peer.connect(server.port(), kStartTimeoutMs));
    ASSERT_TRUE(peer.send_all("client_version 1\nset_tool end now\n"));
    TempDir dir;
    ASSERT_EQ(mkdir((dir.path() + "/images").c_str(), 0755), 0);
    const std::string port = std::to_string(server.port());
    ChildProcess client(
        {"/bin/sh", "-c", "exec prlimit --fsize=8192 \"$0\" \"$@\"", kClient, "127.0.0.1", port},
        dir.path(), kDummyVideo);
    ASSERT_TRUE(
        client.wait_for_output("# invalid command: client 1 set_tool end now\n", kStartTimeoutMs))
        << client.output() << client.error_output();
    server.process().signal(SIGKILL);

    EXPECT_EQ(client.wait(kStartTimeoutMs), 1);
    EXPECT_EQ(client.output(), "Connecting to: 127.0.0.1:" + port +
                                   "\n# invalid command: client 1 set_tool end now\n"
                                   "Error: Couldn't write images/canvas-1.png\n")
        << client.error_output();
    EXPECT_TRUE(files_in(dir.path() + "/images").empty());
}

}  // namespace
