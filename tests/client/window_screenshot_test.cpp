// The whole client window right after start-up, in a real window on a private
// X server: the screenshot is kept in the build tree as
// "window_screenshot.png" and checked at known places of the layout.
#include "engine/brush.h"
#include "engine/color.h"
#include "tests/support/process.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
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
const int kWaitMs = 15000;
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

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    Rgb at(int x, int y) const
    {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    }
};

bool read_png(const std::string& path, Picture& out)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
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

    // A screenshot once the first pass has drawn the panel: the swatch shows
    // black over (100, 100, 0). Written to path; false if that never came.
    bool screenshot_after_first_pass(const std::string& path, Picture& picture)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ts::screenshot(x.display(), window, path) && read_png(path, picture) &&
                picture.width == kWidth && picture.height == kHeight &&
                picture.at(5, kHeight - 30) == kBlack && picture.at(25, kHeight - 10) == Rgb{100, 100, 0})
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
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
        ASSERT_TRUE(client.screenshot_after_first_pass(kScreenshot, shot))
            << "no complete window in " << kScreenshot << "\n"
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
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << shot.at(x, y)
                                  << ", expected " << want(x, y);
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
    const std::string line = "Tintwell Version 0.1.0";
    const int left = 38;
    const int top = kHeight - 38;
    expect_area("console", left, top, kWidth - 150, kHeight, [&](int x, int y) {
        const int col = (x - left) / 8, row = (y - top) / 8;
        if (row == 0 && col < static_cast<int>(line.size()))
            return font.glyph_pixel(static_cast<unsigned char>(line[col]), (x - left) % 8, (y - top) % 8);
        return kConsoleGrey;
    });
    int lit = 0;
    for (int y = top; y < top + 8; ++y)
        for (int x = left; x < left + 8 * static_cast<int>(line.size()); ++x)
            lit += shot.at(x, y) != kConsoleGrey;
    EXPECT_GT(lit, 100) << "the glyphs show";
}

// Length of the black run along one line of a bar, and where it starts.
struct BlackRun {
    int start = -1;
    int length = 0;
};

TEST_F(WindowScreenshot, ScrollBarsShowThumbsOfTheViewsShare)
{
    // The view is 612 x 540 of the 2048 x 2048 canvas; the troughs are the
    // bars inset by 2: 608 and 536 pixels long.
    const int h_left = 38, h_top = kHeight - 56, h_right = kWidth - 150, h_bottom = kHeight - 40;
    const int v_left = kWidth - 148, v_top = 2, v_right = kWidth - 132, v_bottom = kHeight - 58;
    BlackRun h, v;
    for (int x = h_left; x < h_right; ++x)
        if (shot.at(x, h_top + 8) == kBlack && (h.length++ == 0))
            h.start = x;
    for (int y = v_top; y < v_bottom; ++y)
        if (shot.at(v_left + 8, y) == kBlack && (v.length++ == 0))
            v.start = y;
    EXPECT_EQ(h.length, 612 * 608 / 2048);
    EXPECT_EQ(v.length, 540 * 536 / 2048);
    // Unscrolled after start-up: both thumbs at the start of their troughs.
    EXPECT_EQ(h.start, h_left + 2);
    EXPECT_EQ(v.start, v_top + 2);
    expect_area("horizontal bar", h_left, h_top, h_right, h_bottom, [&](int x, int y) {
        const bool thumb = x >= h.start && x < h.start + h.length && y >= h_top + 2 && y < h_bottom - 2;
        return thumb ? kBlack : kTroughGrey;
    });
    expect_area("vertical bar", v_left, v_top, v_right, v_bottom, [&](int x, int y) {
        const bool thumb = y >= v.start && y < v.start + v.length && x >= v_left + 2 && x < v_right - 2;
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
