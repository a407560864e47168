#include "client/png_name.h"

#include "client/canvas.h"

#include <sys/stat.h>

std::string png_name(int number)
{
    return "images/canvas-" + std::to_string(number) + ".png";
}

int first_free_png_number(int from)
{
    for (int n = from;; ++n) {
        // Any entry takes the name, a link included, wherever it leads.
        struct stat entry;
        if (lstat(png_name(n).c_str(), &entry) != 0)
            return n;
    }
}

std::string save_png_under_free_name(Canvas& canvas, PngNumberSearch search)
{
    // Every search starts past the name found taken: no name is tried twice.
    for (int number = search(1);; number = search(number + 1)) {
        const std::string name = png_name(number);
        switch (canvas.save_png(name)) {
        case PngSave::written:
            return name;
        case PngSave::failed:
            return "";
        case PngSave::name_taken:
            break;
        }
    }
}
