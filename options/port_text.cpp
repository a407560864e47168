#include "options/port_text.h"

#include <stdexcept>

std::uint16_t parse_port(const std::string& text)
{
    std::string::size_type i = 0;
    if (i < text.size() && text[i] == '+')
        ++i;
    const std::string::size_type first_digit = i;
    unsigned long value = 0;
    // Stops once past the range, so any number of digits is read in bounds.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value <= 65535; ++i)
        value = value * 10 + static_cast<unsigned long>(text[i] - '0');
    if (i == first_digit || i != text.size() || value < 1 || value > 65535)
        throw std::runtime_error("invalid port '" + text + "': not a number from 1 to 65535");
    return static_cast<std::uint16_t>(value);
}
