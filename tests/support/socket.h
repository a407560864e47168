// TCP on 127.0.0.1 for the tests and benchmarks: free ports, connecting,
// listening and a line-reading client. Every wait is bounded, and each socket
// a class here opens is closed by its destructor.
#pragma once

#include <netinet/in.h>

#include <string>

namespace test_support {

// A TCP port that is free on 127.0.0.1 right now.
int free_loopback_port();

// The address of port on 127.0.0.1.
sockaddr_in loopback(int port);

// A socket connected to port on 127.0.0.1, retrying until the server listens
// or timeout_ms pass; -1 then. receive_buffer above 0 sets SO_RCVBUF.
int connect_loopback(int port, int timeout_ms, int receive_buffer = 0);

// Sends all of bytes on the connected socket fd, retrying short sends; false
// when the connection fails (no SIGPIPE).
bool send_all(int fd, const std::string& bytes);

// A listening TCP socket on 127.0.0.1, closed by the destructor. Port 0 lets
// the kernel pick a free one; port() tells which.
class LoopbackListener {
public:
    explicit LoopbackListener(int port = 0);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool ok() const;  // bound and listening
    int port() const;
    // The next connection's descriptor, which the caller then owns, or -1 when
    // none arrives within timeout_ms.
    int accept(int timeout_ms);

private:
    int fd_ = -1;
    int port_ = -1;
};

// A blocking TCP client to 127.0.0.1, closed by the destructor.
class LineSocket {
public:
    LineSocket() = default;
    ~LineSocket();
    LineSocket(const LineSocket&) = delete;
    LineSocket& operator=(const LineSocket&) = delete;

    // Retries until the server listens; receive_buffer above 0 sets SO_RCVBUF.
    bool connect(int port, int timeout_ms = 5000, int receive_buffer = 0);
    bool send_all(const std::string& bytes);
    // All read so far, up to and including needle; data after it is kept for
    // later reads. Returns what was read when the time runs out or the peer closes.
    std::string read_until(const std::string& needle, int timeout_ms);
    std::string read_for(int ms);         // whatever arrives within ms
    bool closed_by_peer(int timeout_ms);  // EOF or reset within the time
    int fd() const;
    void close();

private:
    // Reads what is available within timeout_ms into pending_; false on EOF/error.
    bool fill(int timeout_ms);

    int fd_ = -1;
    bool eof_ = false;
    std::string pending_;
};

// Connects socket to port, sends the handshake and reads the greeting, within
// timeout_ms: the id the server gave, or 0. What follows the greeting stays
// unread.
int join_session(LineSocket& socket, int port, int timeout_ms, int receive_buffer = 0);

}  // namespace test_support
