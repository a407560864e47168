// The budget of the painters' masks: which brushes drop their masks, when,
// and what is counted.
#include "client/mask_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A brush whose generated mask is side x side: a square of half side
// (side - 1) / 2 at aspect ratio 1 and angle 0.
std::unique_ptr<Brush> square_brush(int side)
{
    auto brush = std::make_unique<Brush>();
    brush->shape.kind = 1;
    brush->shape.radius = static_cast<float>((side - 1) / 2);
    brush->set_mask(brush->shape.generate());
    return brush;
}

TEST(MaskBudgetTest, DropsTheLeastRecentlyUsedUntilTheRestLeavesTheReserve)
{
    // Masks of 11 x 11 = 121 bytes: three fit in 400 bytes with no reserve,
    // two with a reserve of 121.
    struct Case {
        const char* name;
        std::size_t reserve;
        std::vector<int> uses;  // brush numbers, in order
        // Afterwards, for each brush; one never used keeps the mask it was made
        // with, uncounted.
        std::vector<bool> masked;
    };
    const Case cases[] = {
        {"all fit", 0, {0, 1, 2}, {true, true, true, true}},
        {"the oldest goes", 0, {0, 1, 2, 3}, {false, true, true, true}},
        {"a use makes a brush the newest", 0, {0, 1, 2, 0, 3}, {true, false, true, true}},
        {"the reserve keeps room for one more", 121, {0, 1, 2}, {false, true, true, true}},
        {"using one brush again counts it once", 0, {0, 0, 0, 0}, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.masked.size(), 4u);
        std::vector<std::unique_ptr<Brush>> brushes;
        for (int i = 0; i < 4; ++i)
            brushes.push_back(square_brush(11));
        MaskBudget budget(400, c.reserve);
        std::size_t counted = 0;
        for (int i : c.uses)
            budget.use(*brushes[i]);
        for (int i = 0; i < 4; ++i) {
            const bool used = std::find(c.uses.begin(), c.uses.end(), i) != c.uses.end();
            EXPECT_EQ(brushes[i]->mask() != nullptr, c.masked[i]) << i;
            EXPECT_EQ(brushes[i]->mask_dropped(), !c.masked[i]) << i;
            if (used && c.masked[i])
                counted += 121;
        }
        EXPECT_EQ(budget.held(), counted);
        for (const auto& b : brushes)
            budget.forget(*b);
        EXPECT_EQ(budget.held(), 0u);
    }
}

TEST(MaskBudgetTest, CountsWhatABrushHoldsWhenUsed)
{
    MaskBudget budget(1000, 0);
    std::unique_ptr<Brush> brush = square_brush(21);
    budget.use(*brush);
    EXPECT_EQ(budget.held(), 441u);
    brush->set_mask(square_brush(5)->shape.generate());
    budget.use(*brush);
    EXPECT_EQ(budget.held(), 25u) << "counted again at its new size";
    brush->shape.kind = 3;
    brush->set_mask(brush->shape.generate());
    budget.use(*brush);
    EXPECT_EQ(budget.held(), 0u) << "a brush without a mask holds nothing";
}

TEST(MaskBudgetTest, TheBrushJustUsedKeepsItsMaskEvenBeyondTheLimit)
{
    MaskBudget budget(100, 50);
    std::unique_ptr<Brush> small = square_brush(5);
    std::unique_ptr<Brush> large = square_brush(21);
    budget.use(*small);
    budget.use(*large);
    EXPECT_NE(large->mask(), nullptr);
    EXPECT_TRUE(small->mask_dropped());
    EXPECT_EQ(budget.held(), 441u);
    budget.forget(*large);
}

}  // namespace
