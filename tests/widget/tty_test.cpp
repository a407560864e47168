/*
 * Tests the TTY C layer in three parts. The ring keeps rows x cols byte cells, with the cursor
 * stored in ring coordinates and an origin choosing which ring row and column appear first on
 * screen; shown() mirrors that mapping with TTY_Modulo, while ring_row() reads raw storage. The
 * formatting part checks TTY_VFormat and TTY_Printf at many result lengths. The drawing part opens
 * a 200 x 160 32-bit display, builds fonts from a generated sheet of uniquely coloured blocks, and
 * compares every display pixel with an image drawn by hand, covering glyph mapping, measuring,
 * alignment, blitting, clipping and the blinking cursor.
 */
#include "widget/tty.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- the ring, with no font and no display -------------------------------

struct TtyDeleter {
    // Lets unique_ptr free a TTY with TTY_Free; in display tests the pointer dies at the end of
    // the test body, before TearDown frees the font that TTY uses.
    void operator()(TTY* tty) const { TTY_Free(tty); }
};
using TtyPtr = std::unique_ptr<TTY, TtyDeleter>;

TtyPtr make_tty(int cols, int rows)
{
    TtyPtr tty(TTY_Create(cols, rows, nullptr));
    EXPECT_NE(tty, nullptr) << SDL_GetError();
    return tty;
}

void write(TTY* tty, const std::string& bytes)
{
    TTY_Write(tty, bytes.data(), static_cast<int>(bytes.size()));
}

// Screen row i as the terminal shows it; an empty cell reads as '_'.
std::vector<std::string> shown(const TTY* tty)
{
    std::vector<std::string> out;
    for (int i = 0; i < tty->rows; ++i) {
        std::string line;
        for (int j = 0; j < tty->cols; ++j) {
            // Screen cell (i, j) is ring cell (origin_y + i, origin_x + j), each reduced by
            // TTY_Modulo: with origin_y 1 and 2 rows, screen row 0 is ring row 1 and screen row 1
            // wraps to ring row 0.
            unsigned char c = tty->lines[TTY_Modulo(tty->origin_y + i, tty->rows)]
                                        [TTY_Modulo(tty->origin_x + j, tty->cols)];
            line += c ? static_cast<char>(c) : '_';
        }
        out.push_back(line);
    }
    return out;
}

std::string ring_row(const TTY* tty, int row)
{
    std::string line;
    for (int j = 0; j < tty->cols; ++j)
        line += tty->lines[row][j] ? static_cast<char>(tty->lines[row][j]) : '_';
    return line;
}

