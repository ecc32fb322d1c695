// The column manager: the layout pass, placement and auto-close, the scroll clamp, touch and wheel
// scrolling, right-click close and the escape keys.
#include "support/GameFixture.h"
#include "support/WndHelpers.h"

#include "platform/display/Shapes.h"

#include <cmath>

using namespace kvtest;
using kv::json;

namespace {

using kvtest::listOf;

// Fixture for the column tests. The input helpers push an event and then run a frame, so its
// effect can be checked as soon as they return. A test calls startAt() first, since the other
// helpers work on the running game; settings and saves have to be written before that.
class Columns : public GameFixture {
protected:
    kv::Game& startAt(const std::string& target, double w, double h) { return startPlaying(target, w, h); }

    // A window of the game's list by its place, opened.
    kv::Wnd* open(size_t i)
    {
        // The place is an index into game().screens; at() throws if there is no such window.
        kv::Wnd* w = game().screens.at(i);
        w->on();
        return w;
    }

    // The result follows the order of game().screens, not the order of opening, so its first entry
    // is the open window with the lowest index.
    std::vector<kv::Wnd*> openWindows()
    {
        std::vector<kv::Wnd*> out;
        for (kv::Wnd* w : game().screens)
            if (w->isVisible()) out.push_back(w);
        return out;
    }


    // Runs one frame per phase, so began, moved and ended of a gesture are handled in separate
    // frames.
    void touch(kv::TouchPhase p, double x, double y)
    {
        game().input().push(kv::TouchEvent{p, x, y, 0});
        frames(1);
    }

    // A positive amount moves the list's content up (its y falls), a negative one moves it back
    // down.
    void wheel(double x, double y, double amount)
    {
        kv::MouseEvent m;
        m.x = x;
        m.y = y;
        m.scrollY = amount;
        game().input().push(m);
        frames(1);
    }

    // Press and release go into separate frames because the release is what closes a window.
    void rightClick(double x, double y)
    {
        kv::MouseEvent m;
        m.x = x;
        m.y = y;
        m.isSecondaryButtonDown = true;
        game().input().push(m);
        frames(1);
        m.isSecondaryButtonDown = false;
        game().input().push(m);
        frames(1);
    }

    // Sends only the key-down event; the keys tested here act on that alone.
    void key(const std::string& name)
    {
        game().input().push(kv::KeyEvent{kv::KeyPhase::down, name, false});
        frames(1);
    }
};

// ---- Layout pass ------------------------------------------------------------------------------

struct LayoutCase {
    // Also becomes the suffix of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    const char* target;
    double w, h;
    // Null starts the game without writing a settings file.
    json settings;
    // From here on the fields are the values expected after start-up.
    int windows;
    double wndX, wndW, wndItemH, scale;
    const char* sbtns;
    double sbtnstw, sbtnsoff;
    bool oneMode;
};

// Runs the one test body below for each row of the table; a new screen size or setting needs just
// another row.
class LayoutPass : public Columns, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutPass, ComputesTheColumnsOfTheScreen)
{
    const LayoutCase& c = GetParam();
    // Has to come before startAt(), as the layout under test is computed during start-up.
    if (!c.settings.is_null()) writeSettings(c.settings);
    kv::Game& g = startAt(c.target, c.w, c.h);
    const kv::Layout& L = g.layout;
    EXPECT_EQ(L.scrOneMode, c.oneMode);
    EXPECT_EQ(L.windows, c.windows);
    EXPECT_DOUBLE_EQ(L.wndX, c.wndX);
    EXPECT_DOUBLE_EQ(L.wndW, c.wndW);
    EXPECT_DOUBLE_EQ(L.wndItemH, c.wndItemH);
    EXPECT_DOUBLE_EQ(L.scale, c.scale);
    // The fall-back "?" matches no row, so a missing setting fails instead of passing for the
    // expected empty string.
    EXPECT_EQ(g.kavor.settings.value("gui_sbtns", "?"), c.sbtns);
    // Likewise 0 is no expected value here or in the next check, so an absent setting is noticed.
    EXPECT_EQ(g.kavor.settings.value("gui_sbtnstw", 0.0), c.sbtnstw);
    EXPECT_EQ(g.kavor.settings.value("gui_sbtnsoff", 0.0), c.sbtnsoff);
    EXPECT_DOUBLE_EQ(L.wndTitleY, 70 * L.scale);
    EXPECT_DOUBLE_EQ(L.wndTitleD, 18 * L.scale);
    // Every column fits on the screen.
    EXPECT_LE(L.windows * L.wndX, L.W);
}

