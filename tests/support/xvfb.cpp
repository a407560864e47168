/*
 * Starts a private Xvfb server and gives tests window helpers for it. The Xvfb constructor
 * launches the server with -displayfd, so it prints its chosen display number on stdout. It then
 * polls that display's Unix socket until a connect succeeds, the server exits, or 15 s pass; only
 * then does ok() turn true. find_window and xdotool run the xdotool program with DISPLAY set for
 * one display, and screenshot does the same with xwd/convert or import. close_window talks to the
 * server directly through an Xlib that is loaded at run time.
 */
#include "tests/support/xvfb.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/process.h"

namespace test_support {

namespace {

// Bounds each wait: the server's start, each tool run, and the pause between polls.
const int kStartTimeoutMs = 15000;
const int kToolTimeoutMs = 10000;
const int kSearchIntervalMs = 50;

using Clock = std::chrono::steady_clock;

// True once an X server listens on display number's socket; the socket is opened only to test this
// and is closed again straight away.
bool accepts_connections(int number)
{
    std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr is zeroed and at most sizeof sun_path - 1 bytes are copied, so the path always ends in
    // a NUL.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// xdotool's --name takes a regular expression; the name must match whole.
std::string exact_name_pattern(const std::string& name)
{
    // For example "a.b" becomes "^a\.b$": each regex metacharacter is escaped, and the anchors
    // stop a longer title from matching.
    std::string pattern = "^";
    for (char c : name) {
        if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr)
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// Extra environment for a tool run, so the tool talks to this display and not the caller's.
std::vector<std::string> display_env(const std::string& display)
{
    return {"DISPLAY=" + display};
}

// Xlib is loaded at run time: the tests link no X library of their own, and
// SDL's X11 driver loads it the same way.
class XlibCalls {
public:
    // If the library or any symbol is missing, the pointers stay null and ok() is false; callers
    // must check ok() before calling through them.
    XlibCalls() : handle_(dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL))
    {
        if (handle_ == nullptr)
            return;
        open = reinterpret_cast<decltype(open)>(dlsym(handle_, "XOpenDisplay"));
        close = reinterpret_cast<decltype(close)>(dlsym(handle_, "XCloseDisplay"));
        intern = reinterpret_cast<decltype(intern)>(dlsym(handle_, "XInternAtom"));
        send = reinterpret_cast<decltype(send)>(dlsym(handle_, "XSendEvent"));
        sync = reinterpret_cast<decltype(sync)>(dlsym(handle_, "XSync"));
    }
    ~XlibCalls()
    {
        if (handle_ != nullptr)
            dlclose(handle_);
    }
    // All five symbols must resolve; close_window uses every one.
    bool ok() const { return open && close && intern && send && sync; }

    Display* (*open)(const char*) = nullptr;
    int (*close)(Display*) = nullptr;
    Atom (*intern)(Display*, const char*, Bool) = nullptr;
    Status (*send)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;

private:
    void* handle_;
};

}  // namespace

Xvfb::Xvfb(int width, int height)
{
    // -displayfd makes the server choose a free display number and print it
    // once it is ready for clients.
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // A failure to start the process throws; it is caught here, leaving ok_ false and number_ at
    // -1.
    try {
        server_.reset(new ChildProcess(
            {"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}));
    } catch (...) {
        return;
    }
    // The first line of output is the display number, and it comes only once the server is ready.
    if (!server_->wait_for_output("\n", kStartTimeoutMs))
        return;
    if (std::sscanf(server_->output().c_str(), "%d", &number_) != 1)
        return;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    // Polling stops early if the server dies, so a crashed Xvfb costs no full timeout.
    while (server_->running() && Clock::now() < deadline) {
        if (accepts_connections(number_)) {
            ok_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kSearchIntervalMs));
    }
}

Xvfb::~Xvfb() = default;

bool Xvfb::ok() const
{
    return ok_;
}

std::string Xvfb::display() const
{
    return ":" + std::to_string(number_);
}

std::vector<std::string> Xvfb::env() const
{
    return {"DISPLAY=" + display(), "SDL_VIDEODRIVER=x11"};
}

std::string find_window(const std::string& display, const std::string& name, int timeout_ms)
{
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // Searches at least once even when timeout_ms is 0. Each xdotool run may take up to 10 s on
    // its own, so the total can go past timeout_ms.
    for (;;) {
        ProcessResult r =
            run_process({"xdotool", "search", "--onlyvisible", "--name", exact_name_pattern(name)},
                        "", kToolTimeoutMs, display_env(display));
        if (r.status == 0 && !r.out.empty())
            return r.out.substr(0, r.out.find('\n'));
        if (Clock::now() >= deadline)
            return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(kSearchIntervalMs));
    }
}

bool xdotool(const std::string& display, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessResult r = run_process(argv, "", kToolTimeoutMs, display_env(display));
    // A run killed for taking too long counts as failure even if a status was recorded.
    return !r.timed_out && r.status == 0;
}

bool close_window(const std::string& display, const std::string& window_id)
{
    XlibCalls x;
    if (!x.ok())
        return false;
    Display* connection = x.open(display.c_str());
    if (connection == nullptr)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    // Base 0 accepts the decimal ids xdotool prints as well as "0x" hex ids.
    event.xclient.window = static_cast<Window>(std::strtoul(window_id.c_str(), nullptr, 0));
    event.xclient.message_type = x.intern(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(x.intern(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // No event mask: the event goes to the client that made the window.
    bool sent = x.send(connection, event.xclient.window, False, NoEventMask, &event) != 0;
    // XSync flushes the queued event to the server before the connection is closed; without it the
    // request could be lost.
    x.sync(connection, False);
    x.close(connection);
    return sent;
}

bool screenshot(const std::string& display, const std::string& window_id,
                const std::string& png_path)
{
    // Another convert may stand earlier on PATH, so ImageMagick is named by path.
    if (access("/usr/bin/xwd", X_OK) == 0 && access("/usr/bin/convert", X_OK) == 0) {
        TempDir dir;
        std::string dump = dir.path() + "/window.xwd";
        ProcessResult grab =
            run_process({"/usr/bin/xwd", "-silent", "-id", window_id, "-out", dump}, "",
                        kToolTimeoutMs, display_env(display));
        if (grab.timed_out || grab.status != 0)
            return false;
        ProcessResult conv =
            run_process({"/usr/bin/convert", "xwd:" + dump, "png:" + png_path}, "", kToolTimeoutMs);
        return !conv.timed_out && conv.status == 0;
    }
    // Fallback when xwd or convert is not installed under /usr/bin: ImageMagick's import grabs the
    // window directly.
    ProcessResult r = run_process({"/usr/bin/import", "-window", window_id, "png:" + png_path}, "",
                                  kToolTimeoutMs, display_env(display));
    return !r.timed_out && r.status == 0;
}

}  // namespace test_support
