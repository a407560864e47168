#include "engine/console.h"
#include "tests/support/printable_cases.h"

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

TEST(ConsoleTest, ControlBytesAreShownAsEscapes)
{
    for (const test_support::PrintableCase& c : test_support::kPrintableCases)
        EXPECT_EQ(printable(c.bytes), c.shown) << c.shown;
    testing::internal::CaptureStdout();
    print_error("Couldn't load file \x1b[2J\r.png");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "# ERROR: Couldn't load file \\x1b[2J\\x0d.png\n");
}

}  // namespace
