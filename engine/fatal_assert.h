// Invariant checks that stay on in every build type: a Release build defines
// NDEBUG, which would silently remove `assert`. A failure prints the condition,
// the source file and the line, then aborts.
#pragma once

namespace tintwell {
[[noreturn]] void fatal_assertion_failed(const char* condition, const char* file, int line);
}

#define FATAL_ASSERT(condition)                                                                    \
    ((condition) ? static_cast<void>(0)                                                            \
                 : ::tintwell::fatal_assertion_failed(#condition, __FILE__, __LINE__))
