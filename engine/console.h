// The engine's two console lines, written to standard output and flushed.
#pragma once

#include <string>

// "# ERROR: " text
void print_error(const std::string& text);
// "# notice: " text
void print_notice(const std::string& text);
