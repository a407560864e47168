// What a terminal is shown of bytes from the network, as both programs print
// them: well-formed UTF-8 of printable characters as it came, every other byte
// as "\xNN".
#pragma once

#include <string>

namespace test_support {

struct TerminalTextCase {
    std::string bytes;
    std::string shown;
};

inline const TerminalTextCase kTerminalTextCases[] = {
    {"", ""},
    {"dab 1 2 3", "dab 1 2 3"},
    {"tab\tstays", "tab\tstays"},
    // C0 controls and DEL
    {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
    {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
    {"over\rwrite", "over\\x0dwrite"},
    {"line\nfeed", "line\\x0afeed"},
    {"del\x7f", "del\\x7f"},
    {std::string("nul\0byte", 8), "nul\\x00byte"},
    {"\x01\x1f\x20", "\\x01\\x1f "},
    {"a literal \\x1b", "a literal \\x1b"},
    // C1 controls, written in UTF-8: CSI 2J, an OSC ended by ST, the first and
    // the last; "\x32" is "2", "\x30" is "0" and "\x41" is "A"
    {"\xc2\x9b\x32J", "\\xc2\\x9b2J"},
    {"\xc2\x9d\x30;TITLE\xc2\x9c", "\\xc2\\x9d0;TITLE\\xc2\\x9c"},
    {"\xc2\x80", "\\xc2\\x80"},
    {"\xc2\x9f", "\\xc2\\x9f"},
    // printable characters of every length stay
    {"caf\xc3\xa9", "caf\xc3\xa9"},
    {"no\xc2\xa0 break", "no\xc2\xa0 break"},
    {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
    {"paint \xf0\x9f\x8e\xa8", "paint \xf0\x9f\x8e\xa8"},
    {"\xef\xbf\xbd \xf4\x8f\xbf\xbf", "\xef\xbf\xbd \xf4\x8f\xbf\xbf"},
    // bytes of no well-formed sequence, one escape each
    {"\xe6\x97\x41", "\\xe6\\x97A"},
    {"\xff", "\\xff"},
    {"\x80 lone", "\\x80 lone"},
    {"\xc0\xaf \xc1\xbf", "\\xc0\\xaf \\xc1\\xbf"},
    {"\xe0\x80\x80", "\\xe0\\x80\\x80"},
    {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    {"\xf5\x80\x80\x80", "\\xf5\\x80\\x80\\x80"},
    {"\xf0\xe6\x97\xa5", "\\xf0\xe6\x97\xa5"},
    {"cut \xf0\x9f\x8e", "cut \\xf0\\x9f\\x8e"},
};

}  // namespace test_support
