#include "engine/coverage_composite.h"

#include "engine/display.h"
#include "engine/surface.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const RowPath kPaths[] = {RowPath::plain, RowPath::simd};

const char* name(RowPath path)
{
    return path == RowPath::plain ? "plain" : "simd";
}

// A surface layout and where red, green and blue sit in its pixels; -1 marks a
// byte that compositing must leave alone.
struct Layout {
    const char* what;
    int depth;
    Uint32 rmask, gmask, bmask;
    bool display;
    int channel_at[4];  // which colour component each byte of a pixel gets
};

const Layout kLayouts[] = {
    {"canvas", 24, 0, 0, 0, false, {0, 1, 2, -1}},
    {"display BGRX", 32, 0x00ff0000, 0x0000ff00, 0x000000ff, true, {2, 1, 0, -1}},
    {"display XRGB", 32, 0x0000ff00, 0x00ff0000, 0xff000000, true, {-1, 0, 1, 2}},
    {"32-bit, not the display", 32, 0x00ff0000, 0x0000ff00, 0x000000ff, false, {0, 1, 2, -1}},
};

class CoverageCompositeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override
    {
        screen = nullptr;
        SDL_Quit();
    }

    static SurfacePtr make(const Layout& layout, int w, int h)
    {
        SurfacePtr s(layout.depth == 24 ? create_surface(w, h)
                                        : SDL_CreateRGBSurface(0, w, h, 32, layout.rmask,
                                                               layout.gmask, layout.bmask, 0));
        screen = layout.display ? s.get() : nullptr;
        return s;
    }

    static Uint8* pixels(const SurfacePtr& s) { return static_cast<Uint8*>(s->pixels); }
};

// The formula of one byte.
unsigned blended(unsigned byte, unsigned coverage, unsigned opacity, unsigned k)
{
    const unsigned a = coverage * opacity / 255;
    return ((255 - a) * byte + a * k) / 255;
}

