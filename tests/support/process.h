// Child processes for the tests and benchmarks that drive the real programs:
// run to their end, or kept in the background with their output captured.
// Every wait is bounded; whatever is started here is killed by pid and
// reaped by its owner's destructor.
#pragma once

#include <sys/types.h>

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

// Waits for a SIGSTOP to take effect, as kill() returns before the process
// halts; false if it has not after a second.
bool wait_until_stopped(pid_t pid);

// A field of /proc/PID/status given in kB ("VmRSS", "VmHWM"), or -1.
long long status_kb(pid_t pid, const std::string& field);

// The machine's load average over the last minute, or -1: benchmarks report
// it beside their figures, which a busy machine changes.
double load_average();

}  // namespace test_support
