// handle_events with pushed SDL events on the dummy display, offline.
#include "client/events.h"
#include "client/png_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/client/client_fixture.h"
#include "tests/support/files.h"

namespace {

// The colour a cleared canvas pixel reads back as.
const Rgb white{255, 255, 255};

void push_key(SDLKey key, SDLMod mod = KMOD_NONE, Uint8 type = SDL_KEYDOWN)
{
    // The event is zeroed so that fields not set here, such as the unicode and scancode, carry no
    // leftover values.
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    // ASSERT in a void helper only leaves the helper; the calling test keeps running unless it
    // checks for failure itself.
    ASSERT_EQ(0, SDL_PushEvent(&e));
}

void press_keys(SDLKey key, int times)
{
    for (int i = 0; i < times; ++i)
        push_key(key);
    // All presses are queued first, then one handle_events call drains them, so this also checks
    // that several events are handled in one pass.
    handle_events();
}

bool exists(const std::string& path)
{
    struct stat st;
    // stat follows symbolic links, so a dangling link counts as missing.
    return stat(path.c_str(), &st) == 0;
}

// A widget that records what the manager hands it.
class RecordingWidget : public Widget {
public:
    explicit RecordingWidget(const Rect& r) : Widget(r) {}
    // Events are copied as delivered, so the test can compare every field afterwards.
    void on_motion(const MotionEvent& e) override { motions.push_back(e); }
    void on_button(const ButtonEvent& e) override { buttons.push_back(e); }
    void on_enter() override {}
    void on_leave() override {}
    void draw(SDL_Surface*) override {}

    std::vector<MotionEvent> motions;
    std::vector<ButtonEvent> buttons;
};

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.ok) << SDL_GetError();
        // Drawing once clears every dirty flag, so later checks of is_dirty see only what the test
        // itself caused.
        widget_manager->draw_dirty();
    }

    // A small canvas keeps the PNG writes of F5 quick.
    ClientWorld world{64, 48};
};

struct ChannelCase {
    const char* name;
    SDLKey key;
    int start;
    int presses;
    int expected;
};

// Each case names its channel by its first letter: R, G or B, and anything else means opacity.
class ColourKeyTest : public EventsTest, public ::testing::WithParamInterface<ChannelCase> {
protected:
    // Returns a reference, so a test can both set the channel and read it back.
    uint8_t& channel()
    {
        const std::string n = GetParam().name;
        if (n[0] == 'R')
            return local_brush->color.r;
        if (n[0] == 'G')
            return local_brush->color.g;
        if (n[0] == 'B')
            return local_brush->color.b;
        return local_brush->opacity;
    }
};

// Colour keys step by 32 and opacity keys by 16, and each result is clamped to 0–255. For example,
// 0 + 8 * 32 = 256 clamps to 255, 20 - 32 clamps to 0, 33 - 32 = 1, and Down three times from 0
// gives 48.
TEST_P(ColourKeyTest, StepsAndClamps)
{
    local_brush->color = Color(100, 100, 100);
    local_brush->opacity = 100;
    channel() = static_cast<uint8_t>(GetParam().start);
    const Color colour_before = local_brush->color;
    const int opacity_before = local_brush->opacity;
    press_keys(GetParam().key, GetParam().presses);
    EXPECT_EQ(GetParam().expected, channel());
    // The other channels stay.
    channel() = static_cast<uint8_t>(GetParam().start);
    EXPECT_EQ(colour_before, local_brush->color);
    EXPECT_EQ(opacity_before, local_brush->opacity);
}

