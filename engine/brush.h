// A painter's whole drawing state: tool, mask, colour, opacity and what the mask
// was made from. The brush owns its mask and its image through mask_buffer and
// image_surface; mask() and image() lend them out. mask_buffer may be null
// (hostile shape parameters from a remote client); such a brush stamps
// nothing. A brush may also drop its mask and image to save memory and make
// them again from what they were made of before it stamps.
#pragma once

#include "engine/color.h"
#include "engine/float_mode.h"
#include "engine/grayscale_buffer.h"
#include "engine/surface.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct BrushShape {
    int kind = 0;  // 0 circle, 1 square, 2 diamond
    float radius = 10.0f;
    int spikes = 2;
    float hardness = 0.5f;
    float aspect_ratio = 1.0f;
    float angle = 0.0f;  // degrees

    // A new mask, or null where generate_brush_mask gives none.
    std::unique_ptr<GrayscaleBuffer> generate() const;
};

// Largest brush image accepted by Brush::load, either side.
constexpr int kMaxBrushImageSide = 4096;

// The most memory one brush holds: its largest image as decoded, up to four
// bytes a pixel, with its mask of one byte a pixel. Larger than the largest
// generated mask (engine/brush_mask.h).
constexpr std::size_t kMaxBrushBytes =
    static_cast<std::size_t>(kMaxBrushImageSide) * kMaxBrushImageSide * (4 + 1);

class Brush {
public:
    Brush();
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

    std::string filename() const { return image_file; }
    SDL_Surface* image() const { return image_surface.get(); }
    GrayscaleBuffer* mask() const { return mask_buffer.get(); }

    // mask width * spacing_factor / 12 in single precision; for a brush without
    // a mask that of a one-pixel mask, so it stays positive.
    float spacing() const;
    // The larger of the mask's width and height; 0 without a mask.
    int size() const;

    // Makes this an image brush. Only a relative path without ".." that names a
    // regular PNG, BMP, GIF, JPEG or TGA file of at most kMaxBrushImageSide
    // square, and lies outside "images" and "sessions" however it is reached,
    // is opened: the name comes from the network. Any failure prints
    // "Couldn't load file <file>" and leaves the brush as it was.
    void load(const std::string& file);

    // mask (may be null) replaces the current one.
    void set_mask(std::unique_ptr<GrayscaleBuffer> mask);

    // Frees the mask and the image but keeps what they were made from; until
    // restore_mask, mask() is null and size() and spacing() mean nothing.
    // Nothing is remembered for a brush that holds neither.
    void drop_mask();
    // Whether drop_mask left the mask to be made again; a new mask ends it.
    bool mask_dropped() const { return dropped; }
    // After drop_mask the same mask again: generated from shape, or for an
    // image brush loaded from image_file as load does (whose line is printed,
    // and the mask stays dropped, if the file no longer loads). False when the
    // brush has no mask afterwards.
    bool restore_mask();
    // Bytes of the mask and the image pixels held now.
    std::size_t held_bytes() const;

    int tool;  // 0 airbrush, 1 paintbrush, others stamp nothing
    std::string image_file;
    BrushShape shape;
    SurfacePtr image_surface;
    std::unique_ptr<GrayscaleBuffer> mask_buffer;
    Color color;
    uint8_t opacity;
    float spacing_factor;

private:
    bool dropped;
};
