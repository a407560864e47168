// The server's console lines. A server usually runs with its output going to
// a pipe or a file, so every line reaches standard output the moment it is
// printed; lines written to std::cout get the same by ending in std::endl.
#pragma once

#include <string>

// printf, then flush standard output.
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// bytes with every control byte but tab (below 0x20, and 0x7f) written as
// "\xNN": lines and names from the network reach a terminal this way, so that
// a peer cannot move its cursor or command it. Every other byte, and so all
// valid input, stays as it is.
std::string console_text(const std::string& bytes);
