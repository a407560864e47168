#include "engine/surface.h"

#include <cstdio>
#include <cstdlib>

namespace {

// SDL assembles a 24-bit pixel from its three bytes in host order. These masks
// put red in the first byte in memory, green in the second, blue in the third.
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
constexpr Uint32 kRedMask = 0xff0000;
constexpr Uint32 kGreenMask = 0x00ff00;
constexpr Uint32 kBlueMask = 0x0000ff;
#else
constexpr Uint32 kRedMask = 0x0000ff;
constexpr Uint32 kGreenMask = 0x00ff00;
constexpr Uint32 kBlueMask = 0xff0000;
#endif

}  // namespace

SDL_Surface* create_surface(int width, int height)
{
    SDL_Surface* surface =
        SDL_CreateRGBSurface(0, width, height, 24, kRedMask, kGreenMask, kBlueMask, 0);
    if (surface)
        return surface;
    std::fprintf(stderr, "CreateRGBSurface failed: %s\n", SDL_GetError());
    std::exit(1);
}
