// The one place where received protocol lines are cut into words and their
// numbers read. Every reader of the line protocol goes through these, so all
// clients read the same line the same way; no other code splits lines.
#pragma once

#include <string>
#include <vector>

// The words of a line: the pieces between blanks (byte 32), empty pieces
// dropped. Tabs, carriage returns and every other byte belong to words.
std::vector<std::string> split_words(const std::string& line);

// A decimal integer as atoi reads it (leading white space, an optional sign,
// digits up to the first other byte, 0 without digits), saturated to the int
// range where atoi would be undefined.
int read_int(const std::string& word);

// A number as atof reads it, narrowed to float: values beyond the float range
// become infinities, NaN stays NaN, so the narrowing is always defined.
float read_float(const std::string& word);
