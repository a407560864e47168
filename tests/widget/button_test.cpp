/*
 * Drives a Button through its WidgetManager on a real display and checks its callbacks, its grab,
 * and the pixels it draws. Each test runs inside a temporary folder that holds the data/icons
 * backgrounds for the up, down and hover states. Events go in through the manager's on_motion and
 * on_button, and draw_dirty paints whatever changed. Pixels are then read back from the screen to
 * see which background and icon show.
 */
#include "widget/button.h"

#include "display_fixture.h"
#include "engine/surface.h"
#include "tests/support/files.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace {

const Rgb kBackdrop{10, 10, 10};
const Rgb kUp{0, 200, 0};
const Rgb kDown{0, 0, 200};
const Rgb kHover{200, 200, 0};
const Rgb kIcon{255, 0, 255};

// Records each callback as a word, adding " ?" when the Button passed is not the one under test.
// take() hands over the calls made since the last take and clears the list, so each check sees
// only the calls of its own step.
class RecordingCallback : public ButtonCallback {
public:
    void on_press(Button* b) override { calls.push_back(b == expected ? "press" : "press ?"); }
    void on_release(Button* b) override
    {
        calls.push_back(b == expected ? "release" : "release ?");
    }
    void on_click(Button* b) override { calls.push_back(b == expected ? "click" : "click ?"); }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    Button* expected = nullptr;
    std::vector<std::string> calls;
};

SurfacePtr solid(int size, Rgb c)
{
    // 24-bit surface whose masks place red in the low byte; SDL_MapRGB converts c into that
    // layout.
    SurfacePtr s(SDL_CreateRGBSurface(SDL_SWSURFACE, size, size, 24, 0xff, 0xff00, 0xff0000, 0));
    SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, Uint8(c.r), Uint8(c.g), Uint8(c.b)));
    return s;
}

// IMG_Load tells the format from the content, so a BMP under a ".png" name loads.
void write_picture(const std::string& path, Rgb c)
{
    // 34 x 34 is larger than the 30 x 30 button, so the tests also check that the picture is cut
    // at the rectangle.
    ASSERT_EQ(SDL_SaveBMP(solid(34, c).get(), path.c_str()), 0) << SDL_GetError();
}

// A button at (100, 100)-(130, 130), 30 x 30, with 34 x 34 backgrounds and an
// 8 x 8 icon, loaded from a private data/ folder.
class ButtonTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        // Entered after dir exists and before the mkdir calls, so the relative data/ paths land in
        // the temp folder. in_dir is declared after dir, so it is destroyed first: the working
        // folder is restored before dir is removed.
        in_dir.emplace(dir.path());
        mkdir("data", 0755);
        mkdir("data/icons", 0755);
        write_picture("data/icons/up.png", kUp);
        write_picture("data/icons/down.png", kDown);
        write_picture("data/icons/hover.png", kHover);
        fill_screen(kBackdrop);
    }

    Button* make_button()
    {
        // callback.expected is set after construction so that later calls are checked against this
        // pointer.
        button = new Button(icon.get(), Rect(100, 100, 130, 130), &callback);
        callback.expected = button;
        widget_manager->add(button);
        return button;
    }
    void move(int x, int y) { widget_manager->on_motion({x, y, 0, 0}); }
    void send(int b, int state, int x, int y) { widget_manager->on_button({b, state, x, y}); }
    void draw() { widget_manager->draw_dirty(); }
    // The background shows at the top-left corner; the icon at (+6, +6).
    Rgb background() { return screen_pixel(101, 101); }

    test_support::TempDir dir;
    std::optional<test_support::WorkingFolder> in_dir;
    SurfacePtr icon = solid(8, kIcon);
    RecordingCallback callback;
    Button* button = nullptr;
};

TEST_F(ButtonTest, IdleButtonShowsUpBackgroundCutAtItsRectangleAndIconOverIt)
{
    make_button();
    draw();
    // The background covers 100..129 on each axis; the icon covers 106..113, which is the
    // rectangle's corner plus 6 for 8 pixels.
    EXPECT_EQ(screen_pixel(100, 100), kUp);
    EXPECT_EQ(screen_pixel(129, 129), kUp);
    EXPECT_EQ(screen_pixel(130, 110), kBackdrop);
    EXPECT_EQ(screen_pixel(110, 130), kBackdrop);
    EXPECT_EQ(screen_pixel(105, 106), kUp);
    EXPECT_EQ(screen_pixel(106, 106), kIcon);
    EXPECT_EQ(screen_pixel(113, 113), kIcon);
    EXPECT_EQ(screen_pixel(114, 113), kUp);
}

