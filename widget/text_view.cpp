#include "widget/text_view.h"

#include "engine/surface.h"
#include "widget/sdl_rect.h"

#include <SDL_image.h>

#include <cstdio>

namespace {

const char kFontFile[] = "data/fonts/8x8font.png";
const int kGlyphSize = 8;

// Glyph i of the sheet is character i for the blank to '~'; every other code
// shows cell 0, because the leading 0x7F maps it there and the 32 blanks
// before '!' all end on the blank's own cell.
std::string console_letters()
{
    std::string letters(1, '\x7f');
    letters.append(32, ' ');
    for (char c = '!'; c <= '~'; ++c)
        letters += c;
    return letters;
}

TTY_Font* load_font()
{
    SurfacePtr picture(IMG_Load(kFontFile));
    TTY_Font* font = nullptr;
    if (picture)
        font = TTY_CreateFont(picture.get(), kGlyphSize, kGlyphSize, console_letters().c_str());
    if (!font)
        std::fprintf(stderr, "Console font %s not loaded: %s\n", kFontFile, SDL_GetError());
    // The font keeps its own converted copy; the loaded picture is freed here.
    return font;
}

}  // namespace

TextView::TextView(const Rect& rect)
    : Widget(rect), font(load_font()),
      tty(TTY_Create((rect.right - rect.left) / kGlyphSize,
                     (rect.bottom - rect.top) / kGlyphSize + 1, font))
{}

TextView::~TextView()
{
    TTY_Free(tty);
    TTY_FreeFont(font);
}

void TextView::print(const std::string& text)
{
    if (tty)
        TTY_Write(tty, text.data(), static_cast<int>(text.size()));
    set_dirty(true);
}

void TextView::on_motion(const MotionEvent&)
{
    set_dirty(true);
}

void TextView::on_button(const ButtonEvent&) {}
void TextView::on_enter() {}
void TextView::on_leave() {}

void TextView::draw(SDL_Surface* surface)
{
    SDL_Rect area =
        to_sdl_rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    SDL_FillRect(surface, &area, SDL_MapRGB(surface->format, 64, 64, 64));
    if (tty && font)
        TTY_Blit(tty, surface, rect.left, rect.top);
}
