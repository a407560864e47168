#include "engine/console.h"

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

}  // namespace
