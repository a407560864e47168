/*
 * Checks that print_error and print_notice each write one line to standard output with the
 * prefixes "# ERROR: " and "# notice: ", and that peer bytes in either line are shown as the
 * shared terminal text cases expect.
 */
#include "engine/console.h"
#include "tests/support/terminal_text_cases.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsoleTest, LinesAreExact)
{
    testing::internal::CaptureStdout();
    print_error("Couldn't load file x.png");
    print_notice("hello");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "# ERROR: Couldn't load file x.png\n# notice: hello\n");
}

// The texts of both lines name files and lines that a peer sent.
TEST(ConsoleTest, PeerBytesAreShownByTheTerminalRule)
{
    for (const test_support::TerminalTextCase& c : test_support::kTerminalTextCases) {
        testing::internal::CaptureStdout();
        print_error("Couldn't load file " + c.bytes);
        print_notice(c.bytes);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "# ERROR: Couldn't load file " + c.shown + "\n# notice: " + c.shown + "\n");
    }
}

}  // namespace
