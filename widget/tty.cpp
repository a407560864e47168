/*
 * Implements the terminal library in two halves. The font half maps each character code to a glyph
 * cell of a converted sheet and draws aligned, multi-line text from it. The terminal half keeps
 * rows by cols cells as a ring addressed through an origin. Writing goes through TTY_Putchar,
 * whose wrap and newline steps move the origin to scroll. TTY_Blit walks the ring from the origin
 * row, so that row is drawn at the top. Cursor positions given to TTY_SetCursor are relative to
 * the origin and reduced with TTY_Modulo.
 */
#include "widget/tty.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Only a first guess; TTY_VFormat grows the buffer to the formatted length.
const int kFirstFormatSize = 100;
// The cursor is shown for 200 ms, then hidden for 200 ms.
const Uint32 kCursorBlinkMs = 200;

void blit_glyph(TTY_Font* font, SDL_Surface* dst, int c, int x, int y)
{
    SDL_Rect src;
    TTY_GetGlyphRect(font, c, &src);
    SDL_Rect at;
    at.x = (Sint16)x;
    at.y = (Sint16)y;
    at.w = 0;
    at.h = 0;
    // SDL uses only x and y of the destination and copies the whole glyph cell.
    SDL_BlitSurface(font->sheet, &src, dst, &at);
}

/* The newline steps: back to the origin column, down one ring row, and when
 * that row is the top line again, scroll by moving the origin and clear it.
 * The origin is stored unreduced, so it is reduced before it indexes a row. */
void new_line(TTY* tty)
{
    tty->cursor_x = TTY_Modulo(tty->origin_x, tty->cols);
    tty->cursor_y = TTY_Modulo(tty->cursor_y + 1, tty->rows);
    // With 3 rows, origin_y 0 and the cursor on row 2, the cursor moves to row 0, which equals the
    // origin, so origin_y becomes 1 and row 0 is wiped to become the new bottom line.
    if (TTY_Modulo(tty->cursor_y - tty->origin_y, tty->rows) == 0) {
        tty->origin_y = TTY_Modulo(tty->origin_y + 1, tty->rows);
        memset(tty->lines[tty->cursor_y], 0, (size_t)tty->cols);
    }
}

int line_length(const char* text)
{
    int n = 0;
    while (text[n] != '\0' && text[n] != '\n')
        ++n;
    return n;
}

void free_rows(unsigned char** lines, int count)
{
    for (int i = 0; i < count; ++i)
        free(lines[i]);
    free(lines);
}

}  // namespace

int TTY_Modulo(int a, int b)
{
    // b must not be 0. The result takes the sign of b: -1 mod 3 gives r = -1, which is raised to
    // 2.
    int r = a % b;
    if (r != 0 && ((r < 0) != (b < 0)))
        r += b;
    return r;
}

char* TTY_VFormat(const char* format, va_list args)
{
    size_t size = kFirstFormatSize;
    char* buffer = (char*)malloc(size);
    if (!buffer)
        return NULL;
    for (;;) {
        va_list copy;
        // vsnprintf consumes its list, and the loop may call it again, so each try works on a
        // fresh copy.
        va_copy(copy, args);
        int n = vsnprintf(buffer, size, format, copy);
        va_end(copy);
        if (n >= 0 && (size_t)n < size)
            return buffer;
        // A negative result gives no size hint, so the buffer doubles. An output of 150 characters
        // grows it to 151 and fits on the second pass. The caller frees the buffer.
        size = n >= 0 ? (size_t)n + 1 : size * 2;
        char* grown = (char*)realloc(buffer, size);
        if (!grown) {
            free(buffer);
            return NULL;
        }
        buffer = grown;
    }
}

