#include "client/canvas.h"

#include "client/globals.h"
#include "client/navigation.h"
#include "client/screen_buffer.h"
#include "engine/surface.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

namespace {

// libpng reports a failed write by longjmp to this frame, so nothing here may
// own anything with a destructor; the caller owns the rows and the file.
bool write_png(FILE* fp, int width, int height, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A file of that name that did not exist before, or null. Whatever stands at
// the name already, a link that leads anywhere included, is never written
// through or over; so a file that a failed save leaves is its own to remove.
FILE* create_new_file(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    FILE* fp = fdopen(fd, "wb");
    if (!fp) {
        ::close(fd);
        std::remove(file.c_str());
    }
    return fp;
}

struct SurfaceLock {
    explicit SurfaceLock(SDL_Surface* s) : surface(s) { SDL_LockSurface(surface); }
    ~SurfaceLock() { SDL_UnlockSurface(surface); }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;
    SDL_Surface* surface;
};

struct FileCloser {
    void operator()(FILE* fp) const { std::fclose(fp); }
};

void report_write_failure(const std::string& file)
{
    std::cout << "Error: Couldn't write " << file << std::endl;
}

}  // namespace

Canvas::Canvas(int width, int height)
    : surface(create_surface(width, height)),
      stroke_buffer(std::make_unique<StrokeBuffer>(width, height))
{}

void Canvas::apply_stroke(const Stroke& stroke, const Brush& brush)
{
    if (!brush.mask())
        return;

    // Grown and cut in 64 bits: a remote stroke's bounds may lie near the int
    // limits, where left - h would overflow.
    const long long h = brush.size() / 2;
    const Rect& b = stroke.bbox();
    Rect r(static_cast<int>(std::max<long long>(b.left - h, 0)),
           static_cast<int>(std::max<long long>(b.top - h, 0)),
           static_cast<int>(std::min<long long>(b.right + h, surface->w)),
           static_cast<int>(std::min<long long>(b.bottom + h, surface->h)));

    stroke_buffer->clear(r);
    stroke_buffer->set_brush(&brush);
    stroke_buffer->render(stroke, brush);
    stroke_buffer->composite(surface.get(), r, 0, 0);

    if (screen_buffer)
        screen_buffer->mark_dirty(r);
    if (navigation)
        navigation->update_thumbnail();
}

void Canvas::clear()
{
    // No rectangle: the whole surface, also beyond the 16-bit sizes of SDL_Rect.
    SDL_FillRect(surface.get(), nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
    if (screen_buffer)
        screen_buffer->mark_dirty(Rect(0, 0, surface->w, surface->h));
}

bool Canvas::get_pixel(int x, int y, uint8_t rgb[3]) const
{
    if (x < 0 || x >= surface->w || y < 0 || y >= surface->h)
        return false;
    SurfaceLock lock(surface.get());
    const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) +
                       static_cast<size_t>(y) * surface->pitch + static_cast<size_t>(x) * 3;
    rgb[0] = p[0];
    rgb[1] = p[1];
    rgb[2] = p[2];
    return true;
}

bool Canvas::save_png(const std::string& file)
{
    SurfaceLock lock(surface.get());
    std::unique_ptr<FILE, FileCloser> fp(create_new_file(file));
    if (!fp) {
        report_write_failure(file);
        return false;
    }

    const size_t w = static_cast<size_t>(surface->w);
    const size_t h = static_cast<size_t>(surface->h);
    const size_t row_bytes = w * 3;
    std::vector<png_byte> packed(row_bytes * h);
    std::vector<png_bytep> rows(h);
    // packed row y = the first width * 3 bytes of surface row y (RGB, 3 bytes
    // per pixel); the surface's pitch may be longer
    const uint8_t* pixels = static_cast<const uint8_t*>(surface->pixels);
    for (size_t y = 0; y < h; ++y) {
        std::memcpy(&packed[y * row_bytes], pixels + y * surface->pitch, row_bytes);
        rows[y] = &packed[y * row_bytes];
    }

    bool written = write_png(fp.get(), surface->w, surface->h, rows.data());
    // A full disk may only show when the buffered rest is flushed.
    if (std::fflush(fp.get()) != 0 || std::ferror(fp.get()))
        written = false;
    if (std::fclose(fp.release()) != 0)
        written = false;
    if (!written) {
        std::remove(file.c_str());
        report_write_failure(file);
        return false;
    }
    return true;
}

void Canvas::draw(SDL_Surface* dst, const Rect& screen_rect, int origin_x, int origin_y)
{
    const int w = screen_rect.right - screen_rect.left;
    const int h = screen_rect.bottom - screen_rect.top;
    SDL_Rect destination = {static_cast<Sint16>(screen_rect.left),
                            static_cast<Sint16>(screen_rect.top), static_cast<Uint16>(w),
                            static_cast<Uint16>(h)};
    SDL_Rect source = {static_cast<Sint16>(screen_rect.left - origin_x),
                       static_cast<Sint16>(screen_rect.top - origin_y), static_cast<Uint16>(w),
                       static_cast<Uint16>(h)};
    const SDL_Rect whole = {0, 0, static_cast<Uint16>(surface->w), static_cast<Uint16>(surface->h)};
    intersect_sdl_rect(source, whole);
    SDL_BlitSurface(surface.get(), &source, dst, &destination);
}