// The name generator uses each case's name field, so names must stay unique and made of letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(
    Keys, ColourKeyTest,
    ::testing::Values(ChannelCase{"RedInsertEightTimesFromZero", SDLK_INSERT, 0, 8, 255},
                      ChannelCase{"RedInsertOnce", SDLK_INSERT, 0, 1, 32},
                      ChannelCase{"RedInsertAt223", SDLK_INSERT, 223, 1, 255},
                      ChannelCase{"RedDeleteFromTwenty", SDLK_DELETE, 20, 1, 0},
                      ChannelCase{"RedDeleteFrom255", SDLK_DELETE, 255, 1, 223},
                      ChannelCase{"GreenHome", SDLK_HOME, 10, 2, 74},
                      ChannelCase{"GreenHomeFrom255", SDLK_HOME, 255, 1, 255},
                      ChannelCase{"GreenEnd", SDLK_END, 40, 2, 0},
                      ChannelCase{"BluePageUp", SDLK_PAGEUP, 230, 1, 255},
                      ChannelCase{"BluePageDown", SDLK_PAGEDOWN, 33, 1, 1},
                      ChannelCase{"OpacityDownArrowFrom250", SDLK_DOWN, 250, 1, 255},
                      ChannelCase{"OpacityDownArrow", SDLK_DOWN, 0, 3, 48},
                      ChannelCase{"OpacityUpArrowFromTen", SDLK_UP, 10, 1, 0},
                      ChannelCase{"OpacityUpArrow", SDLK_UP, 255, 2, 223}),
    [](const ::testing::TestParamInfo<ChannelCase>& info) { return std::string(info.param.name); });

TEST_F(EventsTest, ModifiersDoNotCountAndReleasesDoNothing)
{
    local_brush->color = Color(0, 0, 0);
    push_key(SDLK_INSERT, KMOD_LSHIFT);
    push_key(SDLK_INSERT, KMOD_LCTRL, SDL_KEYUP);
    push_key(SDLK_a);
    handle_events();
    // Red ends one step above 0: the shifted Insert counts, while the Ctrl release and the a key
    // leave red alone.
    EXPECT_EQ(32, local_brush->color.r);
}

TEST_F(EventsTest, ClearKeyClearsTheCanvasOffline)
{
    set_canvas_pixel(5, 5, Rgb{0, 0, 0});
    push_key(SDLK_c, KMOD_NONE, SDL_KEYUP);
    handle_events();
    EXPECT_EQ((Rgb{0, 0, 0}), canvas_pixel(5, 5)) << "a key release does nothing";
    push_key(SDLK_c, KMOD_LSHIFT);
    handle_events();
    EXPECT_EQ(white, canvas_pixel(5, 5));
    // The clear marks the view dirty, which SetUp had cleared.
    EXPECT_TRUE(screen_buffer->is_dirty());
}

TEST_F(EventsTest, ScreenKeysPrintTheirLines)
{
    fill_screen(Rgb{0, 0, 0});
    ::testing::internal::CaptureStdout();
    push_key(SDLK_j);
    push_key(SDLK_k);
    handle_events();
    EXPECT_EQ("Forced screen update\nForced screen clear and update\n",
              ::testing::internal::GetCapturedStdout());
    EXPECT_EQ((Rgb{255, 0, 255}), screen_pixel(0, 0));
    EXPECT_EQ((Rgb{255, 0, 255}), screen_pixel(300, 300)) << "over the widgets";
    // K paints the whole screen magenta, over the widgets too, without setting the view's dirty
    // flag.
    EXPECT_FALSE(screen_buffer->is_dirty()) << "nothing is marked dirty";
}

class PngNameTest : public EventsTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the panel, and with it the console, is added after the
        // first draw.
        EventsTest::SetUp();
        ASSERT_TRUE(world.add_panel());
        // Entering the folder happens after dir exists. Because in_dir is declared after dir, it
        // is destroyed first, leaving the folder before dir removes it.
        in_dir.emplace(dir.path());
    }

    // F5 once: what it printed on standard output.
    std::string press_f5()
    {
        ::testing::internal::CaptureStdout();
        push_key(SDLK_F5);
        handle_events();
        return ::testing::internal::GetCapturedStdout();
    }

    // The console's last line, where a written file is reported.
    static std::string last_console_line()
    {
        const std::vector<std::string> lines = console_lines();
        // An empty console gives an empty string rather than reading past the end.
        return lines.empty() ? std::string() : lines.back();
    }

    test_support::TempDir dir;
    std::optional<test_support::WorkingFolder> in_dir;
};

