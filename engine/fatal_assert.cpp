/*
 * Reports a failed FATAL_ASSERT on standard error, then aborts.
 */
#include "engine/fatal_assert.h"

#include <cstdio>
#include <cstdlib>

namespace tintwell {

void fatal_assertion_failed(const char* condition, const char* file, int line)
{
    // Buffered stdout lines come out before the report.
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%d: Assertion `%s' failed.\n", file, line, condition);
    std::abort();
}

}  // namespace tintwell
