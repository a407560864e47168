/*
 * Checks the widget manager's event routing, hover, grab, drawing and deletion by sending
 * synthetic motion and button events to logging fake widgets and comparing their logs.
 * SDL_UpdateRect is replaced here so every rectangle pushed to the display is recorded in
 * update_calls before the call is forwarded. Widgets added through the fixture go to
 * widget_manager, which deletes them in its destructor and writes to the shared log as it does.
 * take() empties the log, so each expectation covers only the calls made since the previous take.
 */
#include "widget/widget_manager.h"

#include "display_fixture.h"
#include "engine/display.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One recorded SDL_UpdateRect call; equality lets EXPECT_EQ compare whole call lists in order.
struct UpdateCall {
    int x, y, w, h;
    bool operator==(const UpdateCall& o) const
    {
        return x == o.x && y == o.y && w == o.w && h == o.h;
    }
};

// Shared by the replacement SDL_UpdateRect and the tests; cleared in SetUp and before passes whose
// pushes are counted.
std::vector<UpdateCall> update_calls;

}  // namespace

// Stands in front of SDL's own to record which rectangles reach the display.
extern "C" DECLSPEC void SDLCALL SDL_UpdateRect(SDL_Surface* surface, Sint32 x, Sint32 y, Uint32 w,
                                                Uint32 h)
{
    update_calls.push_back({int(x), int(y), int(w), int(h)});
    using Real = void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32);
    // Looked up once, on the first call; RTLD_NEXT finds the next SDL_UpdateRect after this one in
    // lookup order, so the real update still runs when it is found, and otherwise the call is only
    // recorded.
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_UpdateRect"));
    if (real)
        real(surface, x, y, w, h);
}

namespace {

using Log = std::vector<std::string>;

// Logs every call as "<name> <call>"; optionally grabs on a left press (and
// releases on a left release) or grabs from its motion handler.
class FakeWidget : public Widget {
public:
    FakeWidget(const std::string& name, const Rect& rect, Log& log)
        : Widget(rect), name(name), log(log)
    {}
    ~FakeWidget() override { log.push_back(name + " deleted"); }

    bool wants_update() override { return update; }
    void on_motion(const MotionEvent& e) override
    {
        log.push_back(name + " motion " + std::to_string(e.x) + "," + std::to_string(e.y) +
                      " rel " + std::to_string(e.xrel) + "," + std::to_string(e.yrel));
        if (grab_on_motion)
            widget_manager->grab(this);
    }
    void on_button(const ButtonEvent& e) override
    {
        log.push_back(name + " button " + std::to_string(e.button) + " " + std::to_string(e.state) +
                      " " + std::to_string(e.x) + "," + std::to_string(e.y));
        if (grab_on_press && e.button == 1)
            e.state == 1 ? widget_manager->grab(this) : widget_manager->release(this);
    }
    void on_enter() override { log.push_back(name + " enter"); }
    void on_leave() override { log.push_back(name + " leave"); }
    void draw(SDL_Surface* surface) override
    {
        log.push_back(name + " draw");
        // Saves the clip rectangle in force while drawing, which tests compare with the widget's
        // rectangle.
        SDL_GetClipRect(surface, &clip_during_draw);
        SDL_FillRect(
            surface, nullptr,
            SDL_MapRGB(surface->format, Uint8(colour.r), Uint8(colour.g), Uint8(colour.b)));
        // Marking a widget from inside draw shows how draw_dirty treats marks made during a pass.
        if (mark_in_draw)
            mark_in_draw->set_dirty(true);
    }

