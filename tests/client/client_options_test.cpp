// The client's own option table, as its -h prints it.
#include "client/client_options.h"

#include "tests/client/client_help_text.h"

#include <gtest/gtest.h>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST(ClientOptions, HelpShowsTheTableByteForByte)
{
    CommandLine options;
    register_client_options(options);
    char program[] = "./tintwell";
    char* argv[] = {program, nullptr};
    options.parse(1, argv);
    CaptureStdout();
    options.print_help();
    EXPECT_EQ(GetCapturedStdout(), client_help_text("./tintwell"));
}

}  // namespace
