/* Text terminal library: bitmap-font text drawing and a fixed grid of
 * character cells kept as a ring, so new lines scroll old ones away without
 * moving memory. Records come from the TTY_Create* functions and go back
 * through the matching TTY_Free*; a TTY does not own its font. Failures give
 * null with SDL's error text set. One thread only. */
#pragma once

#include <SDL.h>

#include <stdarg.h>

/* Flags of TTY_DrawText: horizontal placement in bits 0-1, vertical in 2-3. */
enum {
    TTY_ALIGN_LEFT = 0,
    TTY_ALIGN_RIGHT = 2,
    TTY_ALIGN_CENTER = 3,
    TTY_ALIGN_TOP = 0,
    TTY_ALIGN_BOTTOM = 8,
    TTY_ALIGN_MIDDLE = 12
};

typedef struct TTY_Font {
    SDL_Surface* sheet;     /* converted copy with alpha; owned */
    unsigned char map[256]; /* glyph index per character code */
    int glyph_width;
    int glyph_height;
} TTY_Font;

typedef struct TTY {
    unsigned char** lines; /* rows pointers to cols cells; 0 = empty */
    TTY_Font* font;        /* not owned */
    int cols;
    int rows;
    int cursor_x;
    int cursor_y;
    int cursor_glyph;
    int cursor_enabled;
    int origin_x;
    int origin_y;
} TTY;

int TTY_Modulo(int a, int b);
char* TTY_VFormat(const char* format, va_list args);

TTY_Font* TTY_CreateFont(SDL_Surface* sheet, int glyph_width, int glyph_height,
                         const char* letters);
void TTY_FreeFont(TTY_Font* font);
void TTY_GetGlyphRect(TTY_Font* font, int c, SDL_Rect* out);

int TTY_TextHeight(TTY_Font* font, const char* text);
int TTY_TextWidth(TTY_Font* font, const char* text);
int TTY_LineWidth(TTY_Font* font, const char* text);
void TTY_DrawText(TTY_Font* font, SDL_Surface* dst, int x, int y, unsigned flags, const char* text);
void TTY_DrawTextf(TTY_Font* font, SDL_Surface* dst, int x, int y, unsigned flags,
                   const char* format, ...) __attribute__((format(printf, 6, 7)));

TTY* TTY_Create(int cols, int rows, TTY_Font* font);
void TTY_Free(TTY* tty);
void TTY_Clear(TTY* tty);
void TTY_SetOrigin(TTY* tty, int x, int y);
void TTY_GetOrigin(TTY* tty, int* x, int* y);
void TTY_SetCursor(TTY* tty, int x, int y);
void TTY_GetCursor(TTY* tty, int* x, int* y);
void TTY_SetChar(TTY* tty, int c);
void TTY_Putchar(TTY* tty, int c);
void TTY_Write(TTY* tty, const char* data, int length);
void TTY_Print(TTY* tty, const char* text);
void TTY_Printf(TTY* tty, const char* format, ...) __attribute__((format(printf, 2, 3)));
void TTY_SetCursorGlyph(TTY* tty, int c);
void TTY_EnableCursor(TTY* tty, int on);
void TTY_Blit(TTY* tty, SDL_Surface* dst, int x, int y);
