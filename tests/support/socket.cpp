/*
 * Loopback TCP helpers for tests: connecting with retries until a deadline, picking a free port,
 * and listening with an accept that times out. LineSocket keeps received bytes in pending_, so
 * read_until returns exactly up to a delimiter and keeps the rest for the next read. fill is the
 * only method that reads the descriptor, and it records end of stream in eof_; read_until,
 * read_for and closed_by_peer all stop on that flag. join_session puts together connect, the
 * version line and the id greeting.
 */
#include "tests/support/socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace test_support {

namespace {

const int kConnectRetryMs = 20;
const size_t kReadChunk = 4096;
const int kListenBacklog = 4;

using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Clamped at 0 because a negative poll timeout would mean waiting forever.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

sockaddr_in loopback(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

int connect_loopback(int port, int timeout_ms, int receive_buffer)
{
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    sockaddr_in addr = loopback(port);
    // Retrying covers a server that is not listening yet: after a refused connect, the socket is
    // closed and a fresh one is tried every 20 ms until the deadline.
    for (;;) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        // Set before connecting, so that the window offered matches it.
        if (receive_buffer > 0)
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            return fd;
        ::close(fd);
        if (Clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(kConnectRetryMs));
    }
}

int free_loopback_port()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    // Port 0 makes the kernel choose an unused port, which getsockname reads back; the socket is
    // then closed and the number is left for the caller to bind.
    sockaddr_in addr = loopback(0);
    socklen_t len = sizeof addr;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

LoopbackListener::LoopbackListener(int port)
{
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    const int one = 1;
    // SO_REUSEADDR lets the listener bind a port still held in TIME_WAIT by an earlier connection.
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr = loopback(port);
    socklen_t len = sizeof addr;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(fd_, kListenBacklog) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // The bound port is read back, so a listener asked for port 0 reports the port the kernel
    // chose.
    port_ = ntohs(addr.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool LoopbackListener::ok() const
{
    return fd_ >= 0;
}

int LoopbackListener::port() const
{
    return port_;
}

int LoopbackListener::accept(int timeout_ms)
{
    if (fd_ < 0)
        return -1;
    pollfd p{fd_, POLLIN, 0};
    // A timeout and a poll error both return -1, the same value accept4 returns on failure.
    if (poll(&p, 1, timeout_ms) <= 0)
        return -1;
    return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

LineSocket::~LineSocket()
{
    close();
}

bool LineSocket::connect(int port, int timeout_ms, int receive_buffer)
{
    // Reconnecting drops the old descriptor, the buffered bytes and the end-of-stream flag, so
    // nothing from the previous connection is returned.
    close();
    fd_ = connect_loopback(port, timeout_ms, receive_buffer);
    eof_ = false;
    pending_.clear();
    return fd_ >= 0;
}

bool send_all(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE,
        // which would end the test process.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero return counts as failure, so the loop cannot spin without progress.
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool LineSocket::send_all(const std::string& bytes)
{
    return test_support::send_all(fd_, bytes);
}

bool LineSocket::fill(int timeout_ms)
{
    if (fd_ < 0 || eof_)
        return false;
    pollfd p{fd_, POLLIN, 0};
    int r = poll(&p, 1, timeout_ms);
    // An interrupted poll counts as no data and not as failure, so callers loop and recompute the
    // time left; other errors stop them.
    if (r < 0)
        return errno == EINTR;
    // A timeout returns true with nothing added; callers notice the deadline through remaining_ms.
    if (r == 0)
        return true;
    char buffer[kReadChunk];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR)
        return true;
    // 0 is an orderly close, and a recv error such as a reset is also treated as end of stream.
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    pending_.append(buffer, static_cast<size_t>(n));
    return true;
}

std::string LineSocket::read_until(const std::string& needle, int timeout_ms)
{
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        size_t at = pending_.find(needle);
        if (at != std::string::npos) {
            // The result includes the needle: with pending_ "abc\ndef" and needle "\n", this
            // returns "abc\n" and leaves "def".
            std::string result = pending_.substr(0, at + needle.size());
            pending_.erase(0, at + needle.size());
            return result;
        }
        int left = remaining_ms(deadline);
        if (left == 0 || !fill(left))
            break;
    }
    // On timeout or end of stream, everything buffered is returned without the needle, so callers
    // must check for it.
    std::string result;
    result.swap(pending_);
    return result;
}

std::string LineSocket::read_for(int ms)
{
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int left = remaining_ms(deadline);
        if (left == 0 || !fill(left))
            break;
    }
    std::string result;
    result.swap(pending_);
    return result;
}

bool LineSocket::closed_by_peer(int timeout_ms)
{
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (fd_ < 0)
            return false;
        if (eof_)
            return true;
        int left = remaining_ms(deadline);
        if (left == 0)
            return false;
        // fill's result is not needed here, because the next turn checks eof_ and the deadline.
        fill(left);
    }
}

int LineSocket::fd() const
{
    return fd_;
}

void LineSocket::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

int join_session(LineSocket& socket, int port, int timeout_ms, int receive_buffer)
{
    if (!socket.connect(port, timeout_ms, receive_buffer) || !socket.send_all("client_version 1\n"))
        return 0;
    const std::string greeting = socket.read_until("your_id ", timeout_ms);
    // After "...your_id " is consumed, the rest of the line is the id: "3\n" gives atoi 3, and 0
    // means failure.
    const std::string id = socket.read_until("\n", timeout_ms);
    if (greeting.find("your_id ") == std::string::npos || id.empty() || id.back() != '\n')
        return 0;
    return std::atoi(id.c_str());
}

}  // namespace test_support
