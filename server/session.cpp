#include "server/session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>

#include "options/terminal_text.h"
#include "server/stop_signals.h"

namespace {

// The most the history holds. Every text of it stays in memory until the
// next "clear" and goes to each client that joins, which the stock client
// takes in at about 95 KB a second: a gibibyte is hours of replay and far
// beyond a session painted by hand, yet it bounds the server's memory at
// little more than that.
const std::size_t kMaxHistoryBytes = std::size_t(1) << 30;

}  // namespace

SessionHistory session_history(kMaxHistoryBytes);

namespace {

// Numbered names tried before a save or a log is given up. Far more files of
// one name than anyone keeps, and a bound for a search that a name from the
// network could otherwise keep going.
const unsigned kMaxFileNumber = 100000;

// Names tried for a log or a save when the one just found free is taken before
// it is created or published, which only another program writing into the
// folder can cause.
const int kMaxCreateTries = 100;

// A save's name comes from the network.
void report_unwritable(const std::string& file_name)
{
    std::cout << "# ERROR: cannot write " << terminal_text(file_name) << std::endl;
}

void report_no_free_name(const std::string& stem)
{
    std::cout << "# ERROR: no free file name for " << terminal_text(stem) << ".twl" << std::endl;
}

// Any entry makes a name taken, a link included, wherever it points.
bool name_taken(const std::string& name)
{
    struct stat info;
    return lstat(name.c_str(), &info) == 0;
}

// Files are created readable and writable by all, as far as the umask allows.
const mode_t kFileMode = 0666;

mode_t current_umask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// A new file of that name, or -1 (errno EEXIST when the name is taken).
int create_exclusively(const std::string& name)
{
    return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
}

bool write_all(int fd, const char* data, std::size_t count)
{
    while (count > 0) {
        ssize_t written = ::write(fd, data, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// The open session log. A write that fails (a full disk, a size limit) is
// taken back to the last whole text and ends the writing of this log, so the
// file always holds the session's texts from its start, whole and in order.
class SessionLog {
public:
    SessionLog(int fd, const std::string& name) : fd_(fd), name_(name) {}
    ~SessionLog() { ::close(fd_); }
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    void write(const std::string& text)
    {
        if (failed_)
            return;
        if (write_all(fd_, text.data(), text.size())) {
            size_ += static_cast<off_t>(text.size());
            return;
        }
        failed_ = true;
        if (ftruncate(fd_, size_) != 0) {
            // Nothing more to be done: the message below says the log is lost.
        }
        report_unwritable(name_);
    }

    // A log without a line says nothing, and a "clear" flood or a server that
    // cannot listen would otherwise fill the folder with them. Only the file
    // this log created goes, not whatever may have taken its name since.
    void remove_if_empty()
    {
        if (size_ > 0)
            return;
        struct stat own;
        struct stat named;
        if (fstat(fd_, &own) == 0 && lstat(name_.c_str(), &named) == 0 &&
            own.st_dev == named.st_dev && own.st_ino == named.st_ino)
            ::unlink(name_.c_str());
    }

private:
    const int fd_;
    const std::string name_;
    off_t size_ = 0;
    bool failed_ = false;
};

std::unique_ptr<SessionLog> session_log;

// A save while it is written: a file of its own in "images/", renamed to the
// save's name only when it is whole, and removed on every other way out.
class PendingSave {
public:
    PendingSave()
    {
        // A new name for every save, as mkstemp makes them: no leftover of an
        // earlier run, whatever its process id, can stand in the way.
        char path[] = "images/.save-XXXXXX.tmp";
        fd_ = mkostemps(path, 4, O_CLOEXEC);
        if (fd_ < 0)
            return;
        path_ = path;
        // mkstemp's file is the owner's alone; a save is as readable as any
        // other file the server creates. Should this fail, the save is whole
        // all the same, only less widely readable.
        fchmod(fd_, kFileMode & ~current_umask());
    }
    ~PendingSave()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    PendingSave(const PendingSave&) = delete;
    PendingSave& operator=(const PendingSave&) = delete;

    bool created() const { return fd_ >= 0; }
    bool write(const char* data, std::size_t count) { return write_all(fd_, data, count); }
    // Once everything is written.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

    enum class Published { yes, name_taken, failed };

    // Gives the closed file name, unless an entry of that name has appeared
    // meanwhile: nothing is ever replaced.
    Published publish(const std::string& name)
    {
        bool renamed =
            renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0;
        // A file system that cannot rename without replacing can still make
        // a hard link, which fails just the same on a taken name.
        if (!renamed && errno == EINVAL && ::link(path_.c_str(), name.c_str()) == 0) {
            ::unlink(path_.c_str());
            renamed = true;
        }
        if (renamed) {
            path_.clear();
            return Published::yes;
        }
        return errno == EEXIST ? Published::name_taken : Published::failed;
    }

private:
    int fd_ = -1;
    std::string path_;
};

void announce_save(const std::string& file_name)
{
    std::cout << "# writing log to " << terminal_text(file_name) << std::endl;
}

enum class SaveEnd { written, no_free_name, failed };

// The history, whole, under file_name or, should another program take that
// name while the history is written, under the next free name of stem, which
// is announced and becomes file_name. The temporary file is gone by the time
// this returns, so a failure reported after it is complete. A stop signal
// abandons the save: the session log holds the same lines.
SaveEnd write_save(const std::string& stem, std::string& file_name)
{
    PendingSave save;
    if (!save.created() ||
        !session_history.for_each_block([&save](const char* data, std::size_t count) {
            return !stop_requested() && save.write(data, count);
        }) ||
        !save.close())
        return SaveEnd::failed;
    for (int tries = 1;; ++tries) {
        const PendingSave::Published published = save.publish(file_name);
        if (published == PendingSave::Published::yes)
            return SaveEnd::written;
        if (published == PendingSave::Published::failed || tries == kMaxCreateTries)
            return SaveEnd::failed;
        file_name = free_file_name(stem);
        if (file_name.empty())
            return SaveEnd::no_free_name;
        announce_save(file_name);
    }
}

}  // namespace

std::string free_file_name(const std::string& stem)
{
    std::string candidate = stem + ".twl";
    for (unsigned n = 1; name_taken(candidate); ++n) {
        if (n > kMaxFileNumber)
            return "";
        candidate = stem + "-" + std::to_string(n) + ".twl";
    }
    return candidate;
}

void open_session_log()
{
    // Names change once a second; a log opened within the same second as an
    // earlier one gets a numbered name rather than truncating it.
    std::string stem = "sessions/session-" + std::to_string(static_cast<long long>(time(nullptr)));
    session_log.reset();
    for (int tries = 1;; ++tries) {
        std::string name = free_file_name(stem);
        if (name.empty()) {
            report_no_free_name(stem);
            return;
        }
        int fd = create_exclusively(name);
        if (fd < 0 && errno == EEXIST && tries < kMaxCreateTries)
            continue;
        std::cout << "# writing log to " << name << std::endl;
        if (fd < 0) {
            report_unwritable(name);
            return;
        }
        session_log.reset(new SessionLog(fd, name));
        return;
    }
}

void close_session_log()
{
    session_log.reset();
}

void end_session_log()
{
    if (session_log)
        session_log->remove_if_empty();
    session_log.reset();
}

bool record_relayed_text(const std::string& text)
{
    if (!session_history.append(text))
        return false;
    if (session_log)
        session_log->write(text);
    return true;
}

void reset_session()
{
    end_session_log();
    open_session_log();
    session_history.clear();
}

void save_session(const std::string& name)
{
    // The name comes from the network: a slash would leave "images/", and a
    // NUL would cut the C path so that every numbered name meant one file.
    std::string file_part = name;
    for (char& c : file_part) {
        if (c == '/' || c == '\0')
            c = '.';
    }
    std::string stem = "images/" + file_part;
    std::string file_name = free_file_name(stem);
    if (file_name.empty()) {
        report_no_free_name(stem);
        return;
    }
    announce_save(file_name);
    switch (write_save(stem, file_name)) {
    case SaveEnd::written:
        break;
    case SaveEnd::no_free_name:
        report_no_free_name(stem);
        break;
    case SaveEnd::failed:
        report_unwritable(file_name);
        break;
    }
}
