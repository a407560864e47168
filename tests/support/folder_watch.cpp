/*
 * Wraps an inotify descriptor on one folder, so that wait_until can sleep in poll until a file
 * event or the deadline and then recheck the caller's predicate.
 */
#include "tests/support/folder_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>

namespace test_support {

FolderWatch::FolderWatch(const std::string& folder) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
{
    // ok_ is false when either inotify_init1 or the watch fails; poll ignores a negative
    // descriptor, so wait_until then just sleeps until the deadline.
    ok_ = fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(),
                                        IN_CREATE | IN_MODIFY | IN_DELETE | IN_MOVED_TO) >= 0;
}

FolderWatch::~FolderWatch()
{
    if (fd_ >= 0)
        close(fd_);
}

bool FolderWatch::wait_until(const std::function<bool()>& seen, int timeout_ms)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (seen())
            return true;
        // Rounding up turns a sub-millisecond remainder into a 1 ms poll instead of ending the
        // wait early.
        const long long left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) > 0) {
            char events[4096];
            // The descriptor is non-blocking, so this drains all queued events and stops when none
            // are left; their contents are discarded because only seen() decides.
            while (read(fd_, events, sizeof events) > 0) {
            }
        }
    }
}

}  // namespace test_support
