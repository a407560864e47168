// Cutting lines into words and reading their numbers as every client does.
#include "client/protocol_words.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Only the space separates words: a tab, a carriage return and a NUL byte stay inside the word
// they touch. Leading, trailing or repeated spaces make no empty words. The NUL case uses explicit
// lengths so that the bytes after it are kept.
TEST(SplitWords, BlanksSeparateAndNothingElseDoes)
{
    using W = std::vector<std::string>;
    const struct {
        std::string line;
        W words;
    } cases[] = {
        {"", {}},
        {" ", {}},
        {"   ", {}},
        {"a", {"a"}},
        {"client 3 dab 0 1 2", {"client", "3", "dab", "0", "1", "2"}},
        {"  lead and trail  ", {"lead", "and", "trail"}},
        {"a   b", {"a", "b"}},
        {"tab\tinside word", {"tab\tinside", "word"}},
        {"cr at end\r", {"cr", "at", "end\r"}},
        {"set_generic_brush 0 10 2 0.5 1 0 ",
         {"set_generic_brush", "0", "10", "2", "0.5", "1", "0"}},
        {std::string("nul\0byte x", 10), {std::string("nul\0byte", 8), "x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split_words(c.line), c.words) << c.line;
}

// Reading stops at the first character that is not a digit, so "12.5" gives 12 and "1e+06" gives
// 1. No base prefix is taken, and values outside int clamp to INT_MAX or INT_MIN.
TEST(ReadInt, AsAtoiReadsItSaturated)
{
    const struct {
        const char* word;
        int value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"-4", -4},
        {"+7", 7},
        {"12.5", 12},
        {"1e+06", 1},
        {"x", 0},
        {"", 0},
        {"\t5", 5},
        {"300", 300},
        {"-", 0},
        {"0x1f", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_int(c.word), c.value) << c.word;
}

// Values beyond float's range become signed infinity, and ones too small become zero.
TEST(ReadFloat, AsAtofReadsItNarrowedSafely)
{
    const struct {
        const char* word;
        float value;
    } cases[] = {
        {"0.5", 0.5f},       {"10", 10.0f},         {"-3.25", -3.25f},
        {"abc", 0.0f},       {"1e-50", 0.0f},       {"12.3456789", 12.3456789f},
        {"1e300", INFINITY}, {"-1e300", -INFINITY}, {"inf", INFINITY},
        {"1.5x", 1.5f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_float(c.word), c.value) << c.word;
    // NaN is checked on its own because it never compares equal.
    EXPECT_TRUE(std::isnan(read_float("nan")));
}

}  // namespace