TEST(TtyModulo, TakesTheSignOfTheDivisor)
{
    struct Case {
        int a, b, expected;
    };
    // Unlike C's %, the result takes the divisor's sign: -1 % 5 is -1 in C but TTY_Modulo(-1, 5)
    // is 4, and 3 mod -5 is -2.
    const Case cases[] = {
        {-1, 5, 4},   {7, 5, 2}, {5, 5, 0},   {-5, 5, 0}, {3, -5, -2},
        {-7, -5, -2}, {0, 3, 0}, {-11, 5, 4}, {4, 5, 4},  {-3, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTY_Modulo(c.a, c.b), c.expected) << c.a << " mod " << c.b;
}

TEST(TtyRing, CreateStartsEmptyWithCursorAndOriginAtZero)
{
    TtyPtr tty = make_tty(4, 3);
    EXPECT_EQ(tty->cols, 4);
    EXPECT_EQ(tty->rows, 3);
    EXPECT_EQ(tty->cursor_x, 0);
    EXPECT_EQ(tty->cursor_y, 0);
    EXPECT_EQ(tty->cursor_enabled, 0);
    EXPECT_EQ(tty->cursor_glyph, 0);
    EXPECT_EQ(tty->origin_x, 0);
    EXPECT_EQ(tty->origin_y, 0);
    EXPECT_EQ(shown(tty.get()), (std::vector<std::string>{"____", "____", "____"}));
}

TEST(TtyRing, RefusesATerminalWithoutCells)
{
    for (auto size : {std::pair<int, int>{0, 1}, {1, 0}, {-3, 4}}) {
        // Zero or negative sizes give no TTY and leave a message in SDL's error string.
        EXPECT_EQ(TTY_Create(size.first, size.second, nullptr), nullptr);
        EXPECT_NE(std::string(SDL_GetError()), "");
    }
}

TEST(TtyRing, WrapsALongLineAndScrollsOnTheNextLineFeed)
{
    TtyPtr tty = make_tty(3, 2);
    // Three columns: "abc" fills ring row 0 and "d" wraps to row 1, leaving the cursor at (1, 1)
    // with the origin unmoved.
    write(tty.get(), "abcd");
    EXPECT_EQ(ring_row(tty.get(), 0), "abc");
    EXPECT_EQ(ring_row(tty.get(), 1), "d__");
    EXPECT_EQ(tty->origin_y, 0);
    EXPECT_EQ(tty->cursor_x, 1);
    EXPECT_EQ(tty->cursor_y, 1);

    // A line feed on the last screen row scrolls: origin_y becomes 1 and the cursor drops to ring
    // row 0, which is emptied and now shows as the bottom screen row.
    write(tty.get(), "\n");
    EXPECT_EQ(tty->origin_y, 1);
    EXPECT_EQ(tty->cursor_y, 0);
    EXPECT_EQ(tty->cursor_x, 0);
    EXPECT_EQ(ring_row(tty.get(), 0), "___");
    EXPECT_EQ(shown(tty.get()), (std::vector<std::string>{"d__", "___"}));
}

TEST(TtyRing, KeepsTheMostRecentLinesOnceFull)
{
    TtyPtr tty = make_tty(4, 3);
    write(tty.get(), "one\ntwo\n");
    EXPECT_EQ(shown(tty.get()), (std::vector<std::string>{"one_", "two_", "____"}));
    write(tty.get(), "six\nten\nfew\n");
    // Of "six", "ten" and "few" only the last two survive on three rows; the third row is the
    // cursor's fresh line.
    EXPECT_EQ(shown(tty.get()), (std::vector<std::string>{"ten_", "few_", "____"}));
    write(tty.get(), "ab");
    EXPECT_EQ(shown(tty.get()), (std::vector<std::string>{"ten_", "few_", "ab__"}));
}

TEST(TtyRing, CarriageReturnOverwritesWithoutErasing)
{
    TtyPtr tty = make_tty(4, 2);
    write(tty.get(), "ab\rc");
    EXPECT_EQ(shown(tty.get())[0], "cb__");
    EXPECT_EQ(tty->cursor_x, 1);
}

TEST(TtyRing, ZeroBytesAreWrittenAsEmptyCells)
{
    TtyPtr tty = make_tty(4, 2);
    write(tty.get(), std::string("a\0b", 3));
    // The zero byte takes a cell and moves the cursor on, yet the cell reads as empty.
    EXPECT_EQ(shown(tty.get())[0], "a_b_");
    EXPECT_EQ(tty->cursor_x, 3);
}

TEST(TtyRing, HighBytesAreStoredAsTheirByteValue)
{
    TtyPtr tty = make_tty(4, 2);
    TTY_Putchar(tty.get(), 0x1E9);  // low byte 0xE9
    write(tty.get(), "\xff");
    // Cells are unsigned bytes, so the char 0xFF reads back as 255.
    EXPECT_EQ(tty->lines[0][0], 0xE9);
    EXPECT_EQ(tty->lines[0][1], 0xFF);
}

TEST(TtyRing, WriteOfNoBytesWritesNothing)
{
    TtyPtr tty = make_tty(4, 2);
    TTY_Write(tty.get(), "abc", 0);
    TTY_Write(tty.get(), "abc", -2);
    EXPECT_EQ(shown(tty.get())[0], "____");
    EXPECT_EQ(tty->cursor_x, 0);
    TTY_Print(tty.get(), "xy");
    EXPECT_EQ(shown(tty.get())[0], "xy__");
}

TEST(TtyRing, SetCharWritesTheCursorCellAndIgnoresLineBreaks)
{
    struct Case {
        int c;
        std::string row;
    };
    // SetChar writes at the cursor without moving it; line feed and carriage return leave the cell
    // as it was, and 0x178 stores its low byte 0x78, which is 'x'.
    const Case cases[] = {{'\n', "ab__"}, {'\r', "ab__"}, {'x', "abx_"}, {0x178, "abx_"}};
    for (const Case& c : cases) {
        TtyPtr tty = make_tty(4, 2);
        write(tty.get(), "ab");
        TTY_SetChar(tty.get(), c.c);
        EXPECT_EQ(shown(tty.get())[0], c.row) << c.c;
        EXPECT_EQ(tty->cursor_x, 2);
        EXPECT_EQ(tty->cursor_y, 0);
    }
}

TEST(TtyRing, CursorIsRelativeToTheOriginAndSurvivesTheWrap)
{
    TtyPtr tty = make_tty(4, 5);
    // On five rows the first four line feeds move the cursor down and the fifth scrolls, leaving
    // origin_y 1 and cursor_y 0.
    write(tty.get(), "\n\n\n\n\n");
    ASSERT_EQ(tty->origin_y, 1);
    ASSERT_EQ(tty->cursor_y, 0);
    int x = 99, y = 99;
    TTY_GetCursor(tty.get(), &x, &y);
    EXPECT_EQ(x, 0);
    // TTY_GetCursor reports cursor minus origin without reducing it, so ring row 0 under origin
    // row 1 reads as -1.
    EXPECT_EQ(y, -1);

    TTY_SetCursor(tty.get(), 2, 0);
    EXPECT_EQ(tty->cursor_y, 1);
    TTY_SetCursor(tty.get(), x, y);
    EXPECT_EQ(tty->cursor_x, 0);
    EXPECT_EQ(tty->cursor_y, 0);

    // Set positions are reduced into the ring: x = mod(-1 + 0, 4) = 3 and y = mod(7 + 1, 5) = 3.
    TTY_SetCursor(tty.get(), -1, 7);
    EXPECT_EQ(tty->cursor_x, 3);
    EXPECT_EQ(tty->cursor_y, 3);
}

TEST(TtyRing, OriginIsStoredUnreducedAndShiftsTheView)
{
    TtyPtr tty = make_tty(3, 2);
    write(tty.get(), "abc");
    // mod(4, 3) = 1 and mod(-1, 2) = 1, so the view starts at ring column 1 and ring row 1.
    TTY_SetOrigin(tty.get(), 4, -1);
    int x = 0, y = 0;
    TTY_GetOrigin(tty.get(), &x, &y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, -1);
    // Screen row 0 shows ring row 1, row 1 ring row 0 from column 1.
    EXPECT_EQ(shown(tty.get()), (std::vector<std::string>{"___", "bca"}));
}

// An origin outside 0..cols-1 must not send a carriage return or a line feed
// writing outside the row.
TEST(TtyRing, LineStartsFromAnUnreducedOriginStayInsideTheRow)
{
    {
        TtyPtr tty = make_tty(3, 3);
        // With origin_x -1 a line starts at ring column mod(-1, 3) = 2, so the carriage return
        // puts "a" there and the wrap puts "b" at column 2 of the next row; on screen both sit at
        // column 0.
        TTY_SetOrigin(tty.get(), -1, 0);
        // A line from ring column 2 holds one cell before it wraps.
        write(tty.get(), "\rab");
        EXPECT_EQ(ring_row(tty.get(), 0), "__a");
        EXPECT_EQ(ring_row(tty.get(), 1), "__b");
        EXPECT_EQ(shown(tty.get()), (std::vector<std::string>{"a__", "b__", "___"}));
    }
    {
        TtyPtr tty = make_tty(3, 2);
        // With origin_x 4 a line starts at ring column 1, where the line feed places "x".
        TTY_SetOrigin(tty.get(), 4, 0);
        write(tty.get(), "\nx");
        EXPECT_EQ(ring_row(tty.get(), 1), "_x_");
        EXPECT_EQ(shown(tty.get())[1], "x__");
    }
}

TEST(TtyRing, ClearEmptiesCellsButKeepsCursorAndOrigin)
{
    TtyPtr tty = make_tty(3, 2);
    write(tty.get(), "abcd\nef");
    int cx = tty->cursor_x, cy = tty->cursor_y, oy = tty->origin_y;
    // Only the cells are emptied, so writing resumes at the kept cursor.
    TTY_Clear(tty.get());
    EXPECT_EQ(shown(tty.get()), (std::vector<std::string>{"___", "___"}));
    EXPECT_EQ(tty->cursor_x, cx);
    EXPECT_EQ(tty->cursor_y, cy);
    EXPECT_EQ(tty->origin_y, oy);
}

// ---- formatting ----------------------------------------------------------

std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    char* text = TTY_VFormat(fmt, args);
    va_end(args);
    EXPECT_NE(text, nullptr);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

TEST(TtyFormat, FormatsAnyLengthFromTheSameArguments)
{
    // The fill lengths cluster around 100 to land results just under, at and over that size, with
    // 5000 far beyond; every length must still print the same -42, "end" and 'z'.
    for (size_t fill : {0u, 90u, 98u, 99u, 100u, 101u, 250u, 5000u}) {
        std::string pad(fill, '.');
        std::string text = format("%s|%d|%s|%c", pad.c_str(), -42, "end", 'z');
        EXPECT_EQ(text, pad + "|-42|end|z") << fill;
    }
}

TEST(TtyFormat, PrintfPrintsAResultLongerThanTheFirstBuffer)
{
    TtyPtr tty = make_tty(200, 2);
    std::string pad(120, '-');
    TTY_Printf(tty.get(), "[%d]%s[%s]%05d", 7, pad.c_str(), "tail", 123);
    // 3 + 120 + 6 + 5 = 134 characters, leaving 66 of the 200 columns empty and the cursor at 134.
    EXPECT_EQ(shown(tty.get())[0], "[7]" + pad + "[tail]00123" + std::string(66, '_'));
    EXPECT_EQ(tty->cursor_x, 134);
}

// ---- fonts and drawing, on a real 32-bit display surface -----------------

const int kWidth = 200;
const int kHeight = 160;

// `font` stays null unless load_font or the test itself sets it; TearDown frees it and shuts SDL
// down.
class TtyDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        display = SDL_SetVideoMode(kWidth, kHeight, 32, SDL_SWSURFACE);
        ASSERT_NE(display, nullptr) << SDL_GetError();
        ASSERT_EQ(display->format->BitsPerPixel, 32);
    }
    void TearDown() override
    {
        TTY_FreeFont(font);
        SDL_Quit();
    }

    // A sheet of 16 x 8 cells of gw x gh pixels; cell i is a solid block of
    // glyph_colour(i) except its last column and row, which are transparent,
    // so a blit shows exactly which cell went where.
    static SDL_Surface* make_sheet(int gw, int gh)
    {
        // Red sits in the lowest byte and alpha in the highest; the alpha channel is what lets
        // each cell's last column and row stay transparent.
        SDL_Surface* sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, 16 * gw, 8 * gh, 32, 0x000000FF,
                                                  0x0000FF00, 0x00FF0000, 0xFF000000);
        for (int i = 0; i < 128; ++i) {
            SDL_Rect cell = {static_cast<Sint16>(i % 16 * gw), static_cast<Sint16>(i / 16 * gh),
                             static_cast<Uint16>(gw - 1), static_cast<Uint16>(gh - 1)};
            SDL_Color c = glyph_colour(i);
            SDL_FillRect(sheet, &cell, SDL_MapRGBA(sheet->format, c.r, c.g, c.b, 255));
        }
        return sheet;
    }
    static SDL_Color glyph_colour(int i)
    {
        // Red i * 2 and green 255 - i differ for every i in 0..127, so each cell's colour
        // identifies it; the fourth field is left 0.
        SDL_Color c = {static_cast<Uint8>(i * 2), static_cast<Uint8>(255 - i), 77, 0};
        return c;
    }

    // The console's letters: code 32..126 at its own cell, everything else cell 0.
    void load_font(int gw = 8, int gh = 8)
    {
        // Position 0 is DEL, positions 1..32 are blanks and '!'..'~' follow at 33..126; since a
        // letter maps to its last position, each printable code c lands on cell c, DEL on cell 0,
        // and unlisted bytes stay at 0.
        std::string letters(1, '\x7f');
        letters.append(32, ' ');
        for (char c = '!'; c <= '~'; ++c)
            letters += c;
        SDL_Surface* sheet = make_sheet(gw, gh);
        font = TTY_CreateFont(sheet, gw, gh, letters.c_str());
        SDL_FreeSurface(sheet);  // the font keeps its own copy
        ASSERT_NE(font, nullptr) << SDL_GetError();
    }

    Uint32 pixel(SDL_Surface* s, int x, int y)
    {
        return *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4);
    }
    void clear(SDL_Surface* s) { SDL_FillRect(s, nullptr, background()); }
    Uint32 background() { return SDL_MapRGB(display->format, 10, 20, 30); }

    // A surface like the display holding the background and, for each
    // (character, x, y), that character's block as the sheet draws it.
    struct Placed {
        int c, x, y;
    };
    SDL_Surface* expected_image(const std::vector<Placed>& glyphs)
    {
        // Same colour masks as the display and no alpha, so filled values compare directly with
        // display pixels.
        SDL_Surface* s =
            SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kHeight, 32, display->format->Rmask,
                                 display->format->Gmask, display->format->Bmask, 0);
        clear(s);
        for (const Placed& g : glyphs) {
            // One pixel short each way, matching the opaque part of each sheet cell.
            SDL_Rect r = {static_cast<Sint16>(g.x), static_cast<Sint16>(g.y),
                          static_cast<Uint16>(font->glyph_width - 1),
                          static_cast<Uint16>(font->glyph_height - 1)};
            int cell = g.c >= 32 && g.c <= 126 ? g.c : 0;
            SDL_Color c = glyph_colour(cell);
            SDL_FillRect(s, &r, SDL_MapRGB(s->format, c.r, c.g, c.b));
        }
        return s;
    }
    void expect_display_is(const std::vector<Placed>& glyphs)
    {
        SDL_Surface* want = expected_image(glyphs);
        int wrong = 0;
        for (int y = 0; y < kHeight && wrong < 5; ++y)
            for (int x = 0; x < kWidth && wrong < 5; ++x)
                if (pixel(display, x, y) != pixel(want, x, y)) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                                  << pixel(display, x, y) << ", want " << pixel(want, x, y);
                    ++wrong;
                }
        SDL_FreeSurface(want);
    }

    SDL_Surface* display = nullptr;
    TTY_Font* font = nullptr;
};

