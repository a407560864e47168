// Test helpers: child processes, loopback sockets, temporary folders and a
// private X server. Every wait is bounded and everything started here is
// killed by pid and reaped by its owner's destructor.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace test_support {

struct ProcessResult {
    int status;  // exit code, or 128 + signal number when killed by a signal
    bool timed_out;
    std::string out;
    std::string err;
};

// Runs argv to its end with stdin from /dev/null. extra_env entries
// "NAME=value" are added to (or replace in) the current environment. On
// time-out the process is SIGKILLed and timed_out is true.
ProcessResult run_process(const std::vector<std::string>& argv, const std::string& cwd = "",
                          int timeout_ms = 10000, const std::vector<std::string>& extra_env = {});

// A background process with stdout and stderr captured to temporary files;
// SIGKILLed and reaped by the destructor.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::string& cwd = "",
                 const std::vector<std::string>& extra_env = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const;
    bool running();              // not yet exited
    int wait(int timeout_ms);    // exit status as in ProcessResult, or -1 on time-out
    void signal(int sig);        // kill(pid, sig)
    std::string output();        // all of stdout so far
    std::string error_output();  // all of stderr so far
    bool wait_for_output(const std::string& needle, int timeout_ms);  // stdout contains needle

private:
    bool reap(bool block);

    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = -1;
    std::string out_path_;
    std::string err_path_;
};

// A field of /proc/PID/status given in kB ("VmRSS", "VmHWM"), or -1.
long long status_kb(pid_t pid, const std::string& field);

// The machine's load average over the last minute, or -1: benchmarks report
// it beside their figures, which a busy machine changes.
double load_average();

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

// A fresh folder under /tmp, removed with all it holds on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const;

private:
    std::string path_;
};

// Makes folder the working directory while it lives, and goes back to the one
// before when it goes, so that a failed assertion cannot leave the tests that
// follow in another folder. Throws when it cannot enter folder.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::string previous_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// A private X server on a free display number, killed by the destructor.
class Xvfb {
public:
    Xvfb(int width = 1280, int height = 1024);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool ok() const;                       // started and accepting connections
    std::string display() const;           // ":N"
    std::vector<std::string> env() const;  // {"DISPLAY=:N", "SDL_VIDEODRIVER=x11"}

private:
    std::unique_ptr<ChildProcess> server_;
    int number_ = -1;
    bool ok_ = false;
};

// Window helpers for real-window tests (xdotool, bounded waits).
// The id of a visible window whose name is exactly name, or "" after timeout_ms.
std::string find_window(const std::string& display, const std::string& name, int timeout_ms);
// Runs "xdotool args..." on display; true when it exits with status 0.
bool xdotool(const std::string& display, const std::vector<std::string>& args);
// Asks window_id to close as a window manager does (a WM_DELETE_WINDOW
// client message); true when the request was sent.
bool close_window(const std::string& display, const std::string& window_id);
// Grabs window_id with xwd and converts it to a PNG with /usr/bin/convert.
bool screenshot(const std::string& display, const std::string& window_id,
                const std::string& png_path);

}  // namespace test_support
