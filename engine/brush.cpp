#include "engine/brush.h"

#include "engine/brush_mask.h"
#include "engine/console.h"
#include "engine/image_file.h"

#include <SDL_image.h>

#include <algorithm>
#include <memory>
#include <utility>

static_assert(kMaxBrushBytes >= std::size_t(kMaxBrushMaskSide) * kMaxBrushMaskSide,
              "a brush's budget holds the largest generated mask");

std::unique_ptr<GrayscaleBuffer> BrushShape::generate() const
{
    return generate_brush_mask(kind, spikes, radius, hardness, aspect_ratio, angle);
}

Brush::Brush()
    : tool(1), image_file(), shape(), image_surface(), mask_buffer(), color(0, 0, 0), opacity(128),
      spacing_factor(1.0f), dropped(false)
{
    mask_buffer = shape.generate();
}

float Brush::spacing() const
{
    // Without a mask nothing is stamped; a one-pixel width keeps the step positive.
    const int width = mask_buffer ? mask_buffer->width : 1;
    return static_cast<float>(width) * spacing_factor / 12.0f;
}

int Brush::size() const
{
    return mask_buffer ? std::max(mask_buffer->width, mask_buffer->height) : 0;
}

void Brush::set_mask(std::unique_ptr<GrayscaleBuffer> mask)
{
    dropped = false;
    mask_buffer = std::move(mask);
}

void Brush::drop_mask()
{
    if (!mask_buffer && !image_surface)
        return;
    // A generated mask is a pure function of shape; an image brush's file is
    // read again. An image kept beside a generated mask is not needed again.
    dropped = mask_buffer != nullptr;
    mask_buffer.reset();
    image_surface.reset();
}

bool Brush::restore_mask()
{
    if (dropped) {
        if (image_file.empty())
            set_mask(shape.generate());
        else
            load(image_file);
    }
    return mask_buffer != nullptr;
}

std::size_t Brush::held_bytes() const
{
    std::size_t bytes = 0;
    if (mask_buffer)
        bytes += static_cast<std::size_t>(mask_buffer->width) * mask_buffer->height;
    if (image_surface)
        bytes += static_cast<std::size_t>(image_surface->h) * image_surface->pitch;
    return bytes;
}

namespace {

bool fits(long width, long height)
{
    return width >= 0 && height >= 0 && width <= kMaxBrushImageSide && height <= kMaxBrushImageSide;
}

// Where the programs write: canvases and saved sessions in images/, session
// logs in sessions/. What lies there differs from client to client, so a
// brush read from there would paint differently in each.
bool lies_in_a_written_folder(const std::string& file)
{
    return lies_inside(file, {"images", "sessions"});
}

// The name comes from a remote client: open only relative paths without "..",
// outside the folders the programs write, naming a regular file, whose image
// is not larger than kMaxBrushImageSide a side. Only the formats whose header
// gives the size reach a decoder: the others would allocate whatever their
// file claims, and some of SDL_image's decoders crash or never return on a
// cut or crafted file (XPM, XCF).
SurfacePtr load_checked(const std::string& file)
{
    if (!is_safe_relative_path(file) || lies_in_a_written_folder(file) || !is_regular_file(file))
        return nullptr;
    long width = 0;
    long height = 0;
    if (read_image_size(file, width, height) != ImageHeader::SIZE_KNOWN || !fits(width, height))
        return nullptr;
    SurfacePtr surface(IMG_Load(file.c_str()));
    if (surface && !fits(surface->w, surface->h))
        return nullptr;
    return surface;
}

}  // namespace

void Brush::load(const std::string& file)
{
    SurfacePtr surface = load_checked(file);
    if (!surface) {
        print_error("Couldn't load file " + file);
        return;
    }
    image_surface = std::move(surface);
    image_file = file;
    set_mask(std::make_unique<GrayscaleBuffer>(image_surface.get()));
}