TEST(TtyFont, ConversionBeforeAVideoModeFailsWithItsText)
{
    // SDL_Init(0) sets no video mode, so the sheet has no display format to convert to; the exact
    // error text is checked.
    ASSERT_EQ(SDL_Init(0), 0);
    SDL_Surface* sheet =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 8, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(TTY_CreateFont(sheet, 8, 8, "ab"), nullptr);
    EXPECT_STREQ(SDL_GetError(), "TTY_CreateFont: conversation of surface failed");
    SDL_FreeSurface(sheet);
    SDL_Quit();
}

TEST_F(TtyDisplay, FontRefusesNoSheetAndGlyphsThatCannotFit)
{
    EXPECT_EQ(TTY_CreateFont(nullptr, 8, 8, "a"), nullptr);
    SDL_Surface* sheet = make_sheet(8, 8);
    // 129 is wider than the 128-pixel sheet, so no cell fits; zero sizes and a null sheet are
    // refused as well.
    EXPECT_EQ(TTY_CreateFont(sheet, 0, 8, "a"), nullptr);
    EXPECT_EQ(TTY_CreateFont(sheet, 8, 0, "a"), nullptr);
    EXPECT_EQ(TTY_CreateFont(sheet, 16 * 8 + 1, 8, "a"), nullptr);
    SDL_FreeSurface(sheet);
}

