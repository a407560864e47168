// Every client renders every stroke itself, so the pixels must come out the same
// on every client and after every change that is meant to keep them. This
// renders a fixed set of strokes the way the canvas does and compares a
// checksum of the pixels with the value the engine gave when it was written.
// A change of mask generation, spacing, stamping or compositing arithmetic
// (rounding, float and double, fused multiply-adds) changes the checksum.
#include "engine/brush.h"
#include "engine/brush_mask.h"
#include "engine/stroke_buffer.h"
#include "engine/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <memory>

namespace {

constexpr int kCanvas = 2048;

uint64_t fnv1a(uint64_t h, const Uint8* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

uint64_t pixel_checksum(const SDL_Surface* s)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (int y = 0; y < s->h; ++y)
        h = fnv1a(h, static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                  static_cast<size_t>(s->w) * 3);
    return h;
}

uint64_t mask_checksum(const GrayscaleBuffer& m)
{
    uint64_t h =
        fnv1a(0xcbf29ce484222325ull, reinterpret_cast<const Uint8*>(&m.width), sizeof m.width);
    return fnv1a(h, m.data.get(), static_cast<size_t>(m.width) * m.height);
}

// Stroke number i: a zig-zag of fractional points whose direction, length and
// pressure depend on i, with a repeated point in the middle.
Stroke make_stroke(int i)
{
    Stroke s;
    const float x0 = 60.0f + static_cast<float>((i * 397) % 1900) + 0.37f * i;
    const float y0 = 40.0f + static_cast<float>((i * 641) % 1950) + 0.11f * i;
    const int points = 6 + i % 17;
    for (int k = 0; k < points; ++k) {
        const float fk = static_cast<float>(k);
        const float dx =
            (i % 2 ? 9.3f : -6.7f) * fk + static_cast<float>((k * k * 5 + i) % 13) * 0.45f;
        const float dy = (i % 3 - 1) * 7.9f * fk + static_cast<float>((k * 7 + i * 3) % 11) * 0.61f;
        const float pressure = i % 5 == 0 ? 0.5f + 0.125f * static_cast<float>(k % 5) : 1.0f;
        s.add(Dab{0, x0 + dx, y0 + dy, pressure});
        if (k == points / 2)
            s.add(Dab{0, x0 + dx, y0 + dy, pressure});
    }
    return s;
}

// Masks over the panel's ranges, beyond those the strokes below use: rounding
// ties and fused multiply-adds change only a few values of a few masks.
TEST(RenderChecksumTest, FixedParametersGiveFixedMasks)
{
    const float radii[] = {0.1f, 0.75f, 1.0f, 2.5f, 3.9f, 6.0f, 10.0f, 12.5f, 22.2f, 35.0f, 48.0f};
    const float hardness[] = {0.0f, 0.1f, 0.35f, 0.5f, 0.65f, 0.8f, 0.999f, 1.0f};
    const float aspects[] = {1.0f, 1.5f, 1.7f, 2.5f, 2.9f, 4.0f, 6.25f, 13.3f, 20.0f};
    const float angles[] = {0.0f, 10.0f, 17.5f, 30.0f, 45.0f, 60.0f, 90.0f, 133.3f, 150.0f, 180.0f};
    uint64_t h = 0xcbf29ce484222325ull;
    long values = 0;
    for (int n = 0; n < 1500; ++n) {
        const std::unique_ptr<GrayscaleBuffer> m(
            generate_brush_mask(n % 3, 2 + (n / 3) % 19, radii[n % 11], hardness[n % 8],
                                aspects[n % 9], angles[(n / 7) % 10]));
        ASSERT_TRUE(m) << n;
        h ^= mask_checksum(*m);
        h = fnv1a(h, reinterpret_cast<const Uint8*>(&n), sizeof n);
        values += static_cast<long>(m->width) * m->height;
    }
    EXPECT_GT(values, 1000000);
    EXPECT_EQ(h, UINT64_C(0x1ced907982fc87b5)) << std::hex << "masks " << h;
}

// The fixed strokes, each brush's mask made once; or, as the client does
// when its memory budget dropped a painter's mask, dropped after it was made
// and made again before the stroke.
void render_fixed_strokes(bool remake_masks)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SurfacePtr canvas(create_surface(kCanvas, kCanvas));
    SDL_FillRect(canvas.get(), nullptr, SDL_MapRGB(canvas->format, 255, 255, 255));
    StrokeBuffer buffer(kCanvas, kCanvas);

