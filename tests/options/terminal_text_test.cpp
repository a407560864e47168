#include "server/console.h"

#include <gtest/gtest.h>

#include "tests/support/printable_cases.h"

namespace {

TEST(ServerConsole, ControlBytesAreShownAsEscapes)
{
    for (const test_support::PrintableCase& c : test_support::kPrintableCases)
        EXPECT_EQ(console_text(c.bytes), c.shown) << c.shown;
}

}  // namespace
