/*
 * Tests two string helpers by feeding them tables of inputs and comparing each result with the
 * expected value. `split` cuts text at one separator character and drops the empty pieces that
 * runs, leading or trailing separators leave. `leading_decimal` reads a leading signed number the
 * way atoi does, but holds values beyond long long at its limits.
 */
#include "server/words.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

struct SplitCase {
    std::string text;
    Words words;
};

TEST(Split, PiecesBetweenBlanksWithEmptyOnesDropped)
{
    using namespace std::string_literals;
    // Only the separator splits: tabs, carriage returns and a NUL stay inside words. The `s`
    // literal keeps the NUL from ending the string.
    const SplitCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"clear", {"clear"}},
        {"dab 1 2 3", {"dab", "1", "2", "3"}},
        {"  save   sketch  ", {"save", "sketch"}},
        {"a\tb c\r", {"a\tb", "c\r"}},
        {"x\0y z"s, {"x\0y"s, "z"}},
        {" a", {"a"}},
        {"a ", {"a"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(split(c.text, ' '), c.words) << "text: '" << c.text << "'";
    }
}

TEST(Split, OtherSeparator)
{
    // Doubled and trailing commas leave empty pieces, and these are dropped, as with blanks.
    EXPECT_EQ(split("a,,b,", ','), (Words{"a", "b"}));
}

TEST(LeadingDecimal, ReadsLikeAtoiWithoutOverflow)
{
    // Digits past the range clamp to the limit of their sign, so both too-large inputs give
    // LLONG_MAX. A sign followed by a blank gives 0.
    const struct {
        const char* text;
        long long value;
    } cases[] = {
        {"1", 1},
        {"01", 1},
        {"+1", 1},
        {"-1", -1},
        {"1abc", 1},
        {"\t\r 7", 7},
        {"", 0},
        {"abc", 0},
        {"- 1", 0},
        {"70000", 70000},
        {"9223372036854775807", LLONG_MAX},
        {"9223372036854775808", LLONG_MAX},
        {"99999999999999999999999999", LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN},
        {"-99999999999999999999999999", LLONG_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(leading_decimal(c.text), c.value) << "text: '" << c.text << "'";
    }
}

}  // namespace
