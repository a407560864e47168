/*
 * Starts and watches child processes for tests. ChildProcess forks, points stdin at /dev/null and
 * stdout and stderr at fresh temporary files, and execs the program with a merged environment.
 * reap records the first successful waitpid, so running, wait, signal and the destructor agree and
 * the pid is never waited on twice. Output is read back by rereading those files, which is why
 * wait_for_output polls. run_process drives one ChildProcess to its end, and the /proc helpers
 * inspect any pid.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/files.h"

// The null-terminated array of "NAME=value" strings that merged_environment copies.
extern char** environ;

namespace test_support {

namespace {

const int kPollIntervalMs = 5;

std::string make_temp_file(const char* tag)
{
    // mkstemp edits the trailing X's in place, so the pattern is copied into a writable,
    // null-terminated buffer; the file is only created here and is reopened later by path.
    std::string pattern = std::string("/tmp/tintwell-") + tag + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    ::close(fd);
    return name.data();
}

// The current environment with every "NAME=value" of extra added or replacing
// the entry of the same name.
std::vector<std::string> merged_environment(const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.push_back(*e);
    for (const std::string& entry : extra) {
        // The name keeps its '=', so "A=1" replaces "A=..." but not "AB=...".
        std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (std::string& existing : env) {
            // Every entry with that name is overwritten, so duplicates in the inherited
            // environment all take the new value.
            if (existing.compare(0, name.size(), name) == 0) {
                existing = entry;
                replaced = true;
            }
        }
        if (!replaced)
            env.push_back(entry);
    }
    return env;
}

std::vector<char*> c_strings(std::vector<std::string>& strings)
{
    // The pointers refer into the strings' own buffers, so strings must outlive the result and
    // must not be changed in size while it is used.
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(&s[0]);
    result.push_back(nullptr);
    return result;
}

int decode_status(int raw)
{
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    // Follows the shell convention: a child killed by SIGKILL (9) reports 137.
    if (WIFSIGNALED(raw))
        return 128 + WTERMSIG(raw);
    return -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& cwd,
                           const std::vector<std::string>& extra_env)
{
    if (argv.empty())
        throw std::invalid_argument("ChildProcess needs a program");
    out_path_ = make_temp_file("out");
    err_path_ = make_temp_file("err");

    // Everything the child touches is prepared before fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = merged_environment(extra_env);
    std::vector<char*> c_args = c_strings(args);
    std::vector<char*> c_env = c_strings(env);
    // O_CLOEXEC keeps these descriptors out of the executed program; dup2 onto 0, 1 and 2 clears
    // the flag on the copies, so only the standard streams stay open there.
    int in_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out_fd = ::open(out_path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    int err_fd = ::open(err_path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0)
        throw std::runtime_error("cannot open child files");

    sigset_t none;
    sigemptyset(&none);

    pid_ = fork();
    if (pid_ == 0) {
        // The programs start as from an interactive shell, with the stop
        // signals at their defaults, whatever this process was started with
        // (a background job of a script ignores SIGINT).
        for (int stop_signal : {SIGINT, SIGTERM, SIGHUP})
            ::signal(stop_signal, SIG_DFL);
        // fork copies the parent's signal mask, so it is emptied to let the program receive
        // signals the test had blocked.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(126);
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        execvpe(c_args[0], c_args.data(), c_env.data());
        _exit(127);
    }
    ::close(in_fd);
    ::close(out_fd);
    ::close(err_fd);
    // The parent closes its copies of the three descriptors whether or not fork succeeded, then
    // reports the failure.
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0 && !exited_) {
        // SIGKILL cannot be caught, so the blocking reap that follows returns and leaves no zombie
        // behind.
        kill(pid_, SIGKILL);
        reap(true);
    }
    std::remove(out_path_.c_str());
    std::remove(err_path_.c_str());
}

pid_t ChildProcess::pid() const
{
    return pid_;
}

bool ChildProcess::reap(bool block)
{
    if (exited_)
        return true;
    int raw = 0;
    pid_t r;
    do {
        // An interrupted waitpid is retried; with WNOHANG it returns 0 while the child still runs.
        r = waitpid(pid_, &raw, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    // Only a result equal to pid_ records an exit; 0 or an error leaves exited_ false, so callers
    // keep polling.
    if (r == pid_) {
        exited_ = true;
        status_ = decode_status(raw);
    }
    return exited_;
}

bool ChildProcess::running()
{
    return !reap(false);
}

int ChildProcess::wait(int timeout_ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // reap is polled every 5 ms rather than blocking, so that the deadline can be kept.
    while (!reap(false)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollIntervalMs));
    }
    return status_;
}

void ChildProcess::signal(int sig)
{
    // Once reaped, the pid may belong to another process, so no signal is sent after exited_ is
    // set.
    if (pid_ > 0 && !exited_)
        kill(pid_, sig);
}

std::string ChildProcess::output()
{
    return read_file(out_path_);
}

std::string ChildProcess::error_output()
{
    return read_file(err_path_);
}

bool ChildProcess::wait_for_output(const std::string& needle, int timeout_ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // The whole stdout file is reread on each turn, so a needle split across two writes is
        // still found.
        if (output().find(needle) != std::string::npos)
            return true;
        // One last look after the process has gone: its final writes are in the file.
        if (!running())
            return output().find(needle) != std::string::npos;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollIntervalMs));
    }
}

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& cwd,
                          int timeout_ms, const std::vector<std::string>& extra_env)
{
    ChildProcess child(argv, cwd, extra_env);
    ProcessResult result{};
    int status = child.wait(timeout_ms);
    result.timed_out = status == -1;
    if (result.timed_out) {
        child.signal(SIGKILL);
        // After SIGKILL the status is normally 137; if the child is still not reaped after 10 s,
        // status stays -1.
        status = child.wait(10000);
    }
    result.status = status;
    result.out = child.output();
    result.err = child.error_output();
    return result;
}

bool wait_until_stopped(pid_t pid)
{
    const std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
    // 500 tries at 2 ms each give roughly one second.
    for (int tries = 0; tries < 500; ++tries) {
        const std::string stat = read_file(stat_path);
        // The command name in parentheses may itself contain ')' or spaces, so the last ')' is
        // used; the state letter follows one space later, and 'T' means stopped.
        const std::string::size_type close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T')
            return true;
        usleep(2000);
    }
    return false;
}

long long status_kb(pid_t pid, const std::string& field)
{
    std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
        // rfind at position 0 is a prefix test; for "VmRSS:    1234 kB", atoll skips the spaces
        // and stops at " kB", giving 1234.
        if (line.rfind(field + ":", 0) == 0)
            return std::atoll(line.c_str() + field.size() + 1);
    }
    return -1;
}

double load_average()
{
    const std::string loadavg = read_file("/proc/loadavg");
    // atof reads only the first field, the one-minute average.
    return loadavg.empty() ? -1.0 : std::atof(loadavg.c_str());
}

}  // namespace test_support
