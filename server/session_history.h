// The relayed texts of one session, in relay order, for the clients that join
// and for saves. The texts lie one after the other in a few large blocks, with
// nothing allocated per text, so the memory held stays close to the texts' own
// size. Each text is one line with its line feed, and that line feed is how
// the texts are told apart. The history owns its blocks; what for_each_text
// and for_each_block hand out is valid until the next append or clear.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class SessionHistory {
public:
    explicit SessionHistory(std::size_t max_bytes) : max_bytes_(max_bytes) {}
    SessionHistory(const SessionHistory&) = delete;
    SessionHistory& operator=(const SessionHistory&) = delete;

    // Adds text unless the history would then hold more than its bound; false
    // when text was not added.
    bool append(const std::string& text);
    // Empties the history and gives its memory back.
    void clear();
    std::size_t bytes() const { return bytes_; }
    bool empty() const { return bytes_ == 0; }

    // visit(data, count) for each text in order, as long as visit returns true.
    template <typename Visit> void for_each_text(Visit visit) const
    {
        for (const Block& block : blocks_) {
            const char* at = block.bytes.get();
            const char* end = at + block.used;
            while (at < end) {
                const void* feed = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
                const char* next = feed ? static_cast<const char*>(feed) + 1 : end;
                if (!visit(at, static_cast<std::size_t>(next - at)))
                    return;
                at = next;
            }
        }
    }

    // write(data, count) for the texts a block at a time, as long as write
    // returns true; false when write refused one.
    template <typename Write> bool for_each_block(Write write) const
    {
        for (const Block& block : blocks_) {
            if (!write(block.bytes.get(), block.used))
                return false;
        }
        return true;
    }

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity;
        std::size_t used;
    };

    std::vector<Block> blocks_;
    std::size_t bytes_ = 0;
    const std::size_t max_bytes_;
};