// Row y holds coverage y and pixel x holds byte x + 85 * j in its byte j, so
// every channel sees every pair of coverage and byte value; the opacities and
// colours reach both ends of each range and lie between.
TEST_F(CoverageCompositeTest, EveryCoverageAndByteValueGiveTheFormula)
{
    const unsigned opacities[] = {1, 128, 201, 255};
    const Color colours[] = {Color(0, 255, 1), Color(128, 3, 254)};
    GrayscaleBuffer coverage(256, 256, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            coverage.at(x, y) = static_cast<uint8_t>(y);
    for (const Layout& layout : kLayouts)
        for (RowPath path : kPaths)
            for (unsigned opacity : opacities)
                for (const Color& colour : colours) {
                    SurfacePtr s = make(layout, 256, 256);
                    const int bpp = layout.depth / 8;
                    for (int y = 0; y < 256; ++y)
                        for (int i = 0; i < 256 * bpp; ++i)
                            pixels(s)[y * s->pitch + i] =
                                static_cast<Uint8>(i / bpp + 85 * (i % bpp));
                    composite_coverage(s.get(), Rect(0, 0, 256, 256), coverage, nullptr, 0, 0,
                                       colour, static_cast<uint8_t>(opacity), path);
                    const unsigned k[3] = {colour.r, colour.g, colour.b};
                    for (int y = 0; y < 256; ++y)
                        for (int i = 0; i < 256 * bpp; ++i) {
                            const unsigned before = static_cast<Uint8>(i / bpp + 85 * (i % bpp));
                            const int channel = layout.channel_at[i % bpp];
                            const unsigned want =
                                channel < 0 ? before : blended(before, y, opacity, k[channel]);
                            ASSERT_EQ(pixels(s)[y * s->pitch + i], want)
                                << layout.what << ' ' << name(path) << " opacity " << opacity
                                << " coverage " << y << " byte " << before << " k "
                                << (channel < 0 ? -1 : int(k[channel]));
                        }
                }
}

// Rows of every length up to a few blocks, at a few places, with blocks of 0
// among the coverage and a shifted origin: only the rectangle changes, every
// pixel of it by the formula.
TEST_F(CoverageCompositeTest, RowsOfAnyLengthAndPlace)
{
    const int w = 70;
    GrayscaleBuffer coverage(w, 3, 0);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < 3; ++y)  // zero from 16 to 35 on row 1 and at every fifth value
            coverage.at(x, y) = (y == 1 && x >= 16 && x < 36) || x % 5 == 0
                                    ? 0
                                    : static_cast<uint8_t>(x * 29 + y * 71);
    const Color colour(250, 7, 120);
    for (const Layout& layout : kLayouts)
        for (RowPath path : kPaths)
            for (int n = 1; n <= 53; ++n)
                for (int left : {2, 5, 13}) {
                    SurfacePtr s = make(layout, w + 4, 5);
                    const int bpp = layout.depth / 8;
                    for (int i = 0; i < s->pitch * 5; ++i)
                        pixels(s)[i] = static_cast<Uint8>(i * 13 + 5);
                    // coverage (x, y) shows at (x + 2, y + 1)
                    composite_coverage(s.get(), Rect(left, 1, left + n, 4), coverage, nullptr, 2, 1,
                                       colour, 222, path);
                    const unsigned k[3] = {colour.r, colour.g, colour.b};
                    for (int y = 0; y < 5; ++y)
                        for (int i = 0; i < s->pitch; ++i) {
                            const unsigned before = static_cast<Uint8>((y * s->pitch + i) * 13 + 5);
                            const int x = i / bpp;
                            const int channel = layout.channel_at[i % bpp];
                            const bool inside = y >= 1 && y < 4 && x >= left && x < left + n;
                            const unsigned want =
                                inside && channel >= 0
                                    ? blended(before, coverage.at(x - 2, y - 1), 222, k[channel])
                                    : before;
                            ASSERT_EQ(pixels(s)[y * s->pitch + i], want)
                                << layout.what << ' ' << name(path) << " n " << n << " left "
                                << left << " x " << x << " y " << y;
                        }
                }
}

// Spans name the only columns of each coverage row that may hold anything: the
// rest of the row is not read, so full coverage outside them paints nothing.
TEST_F(CoverageCompositeTest, OnlyTheColumnsOfTheSpansArePainted)
{
    GrayscaleBuffer coverage(40, 5, 255);
    const CoverageSpan spans[] = {{0, 0}, {3, 20}, {-5, 100}, {30, 10}, {37, 40}};
    for (RowPath path : kPaths) {
        SurfacePtr s = make(kLayouts[0], 40, 5);
        SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, 255, 255, 255));
        composite_coverage(s.get(), Rect(1, 0, 39, 5), coverage, spans, 0, 0, Color(0, 0, 0), 255,
                           path);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool painted = x >= 1 && x < 39 && x >= spans[y].left && x < spans[y].right;
                ASSERT_EQ(pixels(s)[y * s->pitch + 3 * x], painted ? 0 : 255)
                    << name(path) << " x " << x << " y " << y;
            }
    }
}

TEST_F(CoverageCompositeTest, ZeroOpacityChangesNothing)
{
    GrayscaleBuffer coverage(20, 2, 255);
    for (RowPath path : kPaths) {
        SurfacePtr s = make(kLayouts[1], 20, 2);
        for (int i = 0; i < s->pitch * 2; ++i)
            pixels(s)[i] = static_cast<Uint8>(i);
        composite_coverage(s.get(), Rect(0, 0, 20, 2), coverage, nullptr, 0, 0, Color(9, 9, 9), 0,
                           path);
        for (int i = 0; i < s->pitch * 2; ++i)
            ASSERT_EQ(pixels(s)[i], static_cast<Uint8>(i)) << name(path);
    }
}

}  // namespace
