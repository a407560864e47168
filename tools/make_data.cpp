// Writes the client's pictures into the given data folder (default "data"):
// icons/up.png, icons/down.png, icons/hover.png, the two tool icons and
// fonts/8x8font.png. The folders must exist.
#include "font_sheet.h"
#include "icons.h"
#include "image.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [data folder]\n", argv[0]);
        return 2;
    }
    const std::string data = argc == 2 ? argv[1] : "data";
    struct Output {
        const char* file;
        Image image;
    };
    const Output outputs[] = {
        {"icons/up.png", make_button_background(ButtonLook::up)},
        {"icons/down.png", make_button_background(ButtonLook::down)},
        {"icons/hover.png", make_button_background(ButtonLook::hover)},
        {"icons/stock-tool-airbrush-22.png", make_airbrush_icon()},
        {"icons/stock-tool-paintbrush-22.png", make_paintbrush_icon()},
        {"fonts/8x8font.png", make_font_sheet()},
    };
    for (const Output& out : outputs)
        if (!write_png(out.image, data + "/" + out.file))
            return 1;
    return 0;
}