    std::string name;
    Log& log;
    // Returned by wants_update; false means the widget is drawn but no update rectangle is pushed
    // for it.
    bool update = true;
    bool grab_on_press = false;
    bool grab_on_motion = false;
    Widget* mark_in_draw = nullptr;
    Rgb colour{255, 0, 0};
    SDL_Rect clip_during_draw{};
};

class WidgetManagerTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        update_calls.clear();
    }

    FakeWidget* add(const std::string& name, const Rect& rect)
    {
        FakeWidget* w = new FakeWidget(name, rect, log);
        widget_manager->add(w);
        return w;
    }
    // The fixed relative motion of 7,-3 lets tests check that xrel and yrel arrive unchanged.
    void move(int x, int y) { widget_manager->on_motion({x, y, 7, -3}); }
    // Button events are {button, state, x, y}, with state 1 a press and 0 a release.
    void press(int x, int y, int button = 1) { widget_manager->on_button({button, 1, x, y}); }
    void release(int x, int y, int button = 1) { widget_manager->on_button({button, 0, x, y}); }
    // Swapping leaves the log empty, so the next take returns only newer calls.
    Log take()
    {
        Log out;
        out.swap(log);
        return out;
    }

    Log log;
};

TEST_F(WidgetManagerTest, EmptyListDropsEventsAndDrawsNothing)
{
    move(10, 10);
    press(10, 10);
    release(10, 10);
    widget_manager->draw_dirty();
    EXPECT_EQ(widget_manager->get_hovered_widget(), nullptr);
    EXPECT_EQ(widget_manager->get_grabbed_widget(), nullptr);
    EXPECT_TRUE(update_calls.empty());
}

TEST_F(WidgetManagerTest, HitTestIncludesAllFourBounds)
{
    // Rect takes left, top, right, bottom; a press on any bound, right and bottom included,
    // reaches A relative to its top left, e.g. (50,60) gives 40,40.
    add("A", Rect(10, 20, 50, 60));
    struct Case {
        int x, y;
        const char* expected;  // nullptr: dropped
    };
    const Case cases[] = {
        {10, 20, "A button 1 1 0,0"},
        {50, 20, "A button 1 1 40,0"},
        {10, 60, "A button 1 1 0,40"},
        {50, 60, "A button 1 1 40,40"},
        {30, 40, "A button 1 1 20,20"},
        {9, 40, nullptr},
        {51, 40, nullptr},
        {30, 19, nullptr},
        {30, 61, nullptr},
    };
    for (const Case& c : cases) {
        press(c.x, c.y);
        Log got = take();
        if (c.expected)
            EXPECT_EQ(got, Log{c.expected}) << c.x << "," << c.y;
        else
            EXPECT_TRUE(got.empty()) << c.x << "," << c.y;
    }
}

TEST_F(WidgetManagerTest, MotionCarriesRelativePositionAndKeepsRelativeMotion)
{
    add("A", Rect(10, 20, 50, 60));
    move(50, 60);
    // The widget receives the motion before its enter.
    EXPECT_EQ(take(), (Log{"A motion 40,40 rel 7,-3", "A enter"}));
}

TEST_F(WidgetManagerTest, SharedEdgeGoesToTheWidgetAddedFirst)
{
    for (bool upper_first : {true, false}) {
        SCOPED_TRACE(upper_first);
        // Restarts the fixture so each order runs on a fresh manager and an empty update list.
        TearDown();
        SetUp();
        if (upper_first) {
            add("upper", Rect(0, 0, 100, 50));
            add("lower", Rect(0, 50, 100, 100));
        } else {
            add("lower", Rect(0, 50, 100, 100));
            add("upper", Rect(0, 0, 100, 50));
        }
        take();
        // y 50 lies on both widgets' shared bound; the widget added first receives the press,
        // relative to its own top.
        press(20, 50);
        EXPECT_EQ(take(), Log{upper_first ? "upper button 1 1 20,50" : "lower button 1 1 20,0"});
    }
}