TTY_Font* TTY_CreateFont(SDL_Surface* sheet, int glyph_width, int glyph_height, const char* letters)
{
    if (!sheet) {
        SDL_SetError("TTY_CreateFont: no surface given");
        return NULL;
    }
    // The width check keeps the glyphs-per-row divisor in TTY_GetGlyphRect at 1 or more.
    if (glyph_width < 1 || glyph_height < 1 || sheet->w < glyph_width) {
        SDL_SetError("TTY_CreateFont: glyphs must be at least 1 x 1 and fit the surface");
        return NULL;
    }
    TTY_Font* font = (TTY_Font*)malloc(sizeof(TTY_Font));
    if (!font) {
        SDL_SetError("TTY_CreateFont: out of memory");
        return NULL;
    }
    // SDL 1.2 dereferences the missing display surface instead of failing.
    font->sheet = SDL_GetVideoSurface() ? SDL_DisplayFormatAlpha(sheet) : NULL;
    if (!font->sheet) {
        free(font);
        // "conversation" is the library's own text, kept as it is.
        SDL_SetError("TTY_CreateFont: conversation of surface failed");
        return NULL;
    }
    // Codes absent from letters show glyph 0. A code listed twice keeps its last index.
    memset(font->map, 0, sizeof font->map);
    for (int i = 0; letters[i] != '\0'; ++i)
        font->map[(unsigned char)letters[i]] = (unsigned char)i;
    font->glyph_width = glyph_width;
    font->glyph_height = glyph_height;
    return font;
}

void TTY_FreeFont(TTY_Font* font)
{
    if (!font)
        return;
    SDL_FreeSurface(font->sheet);
    free(font);
}

void TTY_GetGlyphRect(TTY_Font* font, int c, SDL_Rect* out)
{
    int i = font->map[(unsigned char)c];
    // With 8-pixel glyphs on a 128-pixel sheet there are 16 per row, so index 65 sits at x 8, y
    // 32.
    int per_row = font->sheet->w / font->glyph_width;
    out->x = (Sint16)(font->glyph_width * (i % per_row));
    out->y = (Sint16)(font->glyph_height * (i / per_row));
    out->w = (Uint16)font->glyph_width;
    out->h = (Uint16)font->glyph_height;
}

int TTY_TextHeight(TTY_Font* font, const char* text)
{
    // Line feeds plus one, so an empty string still measures one glyph height.
    int lines = 1;
    for (; *text; ++text)
        if (*text == '\n')
            ++lines;
    return lines * font->glyph_height;
}

int TTY_TextWidth(TTY_Font* font, const char* text)
{
    int longest = 0;
    for (;;) {
        int n = line_length(text);
        if (n > longest)
            longest = n;
        if (text[n] == '\0')
            break;
        text += n + 1;
    }
    return longest * font->glyph_width;
}

int TTY_LineWidth(TTY_Font* font, const char* text)
{
    return line_length(text) * font->glyph_width;
}

void TTY_DrawText(TTY_Font* font, SDL_Surface* dst, int x, int y, unsigned flags, const char* text)
{
    int w = TTY_TextWidth(font, text);
    int h = TTY_TextHeight(font, text);
    unsigned horizontal = flags & 3u;
    unsigned vertical = (flags >> 2) & 3u;
    // Center and right shift the block by its widest line; each line is then placed inside that
    // width below.
    if (horizontal == 3u)
        x -= w / 2;
    else if (horizontal == 2u)
        x -= w;
    if (vertical == 3u)
        y -= h / 2;
    else if (vertical == 2u)
        y -= h;

    for (int k = 0;; ++k) {
        int n = line_length(text);
        int offset = 0;
        if (horizontal == 3u)
            offset = w / 2 - n * font->glyph_width / 2;
        else if (horizontal == 2u)
            offset = w - n * font->glyph_width;
        for (int m = 0; m < n; ++m)
            blit_glyph(font, dst, (unsigned char)text[m], x + offset + m * font->glyph_width,
                       y + k * font->glyph_height);
        if (text[n] == '\0')
            break;
        text += n + 1;
    }
}

void TTY_DrawTextf(TTY_Font* font, SDL_Surface* dst, int x, int y, unsigned flags,
                   const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* text = TTY_VFormat(format, args);
    va_end(args);
    // A formatting failure draws nothing.
    if (!text)
        return;
    TTY_DrawText(font, dst, x, y, flags, text);
    free(text);
}

TTY* TTY_Create(int cols, int rows, TTY_Font* font)
{
    if (cols < 1 || rows < 1) {
        SDL_SetError("TTY_Create: a terminal needs at least 1 column and 1 row");
        return NULL;
    }
    TTY* tty = (TTY*)malloc(sizeof(TTY));
    unsigned char** lines = (unsigned char**)malloc(sizeof(unsigned char*) * (size_t)rows);
    if (!tty || !lines) {
        free(tty);
        free(lines);
        SDL_SetError("TTY_Create: out of memory");
        return NULL;
    }
    for (int i = 0; i < rows; ++i) {
        lines[i] = (unsigned char*)malloc((size_t)cols);
        if (!lines[i]) {
            // Only the i rows allocated so far are freed.
            free_rows(lines, i);
            free(tty);
            SDL_SetError("TTY_Create: out of memory");
            return NULL;
        }
    }
    tty->lines = lines;
    tty->font = font;
    tty->cols = cols;
    tty->rows = rows;
    tty->cursor_x = 0;
    tty->cursor_y = 0;
    tty->cursor_glyph = 0;
    tty->cursor_enabled = 0;
    tty->origin_x = 0;
    tty->origin_y = 0;
    // malloc leaves the cells undefined; zero marks each one empty.
    TTY_Clear(tty);
    return tty;
}

