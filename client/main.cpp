// The painting client: reads the command line, starts SDL and SDL_net, opens
// the window, creates the client's single objects in the order their users
// rely on, then runs the main loop until something ends the process.
#include "client/canvas.h"
#include "client/client_options.h"
#include "client/controller.h"
#include "client/events.h"
#include "client/globals.h"
#include "client/navigation.h"
#include "client/network_client.h"
#include "client/network_start.h"
#include "client/screen_buffer.h"
#include "client/window_layout.h"
#include "engine/brush.h"
#include "engine/stroke_buffer.h"
#include "options/command_line.h"
#include "options/port_text.h"
#include "options/standard_streams.h"
#include "tintwell_version.h"
#include "widget/scrollbar.h"
#include "widget/widget_manager.h"

#include <SDL.h>
#include <SDL_net.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

const char* const kVersionLine = "Tintwell " TINTWELL_VERSION;
const char* const kGeometryError =
    "Geometry option '-g' requires argument of type {WIDTH}x{HEIGHT}";
const char* const kCanvasError = "Canvas option '-c' requires argument of type {WIDTH}x{HEIGHT}";
const int kDisplayBitsPerPixel = 32;
const Uint32 kLoopDelayMs = 10;
// SDL 1.2 keeps a surface's pitch in 16 bits and sizes the dummy driver's frame
// buffer in an int: a wider or taller window gets too small a buffer and is
// written past its end.
const int kMaxWindowSide = 16383;

struct StartupSettings {
    int window_width = 800;
    int window_height = 600;
    int canvas_width = 2048;
    int canvas_height = 2048;
    std::string host;
    std::string port = "4711";
    bool fullscreen = false;
    int non_options_seen = 0;
};

// "WIDTHxHEIGHT" into width and height, confirmed with the "Geometry: " line.
// A size below one pixel is refused like a malformed one: no window or canvas
// can be made from it.
void read_size(const std::string& argument, const char* error, int& width, int& height)
{
    int w = 0;
    int h = 0;
    if (std::sscanf(argument.c_str(), "%dx%d", &w, &h) != 2 || w < 1 || h < 1) {
        throw std::runtime_error(error);
    }
    width = w;
    height = h;
    std::cout << "Geometry: " << width << "x" << height << std::endl;
}

// Applies every result in command-line order. False when the help was printed
// and the client must stop without starting SDL.
bool read_command_line(int argc, char** argv, StartupSettings& settings)
{
    CommandLine options;
    register_client_options(options);
    options.parse(argc, argv);
    while (options.next()) {
        switch (options.get_key()) {
        case 'g':
            read_size(options.get_argument(), kGeometryError, settings.window_width,
                      settings.window_height);
            break;
        case 'c':
            read_size(options.get_argument(), kCanvasError, settings.canvas_width,
                      settings.canvas_height);
            break;
        case 'f':
            settings.fullscreen = true;
            break;
        case 'w':
            settings.fullscreen = false;
            break;
        case 'v':
            std::cout << kVersionLine << std::endl;
            break;
        case 'h':
            options.print_help();
            return false;
        case CommandLine::non_option_key:
            ++settings.non_options_seen;
            if (settings.non_options_seen == 1) {
                settings.host = options.get_argument();
            } else if (settings.non_options_seen == 2) {
                settings.port = options.get_argument();
            } else {
                // "Invalide" is the client's own text, kept as it is.
                std::cout << "Invalide argument " << options.get_argument() << std::endl;
                std::exit(1);
            }
            break;
        default:
            break;
        }
    }
    // A mistyped port ends the client before it opens a window or a
    // connection; an empty one means offline.
    if (!settings.port.empty())
        parse_port(settings.port);
    return true;
}

// Registered right after each succeeds, so at exit SDL_net goes before SDL.
void start_sdl()
{
    if (SDL_Init(SDL_INIT_VIDEO) == -1) {
        std::printf("SDL_Init: %s\n", SDL_GetError());
        std::exit(1);
    }
    std::atexit(SDL_Quit);
    if (SDLNet_Init() == -1) {
        std::printf("SDLNet_Init: %s\n", SDL_GetError());
        std::exit(2);
    }
    std::atexit(SDLNet_Quit);
}

void open_window(const StartupSettings& settings)
{
    if (settings.window_width > kMaxWindowSide || settings.window_height > kMaxWindowSide) {
        std::printf("SDL_SetVideoMode: Width or height is too large\n");
        std::exit(1);
    }
    Uint32 flags = SDL_HWSURFACE;
    if (settings.fullscreen)
        flags |= SDL_FULLSCREEN;
    screen = SDL_SetVideoMode(settings.window_width, settings.window_height, kDisplayBitsPerPixel,
                              flags);
    if (screen == nullptr) {
        // Nothing can run without a display surface.
        std::printf("SDL_SetVideoMode: %s\n", SDL_GetError());
        std::exit(1);
    }
    SDL_WM_SetCaption("Tintwell", "Tintwell");
}

// The single objects, each stored in its global once its constructor has
// returned, in the order their users rely on: the canvas marks the view
// dirty, the panel reads the brush and the canvas.
void create_painting_objects(const StartupSettings& settings)
{
    screen_buffer = new ScreenBuffer(window_layout(screen->w, screen->h).screen_buffer);
    canvas = new Canvas(settings.canvas_width, settings.canvas_height);
    local_stroke_buffer = new StrokeBuffer(settings.canvas_width, settings.canvas_height);
    canvas->clear();
    local_brush = new Brush();
    local_stroke_buffer->set_brush(local_brush);
    network_client = new NetworkClient();
}

void create_widgets(const StartupSettings& settings)
{
    const WindowLayout layout = window_layout(screen->w, screen->h);
    widget_manager = new WidgetManager();
    controller = new Controller();
    navigation = new Navigation(layout.navigation);
    widget_manager->add(navigation);
    widget_manager->add(screen_buffer);
    const Rect& view = layout.screen_buffer;
    vertical_scrollbar =
        new Scrollbar(0, settings.canvas_height, view.height(), 1, layout.vertical_scrollbar);
    widget_manager->add(vertical_scrollbar);
    horizontal_scrollbar =
        new Scrollbar(0, settings.canvas_width, view.width(), 0, layout.horizontal_scrollbar);
    widget_manager->add(horizontal_scrollbar);
}

[[noreturn]] void main_loop()
{
    for (;;) {
        handle_events();
        network_client->poll();
        widget_manager->draw_dirty();
        SDL_Delay(kLoopDelayMs);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        open_closed_standard_streams();
        // A save past the file-size limit then fails its write, as on a full
        // disk, instead of ending the client with the painting.
        std::signal(SIGXFSZ, SIG_IGN);
        StartupSettings settings;
        if (!read_command_line(argc, argv, settings))
            return 0;
        start_sdl();
        open_window(settings);
        require_panel_display_size(screen->w, screen->h);
        create_painting_objects(settings);
        start_network(*network_client, argc > 0 ? argv[0] : "", settings.host, settings.port);
        create_widgets(settings);
        main_loop();
    } catch (const std::exception& e) {
        // An option error or a failed allocation: the client did not run, and a
        // script that started it must be able to tell.
        std::cout << "Exception: " << e.what() << std::endl;
        return 1;
    }
}
