#include "engine/console.h"

#include <iostream>

void print_error(const std::string& text)
{
    std::cout << "# ERROR: " << text << std::endl;
}

void print_notice(const std::string& text)
{
    std::cout << "# notice: " << text << std::endl;
}
