#include "client/brush_cursor.h"

namespace {

// A neighbour value of exactly this counts on neither side of the outline.
constexpr uint8_t kOutlineLevel = 64;
// Masks this size or smaller in either direction get no centre cross.
constexpr int kMaxSideWithoutCross = 7;
constexpr int kCrossArm = 3;

bool crosses(uint8_t a, uint8_t b)
{
    return (a < kOutlineLevel && b > kOutlineLevel) || (a > kOutlineLevel && b < kOutlineLevel);
}

class Bitmaps {
public:
    Bitmaps(BrushCursorBitmaps& b, int bytes_per_row) : b(b), bytes_per_row(bytes_per_row) {}

    void set_mask(int x, int y) { b.mask[index(x, y)] |= bit(x); }
    void set_data(int x, int y) { b.data[index(x, y)] |= bit(x); }
    void toggle_data(int x, int y) { b.data[index(x, y)] ^= bit(x); }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y * bytes_per_row + x / 8); }
    static uint8_t bit(int x) { return static_cast<uint8_t>(0x80 >> (x % 8)); }

    BrushCursorBitmaps& b;
    const int bytes_per_row;
};

}  // namespace

BrushCursorBitmaps brush_cursor_bitmaps(const GrayscaleBuffer& brush_mask)
{
    const int w = brush_mask.width;
    const int h = brush_mask.height;
    const int bytes_per_row = w / 8 + 1;
    BrushCursorBitmaps b;
    b.width = 8 * bytes_per_row;
    b.height = h;
    b.hot_x = w / 2;
    b.hot_y = h / 2;
    b.data.assign(static_cast<size_t>(bytes_per_row) * static_cast<size_t>(h), 0);
    b.mask.assign(b.data.size(), 0);
    Bitmaps bits(b, bytes_per_row);

    // Outline where left/right or up/down neighbours lie on opposite sides of
    // 64; black where x + y is odd. Mask: one byte per pixel, row y at
    // data + y * w; the border rows and columns are only read.
    const uint8_t* m = brush_mask.data.get();
    for (int y = 1; y < h - 1; ++y) {
        const uint8_t* up = m + (y - 1) * w;
        const uint8_t* row = m + y * w;
        const uint8_t* down = m + (y + 1) * w;
        for (int x = 1; x < w - 1; ++x) {
            if (crosses(row[x - 1], row[x + 1]) || crosses(up[x], down[x])) {
                bits.set_mask(x, y);
                if (x % 2 != y % 2)
                    bits.set_data(x, y);
            }
        }
    }

    if (w > kMaxSideWithoutCross && h > kMaxSideWithoutCross) {
        const int cx = w / 2;
        const int cy = h / 2;
        for (int d = -kCrossArm; d <= kCrossArm; ++d) {
            bits.set_mask(cx + d, cy);
            bits.set_data(cx + d, cy);
            bits.set_mask(cx, cy + d);
            bits.set_data(cx, cy + d);
        }
        // The inner run turns white; the centre, in both runs, ends black.
        for (int d = -1; d <= 1; ++d) {
            bits.set_mask(cx + d, cy);
            bits.toggle_data(cx + d, cy);
            bits.set_mask(cx, cy + d);
            bits.toggle_data(cx, cy + d);
        }
    }
    return b;
}