TEST_F(WidgetManagerTest, EnterAndLeaveFollowTheMotionToTheNewWidget)
{
    add("A", Rect(0, 0, 100, 100));
    add("B", Rect(200, 0, 300, 100));

    move(10, 10);
    EXPECT_EQ(take(), (Log{"A motion 10,10 rel 7,-3", "A enter"}));
    move(20, 20);
    EXPECT_EQ(take(), (Log{"A motion 20,20 rel 7,-3"}));
    move(250, 10);
    // When crossing, the new widget's motion comes first, then the old widget's leave, then the
    // new one's enter.
    EXPECT_EQ(take(), (Log{"B motion 50,10 rel 7,-3", "A leave", "B enter"}));
    move(150, 10);
    // Motion over no widget reaches nobody; only the leave is logged and hover clears.
    EXPECT_EQ(take(), (Log{"B leave"}));
    EXPECT_EQ(widget_manager->get_hovered_widget(), nullptr);
    move(160, 10);
    EXPECT_TRUE(take().empty());
}

TEST_F(WidgetManagerTest, ButtonEventsNeitherHoverNorEnter)
{
    Widget* a = add("A", Rect(0, 0, 100, 100));
    add("B", Rect(200, 0, 300, 100));
    move(10, 10);
    take();
    press(250, 10);
    release(250, 10);
    EXPECT_EQ(take(), (Log{"B button 1 1 50,10", "B button 1 0 50,10"}));
    // Buttons go to the widget under the point but leave hover with A.
    EXPECT_EQ(widget_manager->get_hovered_widget(), a);
}

TEST_F(WidgetManagerTest, GrabSendsTheWholeDragToTheHolderThenCatchesUpOnEnterAndLeave)
{
    FakeWidget* a = add("A", Rect(100, 100, 200, 200));
    add("B", Rect(300, 100, 400, 200));
    a->grab_on_press = true;

    move(150, 150);
    press(150, 150);
    EXPECT_EQ(widget_manager->get_grabbed_widget(), a);
    take();

    // While A holds the grab it gets every event relative to its top left even outside it:
    // (350,150) gives 250,50 and (20,30) gives -80,-70; no enter or leave is sent.
    move(350, 150);  // over B
    move(20, 30);    // over nothing
    press(350, 150, 3);
    release(20, 30);
    EXPECT_EQ(take(), (Log{"A motion 250,50 rel 7,-3", "A motion -80,-70 rel 7,-3",
                           "A button 3 1 250,50", "A button 1 0 -80,-70"}));
    EXPECT_EQ(widget_manager->get_grabbed_widget(), nullptr);
    // Hover stays with the holder after the release until the next motion, which then catches up
    // with leave and enter.
    EXPECT_EQ(widget_manager->get_hovered_widget(), a);

    move(350, 150);
    EXPECT_EQ(take(), (Log{"B motion 50,50 rel 7,-3", "A leave", "B enter"}));
}

TEST_F(WidgetManagerTest, GrabFromMotionHandlerMakesTheHolderHoveredWithoutEnter)
{
    add("A", Rect(0, 0, 100, 100));
    FakeWidget* b = add("B", Rect(200, 0, 300, 100));
    b->grab_on_motion = true;
    move(10, 10);
    take();
    move(250, 10);
    // A grab taken inside on_motion suppresses both A's leave and B's enter, yet B becomes
    // hovered.
    EXPECT_EQ(take(), (Log{"B motion 50,10 rel 7,-3"}));
    EXPECT_EQ(widget_manager->get_hovered_widget(), b);
    EXPECT_EQ(widget_manager->get_grabbed_widget(), b);
}

TEST_F(WidgetManagerTest, HolderGrabbingAgainKeepsTheGrab)
{
    FakeWidget* a = add("A", Rect(0, 0, 100, 100));
    a->grab_on_press = true;
    press(10, 10);
    // The release happened outside the window and never arrived.
    press(500, 500);
    EXPECT_EQ(take(), (Log{"A button 1 1 10,10", "A button 1 1 500,500"}));
    // A second grab by the widget already holding it is accepted and keeps the grab.
    EXPECT_EQ(widget_manager->get_grabbed_widget(), a);
}