// A written file is reported on the console only, never on standard output.
TEST_F(PngNameTest, FirstGapIsTaken)
{
    ASSERT_EQ(0, mkdir("images", 0755));
    test_support::write_file("images/canvas-1.png", "x");
    test_support::write_file("images/canvas-3.png", "x");
    // canvas-2 fills the gap. The next press skips the taken canvas-3 and writes canvas-4.
    EXPECT_EQ("", press_f5());
    EXPECT_TRUE(exists("images/canvas-2.png"));
    EXPECT_EQ("Wrote PNG: images/canvas-2.png", last_console_line());
    EXPECT_EQ("", press_f5());
    EXPECT_EQ("Wrote PNG: images/canvas-4.png", last_console_line());
    EXPECT_EQ("x", test_support::read_file("images/canvas-1.png")) << "not overwritten";
    EXPECT_EQ("x", test_support::read_file("images/canvas-3.png")) << "not overwritten";
    const std::string png = test_support::read_file("images/canvas-4.png");
    ASSERT_GT(png.size(), 8u);
    // The first four bytes of the PNG signature show that a real image was written.
    EXPECT_EQ("\x89PNG", png.substr(0, 4));
}

// Another client started from the same folder creates each name this one
// finds free, up to canvas-2, before this one creates it.
int search_then_taken_by_another(int from)
{
    // Names 1 and 2 are written right after they are found, as if by another client. The save must
    // then search again, and the result shows it ends at canvas-3.
    const int number = first_free_png_number(from);
    if (number <= 2)
        test_support::write_file(png_name(number), "another client's");
    return number;
}

TEST_F(PngNameTest, ANameTakenAfterTheSearchGoesToTheNextFreeOne)
{
    ASSERT_EQ(0, mkdir("images", 0755));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(save_png_under_free_name(*canvas, search_then_taken_by_another),
              "images/canvas-3.png");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "a taken name is no failure";
    for (const char* other : {"images/canvas-1.png", "images/canvas-2.png"})
        EXPECT_EQ(test_support::read_file(other), "another client's") << other;
    EXPECT_EQ(test_support::read_file("images/canvas-3.png").substr(0, 4), "\x89PNG");
}

// Any entry takes its name: a dangling link, a directory, a link to a file.
// Nothing is written through a link, wherever it leads.
TEST_F(PngNameTest, LinksAndDirectoriesTakeTheirNames)
{
    ASSERT_EQ(0, mkdir("images", 0755));
    // A dangling link whose target would be outside.png in the working folder.
    ASSERT_EQ(0, symlink("../outside.png", "images/canvas-1.png"));
    ASSERT_EQ(0, mkdir("images/canvas-2.png", 0755));
    test_support::write_file("images/canvas-3.png", "x");
    ASSERT_EQ(0, symlink("canvas-3.png", "images/canvas-4.png"));
    EXPECT_EQ("", press_f5());
    EXPECT_EQ("Wrote PNG: images/canvas-5.png", last_console_line());
    // Had the save followed the link at canvas-1, outside.png would exist.
    EXPECT_FALSE(exists("outside.png")) << "written through a link";
    EXPECT_EQ("x", test_support::read_file("images/canvas-3.png"));
}

TEST_F(PngNameTest, FirstPressOfAnEmptyDirectoryIsNumberOne)
{
    ASSERT_EQ(0, mkdir("images", 0755));
    const size_t before = console_lines().size();
    EXPECT_EQ("", press_f5());
    EXPECT_EQ("", press_f5());
    const std::vector<std::string> lines = console_lines();
    // Exactly one console line per written file, and no other lines.
    ASSERT_EQ(before + 2, lines.size()) << "one console line per file";
    EXPECT_EQ("Wrote PNG: images/canvas-1.png", lines[lines.size() - 2]);
    EXPECT_EQ("Wrote PNG: images/canvas-2.png", lines.back());
    EXPECT_TRUE(exists("images/canvas-1.png"));
    EXPECT_TRUE(exists("images/canvas-2.png"));
}

