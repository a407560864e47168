#include "server/session.h"

#include <unistd.h>

#include <ctime>
#include <iostream>

namespace {

// The most the history holds. Every text of it stays in memory until the
// next "clear" and goes to each client that joins, which the stock client
// takes in at about 100 KB a second: a gibibyte is hours of replay and far
// beyond a session painted by hand, yet it bounds the server's memory at
// little more than that.
const std::size_t kMaxHistoryBytes = std::size_t(1) << 30;

}  // namespace

SessionHistory session_history(kMaxHistoryBytes);
std::unique_ptr<std::ofstream> session_log;

namespace {

// Numbered names tried before a save or a log is given up. Far more files of
// one name than anyone keeps, and a bound for a search that a name from the
// network could otherwise keep going.
const unsigned kMaxFileNumber = 100000;

std::string session_log_name;
bool session_log_error_reported = false;

void report_unwritable(const std::string& file_name)
{
    std::cout << "# ERROR: cannot write " << file_name << std::endl;
}

void report_no_free_name(const std::string& stem)
{
    std::cout << "# ERROR: no free file name for " << stem << ".twl" << std::endl;
}

bool file_exists(const std::string& name)
{
    return access(name.c_str(), F_OK) == 0;
}

}  // namespace

std::string free_file_name(const std::string& stem)
{
    std::string candidate = stem + ".twl";
    for (unsigned n = 1; file_exists(candidate); ++n) {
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
    session_log_name = free_file_name(stem);
    session_log_error_reported = false;
    if (session_log_name.empty()) {
        report_no_free_name(stem);
        session_log_error_reported = true;
        session_log.reset(new std::ofstream());
        return;
    }
    std::cout << "# writing log to " << session_log_name << std::endl;
    session_log.reset(new std::ofstream(session_log_name, std::ios::out | std::ios::trunc));
    if (!session_log->is_open()) {
        report_unwritable(session_log_name);
        session_log_error_reported = true;
    }
}

void close_session_log()
{
    if (session_log)
        session_log->close();
    session_log.reset();
}

bool record_relayed_text(const std::string& text)
{
    if (!session_history.append(text))
        return false;
    if (!session_log)
        return true;
    session_log->write(text.data(), static_cast<std::streamsize>(text.size()));
    session_log->flush();
    if (!session_log->good() && !session_log_error_reported) {
        report_unwritable(session_log_name);
        session_log_error_reported = true;
    }
    return true;
}

void reset_session()
{
    close_session_log();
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
    std::cout << "# writing log to " << file_name << std::endl;
    std::ofstream file(file_name, std::ios::out | std::ios::trunc);
    session_history.for_each_block([&file](const char* data, std::size_t count) {
        file.write(data, static_cast<std::streamsize>(count));
        return static_cast<bool>(file);
    });
    file.close();
    if (file.fail())
        report_unwritable(file_name);
}
