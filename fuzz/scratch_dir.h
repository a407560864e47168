// A fresh folder under /tmp that a fuzzer works in, with "images/" and
// "sessions/" as the programs expect them, removed when the process exits.
#pragma once

#include <string>

// Makes the folder and changes into it; returns its path.
std::string enter_scratch_dir(const char* tag);
// Removes every file in the folder's subfolder name (not the folder itself).
void empty_scratch_subdir(const char* name);
// Standard output goes to /dev/null unless TINTWELL_FUZZ_VERBOSE is set: the
// programs print a line for most inputs, and writing them would cost more than
// the code under test.
void silence_stdout();