TEST_F(WidgetManagerTest, AnyReleaseEndsAnyGrab)
{
    Widget* a = add("A", Rect(0, 0, 100, 100));
    Widget* b = add("B", Rect(200, 0, 300, 100));
    widget_manager->release(a);  // no grab: nothing happens
    EXPECT_EQ(widget_manager->get_grabbed_widget(), nullptr);
    widget_manager->grab(a);
    widget_manager->release(b);
    EXPECT_EQ(widget_manager->get_grabbed_widget(), nullptr);
}

TEST_F(WidgetManagerTest, GrabByAnotherWidgetIsFatal)
{
    Widget* a = add("A", Rect(0, 0, 100, 100));
    Widget* b = add("B", Rect(200, 0, 300, 100));
    widget_manager->grab(a);
    // The pattern matches the assert failure message naming the manager's source file.
    EXPECT_DEATH(widget_manager->grab(b),
                 "widget/widget_manager.cpp:[0-9]+: Assertion `grabbed_widget == 0' failed");
}

TEST_F(WidgetManagerTest, DestructorDeletesWidgetsInListOrder)
{
    add("A", Rect(0, 0, 1, 1));
    add("B", Rect(0, 0, 1, 1));
    add("C", Rect(0, 0, 1, 1));
    take();
    delete widget_manager;
    widget_manager = nullptr;
    // Deletion follows add order, the reverse of drawing order.
    EXPECT_EQ(take(), (Log{"A deleted", "B deleted", "C deleted"}));
}

TEST_F(WidgetManagerTest, DrawsNewWidgetsLastToFirstWithTheirClipAndUpdates)
{
    fill_screen({0, 0, 0});
    FakeWidget* top = add("top", Rect(10, 10, 60, 40));
    FakeWidget* below = add("below", Rect(30, 20, 90, 70));
    top->colour = {255, 0, 0};
    below->colour = {0, 0, 255};
    take();

    widget_manager->draw_dirty();
    // New widgets start dirty and are drawn from the last added to the first, so the first added
    // ends on top.
    EXPECT_EQ(take(), (Log{"below draw", "top draw"}));
    // The clip is the widget's rectangle: w = 60 - 10 = 50, h = 40 - 10 = 30.
    EXPECT_EQ(top->clip_during_draw.x, 10);
    EXPECT_EQ(top->clip_during_draw.y, 10);
    EXPECT_EQ(top->clip_during_draw.w, 50);
    EXPECT_EQ(top->clip_during_draw.h, 30);
    // Each push is left, top, right - left, bottom - top, in drawing order: below gives
    // 30,20,60,50.
    EXPECT_EQ(update_calls, (std::vector<UpdateCall>{{30, 20, 60, 50}, {10, 10, 50, 30}}));

    // The first widget lies over the second; the right and bottom bounds stay unpainted.
    EXPECT_EQ(screen_pixel(35, 25), (Rgb{255, 0, 0}));
    // x 60 is top's right bound, which top does not paint, so below's blue shows there.
    EXPECT_EQ(screen_pixel(60, 25), (Rgb{0, 0, 255}));
    EXPECT_EQ(screen_pixel(89, 69), (Rgb{0, 0, 255}));
    EXPECT_EQ(screen_pixel(90, 69), (Rgb{0, 0, 0}));
    EXPECT_EQ(screen_pixel(89, 70), (Rgb{0, 0, 0}));
    EXPECT_EQ(screen_pixel(9, 10), (Rgb{0, 0, 0}));

    SDL_Rect clip;
    SDL_GetClipRect(screen, &clip);
    // The clip is back to the whole screen after the pass.
    EXPECT_EQ(clip.x, 0);
    EXPECT_EQ(clip.y, 0);
    EXPECT_EQ(clip.w, kWidth);
    EXPECT_EQ(clip.h, kHeight);

    // Nothing dirty: nothing drawn, nothing pushed.
    update_calls.clear();
    widget_manager->draw_dirty();
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(update_calls.empty());
    // Drawing clears each widget's dirty flag.
    EXPECT_FALSE(top->is_dirty());
    EXPECT_FALSE(below->is_dirty());
}

