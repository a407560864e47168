#include "server/console.h"

#include <cstdarg>
#include <cstdio>

void console_printf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

std::string console_text(const std::string& bytes)
{
    std::string shown;
    shown.reserve(bytes.size());
    char escape[5];
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= 0x20 && byte != 0x7f) || byte == '\t') {
            shown += c;
        } else {
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            shown += escape;
        }
    }
    return shown;
}
