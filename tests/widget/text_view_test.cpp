/*
 * Checks TextView, a console widget that keeps a TTY grid of 8 x 8 cells and a font loaded from
 * kFontFile, on a real 800 x 600 32-bit software display. The Console fixture opens the display
 * before any view is built, loads the same font sheet itself to work out how each glyph should
 * look over the grey background, and paints the whole screen in outside() so anything drawn beyond
 * a view's rectangle is caught. Tests print text, draw through draw(), which clips as the widget
 * manager does, and compare pixels with expect_console_shows; others cover grid size, dirty flags,
 * running without a font or display format, and heap growth.
 */
#include "widget/text_view.h"

#include "engine/surface.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

const int kWidth = 800;
const int kHeight = 600;
const char kFontFile[] = "data/fonts/8x8font.png";

// The console's place in an 800 x 600 window.
const Rect kConsoleRect(38, kHeight - 38, kWidth - 150, kHeight);

// Heap bytes in use, read from the sanitizer's allocator when AddressSanitizer replaces malloc and
// from glibc's mallinfo2 otherwise; LeavesNoPictureBehind compares two readings.
size_t allocated_bytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Runs each test in the given folder with a real 32-bit display surface.
class Console : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The view converts its font to the display format, so the video mode must exist before
        // any view; the four-byte check is what lets pixel() read one Uint32 per pixel.
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        display = SDL_SetVideoMode(kWidth, kHeight, 32, SDL_SWSURFACE);
        ASSERT_NE(display, nullptr) << SDL_GetError();
        ASSERT_EQ(display->format->BytesPerPixel, 4);
        // The test's own copy of the sheet, the reference for expected glyph pixels, apart from
        // whatever the view loads.
        sheet.reset(IMG_Load(kFontFile));
        ASSERT_NE(sheet, nullptr) << IMG_GetError();
        SDL_FillRect(display, nullptr, outside());
    }
    void TearDown() override
    {
        sheet.reset();
        SDL_Quit();
    }

    Uint32 pixel(int x, int y) const
    {
        return *reinterpret_cast<Uint32*>(static_cast<Uint8*>(display->pixels) +
                                          y * display->pitch + x * 4);
    }
    Uint32 rgb(Uint8 r, Uint8 g, Uint8 b) const { return SDL_MapRGB(display->format, r, g, b); }
    Uint32 outside() const { return rgb(1, 2, 3); }
    Uint32 grey() const { return rgb(64, 64, 64); }

    // Draws as the widget manager does: clipped to the widget's rectangle.
    void draw(TextView& view)
    {
        const Rect& r = view.get_rect();
        // SDL 1.2 clip rectangles hold 16-bit fields, so the view's rectangle must fit in them.
        SDL_Rect clip = {static_cast<Sint16>(r.left), static_cast<Sint16>(r.top),
                         static_cast<Uint16>(r.width()), static_cast<Uint16>(r.height())};
        SDL_SetClipRect(display, &clip);
        view.draw(display);
        SDL_SetClipRect(display, nullptr);
    }

    // The font sheet's pixel (x, y) of cell `cell`, laid over the console grey.
    Uint32 sheet_pixel(int cell, int x, int y) const
    {
        // Cells run row by row, per_row to a row: if the sheet were 128 pixels wide, per_row is 16
        // and cell 65 sits at column 1, row 4, so sx = 8 + x and sy = 32 + y. Four bytes per pixel
        // are read, which ShippedFontHasAGlyphForEveryPrintableCode asserts.
        int per_row = sheet->w / 8;
        int sx = cell % per_row * 8 + x, sy = cell / per_row * 8 + y;
        Uint32 p = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(sheet->pixels) +
                                              sy * sheet->pitch + sx * 4);
        Uint8 r, g, b, a;
        SDL_GetRGBA(p, sheet->format, &r, &g, &b, &a);
        // The font's pixels are either opaque or clear.
        return a == 255 ? rgb(r, g, b) : grey();
    }

    // Every pixel of the rectangle against the screen lines given, one string
    // per console row, cut at the rectangle; around it, nothing was drawn.
    void expect_console_shows(const Rect& r, const std::vector<std::string>& rows)
    {
        int wrong = 0;
        // The scan runs one pixel past each side, so a stray pixel just outside the rectangle
        // fails too, and stops after five mismatches. Pixels off the window are skipped:
        // kConsoleRect's bottom is 600, so the row below it is never read.
        for (int y = r.top - 1; y <= r.bottom && wrong < 5; ++y) {
            for (int x = r.left - 1; x <= r.right && wrong < 5; ++x) {
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
                    continue;
                Uint32 want = outside();
                if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                    want = grey();
                    // Each 8 x 8 block maps to one character of the given rows; a missing row or
                    // column, or a zero byte, expects plain grey, and a byte outside 32..126
                    // expects cell 0, as the font draws it.
                    size_t row = (y - r.top) / 8, col = (x - r.left) / 8;
                    if (row < rows.size() && col < rows[row].size() && rows[row][col] != '\0') {
                        unsigned char c = rows[row][col];
                        want = sheet_pixel(c >= 32 && c <= 126 ? c : 0, (x - r.left) % 8,
                                           (y - r.top) % 8);
                    }
                }
                if (pixel(x, y) != want) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                                  << pixel(x, y) << ", want " << want;
                    ++wrong;
                }
            }
        }
    }

    // Lives for the whole test, SetUp and TearDown included, so the relative kFontFile path
    // resolves from the source folder.
    test_support::WorkingFolder in_source{TINTWELL_SOURCE_DIR};
    SDL_Surface* display = nullptr;
    SurfacePtr sheet;
};

