// The real tintwell-server's session files under hostile conditions: killed
// in the middle of a save, links planted at the names it would write, and a
// file-size limit, a flood of clears. No file is ever left half-written under
// its name, nothing is written through a link, no empty log is left behind, and
// serving goes on after every failed write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "tests/server/server_fixture.h"
#include "tests/support/files.h"
#include "tests/support/folder_watch.h"
#include "tests/support/history_filler.h"

namespace {

using test_support::FolderWatch;
using test_support::read_file;

bool exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string link_target(const std::string& path)
{
    char target[4096];
    ssize_t n = readlink(path.c_str(), target, sizeof target);
    return n < 0 ? "" : std::string(target, static_cast<std::size_t>(n));
}

// A server with a history large enough that writing it takes a while, small
// enough for valgrind, a client that asks for saves, and a watch on images/.
class LargeSaveTest : public ::testing::Test {
protected:
    LargeSaveTest() : images(server.path("images")), watch(images) {}
    void SetUp() override
    {
        ASSERT_TRUE(server.listening()) << server.console();
        fill = test_support::fill_history(server.port(), 64 << 20);
        ASSERT_TRUE(fill.ok);
        ASSERT_TRUE(saver.join(server, 0, false));
        ASSERT_TRUE(watch.ok());
    }

