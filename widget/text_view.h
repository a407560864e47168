// The in-window console: a dark grey strip showing text in the 8 x 8 bitmap
// font of "data/fonts/8x8font.png", the oldest lines scrolling out at the top.
// Owns its terminal and font. Create it after the display is set up (the font
// is converted to the display format); without its font it shows its
// background only.
#pragma once

#include "widget/tty.h"
#include "widget/widget.h"

#include <SDL.h>

#include <string>

class TextView : public Widget {
public:
    explicit TextView(const Rect& rect);
    ~TextView() override;

    // All bytes of text, 0 bytes included; adds no line feed.
    void print(const std::string& text);

    void on_motion(const MotionEvent& e) override;
    void on_button(const ButtonEvent& e) override;
    void on_enter() override;
    void on_leave() override;
    void draw(SDL_Surface* surface) override;

    // Null when the font could not be loaded or converted.
    const TTY_Font* get_font() const { return font; }
    // Null when the rectangle is narrower than one glyph.
    const TTY* get_tty() const { return tty; }

private:
    TTY_Font* font;
    TTY* tty;
};
