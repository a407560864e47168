#include "options/terminal_text.h"

#include <gtest/gtest.h>

#include "tests/support/terminal_text_cases.h"

namespace {

TEST(TerminalText, ShowsPrintableUtf8AndEscapesEveryOtherByte)
{
    for (const test_support::TerminalTextCase& c : test_support::kTerminalTextCases)
        EXPECT_EQ(terminal_text(c.bytes), c.shown) << c.shown;
}

// What it shows is shown again as it is: an escape never makes a byte that
// the rule would escape.
TEST(TerminalText, WhatItShowsStaysAsItIs)
{
    std::string every_byte;
    for (int byte = 0; byte < 256; ++byte)
        every_byte += static_cast<char>(byte);
    for (const std::string& bytes :
         {every_byte, every_byte + "\xe2\x82\xac", "\xf0" + every_byte}) {
        const std::string shown = terminal_text(bytes);
        EXPECT_EQ(terminal_text(shown), shown);
    }
}

}  // namespace
