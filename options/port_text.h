// The port that both programs take on their command line. Only a text that
// names one port is accepted: a number read the way atoi reads it would turn
// a typing error into another port, or into one the system picks.
#pragma once

#include <cstdint>
#include <string>

// A whole decimal number from 1 to 65535, with an optional "+" and leading
// zeros. Anything else throws std::runtime_error naming the text as typed.
std::uint16_t parse_port(const std::string& text);
