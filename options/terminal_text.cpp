#include "options/terminal_text.h"

#include <cstddef>

namespace {

bool continuation(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// The length of the well-formed UTF-8 sequence that starts at p, of the
// `left` bytes there, or 0 when there is none. The second byte's range is the
// one that rules out overlong forms, surrogates and code points past U+10FFFF.
std::size_t sequence_length(const unsigned char* p, std::size_t left)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    std::size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    if (left < length || p[1] < low || p[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!continuation(p[i]))
            return 0;
    }
    return length;
}

bool control(const unsigned char* p, std::size_t length)
{
    if (length == 1)
        return (p[0] < 0x20 && p[0] != '\t') || p[0] == 0x7f;
    // U+0080 to U+009F
    return length == 2 && p[0] == 0xc2 && p[1] < 0xa0;
}

void append_escape(std::string& shown, unsigned char byte)
{
    static const char kHex[] = "0123456789abcdef";
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xf];
}

}  // namespace

std::string terminal_text(const std::string& bytes)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::string shown;
    shown.reserve(size);
    std::size_t i = 0;
    while (i < size) {
        const std::size_t length = sequence_length(p + i, size - i);
        if (length == 0) {
            // Only this byte: the next may start a well-formed sequence.
            append_escape(shown, p[i]);
            ++i;
        } else if (control(p + i, length)) {
            for (std::size_t k = 0; k < length; ++k)
                append_escape(shown, p[i + k]);
            i += length;
        } else {
            shown.append(bytes, i, length);
            i += length;
        }
    }
    return shown;
}
