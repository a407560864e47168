/*
 * Drives the session functions in-process, in a scratch working folder, with save capturing what
 * save_session prints. Saves are checked for the names they take (the lowest free number, with
 * slashes and NUL turned into full stops) and for holding the history of their moment. Logs are
 * checked for numbering within one second, for removal of an empty log at the next reset, and for
 * reaching the disk with every text. MissingFoldersTest leaves out both folders, so each file
 * yields exactly one error line.
 */
#include "server/session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "tests/server/server_fixture.h"
#include "tests/server/session_fixture.h"
#include "tests/support/files.h"

namespace {

using test_support::read_file;
using test_support::write_file;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class SessionTest : public SessionFixture {
protected:
    std::string save(const std::string& name)
    {
        CaptureStdout();
        save_session(name);
        return GetCapturedStdout();
    }
};

TEST_F(SessionTest, SavesTakeTheNextFreeNumberAndHoldTheHistoryOfTheirMoment)
{
    set_history({"client 1 dab 1 2 3\n"});
    EXPECT_EQ(save("sketch"), "# writing log to images/sketch.twl\n");
    ASSERT_TRUE(session_history.append("client 2 message hi\n"));
    EXPECT_EQ(save("sketch"), "# writing log to images/sketch-1.twl\n");
    session_history.clear();
    // An empty history still takes the next number and leaves an empty file, which stat confirms.
    EXPECT_EQ(save("sketch"), "# writing log to images/sketch-2.twl\n");
    EXPECT_EQ(read_file(path("images/sketch.twl")), "client 1 dab 1 2 3\n");
    EXPECT_EQ(read_file(path("images/sketch-1.twl")), "client 1 dab 1 2 3\nclient 2 message hi\n");
    EXPECT_EQ(read_file(path("images/sketch-2.twl")), "");
    struct stat info;
    EXPECT_EQ(stat(path("images/sketch-2.twl").c_str(), &info), 0);
}

TEST_F(SessionTest, SlashesAndNulBecomeFullStops)
{
    set_history({"client 1 dab 1 2 3\n"});
    EXPECT_EQ(save("a/b"), "# writing log to images/a.b.twl\n");
    // Each of the six characters of "../../" maps one to one, the slashes becoming dots, so the
    // file stays inside images/.
    EXPECT_EQ(save("../../escape"), "# writing log to images/......escape.twl\n");
    const std::string with_nul("a\0b", 3);
    // images/a.twl is where a name cut at the NUL would land, and it keeps its content. a.b.twl is
    // already taken by the first save, so these go to -1 and -2.
    write_file(path("images/a.twl"), "keep");
    EXPECT_EQ(save(with_nul), "# writing log to images/a.b-1.twl\n");
    EXPECT_EQ(save(with_nul), "# writing log to images/a.b-2.twl\n");
    EXPECT_EQ(read_file(path("images/a.twl")), "keep");
    EXPECT_EQ(read_file(path("images/a.b-2.twl")), "client 1 dab 1 2 3\n");
}

TEST_F(SessionTest, FreeFileNameSkipsEveryTakenNumber)
{
    EXPECT_EQ(free_file_name("images/x"), "images/x.twl");
    write_file(path("images/x.twl"), "");
    write_file(path("images/x-1.twl"), "");
    write_file(path("images/x-3.twl"), "");
    // The lowest gap wins: -2 is free although -3 is taken.
    EXPECT_EQ(free_file_name("images/x"), "images/x-2.twl");
}

TEST_F(SessionTest, LogsOpenedWithinOneSecondGetNumberedNames)
{
    // Start just after a change of second, so that all three logs fall in one.
    std::time_t before = time(nullptr);
    // Waits up to about two seconds for the clock second to turn, so the three opens fit in one
    // second.
    for (int spins = 0; spins < 2000 && time(nullptr) == before; ++spins)
        usleep(1000);
    std::time_t start = time(nullptr);
    CaptureStdout();
    open_session_log();
    record_relayed_text("client 1 dab 1 2 3\n");
    reset_session();
    record_relayed_text("client 1 message two\n");
    reset_session();
    std::string console = GetCapturedStdout();
    if (time(nullptr) != start)
        GTEST_SKIP() << "the second changed while opening the logs";
    std::string stem = "sessions/session-" + std::to_string(static_cast<long long>(start));
    EXPECT_EQ(console, "# writing log to " + stem + ".twl\n# writing log to " + stem +
                           "-1.twl\n# writing log to " + stem + "-2.twl\n");
    EXPECT_EQ(read_file(path(stem + ".twl")), "client 1 dab 1 2 3\n");
    EXPECT_EQ(read_file(path(stem + "-1.twl")), "client 1 message two\n");
    EXPECT_EQ(read_file(path(stem + "-2.twl")), "");
    EXPECT_TRUE(session_history.empty());
}

// Only a log with a line in it tells anything, so an empty one goes at the
// next "clear"; a log with a line stays, and so does a file that has taken an
// empty log's name since.
TEST_F(SessionTest, ClearRemovesAnEmptyLogAndKeepsEveryOther)
{
    auto logs = [this] { return files_in(path("sessions")).size(); };
    CaptureStdout();
    open_session_log();
    // That log had no line, so this reset removes it and opens another, and only one file remains.
    reset_session();
    GetCapturedStdout();
    EXPECT_EQ(logs(), 1u);

    record_relayed_text("client 1 dab 1 2 3\n");
    CaptureStdout();
    reset_session();
    const std::string console = GetCapturedStdout();
    EXPECT_EQ(logs(), 2u);

    // "# writing log to " is 17 characters; dropping it and the final line feed leaves the path of
    // the log just opened.
    const std::string empty = console.substr(17, console.size() - 18);
    // The empty log moves out of sessions/ and another file takes its name. The reset must keep
    // that file, so the count is three: the log with a line, this file and the new log.
    ASSERT_EQ(rename(path(empty).c_str(), path("moved.twl").c_str()), 0);
    write_file(path(empty), "not the log");
    CaptureStdout();
    reset_session();
    GetCapturedStdout();
    EXPECT_EQ(read_file(path(empty)), "not the log");
    EXPECT_EQ(logs(), 3u);
}

class MissingFoldersTest : public SessionTest {
protected:
    void make_folders() override {}
};

TEST_F(MissingFoldersTest, UnwritableLogIsReportedOnceAndTheSessionGoesOn)
{
    CaptureStdout();
    open_session_log();
    record_relayed_text("client 1 dab 1 2 3\n");
    record_relayed_text("client 1 dab 4 5 6\n");
    std::string console = GetCapturedStdout();
    std::string::size_type name_at = console.find("sessions/session-");
    ASSERT_NE(name_at, std::string::npos) << console;
    std::string name = console.substr(name_at, console.find('\n') - name_at);
    // Two texts failed to reach the log, but there is one error line, and the history still holds
    // both.
    EXPECT_EQ(console, "# writing log to " + name + "\n# ERROR: cannot write " + name + "\n");
    EXPECT_EQ(history_texts().size(), 2u);

    // The next log is a file of its own and reported again.
    CaptureStdout();
    reset_session();
    record_relayed_text("client 1 dab 7 8 9\n");
    console = GetCapturedStdout();
    // The new log's announcement is the first line and its error the second, and no other error
    // follows.
    EXPECT_EQ(console.find("# ERROR: cannot write "), console.find('\n') + 1) << console;
    EXPECT_EQ(console.find("# ERROR: ", console.find("# ERROR: ") + 1), std::string::npos);
}

TEST_F(MissingFoldersTest, UnwritableSaveIsReportedOnce)
{
    set_history({"client 1 dab 1 2 3\n", "client 1 dab 4 5 6\n"});
    EXPECT_EQ(save("sketch"),
              "# writing log to images/sketch.twl\n# ERROR: cannot write images/sketch.twl\n");
}

TEST_F(SessionTest, OverlongSaveNameIsReportedNotSaved)
{
    set_history({"client 1 dab 1 2 3\n"});
    std::string name(5000, 'n');
    EXPECT_EQ(save(name), "# writing log to images/" + name +
                              ".twl\n# ERROR: cannot write images/" + name + ".twl\n");
}

TEST_F(SessionTest, LogIsWrittenAndFlushedWithEveryText)
{
    CaptureStdout();
    open_session_log();
    std::string console = GetCapturedStdout();
    std::string name = console.substr(17, console.size() - 18);
    EXPECT_EQ(read_file(path(name)), "");
    record_relayed_text("client 3 set_tool 1\n");
    // Read while the log is still open, so any text held back in a buffer would fail these.
    EXPECT_EQ(read_file(path(name)), "client 3 set_tool 1\n");
    record_relayed_text("client 4 stroke_end\n");
    EXPECT_EQ(read_file(path(name)), "client 3 set_tool 1\nclient 4 stroke_end\n");
}

}  // namespace