// In these rows a window is 20 narrower than its column (480 and 460). Column widths are whole
// numbers: three windows on 1280 get 426, not 426.67. On Android the scale is the item height over
// 110, so 170 gives about 1.545; the exception is negative_sizes, where the scale ends at 0.1 and
// the item height at 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutPass,
    ::testing::Values(
        LayoutCase{"phone_1920x1080", "android", 1920, 1080, nullptr, 4, 480, 460, 170, 170.0 / 110, "", 32, -1, false},
        LayoutCase{"phone_720x1280", "android", 720, 1280, nullptr, 1, 720, 700, 170, 170.0 / 110, "fat/", 48, 4, true},
        LayoutCase{"phone_1024x768", "android", 1024, 768, nullptr, 2, 300, 280, 100, 100.0 / 110, "", 32, -1, false},
        // Desktop targets draw at scale 1 and allow as many windows as whole columns fit.
        LayoutCase{"desktop_1280x720", "linux", 1280, 720, nullptr, 4, 320, 300, 110, 1, "", 32, -1, false},
        LayoutCase{"desktop_1024x768", "linux", 1024, 768, nullptr, 3, 300, 280, 110, 1, "", 32, -1, false},
        LayoutCase{"desktop_setting", "linux", 1280, 720, json{{"gui_windowsfalse", 3}}, 3, 426, 406, 110, 1, "", 32, -1, false},
        // Settings the pass cannot lay out are clamped (at least one window, positive sizes).
        LayoutCase{"no_windows", "android", 1920, 1080, json{{"gui_windowsfalse", 0}}, 1, 1920, 1900, 730, 730.0 / 110, "", 32, -1, false},
        LayoutCase{"negative_sizes", "android", 1920, 1080,
                   json{{"gui_windowsfalse", -3}, {"gui_scalefalse", -1}, {"gui_itemheightfalse", 0}}, 1, 1920, 1900, 20, 0.1, "", 32, -1, false},
        LayoutCase{"text_setting", "android", 1920, 1080, json{{"gui_windowsfalse", "2"}}, 2, 960, 940, 360, 360.0 / 110, "", 32, -1, false},
        LayoutCase{"chosen_buttons", "android", 720, 1280, json{{"gui_sbtnsset", true}, {"gui_sbtns", ""}, {"gui_sbtnstw", 32}, {"gui_sbtnsoff", -1}},
                   1, 720, 700, 170, 170.0 / 110, "", 32, -1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Columns, TopInsetMovesTheTitlesDown)
{
    // A fixed scale of 1.5 gives the expected positions round numbers.
    writeSettings(json{{"gui_scalefalse", 1.5}});
    kv::Game& g = startAt("android", 1920, 1080);
    g.stage().setSafeArea({30, 0, 0, 0});
    // The new safe area is taken up by this layout pass.
    g.resizeHandler();
    // The offset is kept in unscaled units. The title's usual 70 plus 16 makes 86, and 86 x 1.5 =
    // 129.
    EXPECT_DOUBLE_EQ(g.kavor.topOffset, 16);
    EXPECT_DOUBLE_EQ(g.layout.wndTitleY, 129);
    EXPECT_DOUBLE_EQ(g.topmc->y, 16 * 1.5);
    // Without an inset the offset stays as it was.
    g.stage().setSafeArea({0, 0, 0, 0});
    // An inset of 0 does not reset the offset to 0; the earlier 16 survives this pass.
    g.resizeHandler();
    EXPECT_DOUBLE_EQ(g.kavor.topOffset, 16);
}

TEST_F(Columns, LoginCopiesAreRaisedToWhatTheOptionsCanShow)
{
    // Both values lie below the lower bounds checked here: 0.3 is raised to 0.7 and 50 to 110.
    writeSave(json{{"version", "0.895"}, {"gui_scale", 0.3}, {"gui_itemheight", 50}});
    kv::Game& g = startAt("android", 1920, 1080);
    EXPECT_EQ(g.login["gui_scale"], 0.7);
    EXPECT_EQ(g.login["gui_itemheight"], 110);
}

TEST_F(Columns, TurningTheDeviceKeepsOnlyTheFirstOpenWindow)
{
    kv::Game& g = startAt("android", 1920, 1080);
    // One counter per window, so a counter has the same index as its window in g.screens.
    std::vector<int> refreshed(g.screens.size(), 0);
    for (size_t i : {3u, 6u, 9u}) {
        open(i);
        // The index is captured by value because the loop variable is gone when the hook runs.
        g.screens[i]->refresh = [&refreshed, i] { ++refreshed[i]; };
    }
    frames(2);
    ASSERT_EQ(openWindows().size(), 3u);

    // Swapping width and height leaves room for one column, so two of the three windows have to
    // close.
    g.input().push(kv::ResizeEvent{1080, 1920});
    frames(2);
    EXPECT_TRUE(g.layout.scrOneMode);
    auto open_ = openWindows();
    ASSERT_EQ(open_.size(), 1u);
    EXPECT_EQ(open_[0], g.screens[3]);
    // Only the window that stays is refreshed, and once, although two frames ran.
    EXPECT_EQ(refreshed[3], 1);
    EXPECT_EQ(refreshed[6], 0);
    EXPECT_EQ(refreshed[9], 0);
    // The one window stands in the middle of the portrait screen.
    EXPECT_DOUBLE_EQ(g.screens[3]->x(), 540);
    EXPECT_EQ(g.kavor.settings["gui_sbtns"], "fat/");
}

TEST_F(Columns, OpenWindowsStandInColumnsAndHiddenOnesAreParked)
{
    kv::Game& g = startAt("android", 1920, 1080);
    // Opened in reverse on purpose: window 3 still gets the first column, because places follow
    // the list and not the time of opening.
    open(9);
    open(3);
    frames(1);
    // x is the middle of a column. With four columns of 480 the first is centred at 240 and the
    // second at 720.
    EXPECT_DOUBLE_EQ(g.screens[3]->x(), 240);
    EXPECT_DOUBLE_EQ(g.screens[9]->x(), 720);
    // A hidden window waits at twice the screen width, 2 x 1920, well out of view.
    EXPECT_DOUBLE_EQ(g.screens[5]->x(), 3840);
}

TEST_F(Columns, TheOldestWindowClosesOnePerFrame)
{
    kv::Game& g = startAt("android", 1920, 1080);
    // Not the hero sheet (4) or the equip window (5): closing those opens the window they return to.
    for (size_t i : {2u, 6u, 7u, 8u, 10u, 12u}) {
        open(i);
        // Sets the openings apart in time, so that there is an oldest window to pick.
        advance(5);
    }
    // Six are open where four columns exist; nothing has been closed up to this point.
    ASSERT_EQ(openWindows().size(), 6u);
    // The first frame closes window 2, the next one window 6, in order of opening.
    frames(1);
    EXPECT_EQ(openWindows().size(), 5u);
    EXPECT_FALSE(g.screens[2]->isVisible());
    frames(1);
    EXPECT_EQ(openWindows().size(), 4u);
    EXPECT_FALSE(g.screens[6]->isVisible());
    // Further frames close nothing, since four windows now fill the four columns.
    frames(3);
    EXPECT_EQ(openWindows().size(), 4u);
}

TEST_F(Columns, DesktopWithoutSettingClosesTheOldestSoNoWindowStandsOffScreen)
{
    kv::Game& g = startAt("linux", 1280, 720);
    // Five windows for the four columns that 1280 allows, so exactly one has to go.
    for (size_t i : {1u, 3u, 5u, 7u, 9u}) {
        open(i);
        advance(5);
    }
    frames(2);
    auto o = openWindows();
    EXPECT_EQ(o.size(), 4u);
    EXPECT_FALSE(g.screens[1]->isVisible());
    // x plus half a column is the column's right edge. The fourth column is centred at 1120, and
    // 1120 + 160 just reaches 1280.
    for (kv::Wnd* w : o) EXPECT_LE(w->x() + g.layout.wndX / 2, 1280) << w->name();
}

// ---- Scroll clamp --------------------------------------------------------------------------------

TEST_F(Columns, ClampKeepsListsInTheirRange)
{
    kv::Game& g = startAt("android", 1920, 1080);
    kv::Wnd* w = open(5);
    double s = g.layout.scale;
    double B = g.columns->bodyHeight();
    // The limits below are worked out from B, so it must agree with the window's own body height.
    ASSERT_DOUBLE_EQ(B, w->wndBgH());

    // Slightly taller than the body: pushed down so its bottom lies at B + 60 x scale.
    auto a = listOf(w, B + 40 * s);
    frames(1);
    // The limit is B - h + 60 x scale. With h = B + 40 x scale that is +20 x scale, so this list
    // rests below the top.
    EXPECT_NEAR(a->y(), 20 * s, 1e-9);

    // Takes the first list out of play, leaving b as the shown one.
    a->group->isVisible = false;
    auto b = listOf(w, B + 500 * s);
    b->setY(30);
    frames(1);
    // At 30 the list hung below its top position, so the clamp pulled it back to 0.
    EXPECT_DOUBLE_EQ(b->y(), 0);
    b->setY(-10000);
    frames(1);
    // The same formula with h = B + 500 x scale gives -440 x scale, however far past it the list
    // was set.
    EXPECT_NEAR(b->y(), -440 * s, 1e-9);

    // A list no taller than the body stays at the top; a rearranged one is left alone.
    auto c = listOf(w, B / 2);
    // Both c and d start at -50 and have the same height, so the flag on d is the only difference
    // between them.
    c->setY(-50);
    auto d = listOf(w, B / 2);
    d->rearrangement = true;
    d->setY(-50);
    frames(1);
    EXPECT_DOUBLE_EQ(c->y(), 0);
    EXPECT_DOUBLE_EQ(d->y(), -50);

    // Dropping the masks also takes a scrolled list back to the top; b was at -440 x scale until
    // now.
    g.columns->dropMasks();
    EXPECT_DOUBLE_EQ(b->y(), 0);
}

TEST_F(Columns, AListIsMeasuredAgainOnlyWhenItChanges)
{
    kv::Game& g = startAt("android", 1920, 1080);
    kv::Wnd* w = open(5);
    double s = g.layout.scale;
    double B = g.columns->bodyHeight();
    auto l = listOf(w, B + 40 * s);
    frames(1);
    EXPECT_NEAR(l->y(), 20 * s, 1e-9);
    // Taken after the first frame, so the measuring that a new list needs is already counted.
    int measured = l->measures;
    frames(10);
    EXPECT_EQ(l->measures, measured) << "an unchanged list was measured every frame";

    // Each change is seen in the next frame's clamp: the list's lowest point moves and with it
    // where the clamp holds the list.
    auto row = kv::Group::make();
    // The row puts the changes one level below the list's own group, which shows that changes
    // deeper in the tree are noticed too.
    l->group->insert(row);
    auto label = g.makeText("", 20 * s, 300 * s);
    row->insert(label);
    struct Change {
        const char* what;
        std::function<void()> apply;
        double bottom; // the content's new height; below 0: not checked
    };
    // The steps build on each other, so their order matters. The picture is centred at B + 200 x
    // scale and 10 high, hence the + 5; moving the row by 100 x scale makes it B + 300 x scale +
    // 5. With the row hidden only the first rectangle is left, B + 40 x scale. The text's height
    // depends on the font, so that step gives no number.
    const Change changes[] = {
        {"a picture added deep inside", [&] { row->insert(kv::Rect::make(0, B + 200 * s, 10, 10)); }, B + 200 * s + 5},
        {"a row moved by a transition", [&] { row->y = 100 * s; }, B + 300 * s + 5},
        {"a row hidden", [&] { row->isVisible = false; }, B + 40 * s},
        {"a row shown", [&] { row->isVisible = true; }, B + 300 * s + 5},
        {"a text laid out anew", [&] { label->setText("three\nlines\nnow"); }, -1},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        int before = l->measures;
        c.apply();
        // Far beyond the limit, so the clamp must move the list to its lower end, and that
        // position depends on the new height.
        l->setY(-100000);
        frames(1);
        // Exactly one more measurement, though the content changed and the list was moved as well.
        EXPECT_EQ(l->measures, before + 1);
        if (c.bottom >= 0) EXPECT_NEAR(l->h, c.bottom, 0.5);
        EXPECT_NEAR(l->y(), B - l->h + 60 * s, 1e-6);
    }
}

// ---- Touch and wheel scrolling ---------------------------------------------------------------------

TEST_F(Columns, DragScrollsTheListUnderTheFingerWithinItsLimits)
{
    kv::Game& g = startAt("android", 1920, 1080);
    kv::Wnd* w = open(5);
    // Lets the window reach its column before its x is read for the touch position.
    frames(1);
    double s = g.layout.scale;
    double B = g.columns->bodyHeight();
    auto l = listOf(w, B + 500 * s);
    double x = w->x(), y = 500;

    touch(kv::TouchPhase::began, x, y);
    touch(kv::TouchPhase::moved, x, y - 100);
    // The list follows the finger one to one: 100 up gives -100.
    EXPECT_DOUBLE_EQ(l->y(), -100);
    EXPECT_TRUE(g.mainGroup.scrolling);
    // Past the bottom in one move: stops at the limit.
    touch(kv::TouchPhase::moved, x, y - 5000);
    // At this scale of 170 / 110 the limit is -680, so most of the 4900 moved here is cut off.
    EXPECT_NEAR(l->y(), -440 * s, 1e-9);
    // Back past the top.
    touch(kv::TouchPhase::moved, x, y + 5000);
    EXPECT_DOUBLE_EQ(l->y(), 0);
    touch(kv::TouchPhase::ended, x, y + 5000);
    EXPECT_FALSE(g.mainGroup.scrolling);

    // A list of another column does not move.
    touch(kv::TouchPhase::began, x + g.layout.wndX, y);
    // One column to the right of the window, at the same height as before.
    touch(kv::TouchPhase::moved, x + g.layout.wndX, y - 100);
    touch(kv::TouchPhase::ended, x + g.layout.wndX, y - 100);
    EXPECT_DOUBLE_EQ(l->y(), 0);

    // A small move scrolls without counting as a scroll gesture.
    touch(kv::TouchPhase::began, x, y);
    touch(kv::TouchPhase::moved, x, y - 5);
    // The list follows at once even for 5 pixels; only the scrolling flag waits for a longer move,
    // such as the 100 above.
    EXPECT_DOUBLE_EQ(l->y(), -5);
    EXPECT_FALSE(g.mainGroup.scrolling);
    // Closes the gesture by cancelling it, where the earlier ones ended normally.
    touch(kv::TouchPhase::cancelled, x, y - 5);
}

TEST_F(Columns, WithScrollbarsDragDoesNotScrollButTheWheelDoes)
{
    // Both rounds start a game of their own, since the setting is read at start-up; pointers from
    // the first round do not outlive it.
    for (bool bar : {false, true}) {
        SCOPED_TRACE(bar ? "scrollbar" : "no scrollbar");
        writeSettings(json{{"scrollbarBol", bar}});
        kv::Game& g = startAt("linux", 1280, 720);
        kv::Wnd* w = open(5);
        frames(1);
        double s = g.layout.scale;
        double B = g.columns->bodyHeight();
        auto l = listOf(w, B + 100 * s);
        // The bar's width scales too: 40 at desktop scale 1, and 0 when there is no bar.
        EXPECT_DOUBLE_EQ(g.kavor.settings["scrollbarW"].get<double>(), bar ? 40 * s : 0);

        touch(kv::TouchPhase::began, w->x(), 400);
        touch(kv::TouchPhase::moved, w->x(), 370);
        touch(kv::TouchPhase::ended, w->x(), 370);
        // A drag of 30 stays short of the limit at -40 x scale, so without a bar the full -30
        // shows.
        EXPECT_DOUBLE_EQ(l->y(), bar ? 0 : -30);
        // Puts both rounds at the same start for the wheel steps, as only one of them was dragged.
        l->setY(0);

        wheel(w->x(), 400, 1);
        // One wheel notch moves the list by 20 x scale.
        EXPECT_DOUBLE_EQ(l->y(), -20 * s);
        wheel(w->x(), 400, 3);
        EXPECT_DOUBLE_EQ(l->y(), -40 * s);
        // The bottom limit: B - h + 60 x scale = -40 x scale.
        wheel(w->x(), 400, 1);
        EXPECT_DOUBLE_EQ(l->y(), -40 * s);
        wheel(w->x(), 400, -1);
        EXPECT_DOUBLE_EQ(l->y(), -20 * s);
        // From -20 x scale the first of these two notches reaches the top and the second is
        // stopped there.
        wheel(w->x(), 400, -1);
        wheel(w->x(), 400, -1);
        EXPECT_DOUBLE_EQ(l->y(), 0);
        // The wheel over another column leaves the list alone.
        wheel(w->x() + g.layout.wndX, 400, 1);
        EXPECT_DOUBLE_EQ(l->y(), 0);
        if (bar) {
            // The thumb follows the wheel.
            ASSERT_TRUE(w->_scrolltop);
            // Read while the list is at the top, so one notch down has to move the thumb to a
            // greater y.
            double top = w->_scrolltop->y;
            wheel(w->x(), 400, 1);
            EXPECT_GT(w->_scrolltop->y, top);
        }
    }
}

TEST_F(Columns, AHiddenListDoesNotBlockTheShownOne)
{
    kv::Game& g = startAt("android", 1920, 1080);
    kv::Wnd* w = open(5);
    frames(1);
    double B = g.columns->bodyHeight();
    // Added before the shown list and just as tall, so it would be able to scroll if the wheel
    // picked it.
    auto hidden = listOf(w, B + 1000);
    hidden->group->isVisible = false;
    auto shown = listOf(w, B + 1000);
    wheel(w->x(), 500, 1);
    EXPECT_LT(shown->y(), 0);
    EXPECT_DOUBLE_EQ(hidden->y(), 0);
}

// ---- Right click and escape ------------------------------------------------------------------------

TEST_F(Columns, RightClickClosesTheWindowUnderThePointerUnlessItRefuses)
{
    kv::Game& g = startAt("linux", 1280, 720);
    kv::Wnd* a = open(3);
    kv::Wnd* b = open(6);
    frames(1);
    int asked = 0;
    // Returning true from onClose refuses the closing.
    b->onClose = [&] {
        ++asked;
        return true;
    };
    rightClick(b->x(), 300);
    // Asked once for the whole click, although press and release were handled in two frames.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(a->isVisible());

    rightClick(a->x(), 300);
    EXPECT_FALSE(a->isVisible());
    // Holding the button down closes nothing; the release does.
    b->onClose = nullptr;
    // Written out instead of calling rightClick(), so that the state between press and release can
    // be checked.
    kv::MouseEvent m;
    m.x = b->x();
    m.y = 300;
    m.isSecondaryButtonDown = true;
    g.input().push(m);
    frames(1);
    EXPECT_TRUE(b->isVisible());
    m.isSecondaryButtonDown = false;
    g.input().push(m);
    frames(1);
    EXPECT_FALSE(b->isVisible());
}

TEST_F(Columns, RightClickClosesTheModalOverlayFirst)
{
    kv::Game& g = startAt("linux", 1280, 720);
    kv::Wnd* a = open(3);
    frames(1);
    auto overlay = kv::Group::make();
    // The overlay counts as modal through mainGroup.wnd; being in the view alone is not what sets
    // it.
    g.mainGroup.view->insert(overlay);
    g.mainGroup.wnd = overlay;
    int closed = 0;
    // The callback has to clear mainGroup.wnd itself. That lets the second click below get through
    // to the window.
    g.columns->setCloseMe(overlay, [&] {
        ++closed;
        g.mainGroup.wnd.reset();
    });
    rightClick(a->x(), 300);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(a->isVisible());
    // With the overlay gone the same click closes the window, and the callback is not run again.
    rightClick(a->x(), 300);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(a->isVisible());
}

TEST_F(Columns, EscapeClosesTheRightmostWindowAndIsAlwaysConsumed)
{
    kv::Game& g = startAt("android", 1920, 1080);
    // Nothing open: nothing changes, and the key is still consumed.
    EXPECT_TRUE(openWindows().empty());
    // The return value says that the key was consumed, here with no window to close.
    EXPECT_TRUE(g.columns->actEscape());
    EXPECT_TRUE(g.injectScrGUI->key(kv::KeyEvent{kv::KeyPhase::down, "back", false}));
    EXPECT_TRUE(openWindows().empty());
    EXPECT_FALSE(g.injectScrGUI->key(kv::KeyEvent{kv::KeyPhase::down, "a", false}));

    kv::Wnd* a = open(3);
    kv::Wnd* b = open(9);
    // Window 9 comes after window 3 in the list and so stands to its right, which makes it the
    // first to close.
    key("escape");
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    // This key name closes a window just as "escape" does.
    key("deleteBack");
    EXPECT_FALSE(a->isVisible());
}

TEST_F(Columns, PutSceneOpensAWindowInTheColumnNextToItsCaller)
{
    kv::Game& g = startAt("android", 1920, 1080);
    kv::Wnd* caller = open(3);
    kv::Wnd* other = open(5);
    // The last window of the list would stand right of both others, so finding it in the middle
    // shows the effect of putScene().
    kv::Wnd* picker = g.screens.back();
    // Called before the window is opened, so it already has its place when the columns are next
    // laid out.
    g.putScene(picker, caller);
    picker->on();
    frames(1);
    EXPECT_DOUBLE_EQ(caller->x(), 240);
    EXPECT_DOUBLE_EQ(picker->x(), 720);
    EXPECT_DOUBLE_EQ(other->x(), 1200);
    // Moves the window from the third column at 1200 to the first at 240.
    g.putSceneFirst(other);
    frames(1);
    EXPECT_DOUBLE_EQ(other->x(), 240);
}

// ---- Controller ---------------------------------------------------------------------------------

TEST_F(Columns, ControllerMovesTheSelectionAndPressesItsButtons)
{
    kv::Game& g = startAt("linux", 1280, 720);
    auto layer = kv::Group::make();
    g.mainGroup.view->insert(layer);
    // Makes an 80 x 40 rectangle on the layer, to serve as an area or a button.
    auto obj = [&](double x, double y) {
        auto r = kv::Rect::make(80, 40);
        r->setPosition(x, y);
        layer->insert(r);
        return r;
    };
    // Areas are only kept in controller mode.
    EXPECT_FALSE(g.columns->addArea(obj(0, 0)));
    // This first press only switches controller mode on, since no areas exist yet.
    key("buttonA");
    ASSERT_TRUE(g.mainGroup.joystick);

    // From the first area the second lies 200 lower in the same column, while the third is only
    // 100 lower but 300 to the side.
    auto top = g.columns->addArea(obj(100, 100));
    auto below = g.columns->addArea(obj(100, 300));
    auto side = g.columns->addArea(obj(400, 200));
    ASSERT_TRUE(top && below && side);
    int green = 0, right = 0;
    auto greenBtn = kv::iniBtn(g, obj(600, 600));
    greenBtn->act = [&] { ++green; };
    auto rightBtn = kv::iniBtn(g, obj(700, 600));
    rightBtn->act = [&] { ++right; };
    // The targets tie a controller key to a button while this area is selected; both buttons only
    // count their presses.
    top->btnGreen = kv::NavArea::Target{greenBtn, 10, -10};
    top->btnRight = kv::NavArea::Target{rightBtn, 0, 0};

    // The first press selects the first area and marks its green button.
    key("buttonA");
    EXPECT_EQ(g.columns->selectedArea(), top);
    // Selecting does not press: the count stays 0 until the second buttonA.
    EXPECT_EQ(green, 0);
    key("buttonA");
    EXPECT_EQ(green, 1);
    // Right runs the area's own button here instead of moving the selection.
    key("right");
    EXPECT_EQ(right, 1);
    // Down: the first area below wins over a nearer-in-height one farther away.
    key("down");
    EXPECT_EQ(g.columns->selectedArea(), below);
    key("up");
    EXPECT_EQ(g.columns->selectedArea(), top);
    // An area that left the screen is dropped.
    below->obj.lock()->removeSelf();
    // With the area below gone, the one to the side is the only candidate further down.
    key("down");
    EXPECT_EQ(g.columns->selectedArea(), side);
    // Three areas were added and one removed; the list no longer holds the one whose object left
    // the layer.
    EXPECT_EQ(g.columns->areas().size(), 2u);
}

TEST_F(Columns, PhonesHaveNoControllerKeys)
{
    kv::Game& g = startAt("android", 1280, 720);
    // The same key turns controller mode on for the desktop target in the test before.
    key("buttonA");
    EXPECT_FALSE(g.mainGroup.joystick);
}

} // namespace
