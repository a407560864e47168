// Closed standard streams get /dev/null, open ones stay what they were, and
// the next file opened takes a number above them. Each case runs in a child
// process, whose streams it may close.
#include "options/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// In the child: closes the streams in closed, fills them, and answers with
// its exit status: 0 when every check holds, else the number of the first
// check that failed.
int filled_streams_check(const std::vector<int>& closed)
{
    struct stat null_device;
    struct stat before[3];
    if (stat("/dev/null", &null_device) != 0)
        return 10;
    const int spare = ::open("/dev/zero", O_RDONLY);
    if (spare < 0)
        return 11;
    for (int fd = 0; fd < 3; ++fd) {
        // A stream the test runner left closed is opened here first.
        if (fstat(fd, &before[fd]) != 0 && (dup2(spare, fd) != fd || fstat(fd, &before[fd]) != 0))
            return 12;
    }
    ::close(spare);
    for (int fd : closed)
        ::close(fd);
    open_closed_standard_streams();
    for (int fd = 0; fd < 3; ++fd) {
        struct stat now;
        if (fstat(fd, &now) != 0)
            return 20 + fd;
        bool was_closed = false;
        for (int c : closed)
            was_closed = was_closed || c == fd;
        if (!same_file(now, was_closed ? null_device : before[fd]))
            return 30 + fd;
        const int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
        if (was_closed && mode != (fd == 0 ? O_RDONLY : O_WRONLY))
            return 40 + fd;
    }
    const int next = ::open("/dev/null", O_RDONLY);
    return next > 2 ? 0 : 50;
}

TEST(StandardStreams, ClosedOnesGetTheNullDeviceAndTheRestStay)
{
    const std::vector<std::vector<int>> cases = {{}, {0}, {1}, {2}, {1, 2}, {0, 2}, {0, 1, 2}};
    for (const std::vector<int>& closed : cases) {
        std::string shown;
        for (int fd : closed)
            shown += std::to_string(fd) + " ";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(filled_streams_check(closed));
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "closed: " << shown;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "closed: " << shown;
    }
}

}  // namespace
