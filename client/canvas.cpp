#include "client/canvas.h"

#include "client/globals.h"
#include "client/navigation.h"
#include "client/screen_buffer.h"
#include "engine/surface.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <iostream>
#include <vector>

namespace {

// libpng's two records for one image, made before the file is, so that a
// want of memory there costs no file.
struct PngWriter {
    PngWriter()
        : png(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)),
          info(png ? png_create_info_struct(png) : nullptr)
    {}
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    bool ready() const { return info != nullptr; }

    png_structp png;
    png_infop info;
};

// libpng reports a failed write, its own want of memory included, by longjmp
// to this frame, so nothing here may own anything with a destructor.
bool write_png(PngWriter& writer, FILE* fp, int width, int height, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(writer.png)))
        return false;
    png_init_io(writer.png, fp);
    png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer.png, writer.info);
    png_write_image(writer.png, rows);
    png_write_end(writer.png, writer.info);
    return true;
}

// A file of that name that did not exist before. Whatever stands at the name
// already, a link that leads anywhere included, is never written through or
// over; so the file is this save's own, and it is removed again unless kept.
class NewFile {
public:
    explicit NewFile(const std::string& name) : name_(name)
    {
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            taken_ = errno == EEXIST;
            return;
        }
        fp_ = fdopen(fd, "wb");
        made_ = fp_ != nullptr;
        if (!made_) {
            ::close(fd);
            ::unlink(name.c_str());
        }
    }
    ~NewFile()
    {
        if (fp_)
            std::fclose(fp_);
        if (made_ && !kept_)
            ::unlink(name_.c_str());
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    FILE* fp() const { return fp_; }
    // Whether an entry stood at the name, so that no file was made.
    bool taken() const { return taken_; }

    // Closes the file and keeps it if everything written reached it; a full
    // disk may only show when the buffered rest is flushed.
    bool keep_if_whole()
    {
        const bool whole = std::fflush(fp_) == 0 && !std::ferror(fp_);
        const bool closed = std::fclose(fp_) == 0;
        fp_ = nullptr;
        kept_ = whole && closed;
        return kept_;
    }

private:
    const std::string name_;
    FILE* fp_ = nullptr;
    bool taken_ = false;
    bool made_ = false;
    bool kept_ = false;
};

struct SurfaceLock {
    explicit SurfaceLock(SDL_Surface* s) : surface(s) { SDL_LockSurface(surface); }
    ~SurfaceLock() { SDL_UnlockSurface(surface); }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;
    SDL_Surface* surface;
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

PngSave Canvas::save_png(const std::string& file)
{
    SurfaceLock lock(surface.get());
    // The surface's rows are the PNG's rows already, RGB at 3 bytes a pixel;
    // only its pitch may be longer, and libpng takes a pointer per row.
    std::vector<png_bytep> rows(static_cast<size_t>(surface->h));
    png_bytep pixels = static_cast<png_bytep>(surface->pixels);
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = pixels + y * static_cast<size_t>(surface->pitch);
    PngWriter writer;
    if (!writer.ready()) {
        report_write_failure(file);
        return PngSave::failed;
    }

    NewFile out(file);
    if (out.taken())
        return PngSave::name_taken;
    if (!out.fp() || !write_png(writer, out.fp(), surface->w, surface->h, rows.data()) ||
        !out.keep_if_whole()) {
        report_write_failure(file);
        return PngSave::failed;
    }
    return PngSave::written;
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
