/*
 * Least-recently-used byte accounting: a newest-first list, a map from each brush to its list
 * node, and held_bytes as the sum of the listed bytes.
 */
#include "client/mask_budget.h"

MaskBudget::MaskBudget(std::size_t limit, std::size_t reserve)
    : limit(limit), reserve(reserve), held_bytes(0)
{}

void MaskBudget::use(Brush& brush)
{
    forget(brush);
    const std::size_t bytes = brush.held_bytes();
    if (bytes == 0)
        return;
    order.push_front(Entry{&brush, bytes});
    entries[&brush] = order.begin();
    held_bytes += bytes;

    // With limit 256 MB and reserve 16 MB the target is 240 MB; a reserve at or above limit gives
    // 0.
    const std::size_t target = limit > reserve ? limit - reserve : 0;
    // The size check never drops the brush just used, even when it alone is above target.
    while (held_bytes > target && order.size() > 1) {
        const Entry oldest = order.back();
        order.pop_back();
        entries.erase(oldest.brush);
        held_bytes -= oldest.bytes;
        oldest.brush->drop_mask();
    }
}

void MaskBudget::forget(const Brush& brush)
{
    const auto found = entries.find(&brush);
    if (found == entries.end())
        return;
    held_bytes -= found->second->bytes;
    order.erase(found->second);
    entries.erase(found);
}

void MaskBudget::set_limits(std::size_t new_limit, std::size_t new_reserve)
{
    limit = new_limit;
    reserve = new_reserve;
}