TEST_F(Console, ShippedFontHasAGlyphForEveryPrintableCode)
{
    ASSERT_EQ(sheet->format->BytesPerPixel, 4);
    // At least 127 cells, so every code from 0 to 126 has a cell of its own.
    ASSERT_GE(sheet->w / 8 * (sheet->h / 8), 127);
    auto ink = [&](int cell) {
        int n = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                n += sheet_pixel(cell, x, y) != grey();
        return n;
    };
    EXPECT_GT(ink(0), 0) << "cell 0 must be visible";
    EXPECT_EQ(ink(' '), 0);
    for (int c = '!'; c <= '~'; ++c)
        EXPECT_GT(ink(c), 0) << "no glyph for '" << char(c) << "'";
}

TEST_F(Console, GridHasWholeColumnsAndOneRowMore)
{
    struct Case {
        Rect rect;
        int cols, rows;
    };
    // Columns are whole glyphs, width / 8 rounded down, and rows are height / 8 plus one: 612 x 38
    // gives 76 and 4 + 1 = 5, an exact 40 still gives 6, and a 15 x 7 rectangle gets one row.
    const Case cases[] = {
        {kConsoleRect, 76, 5},      // 612 x 38
        {Rect(0, 0, 8, 40), 1, 6},  // a height of whole glyphs
        {Rect(10, 10, 25, 17), 1, 1},
        {Rect(0, 0, 196 - 188, 38), 1, 5},  // the narrowest client window
    };
    for (const Case& c : cases) {
        TextView view(c.rect);
        ASSERT_NE(view.get_tty(), nullptr);
        EXPECT_EQ(view.get_tty()->cols, c.cols);
        EXPECT_EQ(view.get_tty()->rows, c.rows);
        EXPECT_EQ(view.get_tty()->cursor_enabled, 0);
        EXPECT_EQ(view.get_tty()->font, view.get_font());
    }
}

TEST_F(Console, DrawsItsTextFromTheFontOnGrey)
{
    TextView view(kConsoleRect);
    ASSERT_NE(view.get_font(), nullptr);
    view.print("Tintwell Version 0.1.0\n");
    view.print("<ann> hi, {all}! ~_|@#$%^&*()[]\\/\"'`;:,.?=+-");
    draw(view);
    expect_console_shows(
        kConsoleRect, {"Tintwell Version 0.1.0", "<ann> hi, {all}! ~_|@#$%^&*()[]\\/\"'`;:,.?=+-"});
    // The glyphs are really there: some pixel of the first cell is not grey.
    bool inked = false;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            inked = inked || pixel(kConsoleRect.left + x, kConsoleRect.top + y) != grey();
    EXPECT_TRUE(inked);
}

TEST_F(Console, PrintContinuesTheCurrentLine)
{
    TextView view(kConsoleRect);
    view.print("Wrote PNG: ");
    view.print("images/canvas-1.png");
    draw(view);
    expect_console_shows(kConsoleRect, {"Wrote PNG: images/canvas-1.png"});
}

TEST_F(Console, OldLinesScrollOutAtTheTop)
{
    TextView view(kConsoleRect);
    const char* lines[] = {"one", "two", "three", "four", "five", "six"};
    for (int i = 0; i < 4; ++i)
        view.print(std::string(lines[i]) + "\n");
    draw(view);
    // After four lines ending in a line feed the cursor waits on the empty fifth row, and each
    // further line pushes the oldest out.
    expect_console_shows(kConsoleRect, {"one", "two", "three", "four", ""});

    view.print("five\n");
    draw(view);
    expect_console_shows(kConsoleRect, {"two", "three", "four", "five", ""});
    view.print("six\n");
    draw(view);
    expect_console_shows(kConsoleRect, {"three", "four", "five", "six", ""});
}

TEST_F(Console, FifthRowIsCutByTheRectangle)
{
    // Away from the screen edge, so only the clip rectangle can cut the row.
    const Rect r(100, 100, 180, 138);
    // 38 pixels hold four full rows and six of the fifth row's eight pixel rows.
    TextView view(r);
    view.print("1\n2\n3\n4\nHg|");
    draw(view);
    expect_console_shows(r, {"1", "2", "3", "4", "Hg|"});
    EXPECT_EQ(pixel(r.left + 19, r.bottom), outside());  // '|' reaches the cell's bottom row
}

