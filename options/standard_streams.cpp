#include "options/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

void open_closed_standard_streams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open() takes the lowest free number, which is fd: every lower one
        // is open by now. Not closed on exec: these are the standard streams
        // of whatever the program may start.
        if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0)
            throw std::runtime_error("cannot open /dev/null for a closed standard stream");
    }
}
