// The server's console lines. A server usually runs with its output going to
// a pipe or a file, so every line reaches standard output the moment it is
// printed; lines written to std::cout get the same by ending in std::endl.
#pragma once

// printf, then flush standard output.
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