    RunningServer server;
    test_support::HistoryFill fill;
    RawClient saver;
    const std::string images;
    FolderWatch watch;
};

TEST_F(LargeSaveTest, ServerKilledDuringASaveLeavesNoTruncatedFileUnderItsName)
{
    ASSERT_TRUE(saver.socket.send_all("save big\n"));

    // The kill lands as soon as any file in images/ has some of the save,
    // but not all of it.
    auto partly_saved = [&] {
        for (const std::string& name : files_in(images)) {
            struct stat info;
            if (lstat((images + "/" + name).c_str(), &info) == 0 && info.st_size > 0 &&
                static_cast<std::size_t>(info.st_size) < fill.bytes) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(watch.wait_until(partly_saved, kWaitMs)) << "the save was never seen in progress";
    server.process().signal(SIGKILL);
    ASSERT_EQ(server.process().wait(kWaitMs), 128 + SIGKILL);
    struct stat info;
    if (lstat(server.path("images/big.twl").c_str(), &info) == 0) {
        EXPECT_EQ(static_cast<std::size_t>(info.st_size), fill.bytes);
    }
}

// Another program (a second server started from the same folder) creates the
// name chosen for a save while the history is being written: the save goes to
// the next free name, which the console names, and the other file stays.
TEST_F(LargeSaveTest, ASaveWhoseNameIsTakenMeanwhileGoesToTheNextFreeName)
{
    auto being_written = [&] { return server.save_being_written(); };
    // The server is stopped while it writes; should it have published the
    // save already, the test could not come between and tries again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string stem = "images/taken" + std::to_string(attempt);
        ASSERT_TRUE(saver.socket.send_all("save taken" + std::to_string(attempt) + "\n"));
        ASSERT_TRUE(watch.wait_until(being_written, kWaitMs)) << "the save was never seen";
        server.process().signal(SIGSTOP);
        ASSERT_TRUE(test_support::wait_until_stopped(server.process().pid()));
        const bool published = exists(server.path(stem + ".twl"));
        if (!published)
            test_support::write_file(server.path(stem + ".twl"), "another program's");
        server.process().signal(SIGCONT);
        ASSERT_TRUE(server.sync(saver.socket));
        if (published)
            continue;

        const std::string console = server.console();
        EXPECT_NE(console.find("# writing log to " + stem + ".twl\n# writing log to " + stem +
                               "-1.twl\n"),
                  std::string::npos)
            << console;
        EXPECT_EQ(console.find("# ERROR"), std::string::npos) << console;
        EXPECT_EQ(read_file(server.path(stem + ".twl")), "another program's");
        struct stat info;
        ASSERT_EQ(lstat(server.path(stem + "-1.twl").c_str(), &info), 0);
        EXPECT_EQ(static_cast<std::size_t>(info.st_size), fill.bytes);
        EXPECT_FALSE(being_written()) << "a temporary file was left";
        return;
    }
    FAIL() << "every save was published before the test could take its name";
}

TEST(SessionFilesTest, LinksAtTheNamesAreTakenNamesAndLeftAlone)
{
    // A dangling link at every log name of the next minute and at the save's
    // name, each pointing to a file outside the folders.
    const std::time_t now = time(nullptr);
    const int seconds = 60;
    auto log_link = [](std::time_t t) {
        return "sessions/session-" + std::to_string(static_cast<long long>(t)) + ".twl";
    };
    RunningServer server(
        {{},
         [&](const std::string& folder) {
             for (int s = 0; s < seconds; ++s) {
                 ASSERT_EQ(symlink(("../outside-" + std::to_string(s)).c_str(),
                                   (folder + "/" + log_link(now + s)).c_str()),
                           0);
             }
             ASSERT_EQ(symlink("../outside-save", (folder + "/images/sketch.twl").c_str()), 0);
         },
         {}});
    ASSERT_TRUE(server.listening()) << server.console();
    std::string first_log = server.last_log_name();
    ASSERT_NE(first_log.find("-1.twl"), std::string::npos) << first_log;

    RawClient painter;
    ASSERT_TRUE(painter.join(server, 1));
    ASSERT_TRUE(painter.socket.send_all("dab 1 2 3\nsave sketch\nclear\nmessage two\n"));
    EXPECT_TRUE(painter.receives("client 1 dab 1 2 3\nclear\nclient 1 message two\n"));
    ASSERT_TRUE(server.sync(painter.socket));
    std::string second_log = server.last_log_name();

    EXPECT_NE(server.console().find("# writing log to images/sketch-1.twl\n"), std::string::npos);
    EXPECT_EQ(read_file(server.path("images/sketch-1.twl")), "client 1 dab 1 2 3\n");
    EXPECT_EQ(read_file(server.path(first_log)), "client 1 dab 1 2 3\n");
    EXPECT_EQ(read_file(server.path(second_log)), "client 1 message two\n");
    EXPECT_EQ(link_target(server.path("images/sketch.twl")), "../outside-save");
    for (int s = 0; s < seconds; ++s) {
        EXPECT_EQ(link_target(server.path(log_link(now + s))), "../outside-" + std::to_string(s));
        EXPECT_FALSE(exists(server.path("outside-" + std::to_string(s)))) << s;
    }
    EXPECT_FALSE(exists(server.path("outside-save")));
}

TEST(SessionFilesTest, WritesPastTheFileSizeLimitFailCleanlyAndServingGoesOn)
{
    const std::size_t limit = 200000;
    RunningServer server({{"prlimit", "--fsize=" + std::to_string(limit)}, {}, {}});
    ASSERT_TRUE(server.listening()) << server.console();
    std::string log = server.last_log_name();
    RawClient painter;
    ASSERT_TRUE(painter.join(server, 1));

    // Texts of 60 000 bytes: the fourth passes the limit.
    std::string relayed;
    for (int i = 0; i < 5; ++i) {
        std::string line = "message " + std::to_string(i) + " " + std::string(59980, 'x');
        ASSERT_TRUE(painter.socket.send_all(line + "\n"));
        relayed += "client 1 " + line + "\n";
    }
    EXPECT_TRUE(painter.receives(relayed));
    EXPECT_TRUE(server.console_shows("# ERROR: cannot write " + log + "\n"));
    // The log ends with the last whole text that fitted.
    EXPECT_TRUE(read_file(server.path(log)) == relayed.substr(0, 3 * 60000));

    ASSERT_TRUE(painter.socket.send_all("save big\n"));
    EXPECT_TRUE(server.console_shows("# writing log to images/big.twl\n"
                                     "# ERROR: cannot write images/big.twl\n"));
    EXPECT_EQ(files_in(server.path("images")), std::vector<std::string>{});

    ASSERT_TRUE(painter.socket.send_all("clear\nmessage small\nsave small\n"));
    EXPECT_TRUE(painter.receives("clear\nclient 1 message small\n"));
    ASSERT_TRUE(server.sync(painter.socket));
    EXPECT_EQ(read_file(server.path("images/small.twl")), "client 1 message small\n");
    EXPECT_EQ(read_file(server.path(server.last_log_name())), "client 1 message small\n");
    EXPECT_TRUE(server.process().running());
}

// A killed server leaves its temporary save behind, and a container's server
// always has the same process id: temporary names made from the process id and
// a count were all taken after 100 such runs, and every save failed.
TEST(SessionFilesTest, LeftoverTemporaryFilesNeverBlockASave)
{
    RunningServer server;
    ASSERT_TRUE(server.listening()) << server.console();
    const std::string pid = std::to_string(server.process().pid());
    for (int n = 1; n <= 1000; ++n) {
        const std::string leftover = server.path("images/.save-" + pid + "-" + std::to_string(n));
        test_support::write_file(leftover + ".tmp", "left over");
    }
    RawClient painter;
    ASSERT_TRUE(painter.join(server, 1));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(painter.socket.send_all("message " + std::to_string(i) + "\nsave sketch\n"));
    ASSERT_TRUE(server.sync(painter.socket));
    EXPECT_EQ(server.console().find("# ERROR"), std::string::npos) << server.console();
    EXPECT_EQ(read_file(server.path("images/sketch.twl")), "client 1 message 0\n");
    EXPECT_EQ(read_file(server.path("images/sketch-2.twl")),
              "client 1 message 0\nclient 1 message 1\nclient 1 message 2\n");
    // Nothing of its own is left: only the leftovers and the three saves.
    EXPECT_EQ(files_in(server.path("images")).size(), 1000u + 3u);
}

// Every "clear" starts a log; one that ends with no line in it goes, so that
// a peer cannot fill sessions/ with empty files (3,000 clears left 2,999).
TEST(SessionFilesTest, AFloodOfClearsLeavesNoEmptyLogBehind)
{
    RunningServer server;
    ASSERT_TRUE(server.listening()) << server.console();
    RawClient painter;
    ASSERT_TRUE(painter.join(server, 1));
    const int clears = 3000;
    std::string flood = "message one\n";
    std::string cleared;
    for (int i = 0; i < clears; ++i)
        cleared += "clear\n";
    ASSERT_TRUE(painter.socket.send_all(flood + cleared));
    EXPECT_TRUE(painter.receives("client 1 message one\n" + cleared));
    ASSERT_TRUE(server.sync(painter.socket));

    const std::string console = server.console();
    const std::string first = console.substr(17, console.find('\n') - 17);
    const std::string last = server.last_log_name();
    std::vector<std::string> logs = files_in(server.path("sessions"));
    std::sort(logs.begin(), logs.end());
    std::vector<std::string> expected = {first.substr(9), last.substr(9)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(logs, expected);
    EXPECT_EQ(read_file(server.path(first)), "client 1 message one\n");
    EXPECT_EQ(read_file(server.path(last)), "");
}

}  // namespace
