#include "server/session_history.h"

namespace {

// The largest block. A text never spans two blocks, so a block's unused end
// is shorter than the longest text (a line of 64 KiB and its prefix), under
// 2% of a block of this size; and the pages of a block that nothing has been
// written to yet take no memory.
const std::size_t kBlockBytes = 4 << 20;

// The first block of a history. Blocks double from here up to kBlockBytes, so
// that a short session costs a short block: most sessions are small, and a
// new one begins at every "clear".
const std::size_t kFirstBlockBytes = 64 << 10;

}  // namespace

bool SessionHistory::append(const std::string& text)
{
    if (text.size() > max_bytes_ - bytes_)
        return false;
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < text.size()) {
        std::size_t capacity =
            blocks_.empty() ? kFirstBlockBytes : std::min(kBlockBytes, 2 * blocks_.back().capacity);
        capacity = std::max(capacity, text.size());
        // Left uninitialised on purpose: untouched pages stay unallocated.
        blocks_.push_back(Block{std::unique_ptr<char[]>(new char[capacity]), capacity, 0});
    }
    Block& block = blocks_.back();
    std::memcpy(block.bytes.get() + block.used, text.data(), text.size());
    block.used += text.size();
    bytes_ += text.size();
    return true;
}

void SessionHistory::clear()
{
    std::vector<Block>().swap(blocks_);
    bytes_ = 0;
}
