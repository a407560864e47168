/*
 * Parses benchmark command-line settings: take_flag removes every matching "--name=value" from
 * argv in place, and int_list turns a comma-separated string into ints, rejecting the whole list
 * on any bad piece.
 */
#include "tests/support/flags.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace test_support {

std::string take_flag(int& argc, char** argv, const std::string& name, const std::string& fallback)
{
    const std::string prefix = "--" + name + "=";
    std::string value = fallback;
    // argv[0] is always kept and the other survivors shift down in order: {prog, --n=5, x} leaves
    // argc 2 and argv[1] = x.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.compare(0, prefix.size(), prefix) == 0)
            value = arg.substr(prefix.size());
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return value;
}

std::vector<int> int_list(const std::string& text)
{
    std::vector<int> numbers;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type comma = text.find(',', start);
        // With no comma left, comma is npos and the subtraction wraps, so substr takes the rest;
        // "5,,7" yields an empty piece and returns {}.
        const std::string piece = text.substr(start, comma - start);
        char* end = nullptr;
        errno = 0;
        const long number = std::strtol(piece.c_str(), &end, 10);
        if (piece.empty() || *end != '\0' || errno == ERANGE || number < INT_MIN ||
            number > INT_MAX)
            return {};
        numbers.push_back(static_cast<int>(number));
        if (comma == std::string::npos)
            return numbers;
        start = comma + 1;
    }
}

}  // namespace test_support
