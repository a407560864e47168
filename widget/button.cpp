/*
 * Implements the push button: a left press grabs the mouse through the widget manager and reports
 * on_press, and the matching release drops the grab and reports on_release, then on_click. Pointer
 * entering and leaving, and each state change, only mark the button dirty. draw later picks the
 * background from state and hover and puts the icon over it, inset 6 pixels.
 */
#include "widget/button.h"

#include "widget/sdl_rect.h"
#include "widget/widget_manager.h"

#include <SDL_image.h>

namespace {

constexpr int kLeftButton = 1;
constexpr int kIconInset = 6;

// SDL's blit refuses a null source and only sets its error text; skip it instead.
void blit_at(SDL_Surface* picture, SDL_Surface* surface, int x, int y)
{
    if (!picture)
        return;
    SDL_Rect at = to_sdl_rect(x, y, 0, 0);
    // SDL reads only x and y of the destination rectangle and blits the whole picture, so the zero
    // size does not matter.
    SDL_BlitSurface(picture, nullptr, surface, &at);
}

}  // namespace

Button::Button(SDL_Surface* icon, const Rect& rect, ButtonCallback* callback)
    : Widget(rect), callback(callback), state(0), hover(false),
      image_up(IMG_Load("data/icons/up.png")), image_down(IMG_Load("data/icons/down.png")),
      image_hover(IMG_Load("data/icons/hover.png")), icon(icon)
{}

Button::~Button() = default;

void Button::on_motion(const MotionEvent&) {}

void Button::on_button(const ButtonEvent& e)
{
    if (e.button != kLeftButton)
        return;
    if (e.state == 1) {
        state = 1;
        set_dirty(true);
        // The grab makes the release reach this button even when the pointer has left its
        // rectangle, so state cannot stay at 1.
        widget_manager->grab(this);
        callback->on_press(this);
    } else if (e.state == 0) {
        state = 0;
        // The grab is dropped before the callbacks run, so a callback may grab for another widget
        // without tripping the manager's assertion that no grab is held.
        widget_manager->release(this);
        set_dirty(true);
        callback->on_release(this);
        callback->on_click(this);
    }
}

void Button::on_enter()
{
    hover = true;
    set_dirty(true);
}

void Button::on_leave()
{
    hover = false;
    set_dirty(true);
}

void Button::draw(SDL_Surface* surface)
{
    SDL_Surface* background = nullptr;
    // A state other than 0 or 1 leaves no background, only the icon.
    if (state == 1)
        background = image_down.get();
    else if (state == 0)
        background = hover ? image_hover.get() : image_up.get();
    blit_at(background, surface, rect.left, rect.top);
    blit_at(icon, surface, rect.left + kIconInset, rect.top + kIconInset);
}