TEST_F(Console, LongLineWrapsOntoTheNextRow)
{
    const Rect r(0, 0, 40, 38);  // 5 columns
    // 40 pixels give five columns, so "fgh" wraps onto the second row.
    TextView view(r);
    view.print("abcdefgh\n");
    draw(view);
    expect_console_shows(r, {"abcde", "fgh"});
}

TEST_F(Console, UnlistedBytesShowCellZeroAndZeroBytesNothing)
{
    TextView view(kConsoleRect);
    // The literal is split after \x7f and \xff so the hex escapes do not swallow the letters after
    // them; its eleven bytes plus the terminating zero make the 12 taken, so the text ends in a
    // second zero byte.
    view.print(std::string("a\tb\x7f"
                           "c\x80\xff"
                           "d\0e\x01",
                           12));
    draw(view);
    std::string shown("a\tb\x7f"
                      "c\x80\xff"
                      "d\0e\x01",
                      12);
    // The same bytes serve as the expected row: zeros expect grey, and the tab, 0x7f, 0x80, 0xff
    // and 0x01 expect cell 0.
    expect_console_shows(kConsoleRect, {shown});
    // Cell 0 differs from a blank, so the tab is visible.
    bool visible = false;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            visible = visible || pixel(kConsoleRect.left + 8 + x, kConsoleRect.top + y) != grey();
    EXPECT_TRUE(visible);
}

TEST_F(Console, RedrawsOnPrintAndMotionOnly)
{
    TextView view(kConsoleRect);
    EXPECT_FALSE(view.is_dirty());
    EXPECT_TRUE(view.wants_update());
    view.print("x");
    EXPECT_TRUE(view.is_dirty());

    view.set_dirty(false);
    view.on_button(ButtonEvent{1, 1, 5, 5});
    view.on_button(ButtonEvent{1, 0, 5, 5});
    view.on_enter();
    view.on_leave();
    EXPECT_FALSE(view.is_dirty());
    view.on_motion(MotionEvent{3, 4, 1, 0});
    EXPECT_TRUE(view.is_dirty());
    EXPECT_EQ(view.get_tty()->cursor_x, 1);  // motion and clicks wrote nothing
}

TEST_F(Console, WithoutItsFontShowsItsBackgroundAndGoesOn)
{
    test_support::TempDir empty;
    // An empty temporary folder as working directory makes the relative font path fail to load.
    test_support::WorkingFolder in_empty(empty.path());
    testing::internal::CaptureStderr();
    TextView view(kConsoleRect);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(view.get_font(), nullptr);
    EXPECT_NE(err.find(kFontFile), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    view.print("Tintwell Version 0.1.0\n");
    EXPECT_TRUE(view.is_dirty());
    draw(view);
    expect_console_shows(kConsoleRect, {});
}

TEST_F(Console, WithoutADisplayFormatShowsItsBackground)
{
    // Restarting only the video subsystem leaves no video mode, so there is no display format for
    // the font to convert to.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);  // no video mode yet
    testing::internal::CaptureStderr();
    TextView view(kConsoleRect);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(view.get_font(), nullptr);
    EXPECT_NE(err.find("conversation of surface failed"), std::string::npos) << err;

    display = SDL_SetVideoMode(kWidth, kHeight, 32, SDL_SWSURFACE);
    ASSERT_NE(display, nullptr);
    SDL_FillRect(display, nullptr, outside());
    view.print("hello\n");
    draw(view);
    expect_console_shows(kConsoleRect, {});
}

TEST_F(Console, NarrowerThanOneGlyphShowsItsBackground)
{
    // Seven pixels are narrower than one glyph, so the view builds no TTY, yet print still marks
    // it dirty.
    const Rect r(10, 10, 17, 48);
    TextView view(r);
    EXPECT_EQ(view.get_tty(), nullptr);
    view.print("abc\n");
    EXPECT_TRUE(view.is_dirty());
    draw(view);
    expect_console_shows(r, {});
}

// The font converts its own copy; the loaded picture must not stay behind.
TEST_F(Console, LeavesNoPictureBehind)
{
    {
        TextView warm_up(kConsoleRect);
    }  // SDL_image loads its PNG support once
    const size_t before = allocated_bytes();
    const int kConsoles = 20;
    for (int i = 0; i < kConsoles; ++i) {
        TextView view(kConsoleRect);
        ASSERT_NE(view.get_font(), nullptr);
    }
    // If each view kept a picture about this size, twenty views would add about twenty of them; a
    // bound of one picture allows small noise and still catches that.
    const size_t picture = static_cast<size_t>(sheet->pitch) * sheet->h;
    const size_t after = allocated_bytes();
    EXPECT_LT(after, before + picture) << "grew by " << after - before << " bytes";
}

}  // namespace
