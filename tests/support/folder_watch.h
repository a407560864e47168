// Waiting on what happens in a folder without spinning: an inotify watch that
// wakes on every file made, written or removed in it (not below it). The
// watch is closed by the destructor.
#pragma once

#include <functional>
#include <string>

namespace test_support {

class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool ok() const { return ok_; }

    // Asks seen() now and again after each change, until it holds or
    // timeout_ms pass; what it said last.
    bool wait_until(const std::function<bool()>& seen, int timeout_ms);

private:
    int fd_;
    bool ok_ = false;
};

}  // namespace test_support
