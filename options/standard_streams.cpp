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
        // Not closed on exec: these are the standard streams of whatever the
        // program may start.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened < 0)
            throw std::runtime_error("cannot open /dev/null for a closed standard stream");
        // The lowest free number is fd, as every lower one is open by now.
        if (opened != fd) {
            dup2(opened, fd);
            ::close(opened);
        }
    }
}
