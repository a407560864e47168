#include "engine/console.h"

#include "options/terminal_text.h"

#include <iostream>

// The texts name files and lines that a peer sent.
void print_error(const std::string& text)
{
    std::cout << "# ERROR: " << terminal_text(text) << std::endl;
}

void print_notice(const std::string& text)
{
    std::cout << "# notice: " << terminal_text(text) << std::endl;
}
