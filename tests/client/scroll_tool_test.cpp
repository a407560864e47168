// The scroll tool on button 2: its states idle and dragging.
#include "client/scroll_tool.h"

#include <gtest/gtest.h>

#include "tests/client/client_fixture.h"

namespace {

class ScrollToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.ok) << SDL_GetError();
        tool = dynamic_cast<ScrollTool*>(screen_buffer->get_tool(1));
        ASSERT_NE(nullptr, tool);
        screen_buffer->scroll_to(Point(1024, 1024));
        widget_manager->draw_dirty();
    }

    Point center() const { return screen_buffer->get_center(); }

    // Window position of view position (x, y).
    static int wx(int x) { return 38 + x; }
    static int wy(int y) { return 2 + y; }

    ClientWorld world;
    ScrollTool* tool = nullptr;
};

TEST_F(ScrollToolTest, DragMovesThePictureWithThePointer)
{
    press(2, wx(300), wy(200));
    EXPECT_TRUE(tool->is_dragging());
    EXPECT_EQ(nullptr, widget_manager->get_grabbed_widget()) << "no grab";
    EXPECT_EQ(1024, center().x);
    move(wx(310), wy(180));
    EXPECT_EQ(1014, center().x);
    EXPECT_EQ(1044, center().y);
    EXPECT_TRUE(screen_buffer->is_full_redraw());
    // Motions work from the press, not from the last motion.
    move(wx(320), wy(180));
    EXPECT_EQ(1004, center().x);
    release(2, wx(310), wy(180));
    EXPECT_FALSE(tool->is_dragging());
    EXPECT_EQ(1014, center().x);
    EXPECT_EQ(1044, center().y);
}

TEST_F(ScrollToolTest, MotionAndReleaseWhileIdleDoNotScroll)
{
    move(wx(310), wy(180));
    release(2, wx(10), wy(10));
    EXPECT_EQ(1024, center().x);
    EXPECT_EQ(1024, center().y);
    EXPECT_FALSE(screen_buffer->is_dirty());
}

// The release outside the view never reaches the tool: later plain motion over
// the view keeps scrolling until a button-2 release on the view.
TEST_F(ScrollToolTest, ReleaseOutsideTheViewLeavesItDragging)
{
    press(2, wx(300), wy(200));
    release(2, 5, 300);  // over the panel, left of the view
    EXPECT_TRUE(tool->is_dragging());
    move(wx(290), wy(200));
    EXPECT_EQ(1034, center().x);
    release(2, wx(300), wy(210));
    EXPECT_FALSE(tool->is_dragging());
    EXPECT_EQ(1024, center().x);
    EXPECT_EQ(1014, center().y);
    move(wx(0), wy(0));
    EXPECT_EQ(1024, center().x);
}

TEST_F(ScrollToolTest, OtherButtonsLeaveTheDragAlone)
{
    ASSERT_TRUE(world.add_panel());  // the button-3 release picks a colour through it
    press(2, wx(300), wy(200));
    release(3, wx(300), wy(200));
    release(1, wx(300), wy(200));
    EXPECT_TRUE(tool->is_dragging());
}

}  // namespace
