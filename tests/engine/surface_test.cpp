/*
 * Checks create_surface: it makes 24-bit surfaces with red in the first byte of each pixel, SDL
 * blits from them into a 32-bit blue-green-red layout keep the colour, and an allocation failure
 * ends the process with exit code 1 and a message starting "CreateRGBSurface failed: ". The
 * fixture initialises SDL video before each test and quits it afterwards.
 */
#include "engine/surface.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

#if !defined(__SANITIZE_ADDRESS__)
// Limits the address space to 64 << 20 bytes (64 MiB), then asks for 10000 x 10000 pixels at 3
// bytes each, which is 300,000,000 bytes. It runs inside the death test's child process, so the
// limit does not reach the rest of the test run.
void create_surface_under_memory_limit()
{
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = 64u << 20;
    setrlimit(RLIMIT_AS, &limit);
    create_surface(10000, 10000);
}
#endif

class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(SurfaceTest, BytesAreRedGreenBlueInMemory)
{
    SurfacePtr s(create_surface(7, 3));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 7);
    EXPECT_EQ(s->h, 3);
    EXPECT_EQ(s->format->BitsPerPixel, 24);
    EXPECT_EQ(s->format->BytesPerPixel, 3);

    // SDL's own colour mapping must land red in the first byte.
    SDL_Rect one = {2, 1, 1, 1};
    SDL_FillRect(s.get(), &one, SDL_MapRGB(s->format, 10, 20, 30));
    // Row 1 starts at 1 * pitch bytes, since rows may be padded beyond w * 3, and column 2 is 2 *
    // 3 bytes into the row.
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + 1 * s->pitch + 2 * 3;
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 30);
}

TEST_F(SurfaceTest, BlitOntoA32BitSurfaceKeepsTheColour)
{
    SurfacePtr src(create_surface(4, 4));
    Uint8* p = static_cast<Uint8*>(src->pixels) + 2 * src->pitch + 3 * 3;
    p[0] = 200;  // red
    p[1] = 100;  // green
    p[2] = 7;    // blue

    // The display layout of these machines: blue, green, red, unused in memory.
    SurfacePtr dst(SDL_CreateRGBSurface(0, 4, 4, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0));
    ASSERT_TRUE(dst);
    ASSERT_EQ(SDL_BlitSurface(src.get(), nullptr, dst.get(), nullptr), 0);
    // Pixel (3, 2) of the 32-bit surface is 3 * 4 bytes into row 2.
    const Uint8* q = static_cast<const Uint8*>(dst->pixels) + 2 * dst->pitch + 3 * 4;
    EXPECT_EQ(q[0], 7);
    EXPECT_EQ(q[1], 100);
    EXPECT_EQ(q[2], 200);

    Uint8 r, g, b;
    // Reading the whole word back through the destination's format must give the original colour,
    // whatever the byte layout.
    SDL_GetRGB(*reinterpret_cast<const Uint32*>(q), dst->format, &r, &g, &b);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(g, 100);
    EXPECT_EQ(b, 7);
}

TEST_F(SurfaceTest, FailureEndsTheProcess)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer aborts on a failed allocation itself";
#else
    // A 300 MB surface under a 64 MB address-space limit cannot be made.
    EXPECT_EXIT(create_surface_under_memory_limit(), ::testing::ExitedWithCode(1),
                "^CreateRGBSurface failed: ");
#endif
}

}  // namespace
