// The real tintwell-server on a free loopback port, run in a fresh folder that
// has "images/" and "sessions/". Header only: the server's path comes from
// TINTWELL_SERVER_PATH, which every test and benchmark program defines.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/socket.h"

namespace test_support {

// Long enough for a loaded machine; every wait ends as soon as it is met.
inline constexpr int kWaitMs = 20000;

// The server's line when it drops a client that took nothing for 10 s.
inline constexpr char kNoProgressLine[] = "Error: SDLNet_TCP_Send: 'no progress for 10 s'\n";

// How a RunningServer starts.
struct ServerStart {
    // A program the server is started through, such as {"prlimit", "--fsize=1000"}.
    std::vector<std::string> launcher;
    // Called with the server's folder, once it has "images/" and "sessions/".
    std::function<void(const std::string& folder)> prepare;
    // Added to the server's environment, as "NAME=value".
    std::vector<std::string> environment;
};

class RunningServer {
public:
    explicit RunningServer(const ServerStart& start = {}) : port_(free_loopback_port())
    {
        mkdir((dir_.path() + "/images").c_str(), 0755);
        mkdir((dir_.path() + "/sessions").c_str(), 0755);
        if (start.prepare)
            start.prepare(dir_.path());
        std::vector<std::string> argv = start.launcher;
        argv.push_back(TINTWELL_SERVER_PATH);
        argv.push_back(std::to_string(port_));
        process_ = std::make_unique<ChildProcess>(argv, dir_.path(), start.environment);
        listening_ =
            process_->wait_for_output("# listening on: " + std::to_string(port_) + "\n", kWaitMs);
    }

    bool listening() const { return listening_; }
    int port() const { return port_; }
    ChildProcess& process() { return *process_; }
    std::string console() { return process_->output(); }
    bool console_shows(const std::string& text) { return process_->wait_for_output(text, kWaitMs); }
    // How many times text stands in the console so far.
    std::size_t console_count(const std::string& text)
    {
        const std::string out = console();
        std::size_t count = 0;
        for (std::string::size_type at = out.find(text); at != std::string::npos;
             at = out.find(text, at + text.size()))
            ++count;
        return count;
    }
    std::string path(const std::string& name) const { return dir_.path() + "/" + name; }

    // The name in images/ of a save's temporary file, or "" when there is none.
    std::string temporary_save_file() const
    {
        for (const std::string& name : files_in(path("images"))) {
            if (name.rfind(".save-", 0) == 0)
                return name;
        }
        return "";
    }
    // A save is being written: its temporary file holds some of it.
    bool save_being_written() const
    {
        const std::string name = temporary_save_file();
        return !name.empty() && file_size(path("images/" + name)) > 0;
    }

    // The name of the session log that the console announced last.
    std::string last_log_name()
    {
        std::string out = console();
        const std::string prefix = "# writing log to sessions/";
        std::string::size_type at = out.rfind(prefix);
        if (at == std::string::npos)
            return "";
        at += prefix.size() - std::string("sessions/").size();
        return out.substr(at, out.find('\n', at) - at);
    }

    // Sends a line that is no command and waits for its console report: every
    // line that client sent before it has then been handled.
    bool sync(LineSocket& client)
    {
        std::string marker = "sync " + std::to_string(++syncs_);
        return client.send_all(marker + "\n") &&
               console_shows("# invalid command: " + marker + "\n");
    }

private:
    TempDir dir_;
    int port_;
    std::unique_ptr<ChildProcess> process_;
    bool listening_ = false;
    int syncs_ = 0;
};

}  // namespace test_support
