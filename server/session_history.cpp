#include "server/session_history.h"

namespace {

// The size of a block. A text never spans two blocks, so a block's unused end
// is shorter than the longest text (a line of 64 KiB and its prefix), under
// 2% of a block; and the pages of a block that nothing has been written to
// yet take no memory.
const std::size_t kBlockBytes = 4 << 20;

}  // namespace

bool SessionHistory::append(const std::string& text)
{
    if (text.size() > max_bytes_ - bytes_)
        return false;
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < text.size()) {
        std::size_t capacity = std::max(kBlockBytes, text.size());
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
