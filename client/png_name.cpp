#include "client/png_name.h"

#include <sys/stat.h>

std::string first_free_png_name()
{
    for (int n = 1;; ++n) {
        const std::string name = "images/canvas-" + std::to_string(n) + ".png";
        // Any entry takes the name, a link included, wherever it leads.
        struct stat entry;
        if (lstat(name.c_str(), &entry) != 0)
            return name;
    }
}
