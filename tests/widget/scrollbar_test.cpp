/*
 * Checks where a Scrollbar puts its thumb for a given range, page and position, and how the bar is
 * drawn. Each expected thumb rectangle below is worked out from the bar's rectangle shrunk by 2
 * pixels on every side, scaled by page or position over the range. The drawing tests add a
 * horizontal bar to the display's widget manager, draw it, and read back pixels of the trough, the
 * thumb and the backdrop around it.
 */
#include "widget/scrollbar.h"

#include "display_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

const Rgb kBackdrop{10, 20, 30};
const Rgb kTrough{200, 200, 200};
const Rgb kThumb{0, 0, 0};

struct ThumbCase {
    const char* name;
    int vertical;
    Rect rect;
    int min, max, page, position;
    int x, y, w, h;
};

// The client's horizontal bar under a 612-pixel view of a 2048-pixel canvas, and
// its vertical twin.
const ThumbCase kThumbCases[] = {
    {"first page", 0, Rect(38, 544, 650, 560), 0, 2048, 612, 0, 40, 546, 181, 12},
    {"last page", 0, Rect(38, 544, 650, 560), 0, 2048, 612, 1436, 466, 546, 181, 12},
    {"before the range", 0, Rect(38, 544, 650, 560), 0, 2048, 612, -100, 11, 546, 181, 12},
    {"offset range", 0, Rect(0, 0, 104, 10), 100, 300, 50, 150, 2 + 25, 2, 25, 6},
    {"vertical", 1, Rect(650, 2, 666, 542), 0, 2048, 540, 1000, 652, 4 + 1000 * 536 / 2048, 12,
     540 * 536 / 2048},
    {"any non-zero is vertical", -7, Rect(650, 2, 666, 542), 0, 2048, 540, 0, 652, 4, 12, 141},
};

TEST(ScrollbarThumb, FollowsThePositionInRangeUnits)
{
    for (const ThumbCase& c : kThumbCases) {
        SCOPED_TRACE(c.name);
        Scrollbar bar(c.min, c.max, c.page, c.vertical, c.rect);
        bar.set_position(c.position);
        SDL_Rect t = bar.thumb_rect();
        EXPECT_EQ(t.x, c.x);
        EXPECT_EQ(t.y, c.y);
        EXPECT_EQ(t.w, c.w);
        EXPECT_EQ(t.h, c.h);
    }
}

TEST(ScrollbarThumb, StartsAtTheMiddleOfTheRange)
{
    Scrollbar bar(0, 2048, 612, 0, Rect(38, 544, 650, 560));
    EXPECT_EQ(bar.get_position(), 1024);
    EXPECT_EQ(bar.thumb_rect().x, 40 + 1024 * 608 / 2048);
    EXPECT_EQ(Scrollbar(-5, 0, 1, 0, Rect(0, 0, 10, 10)).get_position(),
              -3);  // truncates toward zero
}

TEST(ScrollbarThumb, SetPositionMarksDirtyOnlyOnChange)
{
    Scrollbar bar(0, 100, 10, 0, Rect(0, 0, 50, 10));
    // A new bar is expected clean, and setting the position it already holds leaves it clean.
    bar.set_position(50);  // the starting middle
    EXPECT_FALSE(bar.is_dirty());
    bar.set_position(51);
    EXPECT_TRUE(bar.is_dirty());
    EXPECT_EQ(bar.get_position(), 51);
    // No clamping to min..max: 500 is expected back unchanged.
    bar.set_position(500);  // stored as given
    EXPECT_EQ(bar.get_position(), 500);
}

class ScrollbarDrawTest : public DisplayFixture {
protected:
    Scrollbar* add(int min, int max, int page, const Rect& rect)
    {
        fill_screen(kBackdrop);
        Scrollbar* bar = new Scrollbar(min, max, page, 0, rect);
        widget_manager->add(bar);
        return bar;
    }
};

TEST_F(ScrollbarDrawTest, DrawsTroughAndThumbInsideTheBar)
{
    Scrollbar* bar = add(0, 2048, 612, Rect(38, 544, 650, 560));
    bar->set_position(0);
    widget_manager->draw_dirty();
    // The 2-pixel rim is trough colour: x 38..39 and rows 544..545 and 558..559.
    EXPECT_EQ(screen_pixel(38, 544), kTrough);
    EXPECT_EQ(screen_pixel(39, 550), kTrough);
    EXPECT_EQ(screen_pixel(40, 546), kThumb);
    // The thumb spans x 40..220 (40 + 181) and rows 546..557.
    EXPECT_EQ(screen_pixel(220, 557), kThumb);
    EXPECT_EQ(screen_pixel(221, 550), kTrough);
    EXPECT_EQ(screen_pixel(100, 545), kTrough);
    EXPECT_EQ(screen_pixel(100, 558), kTrough);
    EXPECT_EQ(screen_pixel(649, 559), kTrough);
    EXPECT_EQ(screen_pixel(650, 550), kBackdrop);
    EXPECT_EQ(screen_pixel(100, 560), kBackdrop);

    bar->set_position(1436);
    widget_manager->draw_dirty();
    // At position 1436 the thumb spans x 466..646.
    EXPECT_EQ(screen_pixel(465, 550), kTrough);
    EXPECT_EQ(screen_pixel(466, 550), kThumb);
    EXPECT_EQ(screen_pixel(646, 550), kThumb);
    EXPECT_EQ(screen_pixel(647, 550), kTrough);
}

TEST_F(ScrollbarDrawTest, ThumbOutsideTheTroughIsCutAtTheBarsEdge)
{
    Scrollbar* bar = add(0, 2048, 612, Rect(38, 544, 650, 560));
    // The thumb starts at x 11, left of the bar, but it is drawn only from the bar's own left edge
    // at 38, and only on the thumb's rows.
    bar->set_position(-100);  // thumb from x 11 to 191
    widget_manager->draw_dirty();
    EXPECT_EQ(screen_pixel(37, 550), kBackdrop);
    EXPECT_EQ(screen_pixel(38, 550), kThumb);
    EXPECT_EQ(screen_pixel(191, 550), kThumb);
    EXPECT_EQ(screen_pixel(192, 550), kTrough);
    EXPECT_EQ(screen_pixel(38, 545), kTrough);
}

TEST_F(ScrollbarDrawTest, EmptyRangeShowsTheTroughOnly)
{
    // min equals max, so there is no thumb; every sampled pixel across the bar is trough.
    add(5, 5, 3, Rect(10, 10, 110, 30));
    widget_manager->draw_dirty();
    for (int x : {10, 12, 60, 109})
        EXPECT_EQ(screen_pixel(x, 20), kTrough) << x;
}

}  // namespace