TEST_F(WidgetManagerTest, WidgetThatUpdatesTheDisplayItselfIsDrawnButNotPushed)
{
    FakeWidget* a = add("A", Rect(0, 0, 10, 10));
    add("B", Rect(20, 0, 30, 10));
    a->update = false;
    widget_manager->draw_dirty();
    // A is painted, red at 5,5, yet only B's rectangle is pushed.
    EXPECT_EQ(update_calls, (std::vector<UpdateCall>{{20, 0, 10, 10}}));
    EXPECT_EQ(screen_pixel(5, 5), (Rgb{255, 0, 0}));
}

TEST_F(WidgetManagerTest, DirtyMarksFromDrawingReachEarlierWidgetsThisPassAndLaterOnesNext)
{
    FakeWidget* first = add("first", Rect(0, 0, 10, 10));
    FakeWidget* middle = add("middle", Rect(20, 0, 30, 10));
    FakeWidget* last = add("last", Rect(40, 0, 50, 10));
    widget_manager->draw_dirty();
    take();

    // middle marks first (visited after it) and last (already visited).
    middle->set_dirty(true);
    middle->mark_in_draw = first;
    // Drawing runs last, middle, first, so a mark on first made while middle draws is drawn in the
    // same pass.
    widget_manager->draw_dirty();
    EXPECT_EQ(take(), (Log{"middle draw", "first draw"}));

    middle->mark_in_draw = last;
    widget_manager->draw_dirty();
    // middle is no longer dirty, so it is not drawn and its mark on last never happens.
    EXPECT_TRUE(take().empty());

    middle->set_dirty(true);
    widget_manager->draw_dirty();
    EXPECT_EQ(take(), (Log{"middle draw"}));
    // middle marked last after last had been visited, so last waits for the next pass.
    EXPECT_TRUE(last->is_dirty());
    widget_manager->draw_dirty();
    EXPECT_EQ(take(), (Log{"last draw"}));
}

TEST_F(WidgetManagerTest, WidgetMarkingItselfWhileDrawingWaitsForTheNextMark)
{
    FakeWidget* a = add("A", Rect(0, 0, 10, 10));
    a->mark_in_draw = a;
    // A mark a widget sets on itself while drawing does not survive the pass.
    widget_manager->draw_dirty();
    EXPECT_EQ(take(), (Log{"A draw"}));
    widget_manager->draw_dirty();
    EXPECT_TRUE(take().empty());
    a->set_dirty(true);
    widget_manager->draw_dirty();
    EXPECT_EQ(take(), (Log{"A draw"}));
}

TEST_F(WidgetManagerTest, UpdatesOnlyTheVisiblePartOfAWidget)
{
    add("partly off", Rect(kWidth - 10, kHeight - 5, kWidth + 20, kHeight + 30));
    add("off", Rect(kWidth + 1, 0, kWidth + 50, 10));
    add("zero size", Rect(5, 5, 5, 5));
    // The partly visible widget's push is clipped to the screen, giving width 10 and height 5; the
    // off-screen and zero-size widgets push nothing.
    widget_manager->draw_dirty();
    // Off-screen and zero-size widgets are still drawn.
    EXPECT_EQ(take(), (Log{"zero size draw", "off draw", "partly off draw"}));
    // SDL ignores a rectangle past the edge and pushes the whole display for a 0 x 0 one.
    EXPECT_EQ(update_calls, (std::vector<UpdateCall>{{kWidth - 10, kHeight - 5, 10, 5}}));
}

}  // namespace
