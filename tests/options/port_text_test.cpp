/*
 * Checks parse_port: text made of an optional single plus sign and decimal digits, leading zeros
 * allowed, yields its value when that lies from 1 to 65535; any other text makes it throw
 * std::runtime_error naming the text exactly as typed.
 */
#include "options/port_text.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(PortText, WholeNumbersFromOneTo65535)
{
    const struct {
        const char* text;
        int port;
    } cases[] = {
        {"4711", 4711},
        {"+4711", 4711},
        {"04711", 4711},
        {"+0004711", 4711},
        {"1", 1},
        {"65535", 65535},
        {"000000000000000000000065535", 65535},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_port(c.text), c.port) << c.text;
}

TEST(PortText, AnythingElseNamesTheTextAsTyped)
{
    // Zero, values past 65535 (even past any integer width), blanks or line feeds on either side,
    // minus signs, doubled signs, fractions, hex and exponents must all be refused.
    const char* const texts[] = {
        "",       "0",       "00",     "65536", "70000", "99999999999999999999999",
        "abc",    "4711abc", "4711 ",  " 4711", "-4711", "+",
        "++4711", "+-1",     "4711.0", "0x12",  "1e3",   "4711\n",
        "\t4711",
    };
    for (const char* text : texts) {
        try {
            parse_port(text);
            // Reached only when parse_port returned instead of throwing.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()),
                      "invalid port '" + std::string(text) + "': not a number from 1 to 65535");
        }
    }
}

}  // namespace
