#include "engine/brush.h"

#include "engine/brush_mask.h"
#include "engine/console.h"
#include "engine/image_file.h"

#include <SDL_image.h>

#include <algorithm>

static_assert(kMaxBrushBytes >= std::size_t(kMaxBrushMaskSide) * kMaxBrushMaskSide,
              "a brush's budget holds the largest generated mask");

GrayscaleBuffer* BrushShape::generate() const
{
    return generate_brush_mask(kind, spikes, radius, hardness, aspect_ratio, angle);
}

Brush::Brush()
    : tool(1), image_file(), shape(), image_surface(nullptr), mask_buffer(nullptr), color(0, 0, 0),
      opacity(128), spacing_factor(1.0f), dropped(false)
{
    mask_buffer = shape.generate();
}

Brush::~Brush()
{
    delete mask_buffer;
    if (image_surface)
        SDL_FreeSurface(image_surface);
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

void Brush::set_mask(GrayscaleBuffer* mask)
{
    dropped = false;
    if (mask == mask_buffer)
        return;
    delete mask_buffer;
    mask_buffer = mask;
}

void Brush::drop_mask()
{
    if (!mask_buffer && !image_surface)
        return;
    // A generated mask is a pure function of shape; an image brush's file is
    // read again. An image kept beside a generated mask is not needed again.
    dropped = mask_buffer != nullptr;
    delete mask_buffer;
    mask_buffer = nullptr;
    if (image_surface)
        SDL_FreeSurface(image_surface);
    image_surface = nullptr;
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

// The name comes from a remote client: open only relative paths without "..",
// naming a regular file, whose image is not larger than kMaxBrushImageSide a
// side. Only the formats whose header gives the size reach a decoder: the
// others would allocate whatever their file claims, and some of SDL_image's
// decoders crash or never return on a cut or crafted file (XPM, XCF).
SDL_Surface* load_checked(const std::string& file)
{
    if (!is_safe_relative_path(file) || !is_regular_file(file))
        return nullptr;
    long width = 0;
    long height = 0;
    if (read_image_size(file, width, height) != ImageHeader::SIZE_KNOWN || !fits(width, height))
        return nullptr;
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (surface && !fits(surface->w, surface->h)) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

}  // namespace

void Brush::load(const std::string& file)
{
    SDL_Surface* surface = load_checked(file);
    if (!surface) {
        print_error("Couldn't load file " + file);
        return;
    }
    if (image_surface)
        SDL_FreeSurface(image_surface);
    image_surface = surface;
    image_file = file;
    set_mask(new GrayscaleBuffer(surface));
}
