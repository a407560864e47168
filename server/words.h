// Words and numbers of a received line. Every line from the network is split
// here and nowhere else; both functions accept any bytes.
#pragma once

#include <string>
#include <vector>

// The pieces of text between separators, in order, empty pieces dropped.
// Only the separator separates: tabs, carriage returns and NUL are word bytes.
std::vector<std::string> split(const std::string& text, char separator);

// The number at the start of text, read the way atoi reads it (leading white
// space, an optional sign, decimal digits up to the first other byte; no
// digits give 0), but without atoi's undefined overflow: a value beyond the
// range of long long stays at the nearest bound.
long long leading_decimal(const std::string& text);
