// The client's reader: received bytes as poll hands them on, in reads of at
// most kReceiveChunkBytes, carried out into the painters and a canvas. A
// "version" other than 0 would end the client; here the exit hook only counts
// it and the reader goes on, as the client's contract allows a hook to.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/canvas.h"
#include "client/client_painter.h"
#include "client/globals.h"
#include "client/network_client.h"
#include "fuzz/scratch_dir.h"

namespace {

// Large enough for strokes to cross the edges and for big brushes to clip,
// small enough that clearing it costs little per input.
const int kCanvasWidth = 320;
const int kCanvasHeight = 240;

int exits = 0;

void count_exit(int status)
{
    if (status != 1)
        std::abort();  // the reader ends only with status 1
    ++exits;
}

// A small image brush, "brush.bmp", and a file that is no image, "note.bmp",
// for set_brush lines to find in the working folder.
void write_brush_files()
{
    SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, 7, 5, 24, 0, 0, 0, 0);
    if (!image)
        std::abort();
    SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 40, 128, 250));
    SDL_SaveBMP(image, "brush.bmp");
    SDL_FreeSurface(image);
    if (FILE* note = std::fopen("note.bmp", "w")) {
        std::fputs("not an image\n", note);
        std::fclose(note);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0)
        std::abort();
    enter_scratch_dir("client");
    write_brush_files();
    silence_stdout();
    canvas = new Canvas(kCanvasWidth, kCanvasHeight);
    NetworkClient::set_exit_hook(count_exit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    canvas->clear();
    client_painters.clear();
    NetworkClient reader;
    const char* bytes = reinterpret_cast<const char*>(data);
    for (std::size_t at = 0; at < size; at += kReceiveChunkBytes) {
        std::size_t count = std::min<std::size_t>(kReceiveChunkBytes, size - at);
        reader.receive(bytes + at, count);
        if (reader.pending().size() > kMaxReceivedLineBytes)
            std::abort();
    }
    std::size_t open_points = 0;
    for (const auto& entry : client_painters) {
        const Stroke* stroke = entry.second->get_stroke();
        if (stroke && stroke->size() > kMaxStrokePoints)
            std::abort();
        open_points += stroke ? stroke->size() : 0;
    }
    if (open_points > kMaxOpenStrokePoints || client_painters.size() > kMaxPainters)
        std::abort();
    if (painter_mask_budget.held() > kPainterMaskBudgetBytes)
        std::abort();
    return 0;
}
