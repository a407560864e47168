// How both programs show bytes from the network on a terminal. A peer's bytes
// must not move the cursor or command the terminal, neither as raw control
// bytes nor as control characters written in UTF-8, which many terminals
// decode before they look for controls.
#pragma once

#include <string>

// bytes with well-formed UTF-8 of printable characters (tab included) as it
// is, and every other byte as "\xNN", two lowercase hex digits: the C0
// controls but tab, DEL, each byte of a C1 control (U+0080 to U+009F), and
// each byte that is not part of a well-formed sequence (a stray continuation
// byte, C0, C1, F5 to FF, an overlong form, a surrogate, a code point past
// U+10FFFF, a sequence cut short).
std::string terminal_text(const std::string& bytes);
