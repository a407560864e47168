/*
 * Splits a received line into words and reads the number at its start without ever overflowing.
 * split walks the text with find and keeps only non-empty pieces. leading_decimal skips C-locale
 * white space, takes one sign and accumulates digits as a negative value so that LLONG_MIN itself
 * fits.
 */
#include "server/words.h"

#include <climits>

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::string::size_type position = 0;
    while (position < text.size()) {
        std::string::size_type found = text.find(separator, position);
        if (found == std::string::npos) {
            pieces.push_back(text.substr(position));
            break;
        }
        // A separator at the start, or two in a row, gives found == position, so no piece is
        // pushed: "a,,b" gives "a" and "b". A trailing separator ends the loop with position ==
        // size, so it adds no piece either.
        if (found > position)
            pieces.push_back(text.substr(position, found - position));
        position = found + 1;
    }
    return pieces;
}

namespace {

// The white space of the C locale, which atoi skips.
bool is_c_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

long long leading_decimal(const std::string& text)
{
    std::string::size_type i = 0;
    while (i < text.size() && is_c_space(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a negative number, whose range reaches one further.
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // Once value * 10 - digit would fall below LLONG_MIN, the value is pinned there. The test
        // stays true for every later digit.
        if (value < (LLONG_MIN + digit) / 10) {
            value = LLONG_MIN;
            continue;
        }
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // "9223372036854775808" accumulates to LLONG_MIN and is returned as LLONG_MAX, because
    // -LLONG_MIN does not fit.
    return value == LLONG_MIN ? LLONG_MAX : -value;
}