    const float radii[] = {0.1f, 1.0f, 2.5f, 4.7f, 10.0f, 17.3f, 31.0f, 48.0f};
    const float hardness[] = {0.0f, 0.35f, 0.5f, 0.8f, 1.0f};
    const float aspects[] = {1.0f, 1.7f, 2.9f, 6.25f, 13.3f, 20.0f};
    const float angles[] = {0.0f, 17.5f, 45.0f, 90.0f, 133.3f, 180.0f};

    uint64_t masks = 0xcbf29ce484222325ull;
    int n = 0;
    for (int kind = 0; kind < 3; ++kind) {
        for (int spikes = 2; spikes <= 20; ++spikes, ++n) {
            Brush brush;
            brush.tool = n % 2;
            brush.shape.kind = kind;
            brush.shape.spikes = spikes;
            brush.shape.radius = radii[n % 8];
            brush.shape.hardness = hardness[n % 5];
            brush.shape.aspect_ratio = aspects[n % 6];
            brush.shape.angle = angles[(n / 2) % 6];
            brush.set_mask(brush.shape.generate());
            if (remake_masks) {
                brush.drop_mask();
                ASSERT_TRUE(brush.restore_mask());
            }
            ASSERT_NE(brush.mask(), nullptr);
            masks = fnv1a(masks, reinterpret_cast<const Uint8*>(&n), sizeof n);
            masks ^= mask_checksum(*brush.mask());
            brush.color = Color((n * 53) % 256, (n * 101) % 256, (n * 151) % 256);
            brush.opacity = static_cast<uint8_t>(40 + (n * 37) % 216);

            const Stroke stroke = make_stroke(n);
            const int half = brush.size() / 2 + 1;
            Rect r(stroke.bbox().left - half, stroke.bbox().top - half, stroke.bbox().right + half,
                   stroke.bbox().bottom + half);
            r.intersect(Rect(0, 0, kCanvas, kCanvas));
            buffer.set_brush(&brush);
            buffer.render(stroke, brush);
            buffer.composite(canvas.get(), r, 0, 0);
            buffer.finish();
        }
    }
    // Also the default brush over everything, and a stroke that leaves the canvas.
    Brush brush;
    if (remake_masks) {
        brush.drop_mask();
        ASSERT_TRUE(brush.restore_mask());
    }
    Stroke across;
    for (int k = 0; k < 40; ++k)
        across.add(Dab{0, -30.5f + 57.3f * k, 2100.25f - 61.1f * k, 1.0f});
    buffer.set_brush(&brush);
    buffer.render(across, brush);
    buffer.composite(canvas.get(), Rect(0, 0, kCanvas, kCanvas), 0, 0);

    const uint64_t pixels = pixel_checksum(canvas.get());
    long painted = 0;
    for (int y = 0; y < kCanvas; ++y)
        for (int x = 0; x < kCanvas * 3; ++x)
            painted += static_cast<const Uint8*>(canvas->pixels)[y * canvas->pitch + x] != 255;
    SDL_Quit();
    EXPECT_GT(painted, 200000) << "the strokes must reach the canvas for the checksum to mean much";
    EXPECT_EQ(masks, UINT64_C(0xe26d96df6035fd07)) << std::hex << "masks " << masks;
    EXPECT_EQ(pixels, UINT64_C(0xaeab124e6b191123)) << std::hex << "pixels " << pixels;
}

TEST(RenderChecksumTest, FixedStrokesGiveFixedPixels)
{
    render_fixed_strokes(false);
}

TEST(RenderChecksumTest, MasksDroppedAndMadeAgainGiveTheSamePixels)
{
    render_fixed_strokes(true);
}

}  // namespace
