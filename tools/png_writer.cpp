/*
 * Writes a four-bytes-per-pixel Image to a PNG file through libpng. write_png packs the pixels,
 * dropping every alpha byte when all pixels are opaque, then points one row entry at each scanline
 * of that packed buffer. It opens the file and hands the rows to encode, which creates and
 * destroys the libpng write state within the one call. The file is closed on every path once it
 * has opened, and any failure is reported on stderr with a false result.
 */
#include "image.h"

#include <png.h>

#include <cstdio>

namespace {

// Kept apart so that nothing libpng's longjmp returns over is a changed local.
bool encode(FILE* fp, int width, int height, int color_type, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Creation failures and any later libpng error both land here: setjmp returns nonzero when
    // libpng longjmps back, and the write state is torn down before reporting failure.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, width, height, 8, color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Level 9 is zlib's strongest compression, trading write time for file size.
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png(const Image& image, const std::string& path)
{
    // Fully opaque pictures go out as RGB, so they blit as plain copies.
    bool opaque = true;
    // Alpha is every fourth byte starting at index 3; a single byte below 255 keeps all four
    // channels.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        opaque = opaque && image.pixels[i] == 255;
    const int channels = opaque ? 3 : 4;
    std::vector<png_byte> packed;
    packed.reserve(image.pixels.size());
    for (size_t i = 0; i < image.pixels.size(); ++i)
        if (!opaque || i % 4 != 3)
            packed.push_back(image.pixels[i]);
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[y] = &packed[static_cast<size_t>(y) * image.width * channels];

    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) {
        std::perror(path.c_str());
        return false;
    }
    bool written = encode(fp, image.width, image.height,
                          opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, rows.data());
    // fclose runs before written is checked, so the file is closed even after a failed encode; a
    // failed close also counts as failure, since buffered bytes may not have reached the file.
    if (std::fclose(fp) != 0 || !written) {
        std::fprintf(stderr, "%s: cannot write the PNG\n", path.c_str());
        return false;
    }
    return true;
}
