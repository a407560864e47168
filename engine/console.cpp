#include "engine/console.h"

#include <iostream>

std::string printable(const std::string& bytes)
{
    static const char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(bytes.size());
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xf];
        } else {
            shown += c;
        }
    }
    return shown;
}

// The texts name files and lines that a peer sent.
void print_error(const std::string& text)
{
    std::cout << "# ERROR: " << printable(text) << std::endl;
}

void print_notice(const std::string& text)
{
    std::cout << "# notice: " << printable(text) << std::endl;
}