TEST_F(TtyDisplay, LettersMapToTheirLastPositionAndCellsRunRowByRow)
{
    SDL_Surface* sheet = make_sheet(5, 7);
    // 16 cells a row: position 17 is column 1 of row 1.
    std::string letters = "xyz";
    letters.append(14, '.');
    letters += "qx";
    // "xyz" take positions 0..2, the fourteen dots 3..16, then "q" 17 and "x" 18; a repeated
    // letter keeps its last position, so 'x' maps to 18 and '.' to 16.
    font = TTY_CreateFont(sheet, 5, 7, letters.c_str());
    SDL_FreeSurface(sheet);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->map[static_cast<unsigned char>('x')], 18);
    EXPECT_EQ(font->map[static_cast<unsigned char>('y')], 1);
    EXPECT_EQ(font->map[static_cast<unsigned char>('.')], 16);
    EXPECT_EQ(font->map[0], 0);
    EXPECT_EQ(font->map[200], 0);
    EXPECT_EQ(font->sheet->format->BytesPerPixel, 4);
    EXPECT_NE(font->sheet->format->Amask, 0u);

    struct Case {
        int c, x, y;
    };
    // With 5 x 7 cells, 16 a row: cell 1 is at (5, 0), cell 17 at (5, 7), cell 18 at (10, 7), and
    // unlisted '#' uses cell 0 at (0, 0).
    for (const Case& c : {Case{'y', 5, 0}, Case{'q', 5, 7}, Case{'x', 10, 7}, Case{'#', 0, 0}}) {
        SDL_Rect r;
        TTY_GetGlyphRect(font, c.c, &r);
        EXPECT_EQ(r.x, c.x) << char(c.c);
        EXPECT_EQ(r.y, c.y) << char(c.c);
        EXPECT_EQ(r.w, 5);
        EXPECT_EQ(r.h, 7);
    }
}

