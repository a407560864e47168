// A private X server and the window helpers of the real-window tests
// (xdotool, xwd). Every wait is bounded; the server is killed by the
// destructor of the Xvfb that started it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace test_support {

class ChildProcess;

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
