// Keeps the masks and images of the painters' brushes within one byte budget.
// When a brush has made or used its mask, the brushes used longest ago drop
// theirs until the rest leaves room for one more brush of the largest kind; a
// dropped mask is made again, the same bytes, before its brush next stamps.
// Tracks brushes it does not own: each must be forgotten before it goes.
#pragma once

#include "engine/brush.h"

#include <cstddef>
#include <list>
#include <unordered_map>

// All painters' masks and brush images together: peers choose ids and
// brushes, and a 56-byte line asks for a mask of up to 16 MB. 256 MB keeps
// eleven of the largest generated masks, or two of the largest image brushes,
// beside the room for one more being made.
constexpr std::size_t kPainterMaskBudgetBytes = std::size_t(256) << 20;

class MaskBudget {
public:
    // Held bytes stay at most limit - reserve after every use, so making one
    // more mask of up to reserve bytes never passes limit.
    MaskBudget(std::size_t limit, std::size_t reserve);
    MaskBudget(const MaskBudget&) = delete;
    MaskBudget& operator=(const MaskBudget&) = delete;

    // brush has just made, replaced or restored its mask, or is about to
    // stamp with it: it becomes the most recently used and is counted as it
    // holds now; brushes used longer ago drop their masks to fit.
    void use(Brush& brush);
    // brush is going away; what it held no longer counts.
    void forget(const Brush& brush);

    // For tests that force masks out with small ones; applies from the next use.
    void set_limits(std::size_t new_limit, std::size_t new_reserve);

    std::size_t held() const { return held_bytes; }

private:
    struct Entry {
        Brush* brush;
        std::size_t bytes;
    };

    std::size_t limit;
    std::size_t reserve;
    std::size_t held_bytes;
    std::list<Entry> order;  // most recently used first
    std::unordered_map<const Brush*, std::list<Entry>::iterator> entries;
};