TEST_F(TtyDisplay, TextMeasures)
{
    load_font();
    struct Case {
        const char* text;
        int width, height, line;
    };
    // Width is the longest line times 8; height is the number of lines, line feeds plus one, times
    // 8, so "" is still 8 high; LineWidth measures only the first line, so "x\n\n" gives 8 and
    // "\n\nx" gives 0.
    const Case cases[] = {
        {"", 0, 8, 0},       {"ab\ncde", 24, 16, 16}, {"abcd\n", 32, 16, 32},
        {"\n\nx", 8, 24, 0}, {"x\n\n", 8, 24, 8},     {"a\nbcdef\ngh", 40, 24, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TTY_TextWidth(font, c.text), c.width) << c.text;
        EXPECT_EQ(TTY_TextHeight(font, c.text), c.height) << c.text;
        EXPECT_EQ(TTY_LineWidth(font, c.text), c.line) << c.text;
    }
}

TEST_F(TtyDisplay, DrawTextPlacesEachLineByTheFlags)
{
    load_font();
    struct Case {
        unsigned flags;
        std::vector<Placed> glyphs;
    };
    // For "ab\ncde" W = 24 and H = 16. Centring starts the block at x - W / 2 = 88 and shifts each
    // line by (W - its width) / 2, so "ab" starts at 92; right alignment uses x - W = 76 and W -
    // width, so "ab" starts at 84; middle and bottom move y up by H / 2 and H, to 92 and 84.
    const Case cases[] = {
        {0, {{'a', 100, 100}, {'b', 108, 100}, {'c', 100, 108}, {'d', 108, 108}, {'e', 116, 108}}},
        {5, {{'a', 100, 100}, {'b', 108, 100}, {'c', 100, 108}, {'d', 108, 108}, {'e', 116, 108}}},
        {15, {{'a', 92, 92}, {'b', 100, 92}, {'c', 88, 100}, {'d', 96, 100}, {'e', 104, 100}}},
        {15 | 0x30,
         {{'a', 92, 92}, {'b', 100, 92}, {'c', 88, 100}, {'d', 96, 100}, {'e', 104, 100}}},
        {TTY_ALIGN_RIGHT | TTY_ALIGN_BOTTOM,
         {{'a', 84, 84}, {'b', 92, 84}, {'c', 76, 92}, {'d', 84, 92}, {'e', 92, 92}}},
        {TTY_ALIGN_CENTER,
         {{'a', 92, 100}, {'b', 100, 100}, {'c', 88, 108}, {'d', 96, 108}, {'e', 104, 108}}},
        {TTY_ALIGN_MIDDLE,
         {{'a', 100, 92}, {'b', 108, 92}, {'c', 100, 100}, {'d', 108, 100}, {'e', 116, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        clear(display);
        TTY_DrawText(font, display, 100, 100, c.flags, "ab\ncde");
        expect_display_is(c.glyphs);
    }
}

TEST_F(TtyDisplay, DrawTextCentresOddWidthsByTruncatedHalves)
{
    load_font(5, 7);
    // W = 15, first line 10 wide: x = 50 - 7, its offset 7 - 5 = 2.
    clear(display);
    TTY_DrawText(font, display, 50, 40, TTY_ALIGN_CENTER | TTY_ALIGN_MIDDLE, "ab\ncde\nf");
    // H = 21: y = 40 - 10. Line 3 ("f", 5 wide): offset 7 - 2 = 5.
    expect_display_is(
        {{'a', 45, 30}, {'b', 50, 30}, {'c', 43, 37}, {'d', 48, 37}, {'e', 53, 37}, {'f', 48, 44}});
}

TEST_F(TtyDisplay, DrawTextDrawsUnlistedBytesAsCellZero)
{
    load_font();
    clear(display);
    TTY_DrawText(font, display, 10, 10, 0, "a\tb\x80");
    expect_display_is({{'a', 10, 10}, {0, 18, 10}, {'b', 26, 10}, {0, 34, 10}});
}

TEST_F(TtyDisplay, DrawTextfFormatsLongTextBeforeDrawing)
{
    load_font();
    clear(display);
    // 110 blanks then "Z": drawn from x = -880, only the "Z" lands on the surface.
    std::string pad(110, ' ');
    TTY_DrawTextf(font, display, -8 * 110, 0, 0, "%s%c", pad.c_str(), 'Z');
    expect_display_is({{'Z', 0, 0}});
}

TEST_F(TtyDisplay, BlitDrawsNonEmptyCellsInScreenOrder)
{
    load_font();
    TtyPtr tty(TTY_Create(4, 2, font));
    write(tty.get(), "abcde\n");  // origin row 1: "e" on top, the current line below
    // "x" goes to column 0, the zero byte leaves column 1 empty and undrawn, and 0x01 lands at
    // column 2, x 20 + 16 = 36, drawn as cell 0.
    write(tty.get(), std::string("x\0\x01", 3));
    clear(display);
    TTY_Blit(tty.get(), display, 20, 30);
    expect_display_is({{'e', 20, 30}, {'x', 20, 38}, {1, 36, 38}});
}

TEST_F(TtyDisplay, BlitIsCutByTheClipRectangle)
{
    load_font();
    TtyPtr tty(TTY_Create(4, 1, font));
    write(tty.get(), "abc");
    clear(display);
    // A 12 x 5 clip: 'a' loses its rows from y 5 down, 'b' at x 8 shows only up to x 11, and 'c'
    // at x 16 not at all.
    SDL_Rect clip = {0, 0, 12, 5};
    SDL_SetClipRect(display, &clip);
    TTY_Blit(tty.get(), display, 0, 0);
    SDL_SetClipRect(display, nullptr);
    SDL_Color a = glyph_colour('a'), b = glyph_colour('b');
    EXPECT_EQ(pixel(display, 0, 0), SDL_MapRGB(display->format, a.r, a.g, a.b));
    EXPECT_EQ(pixel(display, 8, 4), SDL_MapRGB(display->format, b.r, b.g, b.b));
    EXPECT_EQ(pixel(display, 8, 5), background());
    EXPECT_EQ(pixel(display, 12, 0), background());
    EXPECT_EQ(pixel(display, 16, 0), background());
}

// Blits once inside a 200 ms interval of the given parity and reports whether
// the cell at (x, y) shows glyph_colour(c). The tick counter cannot be set, so
// the test waits for the interval and retries a blit that straddled an edge.
bool cursor_phase_shows(TTY* tty, SDL_Surface* display, int parity, Uint32 want)
{
    // Up to 50 tries; each waits for an interval of the wanted parity, blits, and throws the
    // result away when the tick count crossed into the next interval during the blit.
    for (int attempt = 0; attempt < 50; ++attempt) {
        while ((SDL_GetTicks() / 200) % 2 != static_cast<Uint32>(parity))
            SDL_Delay(5);
        Uint32 before = SDL_GetTicks();
        SDL_FillRect(display, nullptr, SDL_MapRGB(display->format, 10, 20, 30));
        TTY_Blit(tty, display, 0, 0);
        if (SDL_GetTicks() / 200 != before / 200)
            continue;
        // The cursor sits at (0, 0) and the blit starts there, so the first pixel belongs to the
        // cursor cell.
        Uint32 got = *static_cast<Uint32*>(display->pixels);
        return got == want;
    }
    ADD_FAILURE() << "no blit fitted in one interval";
    return false;
}

TEST_F(TtyDisplay, EnabledCursorBlinksEvery200Milliseconds)
{
    load_font();
    TtyPtr tty(TTY_Create(3, 2, font));
    TTY_SetCursorGlyph(tty.get(), 0x100 + '_');
    SDL_Color cursor = glyph_colour('_'), own = glyph_colour('q');
    Uint32 cursor_px = SDL_MapRGB(display->format, cursor.r, cursor.g, cursor.b);
    Uint32 own_px = SDL_MapRGB(display->format, own.r, own.g, own.b);

    // Disabled: an empty cursor cell draws nothing in either phase.
    EXPECT_TRUE(cursor_phase_shows(tty.get(), display, 0, background()));

    TTY_EnableCursor(tty.get(), 1);
    EXPECT_TRUE(cursor_phase_shows(tty.get(), display, 0, cursor_px));     // e.g. tick 150
    EXPECT_TRUE(cursor_phase_shows(tty.get(), display, 1, background()));  // e.g. 250

    // SetChar writes 'q' under the cursor without moving it, so phase 0 still shows the cursor
    // glyph over it and phase 1 shows the 'q'.
    TTY_SetChar(tty.get(), 'q');
    EXPECT_TRUE(cursor_phase_shows(tty.get(), display, 0, cursor_px));
    EXPECT_TRUE(cursor_phase_shows(tty.get(), display, 1, own_px));
}

}  // namespace
