// A window larger than SDL 1.2 can describe: its 16-bit pitch and int-sized
// frame buffer wrapped, and the dummy driver wrote past a 4-byte buffer
// (-g 1073741825x1). Such sizes now end the client like any failed video mode.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"

namespace {

TEST(WindowSizeRegression, SizesSdlCannotHoldEndWithStatusOne)
{
    const char* const sizes[] = {"1073741825x1", "16384x16", "16x16384", "2147483647x2147483647"};
    for (const char* size : sizes) {
        test_support::TempDir dir;
        test_support::ProcessResult r = test_support::run_process(
            {TINTWELL_CLIENT_PATH, "-g", size}, dir.path(), 20000, {"SDL_VIDEODRIVER=dummy"});
        EXPECT_FALSE(r.timed_out) << size;
        EXPECT_EQ(r.status, 1) << size << "\n" << r.err;
        EXPECT_EQ(r.out, "Geometry: " + std::string(size) +
                             "\nSDL_SetVideoMode: Width or height is too large\n")
            << size;
    }
}

}  // namespace
