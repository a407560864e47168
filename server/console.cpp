/*
 * printf to standard output, followed by a flush after every call.
 */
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
