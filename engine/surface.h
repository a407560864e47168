// The client's 24-bit surfaces: three bytes per pixel, red, green, blue in memory,
// pixel (x, y) at pixels + y * pitch + x * 3. The caller owns the surface it gets;
// SurfacePtr frees it.
#pragma once

#include <SDL.h>

#include <memory>

// Never returns null: a surface SDL cannot make ends the process with status 1.
SDL_Surface* create_surface(int width, int height);

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
