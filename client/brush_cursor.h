// The bitmaps of the brush outline cursor, in SDL_CreateCursor's layout: the
// mask's outline where its values pass 64, alternating black and white, and a
// small cross at the centre, which is the hot spot. Controller makes the
// cursor from them (Controller::update_brush_cursor) and owns it.
#pragma once

#include "engine/grayscale_buffer.h"

#include <cstdint>
#include <vector>

// Below this radius the cursor is not rebuilt: the last outline stays.
constexpr float kMinCursorBrushRadius = 5.0f;

// Pixel (x, y) is bit 7 - x % 8 of byte y * (width / 8) + x / 8. Mask bit 1 and
// data bit 1 is black, mask 1 and data 0 white, mask 0 transparent.
struct BrushCursorBitmaps {
    int width;   // 8 * (mask width / 8 + 1): always wider than the mask
    int height;  // the mask height
    int hot_x;
    int hot_y;
    std::vector<uint8_t> data;
    std::vector<uint8_t> mask;
};

BrushCursorBitmaps brush_cursor_bitmaps(const GrayscaleBuffer& brush_mask);
