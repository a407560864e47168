/*
 * Cuts received lines into words at single blanks, and reads integers and floats from words with
 * strtol and strtod, clamping each result into its target type's range.
 */
#include "client/protocol_words.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

std::vector<std::string> split_words(const std::string& line)
{
    std::vector<std::string> words;
    std::string::size_type pos = 0;
    while (pos < line.size()) {
        // Consecutive blanks find blank == pos, an empty piece that is skipped, so "a  b" gives
        // "a" and "b". A trailing blank ends the loop with pos == size.
        const std::string::size_type blank = line.find(' ', pos);
        if (blank == std::string::npos) {
            words.push_back(line.substr(pos));
            break;
        }
        if (blank > pos)
            words.push_back(line.substr(pos, blank - pos));
        pos = blank + 1;
    }
    return words;
}

int read_int(const std::string& word)
{
    // strtol saturates at the long range; the clamp below finishes the job.
    const long value = std::strtol(word.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

float read_float(const std::string& word)
{
    const double value = std::strtod(word.c_str(), nullptr);
    // NaN compares false with both bounds below, so it must be caught first.
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    if (value > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (value < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}
