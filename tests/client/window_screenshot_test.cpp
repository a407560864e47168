// The whole client window right after start-up, in a real window on a private
// X server: the screenshot is kept in the build tree as
// "window_screenshot.png" and checked at known places of the layout.
#include "engine/brush.h"
#include "engine/color.h"
#include "tests/client/png_reader.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/xvfb.h"
#include "tintwell_version.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace ts = test_support;

namespace {

const int kWidth = 800;
const int kHeight = 600;
// Bounds only: under valgrind on a busy machine a window can take half a minute.
const int kWaitMs = 45000;
const char kTitle[] = "Tintwell - offline mode";
const char kScreenshot[] = TINTWELL_BINARY_DIR "/window_screenshot.png";

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

const Rgb kBlack{0, 0, 0};
const Rgb kWhite{255, 255, 255};
const Rgb kConsoleGrey{64, 64, 64};
const Rgb kSwatchGrey{128, 128, 128};
const Rgb kTroughGrey{200, 200, 200};

// The scroll bars (right and bottom exclusive) and their troughs, inset by 2.
// The view is 612 x 540 of the 2048 x 2048 canvas.
const int kCanvasSide = 2048;
const int kHLeft = 38, kHTop = kHeight - 56, kHRight = kWidth - 150, kHBottom = kHeight - 40;
const int kVLeft = kWidth - 148, kVTop = 2, kVRight = kWidth - 132, kVBottom = kHeight - 58;
const int kHTrough = kHRight - kHLeft - 4;
const int kVTrough = kVBottom - kVTop - 4;

struct Picture : RgbPicture {
    Rgb at(int x, int y) const
    {
        const uint8_t* p = at_pixel(x, y);
        return Rgb{p[0], p[1], p[2]};
    }
};

// Length of the black run along one line of a bar, and where it starts.
struct BlackRun {
    int start = -1;
    int length = 0;
};

BlackRun horizontal_thumb(const Picture& shot)
{
    BlackRun h;
    for (int x = kHLeft; x < kHRight; ++x)
        if (shot.at(x, kHTop + 8) == kBlack && (h.length++ == 0))
            h.start = x;
    return h;
}

BlackRun vertical_thumb(const Picture& shot)
{
    BlackRun v;
    for (int y = kVTop; y < kVBottom; ++y)
        if (shot.at(kVLeft + 8, y) == kBlack && (v.length++ == 0))
            v.start = y;
    return v;
}

// A new bar shows its thumb at the middle of the range until the view's first
// draw moves it; the bars stand after the view, so that shows one pass later.
bool bars_moved_by_the_view(const Picture& shot)
{
    const int h_middle = kHLeft + 2 + kCanvasSide / 2 * kHTrough / kCanvasSide;
    const int v_middle = kVTop + 2 + kCanvasSide / 2 * kVTrough / kCanvasSide;
    return horizontal_thumb(shot).start != h_middle && vertical_thumb(shot).start != v_middle;
}

// The font sheet as the console draws it: opaque pixels in their colour,
// clear ones leave the console's grey.
class FontSheet {
public:
    FontSheet() : sheet(IMG_Load(TINTWELL_SOURCE_DIR "/data/fonts/8x8font.png")) {}
    ~FontSheet()
    {
        if (sheet)
            SDL_FreeSurface(sheet);
    }
    bool ok() const { return sheet != nullptr; }

