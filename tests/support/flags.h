// Settings that the benchmark programs take on their command line as
// "--name=value", beside Google Benchmark's own flags: long runs are asked
// for there, and the defaults stay short.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// Takes every "--name=value" out of argv (argc shrinks to match): the last
// value given, or fallback when there is none.
std::string take_flag(int& argc, char** argv, const std::string& name, const std::string& fallback);

// The whole numbers of a comma-separated list ("5,15,28"); empty when any
// piece is not one, or is too large for an int.
std::vector<int> int_list(const std::string& text);

}  // namespace test_support
