// What a terminal may be shown of bytes from the network, as both programs
// print them: control bytes but tab as "\xNN", every other byte as it is.
#pragma once

#include <string>

namespace test_support {

struct PrintableCase {
    std::string bytes;
    std::string shown;
};

inline const PrintableCase kPrintableCases[] = {
    {"", ""},
    {"dab 1 2 3", "dab 1 2 3"},
    {"tab\tstays", "tab\tstays"},
    {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
    {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
    {"over\rwrite", "over\\x0dwrite"},
    {"line\nfeed", "line\\x0afeed"},
    {"del\x7f", "del\\x7f"},
    {std::string("nul\0byte", 8), "nul\\x00byte"},
    {"\x01\x1f\x20", "\\x01\\x1f "},
    // UTF-8 and every byte from 0x80 stay, and so does a backslash.
    {"gr\xc3\xbcn \x80\xff \\x1b", "gr\xc3\xbcn \x80\xff \\x1b"},
};

}  // namespace test_support
