// The engine's two console lines, written to standard output and flushed.
#pragma once

#include <string>

// "# ERROR: " text, text as terminal_text shows it
void print_error(const std::string& text);
// "# notice: " text, text as terminal_text shows it
void print_notice(const std::string& text);
