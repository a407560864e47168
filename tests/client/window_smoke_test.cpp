// The real client in a real window on a private X server.
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/xvfb.h"

#include <signal.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace test_support;

namespace {

const std::string kClient = TINTWELL_CLIENT_PATH;
const std::string kOfflineCaption = "Tintwell - offline mode";
// Bounds only: under valgrind on a busy machine a window can take half a minute.
const int kWindowTimeoutMs = 45000;

// "WIDTHxHEIGHT" of a window, as xdotool reports it.
std::string window_size(const std::string& display, const std::string& id)
{
    ProcessResult r =
        run_process({"xdotool", "getwindowgeometry", id}, "", 10000, {"DISPLAY=" + display});
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::string::size_type at = line.find("Geometry: ");
        if (at != std::string::npos)
            return line.substr(at + 10);
    }
    return "";
}

// How many visible windows, the root included, cover the whole display.
int display_sized_windows(const std::string& display)
{
    ProcessResult r = run_process({"xdotool", "search", "--onlyvisible", "--name", ""}, "", 10000,
                                  {"DISPLAY=" + display});
    std::istringstream ids(r.out);
    std::string id;
    int count = 0;
    while (ids >> id) {
        if (window_size(display, id) == "1280x1024")
            ++count;
    }
    return count;
}

class WindowSmoke : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No skipping: CI installs Xvfb, and a missing one must show.
        ASSERT_TRUE(xvfb.ok()) << "Xvfb could not be started";
    }

    std::vector<std::string> env() const
    {
        std::vector<std::string> e = xvfb.env();
        e.push_back("SDL_AUDIODRIVER=dummy");
        return e;
    }

    Xvfb xvfb;
    TempDir dir;
};

TEST_F(WindowSmoke, OfflineWindowAppearsKeepsRunningAndClosesCleanly)
{
    ChildProcess client({kClient}, dir.path(), env());
    std::string id = find_window(xvfb.display(), kOfflineCaption, kWindowTimeoutMs);
    ASSERT_NE(id, "") << client.output() << client.error_output();
    EXPECT_EQ(window_size(xvfb.display(), id), "800x600");

    EXPECT_EQ(client.wait(500), -1) << client.output() << client.error_output();
    EXPECT_EQ(find_window(xvfb.display(), kOfflineCaption, 1000), id);

    ASSERT_TRUE(close_window(xvfb.display(), id));
    EXPECT_EQ(client.wait(kWindowTimeoutMs), 0) << client.output() << client.error_output();
    EXPECT_EQ(client.output(),
              "# use '" + kClient + " HOSTNAME PORT' to connect a networking session\nQuitting\n");
}

TEST_F(WindowSmoke, GeometryOptionSizesTheWindow)
{
    ChildProcess client({kClient, "-f", "-w", "-g", "640x480"}, dir.path(), env());
    std::string id = find_window(xvfb.display(), kOfflineCaption, kWindowTimeoutMs);
    ASSERT_NE(id, "") << client.output() << client.error_output();
    EXPECT_EQ(window_size(xvfb.display(), id), "640x480");
    EXPECT_TRUE(client.running());
}

}  // namespace

// In full screen SDL covers the display with a window of its own besides the
// captioned one; the last of -f and -w decides.
TEST_F(WindowSmoke, LastOfFullscreenAndWindowWins)
{
    struct Case {
        std::vector<std::string> options;
        int covering_windows;  // the root, plus SDL's full-screen window
    };
    const Case cases[] = {{{"-w", "-f"}, 2}, {{"-f", "-w"}, 1}, {{"--fullscreen"}, 2}, {{}, 1}};
    for (const Case& c : cases) {
        std::vector<std::string> argv = {kClient, "-g", "640x480"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        ChildProcess client(argv, dir.path(), env());
        std::string id = find_window(xvfb.display(), kOfflineCaption, kWindowTimeoutMs);
        ASSERT_NE(id, "") << client.output() << client.error_output();
        // Give SDL's mapping of its windows time to settle.
        EXPECT_EQ(client.wait(300), -1);
        EXPECT_EQ(display_sized_windows(xvfb.display()), c.covering_windows)
            << testing::PrintToString(c.options);
        client.signal(SIGKILL);
        client.wait(kWindowTimeoutMs);
        // The next case needs this window gone; the server drops it soon after.
        bool gone = false;
        for (int tries = 0; tries < 100 && !gone; ++tries) {
            gone = find_window(xvfb.display(), kOfflineCaption, 0).empty();
        }
        ASSERT_TRUE(gone);
    }
}