    Rgb glyph_pixel(unsigned char c, int x, int y) const
    {
        const int cell = c >= 32 && c <= 126 ? c : 0;
        const int per_row = sheet->w / 8;
        const int sx = cell % per_row * 8 + x;
        const int sy = cell / per_row * 8 + y;
        const Uint8* row = static_cast<const Uint8*>(sheet->pixels) + sy * sheet->pitch;
        Uint32 value = 0;
        std::memcpy(&value, row + sx * sheet->format->BytesPerPixel, sheet->format->BytesPerPixel);
        Uint8 r, g, b, a;
        SDL_GetRGBA(value, sheet->format, &r, &g, &b, &a);
        return a == 255 ? Rgb{r, g, b} : kConsoleGrey;
    }

private:
    SDL_Surface* sheet;
};

// A copy of grab at path, written beside it and renamed over it, so tests
// running in parallel leave one whole picture there.
void keep(const std::string& grab, const std::string& path)
{
    if (access(grab.c_str(), R_OK) != 0)
        return;
    const std::string part = path + "." + std::to_string(getpid());
    ts::write_file(part, ts::read_file(grab));
    std::rename(part.c_str(), path.c_str());
}

// The client in its own working directory (the data files linked in) on its
// own X server; killed by the destructor.
class Client {
public:
    Client()
    {
        mkdir((dir.path() + "/images").c_str(), 0755);
        if (symlink(TINTWELL_SOURCE_DIR "/data", (dir.path() + "/data").c_str()) != 0 || !x.ok())
            return;
        process.reset(new ts::ChildProcess({TINTWELL_CLIENT_PATH}, dir.path(), x.env()));
        window = ts::find_window(x.display(), kTitle, kWaitMs);
    }

    // A screenshot of the settled window, copied to path: the first pass has
    // drawn the panel (the swatch shows black over (100, 100, 0)) and the
    // second the scroll bars. Each test reads its own grab, never a copy
    // another test in parallel is writing. False if that never came.
    bool screenshot_once_settled(const std::string& path, Picture& picture)
    {
        const std::string grab = dir.path() + "/window.png";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ts::screenshot(x.display(), window, grab) && read_png(grab, picture) &&
                picture.width == kWidth && picture.height == kHeight &&
                picture.at(5, kHeight - 30) == kBlack &&
                picture.at(25, kHeight - 10) == Rgb{100, 100, 0} &&
                bars_moved_by_the_view(picture)) {
                keep(grab, path);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        keep(grab, path);  // the last grab, to look at
        return false;
    }

    ts::TempDir dir;
    ts::Xvfb x{1024, 768};
    std::unique_ptr<ts::ChildProcess> process;
    std::string window;
};

class WindowScreenshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.x.ok());
        ASSERT_FALSE(client.window.empty())
            << client.process->output() << client.process->error_output();
        ASSERT_TRUE(client.screenshot_once_settled(kScreenshot, shot))
            << "no settled window (panel drawn, both scroll bars moved from the middle) in "
            << kScreenshot << "\n"
            << client.process->output() << client.process->error_output();
    }

    // Every pixel of the rectangle (window coordinates, right and bottom
    // exclusive) against want(x, y); reports the first few differences.
    template <typename Want>
    void expect_area(const char* what, int left, int top, int right, int bottom, Want want)
    {
        int wrong = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (shot.at(x, y) != want(x, y) && ++wrong <= 5)
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is "
                                  << shot.at(x, y) << ", expected " << want(x, y);
        EXPECT_EQ(wrong, 0) << what << ": wrong pixels";
    }

    Client client;
    Picture shot;
};

TEST_F(WindowScreenshot, SwatchShowsBlackOverTheBackground)
{
    // The 34 x 34 swatch at (0, H - 34): grey squares 22 x 22 at (0, 0) and
    // (11, 11), colour squares 20 x 20 at (1, 1) and (12, 12).
    const int top = kHeight - 34;
    expect_area("swatch", 0, top, 33, top + 33, [&](int x, int y) {
        const int rx = x, ry = y - top;
        // Filled in the order grey, grey, background, foreground.
        if (rx >= 1 && rx < 21 && ry >= 1 && ry < 21)
            return kBlack;
        if (rx >= 12 && rx < 32 && ry >= 12 && ry < 32)
            return Rgb{100, 100, 0};
        if ((rx < 22 && ry < 22) || (rx >= 11 && ry >= 11))
            return kSwatchGrey;
        return shot.at(x, y);  // not the swatch's: the corners
    });
}

