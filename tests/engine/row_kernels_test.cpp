/*
 * Checks add_quarter_row on both RowPath values against a scalar formula. One test runs every pair
 * of bytes through the kernel. The other tries each length and starting offset inside a larger
 * buffer, so that bytes beside the row can be checked for being left unchanged.
 */
#include "engine/row_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Every test loops over both paths, so the two must agree with the reference byte for byte.
const RowPath kPaths[] = {RowPath::plain, RowPath::simd};

const char* name(RowPath path)
{
    return path == RowPath::plain ? "plain" : "simd";
}

// The reference truncates s / 4 and then saturates: for d = 250 and s = 30, 250 + 7 = 257 gives
// 255.
unsigned add_quarter(unsigned d, unsigned s)
{
    return std::min(255u, d + s / 4);
}

TEST(RowKernelsTest, AddQuarterGivesTheFormulaForEveryPairOfBytes)
{
    for (RowPath path : kPaths) {
        // Index i holds d in its high byte and s in its low byte, so the 65536 entries cover each
        // pair exactly once in a single call.
        std::vector<uint8_t> d(65536);
        std::vector<uint8_t> s(65536);
        for (unsigned i = 0; i < 65536; ++i) {
            d[i] = static_cast<uint8_t>(i >> 8);
            s[i] = static_cast<uint8_t>(i & 255);
        }
        add_quarter_row(d.data(), s.data(), 65536, path);
        for (unsigned i = 0; i < 65536; ++i)
            ASSERT_EQ(d[i], add_quarter(i >> 8, i & 255))
                << name(path) << " d " << (i >> 8) << " s " << (i & 255);
    }
}

// Every length up to a few blocks, at every offset within a block: a row ends in
// a partial block, whose overlapped bytes must be added to once, and nothing
// beside the row may change.
TEST(RowKernelsTest, AddQuarterChangesTheRowAndNothingElse)
{
    // The largest offset plus the longest row is 15 + 53 = 68, which stays inside the 80-byte
    // buffers and leaves bytes after the row to check.
    for (RowPath path : kPaths)
        for (int n = 0; n <= 53; ++n)
            for (int offset = 0; offset < 16; ++offset) {
                std::vector<uint8_t> d(80);
                std::vector<uint8_t> s(80);
                for (int i = 0; i < 80; ++i) {
                    // Mixing n into d changes the destination bytes from one length to the next.
                    d[i] = static_cast<uint8_t>(i * 37 + n);
                    s[i] = static_cast<uint8_t>(i * 91 + 7);
                }
                const std::vector<uint8_t> before = d;
                add_quarter_row(d.data() + offset, s.data() + offset, n, path);
                for (int i = 0; i < 80; ++i) {
                    // Bytes outside [offset, offset + n) must equal their copy in before, which
                    // catches a wide block that writes past the end of the row.
                    const bool inside = i >= offset && i < offset + n;
                    const unsigned want = inside ? add_quarter(before[i], s[i]) : before[i];
                    ASSERT_EQ(d[i], want)
                        << name(path) << " n " << n << " offset " << offset << " byte " << i;
                }
            }
}

}  // namespace
