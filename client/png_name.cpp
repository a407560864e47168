#include "client/png_name.h"

#include <unistd.h>

std::string first_free_png_name()
{
    for (int n = 1;; ++n) {
        const std::string name = "images/canvas-" + std::to_string(n) + ".png";
        if (access(name.c_str(), F_OK) != 0)
            return name;
    }
}