void TTY_Free(TTY* tty)
{
    if (!tty)
        return;
    free_rows(tty->lines, tty->rows);
    free(tty);
}

void TTY_Clear(TTY* tty)
{
    for (int i = 0; i < tty->rows; ++i)
        memset(tty->lines[i], 0, (size_t)tty->cols);
}

void TTY_SetOrigin(TTY* tty, int x, int y)
{
    // Stored unreduced; each use reduces it.
    tty->origin_x = x;
    tty->origin_y = y;
}

void TTY_GetOrigin(TTY* tty, int* x, int* y)
{
    *x = tty->origin_x;
    *y = tty->origin_y;
}

void TTY_SetCursor(TTY* tty, int x, int y)
{
    tty->cursor_x = TTY_Modulo(tty->origin_x + x, tty->cols);
    tty->cursor_y = TTY_Modulo(tty->origin_y + y, tty->rows);
}

void TTY_GetCursor(TTY* tty, int* x, int* y)
{
    *x = tty->cursor_x - tty->origin_x;
    *y = tty->cursor_y - tty->origin_y;
}

void TTY_SetChar(TTY* tty, int c)
{
    // Writes in place without moving the cursor; line controls are ignored.
    if (c == '\n' || c == '\r')
        return;
    tty->lines[tty->cursor_y][tty->cursor_x] = (unsigned char)c;
}

void TTY_Putchar(TTY* tty, int c)
{
    if (c == '\n') {
        new_line(tty);
        return;
    }
    if (c == '\r') {
        tty->cursor_x = TTY_Modulo(tty->origin_x, tty->cols);
        return;
    }
    // A 0 byte stores an empty cell, which TTY_Blit does not draw.
    tty->lines[tty->cursor_y][tty->cursor_x] = (unsigned char)c;
    tty->cursor_x += 1;
    // Reaching the last stored column wraps to a new line and may scroll.
    if (tty->cursor_x >= tty->cols)
        new_line(tty);
}

void TTY_Write(TTY* tty, const char* data, int length)
{
    for (int i = 0; i < length; ++i)
        TTY_Putchar(tty, (unsigned char)data[i]);
}

void TTY_Print(TTY* tty, const char* text)
{
    TTY_Write(tty, text, (int)strlen(text));
}

void TTY_Printf(TTY* tty, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* text = TTY_VFormat(format, args);
    va_end(args);
    // A formatting failure prints nothing.
    if (!text)
        return;
    TTY_Print(tty, text);
    free(text);
}

void TTY_SetCursorGlyph(TTY* tty, int c)
{
    tty->cursor_glyph = c;
}

void TTY_EnableCursor(TTY* tty, int on)
{
    tty->cursor_enabled = on;
}

void TTY_Blit(TTY* tty, SDL_Surface* dst, int x, int y)
{
    TTY_Font* font = tty->font;
    if (!font)
        return;
    // cursor_enabled only allows the cursor; the blink phase decides whether it is drawn.
    int cursor_shown = tty->cursor_enabled && (SDL_GetTicks() / kCursorBlinkMs) % 2 == 0;
    for (int i = 0; i < tty->rows; ++i) {
        int ring_row = TTY_Modulo(tty->origin_y + i, tty->rows);
        for (int j = 0; j < tty->cols; ++j) {
            int ring_col = TTY_Modulo(tty->origin_x + j, tty->cols);
            int c = tty->lines[ring_row][ring_col];
            if (cursor_shown && ring_col == tty->cursor_x && ring_row == tty->cursor_y)
                c = tty->cursor_glyph & 0xFF;
            else if (c == 0)
                continue;
            blit_glyph(font, dst, c, x + j * font->glyph_width, y + i * font->glyph_height);
        }
    }
}
