// The real tintwell-server on a free loopback port, run in a fresh folder that
// has "images/" and "sessions/", and raw-socket clients that talk to it.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"

// Long enough for a loaded machine; every wait ends as soon as it is met.
const int kWaitMs = 20000;

// The names in folder, "." and ".." left out.
inline std::vector<std::string> files_in(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

// How a RunningServer starts.
struct ServerStart {
    // A program the server is started through, such as {"prlimit", "--fsize=1000"}.
    std::vector<std::string> launcher;
    // Called with the server's folder, once it has "images/" and "sessions/".
    std::function<void(const std::string& folder)> prepare;
};

class RunningServer {
public:
    explicit RunningServer(const ServerStart& start = {})
        : port_(test_support::free_loopback_port())
    {
        mkdir((dir_.path() + "/images").c_str(), 0755);
        mkdir((dir_.path() + "/sessions").c_str(), 0755);
        if (start.prepare)
            start.prepare(dir_.path());
        std::vector<std::string> argv = start.launcher;
        argv.push_back(TINTWELL_SERVER_PATH);
        argv.push_back(std::to_string(port_));
        process_.reset(new test_support::ChildProcess(argv, dir_.path()));
        listening_ =
            process_->wait_for_output("# listening on: " + std::to_string(port_) + "\n", kWaitMs);
    }

    bool listening() const { return listening_; }
    int port() const { return port_; }
    test_support::ChildProcess& process() { return *process_; }
    std::string console() { return process_->output(); }
    bool console_shows(const std::string& text) { return process_->wait_for_output(text, kWaitMs); }
    std::string path(const std::string& name) const { return dir_.path() + "/" + name; }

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
    bool sync(test_support::LineSocket& client)
    {
        std::string marker = "sync " + std::to_string(++syncs_);
        return client.send_all(marker + "\n") &&
               console_shows("# invalid command: " + marker + "\n");
    }

private:
    test_support::TempDir dir_;
    int port_;
    std::unique_ptr<test_support::ChildProcess> process_;
    bool listening_ = false;
    int syncs_ = 0;
};

// A raw client: connected and greeted; handshaken on request.
struct RawClient {
    test_support::LineSocket socket;
    std::string greeting;
    int id = 0;

    // expected_id 0 takes whatever id the greeting gives.
    bool join(RunningServer& server, int expected_id, bool handshake = true)
    {
        if (!socket.connect(server.port(), kWaitMs))
            return false;
        greeting = socket.read_until("your_id ", kWaitMs);
        greeting += socket.read_until("\n", kWaitMs);
        id = std::atoi(greeting.c_str() + greeting.rfind(' ') + 1);
        if (expected_id != 0 && id != expected_id)
            return false;
        if (greeting != "version 0\nyour_id " + std::to_string(id) + "\n")
            return false;
        if (handshake && !socket.send_all("client_version 1\n"))
            return false;
        return server.sync(socket);
    }

    // Exactly bytes arrive (waiting until they have), and nothing else for a while.
    ::testing::AssertionResult receives(const std::string& bytes, int quiet_ms = 100)
    {
        std::string got = bytes.empty() ? "" : socket.read_until(bytes, kWaitMs);
        std::string more = socket.read_for(quiet_ms);
        if (got == bytes && more.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "expected '" << bytes << "', got '" << got << "' then '" << more << "'";
    }

    // Closes with a reset instead of an orderly end.
    void reset()
    {
        linger hard{1, 0};
        setsockopt(socket.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        socket.close();
    }
};
