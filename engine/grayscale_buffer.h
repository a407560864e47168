// The engine's 8-bit single-channel image: brush masks and stroke coverage.
// The buffer owns its values; it is never copied or resized, so owners hold it
// through a pointer. Callers index `data` directly (row-major, index y * width + x)
// or go through `at`, which checks its bounds.
#pragma once

#include "engine/fatal_assert.h"
#include "engine/rect.h"

#include <SDL.h>

#include <cstdint>
#include <memory>

class GrayscaleBuffer {
public:
    enum BlendMode {
        COPY = 0,         // s
        ADD_QUARTER = 1,  // d + s / 4, at most 255
        ADD = 2,          // d + s, at most 255
        SUBTRACT = 3,     // d - s, at least 0
    };

    GrayscaleBuffer(int width, int height, uint8_t fill);
    // One value per pixel, (255 - (r + g + b) / 3) * a / 255; the surface stays the caller's.
    explicit GrayscaleBuffer(SDL_Surface* surface);
    ~GrayscaleBuffer();

    GrayscaleBuffer(const GrayscaleBuffer&) = delete;
    GrayscaleBuffer& operator=(const GrayscaleBuffer&) = delete;

    void fill(uint8_t value);
    // Clipped to the buffer.
    void fill_rect(const Rect& rect, uint8_t value);
    // Combines src, its top-left at column x, row y, by a BlendMode; clipped to
    // both buffers. An unknown mode is fatal, even when nothing overlaps.
    void blend(const GrayscaleBuffer& src, int x, int y, int mode);

    uint8_t& at(int x, int y);
    const uint8_t& at(int x, int y) const;

    const int width;
    const int height;
    const std::unique_ptr<uint8_t[]> data;
};

// Bounds-checked access for the preview and the cursor. Pixel loops index data
// instead: they clip once before the loop, and an assertion per value would
// cost more than the arithmetic it guards. The line of the check below is part
// of the failure text that tests look for.
inline uint8_t& GrayscaleBuffer::at(int x, int y)
{
    FATAL_ASSERT(x >= 0 && x < width && y >= 0 && y < height);
    return data[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

inline const uint8_t& GrayscaleBuffer::at(int x, int y) const
{
    return const_cast<GrayscaleBuffer*>(this)->at(x, y);
}