// Only the canvas reports a file it could not write; the console stays as it was.
TEST_F(PngNameTest, MissingDirectoryIsNotCreated)
{
    const std::vector<std::string> before = console_lines();
    // The missing directory is reported only on standard output. The directory is not created, and
    // the console is unchanged.
    EXPECT_EQ("Error: Couldn't write images/canvas-1.png\n", press_f5());
    EXPECT_FALSE(exists("images"));
    EXPECT_EQ(before, console_lines());
}

TEST_F(EventsTest, MouseEventsReachTheManagerFieldByField)
{
    auto* w = new RecordingWidget(Rect(0, 0, 30, 30));
    // The widget covers (0, 0)–(30, 30), left of the view, so all three events are aimed at it.
    widget_manager->add(w);  // after the view: the view covers (38, 2) onwards
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 20;
    e.motion.y = 10;
    e.motion.xrel = -5;
    e.motion.yrel = -7;
    ASSERT_EQ(0, SDL_PushEvent(&e));
    SDL_memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = 3;
    e.button.state = SDL_PRESSED;
    e.button.x = 30;
    e.button.y = 30;
    ASSERT_EQ(0, SDL_PushEvent(&e));
    // The release reuses the press's fields and changes only type, button and state, so it arrives
    // at (30, 30) too.
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = 5;
    e.button.state = SDL_RELEASED;
    ASSERT_EQ(0, SDL_PushEvent(&e));
    handle_events();

    ASSERT_EQ(1u, w->motions.size());
    EXPECT_EQ(20, w->motions[0].x);
    EXPECT_EQ(10, w->motions[0].y);
    EXPECT_EQ(-5, w->motions[0].xrel);
    EXPECT_EQ(-7, w->motions[0].yrel);
    ASSERT_EQ(2u, w->buttons.size());
    EXPECT_EQ(3, w->buttons[0].button);
    // State 1 is pressed and 0 is released, matching SDL_PRESSED and SDL_RELEASED.
    EXPECT_EQ(1, w->buttons[0].state);
    EXPECT_EQ(30, w->buttons[0].x);
    EXPECT_EQ(30, w->buttons[0].y);
    EXPECT_EQ(5, w->buttons[1].button);
    EXPECT_EQ(0, w->buttons[1].state);
}

TEST_F(EventsTest, LargeWindowPositionsStayPositive)
{
    // A widget 70000 wide reaches the x position 40000.
    auto* w = new RecordingWidget(Rect(0, 0, 70000, 70000));
    widget_manager->add(w);
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 40000;  // above the signed 16-bit range
    e.motion.y = 0;
    ASSERT_EQ(0, SDL_PushEvent(&e));
    handle_events();
    ASSERT_EQ(1u, w->motions.size());
    // 40000 must arrive unchanged; read as a signed 16-bit value it would become negative and miss
    // the widget.
    EXPECT_EQ(40000, w->motions[0].x);
}

TEST_F(EventsTest, EmptyQueueReturns)
{
    // With nothing queued, the call must return rather than wait.
    handle_events();
    SDL_Event e;
    EXPECT_EQ(0, SDL_PollEvent(&e));
}

using EventsDeathTest = EventsTest;

TEST_F(EventsDeathTest, EscapeEndsSilentlyWithStatusZero)
{
    // Each death test runs in a child process. Inside it, stdout is flushed and redirected to
    // stderr, because the expected output is matched against stderr.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // "^$" requires no output at all. The J queued after Escape would print a line if it were
    // handled, so the empty match shows Escape ends the loop first.
    EXPECT_EXIT(
        {
            fflush(stdout);
            dup2(2, 1);
            push_key(SDLK_ESCAPE);
            push_key(SDLK_j);  // never reached
            handle_events();
        },
        ::testing::ExitedWithCode(0), "^$");
}

// A window close prints exactly "Quitting" and one newline before exiting with status 0.
TEST_F(EventsDeathTest, ClosingTheWindowPrintsQuitting)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            fflush(stdout);
            dup2(2, 1);
            SDL_Event e;
            SDL_memset(&e, 0, sizeof e);
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            handle_events();
        },
        ::testing::ExitedWithCode(0), "^Quitting\n$");
}

}  // namespace
