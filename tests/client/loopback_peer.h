// The server's end of a test connection: the support library's listening
// socket on 127.0.0.1 at a port the kernel picks, the accepted peer, and a
// forked child in which a client may end the process. Every wait is bounded;
// the child is killed by pid and reaped.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include "tests/support/socket.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

class Peer {
public:
    explicit Peer(int fd = -1) : fd(fd) {}
    ~Peer() { close(); }
    Peer(Peer&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Peer& operator=(Peer&& o) noexcept
    {
        close();
        fd = o.fd;
        o.fd = -1;
        return *this;
    }
    bool ok() const { return fd >= 0; }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    bool send_all(const std::string& bytes) { return test_support::send_all(fd, bytes); }
    // What arrives within timeout_ms, stopping once count bytes are in.
    std::string read_bytes(size_t count, int timeout_ms)
    {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (got.size() < count) {
            const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  end - std::chrono::steady_clock::now())
                                                  .count());
            if (left <= 0)
                break;
            pollfd p = {fd, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0)
                break;
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, std::min(sizeof buf, count - got.size()), 0);
            if (n <= 0)
                break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }

private:
    int fd;
};

// The listening end, on a port the kernel picks; what it accepts comes as a Peer.
class Listener {
public:
    bool ok() const { return socket.ok(); }
    int port() const { return socket.port(); }
    Peer accept(int timeout_ms) { return Peer(socket.accept(timeout_ms)); }

private:
    test_support::LoopbackListener socket;
};

// Runs body in a forked child with stdout and stderr in files; a body that
// returns ends the child with status 99, so the status tells whether the
// code under test ended the process itself.
class ForkedClient {
public:
    explicit ForkedClient(const std::function<void()>& body)
    {
        char out_name[] = "/tmp/tintwell-child-out-XXXXXX";
        char err_name[] = "/tmp/tintwell-child-err-XXXXXX";
        const int out_fd = mkstemp(out_name);
        const int err_fd = mkstemp(err_name);
        out_path = out_name;
        err_path = err_name;
        std::fflush(nullptr);
        pid = fork();
        if (pid == 0) {
            dup2(out_fd, 1);
            dup2(err_fd, 2);
            body();
            std::fflush(nullptr);
            _exit(99);
        }
        ::close(out_fd);
        ::close(err_fd);
    }
    ~ForkedClient()
    {
        if (pid > 0 && !reaped) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::remove(out_path.c_str());
        std::remove(err_path.c_str());
    }
    ForkedClient(const ForkedClient&) = delete;
    ForkedClient& operator=(const ForkedClient&) = delete;

    // Exit status, 128 + signal when killed, -1 on time-out.
    int wait(int timeout_ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                reaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    std::string output() const { return slurp(out_path); }
    std::string error_output() const { return slurp(err_path); }

private:
    static std::string slurp(const std::string& path)
    {
        std::string s;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                s.append(buf, n);
            std::fclose(f);
        }
        return s;
    }

    pid_t pid = -1;
    bool reaped = false;
    std::string out_path;
    std::string err_path;
};
