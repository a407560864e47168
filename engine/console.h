// The engine's two console lines, written to standard output and flushed,
// and the form in which bytes from the network may reach a terminal.
#pragma once

#include <string>

// bytes with every control byte but tab (below 0x20, and 0x7f) written as
// "\xNN", so that a peer's bytes cannot move the cursor or command the
// terminal; every other byte, and so all valid input, stays as it is.
std::string printable(const std::string& bytes);

// "# ERROR: " text, text printable
void print_error(const std::string& text);
// "# notice: " text, text printable
void print_notice(const std::string& text);
