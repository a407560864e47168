/*
 * Drains SDL's event queue on each call. Key presses act directly on the local brush, the network,
 * the display or the panel. Mouse motion and button events are copied into the widget toolkit's
 * own event structs and handed to widget_manager. Colour keys move one channel by 32 and the arrow
 * keys move opacity by 16, each clamped to 0..255.
 */
#include "client/events.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include <SDL.h>

#include "client/controller.h"
#include "client/globals.h"
#include "client/network_client.h"
#include "engine/brush.h"
#include "engine/display.h"
#include "widget/widget_manager.h"

namespace {

const int color_step = 32;
const int opacity_step = 16;
const int channel_max = 255;

// c + step when that is below 255, else 255.
uint8_t step_up(uint8_t value, int step)
{
    // Summed in int so the value cannot wrap: 240 + 32 = 272 clamps to 255 instead of becoming 16.
    const int raised = value + step;
    return static_cast<uint8_t>(raised < channel_max ? raised : channel_max);
}

// c - step when that is above 0, else 0.
uint8_t step_down(uint8_t value, int step)
{
    // Also in int: 16 - 32 = -16 clamps to 0 instead of wrapping to 240.
    const int lowered = value - step;
    return static_cast<uint8_t>(lowered > 0 ? lowered : 0);
}

void handle_key(SDLKey key)
{
    Brush& brush = *local_brush;
    switch (key) {
    case SDLK_ESCAPE:
        // Leaves through exit, so the handlers registered with atexit, SDL_Quit among them, still
        // run.
        exit(0);
    case SDLK_c:
        // Changes nothing locally; only the line goes to the server.
        network_client->send("clear\n");
        break;
    case SDLK_j:
        std::cout << "Forced screen update" << std::endl;
        // Zero for all four arguments updates the whole screen.
        SDL_UpdateRect(screen, 0, 0, 0, 0);
        break;
    case SDLK_k:
        std::cout << "Forced screen clear and update" << std::endl;
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 0, 255));
        SDL_UpdateRect(screen, 0, 0, 0, 0);
        break;
    case SDLK_INSERT:
        brush.color.r = step_up(brush.color.r, color_step);
        break;
    case SDLK_DELETE:
        brush.color.r = step_down(brush.color.r, color_step);
        break;
    case SDLK_HOME:
        brush.color.g = step_up(brush.color.g, color_step);
        break;
    case SDLK_END:
        brush.color.g = step_down(brush.color.g, color_step);
        break;
    case SDLK_PAGEUP:
        brush.color.b = step_up(brush.color.b, color_step);
        break;
    case SDLK_PAGEDOWN:
        brush.color.b = step_down(brush.color.b, color_step);
        break;
    // Down raises the opacity and Up lowers it.
    case SDLK_DOWN:
        brush.opacity = step_up(brush.opacity, opacity_step);
        break;
    case SDLK_UP:
        brush.opacity = step_down(brush.opacity, opacity_step);
        break;
    case SDLK_F5:
        controller->save_png();
        break;
    case SDLK_F11:
        // The call returns 0 on failure; the client then keeps running in its current mode.
        if (SDL_WM_ToggleFullScreen(screen) == 0)
            std::cout << "Failed to toggle fullscreen mode: " << SDL_GetError() << std::endl;
        break;
    default:
        break;
    }
}

MotionEvent motion_event(const SDL_MouseMotionEvent& m)
{
    MotionEvent e;
    e.x = m.x;
    e.y = m.y;
    e.xrel = m.xrel;
    e.yrel = m.yrel;
    return e;
}

ButtonEvent button_event(const SDL_MouseButtonEvent& b)
{
    ButtonEvent e;
    e.button = b.button;
    e.state = b.state;
    e.x = b.x;
    e.y = b.y;
    return e;
}

}  // namespace

void handle_events()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
            handle_key(event.key.keysym.sym);
            break;
        case SDL_MOUSEMOTION:
            widget_manager->on_motion(motion_event(event.motion));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            widget_manager->on_button(button_event(event.button));
            break;
        case SDL_QUIT:
            puts("Quitting");
            exit(0);
        default:
            break;
        }
    }
}
