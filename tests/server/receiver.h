// A client's receiving side in a thread of its own, so that a test can send,
// wait and look while the client keeps reading: it counts what arrives, keeps
// all of it or only its end, and notes the longest pause between two reads.
// It reads until it goes or the peer closes; the caller keeps fd open till then.
#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class Receiver {
public:
    enum Pace {
        kAtOnce,           // all that has arrived, up to 1 MiB a read
        kLikeStockClient,  // 1024 bytes a read, then 10 ms of sleep
    };
    static constexpr std::size_t kKeepAll = 0;

    // keep_bytes above 0 keeps only the last keep_bytes or more, for streams
    // too large to hold.
    explicit Receiver(int fd, Pace pace = kAtOnce, std::size_t keep_bytes = kKeepAll)
        : keep_bytes_(keep_bytes), thread_([this, fd, pace] { run(fd, pace); })
    {}
    ~Receiver()
    {
        stop_ = true;
        thread_.join();
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // All bytes received so far, kept or not.
    std::size_t count() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }
    bool closed() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return closed_;
    }
    // What is kept: all received, or its end.
    std::string bytes() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return kept_;
    }

    // Waits until count bytes have arrived in all or the peer has closed.
    bool wait_for_bytes(std::size_t count, int timeout_ms)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                          [&] { return count_ >= count || closed_; });
        return count_ >= count;
    }

    // The longest time between two reads, in seconds.
    double longest_gap_s() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return longest_gap_s_;
    }

private:
    using Clock = std::chrono::steady_clock;

    void run(int fd, Pace pace)
    {
        std::vector<char> buffer(pace == kLikeStockClient ? 1024 : 1 << 20);
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (n > 0)
                    take(buffer.data(), static_cast<std::size_t>(n));
                else
                    closed_ = true;
            }
            arrived_.notify_all();
            if (n <= 0)
                return;
            if (pace == kLikeStockClient)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // With mutex_ held.
    void take(const char* data, std::size_t size)
    {
        Clock::time_point now = Clock::now();
        if (count_ > 0) {
            longest_gap_s_ =
                std::max(longest_gap_s_, std::chrono::duration<double>(now - last_read_).count());
        }
        last_read_ = now;
        count_ += size;
        kept_.append(data, size);
        // Trimmed only once twice as long, so that each byte moves at most once.
        if (keep_bytes_ > 0 && kept_.size() > 2 * keep_bytes_)
            kept_.erase(0, kept_.size() - keep_bytes_);
    }

    const std::size_t keep_bytes_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::string kept_;
    std::size_t count_ = 0;
    bool closed_ = false;
    Clock::time_point last_read_;
    double longest_gap_s_ = 0;
    std::atomic<bool> stop_{false};
    // Last: the thread starts once everything above is ready.
    std::thread thread_;
};