TEST_F(WindowScreenshot, PreviewShowsTheDefaultBrush)
{
    // The 21 x 21 default mask centred on the 128 x 128 preview at (W - 128, 176).
    Brush brush;
    ASSERT_NE(brush.mask_buffer, nullptr);
    const GrayscaleBuffer& mask = *brush.mask_buffer;
    ASSERT_EQ(mask.width, 21);
    const int left = kWidth - 128;
    const int top = 176;
    expect_area("preview", left, top, kWidth, top + 128, [&](int x, int y) {
        const int mx = x - left - 53, my = y - top - 53;
        if (mx < 0 || my < 0 || mx >= mask.width || my >= mask.height)
            return kWhite;
        const int v = 255 - mask.at(mx, my);
        return Rgb{v, v, v};
    });
    EXPECT_EQ(shot.at(left + 63, top + 63), (Rgb{2, 2, 2})) << "the centre is nearly black";
}

TEST_F(WindowScreenshot, ConsoleFirstLineIsDrawnFromTheFont)
{
    FontSheet font;
    ASSERT_TRUE(font.ok()) << IMG_GetError();
    const std::string line = "Tintwell Version " TINTWELL_VERSION;
    const int left = 38;
    const int top = kHeight - 38;
    expect_area("console", left, top, kWidth - 150, kHeight, [&](int x, int y) {
        const int col = (x - left) / 8, row = (y - top) / 8;
        if (row == 0 && col < static_cast<int>(line.size()))
            return font.glyph_pixel(static_cast<unsigned char>(line[col]), (x - left) % 8,
                                    (y - top) % 8);
        return kConsoleGrey;
    });
    int lit = 0;
    for (int y = top; y < top + 8; ++y)
        for (int x = left; x < left + 8 * static_cast<int>(line.size()); ++x)
            lit += shot.at(x, y) != kConsoleGrey;
    EXPECT_GT(lit, 100) << "the glyphs show";
}

TEST_F(WindowScreenshot, ScrollBarsShowThumbsOfTheViewsShare)
{
    // Troughs 608 and 536 pixels long.
    ASSERT_EQ(kHTrough, 608);
    ASSERT_EQ(kVTrough, 536);
    const BlackRun h = horizontal_thumb(shot);
    const BlackRun v = vertical_thumb(shot);
    EXPECT_EQ(h.length, 612 * 608 / kCanvasSide);
    EXPECT_EQ(v.length, 540 * 536 / kCanvasSide);
    // Unscrolled after start-up: both thumbs at the start of their troughs.
    EXPECT_EQ(h.start, kHLeft + 2);
    EXPECT_EQ(v.start, kVTop + 2);
    expect_area("horizontal bar", kHLeft, kHTop, kHRight, kHBottom, [&](int x, int y) {
        const bool thumb =
            x >= h.start && x < h.start + h.length && y >= kHTop + 2 && y < kHBottom - 2;
        return thumb ? kBlack : kTroughGrey;
    });
    expect_area("vertical bar", kVLeft, kVTop, kVRight, kVBottom, [&](int x, int y) {
        const bool thumb =
            y >= v.start && y < v.start + v.length && x >= kVLeft + 2 && x < kVRight - 2;
        return thumb ? kBlack : kTroughGrey;
    });
}

TEST_F(WindowScreenshot, HueBarAndSquareShowTheirPictures)
{
    const int left = kWidth - 128;
    // The bar: column x in hue x * 255 / 128, its marker on column 0 (hue 0).
    expect_area("hue bar", left + 1, 128, kWidth, 152, [&](int x, int) {
        const Color c = hue_to_rgb((x - left) * 255 / 128);
        return Rgb{c.r, c.g, c.b};
    });
    expect_area("hue marker", left, 128, left + 1, 152, [](int, int) { return kBlack; });
    // The square: the grey ramp of red 1, crosshair through (64, 64).
    expect_area("square", left, 0, kWidth, 128, [&](int x, int y) {
        const int rx = x - left;
        if (rx == 64 || y == 64)
            return kBlack;
        // s * ((t * 255 + k * (255 - t)) / 255) / 255 is s * t / 255 for k = 0 and 1.
        const int s = rx * 255 / 128, t = y * 255 / 128;
        const int v = s * t / 255;
        return Rgb{v, v, v};
    });
}

}  // namespace