TEST_F(ButtonTest, PressDragOutReleaseOutsideClicks)
{
    make_button();
    move(110, 110);
    draw();
    EXPECT_EQ(background(), kHover);

    send(1, 1, 110, 110);
    EXPECT_EQ(button->get_state(), 1);
    EXPECT_EQ(widget_manager->get_grabbed_widget(), button);
    EXPECT_EQ(callback.take(), (std::vector<std::string>{"press"}));
    draw();
    EXPECT_EQ(background(), kDown);

    // 400, 400 lies outside the button, yet while grabbed it stays hovered and nothing is redrawn.
    move(400, 400);  // the grab holds enter and leave back
    EXPECT_TRUE(button->is_hovered());
    EXPECT_FALSE(button->is_dirty());
    // Release away from the button still yields a click, and the grab ends.
    send(1, 0, 400, 400);
    EXPECT_EQ(callback.take(), (std::vector<std::string>{"release", "click"}));
    EXPECT_EQ(widget_manager->get_grabbed_widget(), nullptr);
    draw();
    // Still hovered, since the leave was held back during the grab.
    EXPECT_EQ(background(), kHover);

    move(401, 400);
    EXPECT_FALSE(button->is_hovered());
    draw();
    EXPECT_EQ(background(), kUp);
}

TEST_F(ButtonTest, ReleaseWhileStillOverShowsHover)
{
    make_button();
    move(110, 110);
    send(1, 1, 110, 110);
    send(1, 0, 112, 110);
    draw();
    EXPECT_EQ(background(), kHover);
    EXPECT_EQ(callback.take(), (std::vector<std::string>{"press", "release", "click"}));
}

TEST_F(ButtonTest, OtherButtonsDoNothing)
{
    make_button();
    draw();
    for (int b : {2, 3, 4, 5}) {
        for (int state : {1, 0}) {
            send(b, state, 110, 110);
            EXPECT_EQ(button->get_state(), 0) << b;
            EXPECT_FALSE(button->is_dirty()) << b;
            EXPECT_EQ(widget_manager->get_grabbed_widget(), nullptr) << b;
        }
    }
    EXPECT_TRUE(callback.calls.empty());
}

TEST_F(ButtonTest, PressWithLostReleaseKeepsTheGrabAndPressesAgain)
{
    make_button();
    send(1, 1, 110, 110);
    // Both presses reach the button: the second is far outside it but the grab is still held.
    send(1, 1, 500, 20);  // reaches the button through the grab
    EXPECT_EQ(callback.take(), (std::vector<std::string>{"press", "press"}));
    EXPECT_EQ(button->get_state(), 1);
    EXPECT_EQ(widget_manager->get_grabbed_widget(), button);
}

TEST_F(ButtonTest, ReleaseWithoutPressOverTheButtonStillClicks)
{
    make_button();
    // A release with no earlier press gives release and click, and the state stays 0.
    send(1, 0, 110, 110);
    EXPECT_EQ(callback.take(), (std::vector<std::string>{"release", "click"}));
    EXPECT_EQ(button->get_state(), 0);
}

TEST_F(ButtonTest, MissingBackgroundShowsOnlyTheIcon)
{
    ASSERT_EQ(unlink("data/icons/up.png"), 0);
    make_button();
    draw();
    EXPECT_EQ(background(), kBackdrop);
    EXPECT_EQ(screen_pixel(106, 106), kIcon);

    move(110, 110);  // the other backgrounds loaded
    draw();
    EXPECT_EQ(background(), kHover);
}

TEST_F(ButtonTest, NullIconDrawsOnlyTheBackground)
{
    button = new Button(nullptr, Rect(100, 100, 130, 130), &callback);
    widget_manager->add(button);
    draw();
    EXPECT_EQ(screen_pixel(106, 106), kUp);
}

}  // namespace
