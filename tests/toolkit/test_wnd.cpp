// The window class: opening and closing with its hooks and the shortcut parent, the title row's
// slots, the clip mask, the scrollbar, the native text field, and windows opened and closed by
// tapping their title buttons.
#include "support/GameFixture.h"
#include "support/WndHelpers.h"

#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"

#include <cmath>
#include <cstdlib>

using namespace kvtest;
using kv::json;

namespace {

using kvtest::listOf;

// Drives windows through queued touch events and frames, so taps take the same way as a player's.
// Tests that loop over screen shapes start a game for each case and fetch their window pointers
// from it again.
class WndTest : public GameFixture {
public:
    kv::Game& startAt(const std::string& target, double w, double h) { return startPlaying(target, w, h); }

    // The quests window, open in a desktop game whose settings show scrollbars.
    kv::Wnd* scrollbarWindow()
    {
        // The setting is written first, so that the game started next can read it.
        writeSettings(json{{"scrollbarBol", true}});
        kv::Wnd* w = startAt("linux", 1280, 720).questsmc;
        w->on();
        frames(1);
        return w;
    }

    std::vector<kv::Wnd*> openWindows()
    {
        // The result follows the order of game().screens, not the order of opening.
        std::vector<kv::Wnd*> out;
        for (kv::Wnd* w : game().screens)
            if (w->isVisible()) out.push_back(w);
        return out;
    }

    void touch(kv::TouchPhase p, double x, double y)
    {
        // Pushing only queues the event; the frame after it lets the game handle it before the
        // caller checks anything.
        game().input().push(kv::TouchEvent{p, x, y, 0});
        frames(1);
    }
    void tapObject(const std::shared_ptr<kv::DisplayObject>& o)
    {
        // A failed assert leaves this helper only; the calling test goes on.
        ASSERT_TRUE(o);
        // The place is measured once, so the finger lifts where it went down even if the press
        // moves or rebuilds the object.
        kv::Point c = o->localToContent(0, 0);
        touch(kv::TouchPhase::began, c.x, c.y);
        touch(kv::TouchPhase::ended, c.x, c.y);
    }


    // A title slot is a group with its picture as child 0. Any other shape gives an empty name, so
    // a comparison fails instead of reading through a null pointer.
    static std::string imageName(const std::shared_ptr<kv::DisplayObject>& slot)
    {
        auto g = std::dynamic_pointer_cast<kv::Group>(slot);
        if (!g || g->numChildren() == 0) return "";
        auto img = std::dynamic_pointer_cast<kv::Image>(g->child(0));
        return img && img->data() ? img->data()->name() : "";
    }
};

// ---- Opening and closing ------------------------------------------------------------------------

TEST_F(WndTest, OneWindowModeOpeningClosesTheOthersAndTheParentTheyReopen)
{
    kv::Game& g = startAt("android", 720, 1280);
    ASSERT_TRUE(g.layout.scrOneMode);
    kv::Wnd* tavern = g.mercsmc;
    kv::Wnd* barrack = g.roosmc;
    kv::Wnd* inventory = g.invmc;
    // Only the tavern has a parent to go back to, the barrack; other windows answer with nothing.
    g.getWndShortcutObjByWnd = [&](const kv::Wnd& w) -> std::optional<kv::Game::WndShortcut> {
        if (&w == tavern) return kv::Game::WndShortcut{"tavern", barrack};
        return std::nullopt;
    };
    int tavernOff = 0, barrackOn = 0, barrackOff = 0;
    tavern->offHandler = [&] { ++tavernOff; };
    barrack->onHandler = [&](const json&) { ++barrackOn; };
    barrack->offHandler = [&] { ++barrackOff; };

    tavern->on();
    ASSERT_EQ(openWindows(), std::vector<kv::Wnd*>{tavern});
    // Opening the inventory closes the tavern, and that closing opens the barrack as its parent.
    // The barrack must then be closed too, or two windows would stand open in one-window mode.
    // Hence one opening and one closing of the barrack.
    inventory->on();
    EXPECT_EQ(openWindows(), std::vector<kv::Wnd*>{inventory});
    EXPECT_EQ(tavernOff, 1);
    EXPECT_EQ(barrackOn, 1);
    EXPECT_EQ(barrackOff, 1);
}

TEST_F(WndTest, OnAndOffRunTheirHooksOnlyWhenTheStateChanges)
{
    kv::Game& g = startAt("linux", 1280, 720);
    kv::Wnd* w = g.questsmc;
    std::vector<json> opened;
    int closed = 0, botRefreshes = 0;
    w->onHandler = [&](const json& prm) { opened.push_back(prm); };
    w->offHandler = [&] { ++closed; };
    g.refreshBotmc = [&] { ++botRefreshes; };

    advance(50);
    w->on(json("from_test"));
    double stamp = *w->_timeOpened;
    EXPECT_DOUBLE_EQ(stamp, g.getTimer());
    // The clock moves on before the second on(), so a stamp written again would differ from the
    // first.
    advance(50);
    w->on();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "from_test");
    EXPECT_DOUBLE_EQ(*w->_timeOpened, stamp);

    // off(false) closes without the screen's own closing work.
    w->off(false);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(closed, 0);
    // The window is closed already, so even a full off() leaves the closing hook silent.
    w->off();
    EXPECT_EQ(closed, 0);
    w->on();
    w->off();
    // The six calls are on, on, off(false), off, on and off; the second on and the second off
    // changed nothing.
    EXPECT_EQ(closed, 1);
    // Every call refreshed the bottom menu, changed or not.
    EXPECT_EQ(botRefreshes, 6);

    // switch toggles, passes its argument on and makes ordinary buttons live again.
    auto overlay = kv::Group::make();
    g.mainGroup.view->insert(overlay);
    // The window pointer here is weak, while the local variable and the view keep the overlay
    // alive. If it has expired after the switch, it was reset, not left dangling.
    g.mainGroup.wnd = overlay;
    w->switch_(true);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(opened.back(), true);
    EXPECT_TRUE(g.mainGroup.wnd.expired());
    w->switch_();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(WndTest, ClosingReturnsToTheShortcutParent)
{
    struct Case {
        const char* name;
        bool shortcutted;
        bool botButton;
        bool parentOpens;
        bool flagAfter;
    };
    // The parent opens only when the child was not reached from the shortcuts and has no
    // bottom-menu button of its own. The flag is used up when it decides the matter; in the last
    // case the button decides first, so the flag stays set.
    for (const Case& c : {Case{"plain", false, false, true, false}, Case{"from_shortcuts", true, false, false, false},
                          Case{"own_button", false, true, false, false},
                          Case{"own_button_flag_stays", true, true, false, true}}) {
        SCOPED_TRACE(c.name);
        kv::Game& g = startAt("linux", 1280, 720);
        kv::Wnd* child = g.mercsmc;
        kv::Wnd* parent = g.roosmc;
        g.getWndShortcutObjByWnd = [&](const kv::Wnd& w) -> std::optional<kv::Game::WndShortcut> {
            if (&w == child) return kv::Game::WndShortcut{"tavern", parent};
            return std::nullopt;
        };
        auto bot = kv::Group::make();
        g.mainGroup.view->insert(bot);
        // The link's name is bot_ followed by the shortcut's name, here tavern.
        if (c.botButton) g.links["bot_tavern"] = bot;
        child->on();
        child->__shortcutted = c.shortcutted;
        // Passing false skips the screen's closing work but not the return to the parent.
        child->off(false);
        EXPECT_EQ(parent->isVisible(), c.parentOpens);
        EXPECT_EQ(child->__shortcutted, c.flagAfter);
        // Closing a closed window does not reach the parent.
        parent->setVisible(false);
        child->off();
        EXPECT_FALSE(parent->isVisible());
    }
}

TEST_F(WndTest, IfRefreshRebuildsOnlyAnOpenWindow)
{
    kv::Game& g = startAt("linux", 1280, 720);
    int n = 0;
    g.dressmc->refresh = [&] { ++n; };
    g.dressmc->ifRefresh();
    EXPECT_EQ(n, 0);
    // The window is shown without on(), so the one rebuild counted can only come from ifRefresh.
    g.dressmc->setVisible(true);
    g.dressmc->ifRefresh();
    EXPECT_EQ(n, 1);
}

// ---- Title row, frame and mask ------------------------------------------------------------------

TEST_F(WndTest, TitleButtonSlotsFollowTheButtonSet)
{
    struct Case {
        const char* target;
        double w, h;
        double closeFromEdge; // x of slot 1 = wndX/2 - this x scale
        const char* folder;
    };
    // In units of the scale, the slots lie 33, 65 and 97 from the window's right edge on the wide
    // screen, and 44, 92 and 140 in portrait, where the buttons and the gaps between them are
    // larger.
    for (const Case& c : {Case{"android", 1920, 1080, 33, ""}, Case{"android", 720, 1280, 44, "fat/"}}) {
        SCOPED_TRACE(c.folder);
        kv::Game& g = startAt(c.target, c.w, c.h);
        kv::Wnd* w = g.questsmc;
        w->addX();
        const kv::Layout& L = g.layout;
        EXPECT_NEAR(w->xtxt->x, L.wndX / 2 - c.closeFromEdge * L.scale, 1e-9);
        EXPECT_DOUBLE_EQ(w->xtxt->y, L.wndTitleY);
        auto img = std::dynamic_pointer_cast<kv::Image>(w->xtxt);
        ASSERT_TRUE(img && img->data()) << "the close button's picture is missing";
        EXPECT_EQ(img->data()->name(), std::string("image/gui/") + c.folder + "kv_x.png");
        // An empty folder begins with the terminating zero, which counts as false and picks the
        // narrow step.
        double step = c.folder[0] ? 48 : 32;
        w->addO([] {}, {"kv_red_up.png", "kv_red_down.png"}, [] { return false; });
        w->addBtn3([] {}, {"kv_red_up.png", "kv_red_down.png"}, [] { return false; });
        EXPECT_NEAR(w->otxt->x - w->xtxt->x, -step * L.scale, 1e-9);
        EXPECT_NEAR(w->btxt3->x - w->otxt->x, -step * L.scale, 1e-9);
    }
}

TEST_F(WndTest, SlotTwoTogglesAndItsTwoKindsReplaceEachOther)
{
    kv::Game& g = startAt("linux", 1280, 720);
    kv::Wnd* w = g.questsmc;
    w->on();
    frames(1);
    bool on = false;
    int acts = 0;
    // The action flips the state and the last function reports it, so after a tap the slot must
    // ask again to show the other picture.
    w->addO([&] { ++acts, on = !on; }, {"kv_red_up.png", "kv_red_down.png"}, [&] { return on; });
    EXPECT_EQ(imageName(w->otxt), "image/gui/kv_red_up.png");
    tapObject(w->otxt);
    EXPECT_EQ(acts, 1);
    EXPECT_EQ(imageName(w->otxt), "image/gui/kv_red_down.png");

    // Held here so that the old slot can still be examined once the window has let go of it.
    auto first = w->otxt;
    int multi = 0;
    // The picture's name is worked out from the count: 0 gives the minus, and 1 after the tap
    // gives the plus.
    auto b = w->addOMulti([&] { ++multi; }, [&] { return multi % 2 ? "kv_red_plus.png" : "kv_red_minus.png"; });
    ASSERT_TRUE(b);
    b->hint = "sort_hint";
    EXPECT_TRUE(first->isRemoved());
    // Counting by name catches an old slot left in the group beside the new one.
    int slot2 = 0;
    for (const auto& c : w->group()->children())
        if (c->name == "wndO") ++slot2;
    EXPECT_EQ(slot2, 1);
    EXPECT_EQ(imageName(w->otxt), "image/gui/kv_red_minus.png");
    tapObject(w->otxt);
    EXPECT_EQ(multi, 1);
    // The replaced slot's action must not run along with the new one.
    EXPECT_EQ(acts, 1);
    EXPECT_EQ(imageName(w->otxt), "image/gui/kv_red_plus.png");
}

TEST_F(WndTest, TitleFrameAndMaskStandWhereTheLayoutSays)
{
    kv::Game& g = startAt("android", 1920, 1080);
    kv::Wnd* w = g.questsmc;
    const kv::Layout& L = g.layout;
    // A key with no text is shown as it stands, so the check does not depend on a language.
    auto [text, plate] = w->addTitle("a_title_key_without_text");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "a_title_key_without_text");
    // The window's own x runs from its middle, so its left edge is at minus half the width.
    EXPECT_DOUBLE_EQ(text->x, -L.wndW / 2 + 16 * L.scale);
    EXPECT_DOUBLE_EQ(text->y, L.wndTitleY);
    ASSERT_TRUE(plate);
    // The plate belongs to the title's group, the one that a new title replaces.
    EXPECT_EQ(plate->parent(), w->dtxt);
    // A second title replaces the first.
    auto old = w->dtxt;
    w->addTitle("another");
    EXPECT_TRUE(old->isRemoved());

    w->addBG();
    ASSERT_TRUE(w->wndbg);
    // The fill lies behind the lists, the border in front of them.
    if (w->bginsd) {
        // Child 0 is drawn first and so lies behind its siblings.
        EXPECT_EQ(w->group()->child(0), w->bginsd);
    }
    // Later children are drawn over earlier ones, so a lower index means further back.
    EXPECT_LT(w->group()->indexOf(w->clip().get()), w->group()->indexOf(w->wndbg.get()));
    double h = w->wndBgH();
    EXPECT_DOUBLE_EQ(h, L._H - L.wndTitleY - 72 * L.scaleS);
    kv::Bounds b = w->wndbg->contentBounds();
    EXPECT_NEAR(b.yMin, L.wndTitleY - 4 * L.scale, 1.5);

    // The mask picture's clear part starts where the lists start, under the title plate, ends
    // where the picture stretched over the body ends (120 of its 123 rows down from the body's
    // top), and is as wide as the window less its inner margins.
    auto clip = w->clip();
    ASSERT_TRUE(clip->mask());
    EXPECT_NEAR(clip->maskX, 0, 1e-6);
    auto box = clip->clipBox();
    ASSERT_TRUE(box);
    // The top of the lists is a fixed distance below the title's line and does not depend on the
    // body's height.
    EXPECT_DOUBLE_EQ(w->listTop(), L.wndTitleY + L.wndTitleD);
    EXPECT_NEAR(box->yMin, w->listTop(), 1e-6);
    EXPECT_GE(box->yMin, plate->contentBounds().yMax - 1e-6);
    // The clear part's bottom does stretch with the body: for a height of 1230 each picture row
    // covers 10, so it ends 1200 below the body's top.
    EXPECT_NEAR(box->yMax, L.wndTitleY - L.scale + 120 * h / 123, 1e-6);
    // The inner margins are taken off the whole width and the rest is halved, which keeps the
    // clear part centred on the window's x.
    EXPECT_NEAR(box->xMin, -(L.wndW - L.wndInnerW * L.scale) / 2, 1e-6);
    EXPECT_NEAR(box->xMax, (L.wndW - L.wndInnerW * L.scale) / 2, 1e-6);
}

// The first row of a window's list is wholly shown, on a tall screen as on a wide one: the
// clip's dark band under the title must not grow with the body's height.
TEST_F(WndTest, FirstListRowLiesInsideTheClip)
{
    struct Case {
        const char* target;
        double w, h;
    };
    for (const Case& c : {Case{"android", 720, 1280}, Case{"linux", 1280, 720}, Case{"linux", 1920, 1080}}) {
        kv::Game& g = startAt(c.target, c.w, c.h);
        tutorialOff();
        for (kv::Wnd* w : {g.roosmc, g.questsmc, g.rulesmc}) {
            SCOPED_TRACE(std::string(c.target) + " " + std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)) + " " +
                         w->name());
            w->on();
            frames(2);
            ASSERT_TRUE(w->_scrollmc);
            auto list = w->_scrollmc->group;
            ASSERT_GT(list->numChildren(), 0u);
            // The row nearest the top (rows are groups; a list may hold plain markers too).
            kv::Bounds first;
            for (const auto& row : list->children()) {
                // Hidden rows are passed over, since their place says nothing about what the
                // player sees.
                if (!row->isVisible || row->kind() != kv::DisplayKind::Group) continue;
                kv::Bounds b = row->contentBounds();
                // Empty bounds stand for no row found yet, so the first usable row is taken
                // whatever its top; after that a row must lie higher to replace it.
                if (!b.empty() && (first.empty() || b.yMin < first.yMin)) first = b;
            }
            ASSERT_FALSE(first.empty());
            auto box = w->clip()->clipBox();
            ASSERT_TRUE(box);
            // The clip's box is in its own coordinates and the rows' bounds are in the content's,
            // so both corners are converted before they are compared.
            kv::Point top = w->clip()->localToContent(box->xMin, box->yMin);
            kv::Point bottom = w->clip()->localToContent(box->xMax, box->yMax);
            EXPECT_GE(first.yMin, top.y - 0.5);
            EXPECT_LE(first.yMax, bottom.y + 0.5);
            EXPECT_GE(first.xMin, top.x - 0.5);
            EXPECT_LE(first.xMax, bottom.x + 0.5);
            // Closed again so that the next window is measured on its own.
            w->off();
        }
    }
}

// ---- Scrollbar ----------------------------------------------------------------------------------

TEST_F(WndTest, ScrollbarOnlyWithTheSettingAndAList)
{
    for (bool bar : {false, true}) {
        SCOPED_TRACE(bar);
        writeSettings(json{{"scrollbarBol", bar}});
        kv::Game& g = startAt("linux", 1280, 720);
        // A window of no module, so no list of its own is there yet.
        kv::Wnd* w = g.newWnd("probe");
        g.resizeHandler();
        w->resizeMask();
        // Without a list the scrollbar stays empty even when the setting is on.
        EXPECT_EQ(w->scrollbar()->numChildren(), 0u);
        EXPECT_FALSE(w->_scrolltop);
        auto a = listOf(w, 2000);
        EXPECT_EQ(w->scrollbar()->numChildren() > 0, bar);
        EXPECT_EQ(static_cast<bool>(w->_scrolltop), bar);
        // Keeping the old thumb alive makes the later comparison sound: a new object cannot take
        // the address of one that still exists. It is null when the setting is off.
        auto thumb = w->_scrolltop;
        auto b = listOf(w, 100);
        // The list added last becomes the one the window scrolls, and the thumb is built anew for
        // it.
        EXPECT_EQ(w->_scrollmc, b);
        if (bar) {
            EXPECT_TRUE(thumb->isRemoved());
            ASSERT_TRUE(w->_scrolltop);
            EXPECT_NE(w->_scrolltop, thumb);
        }
    }
}

TEST_F(WndTest, ThumbStandsAtTheTopOfAListThatCannotScroll)
{
    kv::Wnd* w = scrollbarWindow();
    const kv::Layout& L = game().layout;
    double sw = 40 * L.scale;
    // The thumb's y is its middle, so at the top of the track it stands half its own size below
    // the track's start.
    double top = L.wndTitleY + L.wndTitleD + sw / 2;
    double B = w->wndBgH();
    // A list may be 60 scaled units taller than the body before it can scroll. The last height
    // hits that limit exactly, where the range is 0 and a plain division for the thumb's place
    // would not be finite.
    for (double h : {0.0, B / 2, B + 30 * L.scale, B + 60 * L.scale}) {
        SCOPED_TRACE(h);
        auto l = listOf(w, h);
        frames(1);
        w->refreshScroll();
        ASSERT_TRUE(w->_scrolltop);
        EXPECT_TRUE(std::isfinite(w->_scrolltop->y));
        EXPECT_DOUBLE_EQ(w->_scrolltop->y, top);
        l->group->isVisible = false;
    }
    // A list scrolled half its range: the thumb stands half-way down the track.
    auto l = listOf(w, B + 460 * L.scale);
    l->setY(-200 * L.scale);
    w->refreshScroll();
    // The thumb's middle travels the track's length less the thumb's own size, here half of that.
    EXPECT_NEAR(w->_scrolltop->y, top + (w->wndScrollH() - sw) * 0.5, 1e-9);
}

TEST_F(WndTest, DraggingTheThumbPastTheTrackStopsAtItsEnd)
{
    kv::Wnd* w = scrollbarWindow();
    const kv::Layout& L = game().layout;
    double sw = 40 * L.scale;
    double start = L.wndTitleY + L.wndTitleD + sw / 2;
    auto l = listOf(w, w->wndBgH() + 1000 * L.scale);
    frames(1);
    auto thumb = w->_scrolltop;
    ASSERT_TRUE(thumb);
    kv::Point c = thumb->localToContent(0, 0);

    touch(kv::TouchPhase::began, c.x, c.y);
    // The press alone must start the drag, before the finger moves.
    ASSERT_TRUE(game().injectScrGUI->dragged());
    // Half-way down the track: the list follows to half its range.
    double half = (w->wndScrollH() - sw) / 2;
    // The finger also strays 30 sideways, to show that only its vertical movement counts.
    touch(kv::TouchPhase::moved, c.x + 30, c.y + half);
    // The thumb's x is relative to the window, the touch is not, so the window's x is taken off.
    EXPECT_DOUBLE_EQ(thumb->x, c.x - w->x()); // locked across
    // With 1000 scaled units beyond the body the list's lowest place is -940 of them, so half-way
    // is -470.
    EXPECT_NEAR(l->y(), 0.5 * (w->wndBgH() - l->h + 60 * L.scale), 1e-6);
    // Far past the end: the thumb stops there and the drag ends.
    touch(kv::TouchPhase::moved, c.x, c.y + 5000);
    EXPECT_DOUBLE_EQ(thumb->y, std::round(start + w->wndScrollH() - sw));
    // The drag is over although the finger has not lifted, so the move and the release below must
    // leave the thumb where it is.
    EXPECT_FALSE(game().injectScrGUI->dragged());
    EXPECT_FALSE(game().injectScrGUI->touchLive());
    double y = thumb->y;
    touch(kv::TouchPhase::moved, c.x, c.y);
    touch(kv::TouchPhase::ended, c.x, c.y);
    EXPECT_DOUBLE_EQ(thumb->y, y);
    frames(1);
    // The list stands on its exact limit, although the thumb's own place was rounded.
    EXPECT_NEAR(l->y(), w->wndBgH() - l->h + 60 * L.scale, 1e-6);
}

// ---- Native text field ----------------------------------------------------------------------------

TEST_F(WndTest, NativeTextFollowsItsWindowAndReportsOnce)
{
    kv::Game& g = startAt("linux", 1280, 720);
    kv::Wnd* w = g.questsmc;
    w->on();
    frames(1);
    std::vector<std::string> reports;
    auto field = w->newNativeText(10, 200, 200, 40, [&](const std::string& t) { reports.push_back(t); });
    ASSERT_EQ(w->nativetxt, field);
    frames(1);
    // The field's own x is not relative to the window, so the window's x is added to the 10 it was
    // given and must be added again whenever the window moves.
    EXPECT_DOUBLE_EQ(field->field().x(), w->x() + 10);
    EXPECT_DOUBLE_EQ(field->field().y(), 200);

    // A tap on it gives it the keys.
    touch(kv::TouchPhase::began, w->x() + 10, 200);
    touch(kv::TouchPhase::ended, w->x() + 10, 200);
    // Typed text goes to the field that has the focus, so this must hold before the text is sent.
    ASSERT_EQ(g.input().focusedField(), field->fieldPtr());
    g.input().push(kv::TextInputEvent{"Brann"});
    frames(1);
    EXPECT_EQ(field->text(), "Brann");

    // The closed window is parked off screen; its field goes with it.
    w->off();
    frames(2);
    // A closed window stands at twice the layout's width. With a width of 1280 the field is then
    // at 2570, where it cannot cover the game.
    EXPECT_DOUBLE_EQ(field->field().x(), 2 * g.layout.W + 10);
    w->on();
    frames(1);

    // Submitted, then the focus leaves: one report, and the field is gone.
    g.input().push(kv::KeyEvent{kv::KeyPhase::down, "enter", false});
    frames(1);
    // The tap away from the field is a second occasion to report, after the enter key. It must not
    // add another entry.
    touch(kv::TouchPhase::began, 5, 700);
    touch(kv::TouchPhase::ended, 5, 700);
    EXPECT_EQ(reports, std::vector<std::string>{"Brann"});
    EXPECT_FALSE(w->nativetxt);
    EXPECT_TRUE(field->removed());
    EXPECT_TRUE(field->view()->isRemoved());

    // removeMe cancels without a report.
    auto other = w->newNativeText(0, 300, 200, 40, [&](const std::string& t) { reports.push_back("x" + t); });
    other->focus();
    // The field is removed while it has the focus, so the enter key that follows must find nothing
    // to submit.
    other->removeMe();
    g.input().push(kv::KeyEvent{kv::KeyPhase::down, "enter", false});
    frames(1);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_FALSE(w->nativetxt);
}

// ---- The player opens and closes windows --------------------------------------------------------

TEST_F(WndTest, PlayerClosesWindowsWithTheirTitleButtonsInColumns)
{
    kv::Game& g = startAt("linux", 1280, 720);
    g.roosmc->on();
    g.questsmc->on();
    g.invmc->on();
    frames(1);
    ASSERT_EQ(openWindows().size(), 3u);
    // Each bare window drew its frame and close button.
    for (kv::Wnd* w : openWindows()) {
        ASSERT_TRUE(w->xtxt) << w->name();
        ASSERT_TRUE(w->wndbg) << w->name();
    }
    // A window's x is its middle. The columns are 320 wide, so their middles are 160, 480 and 800,
    // and the quests window is the second.
    EXPECT_DOUBLE_EQ(g.questsmc->x(), 480);
    tapObject(g.roosmc->xtxt);
    EXPECT_FALSE(g.roosmc->isVisible());
    frames(1);
    // The others move one column to the left.
    EXPECT_DOUBLE_EQ(g.questsmc->x(), 160);
    EXPECT_DOUBLE_EQ(g.invmc->x(), 480);

    // The headless runner's taps go through the same path.
    g.links["invmc_close"] = g.invmc->xtxt;
    kv::HeadlessRunner runner(g, 1280, 720);
    auto script = kv::parseScript("tap invmc_close\nframes 1\n");
    ASSERT_FALSE(script.error);
    // A command that fails returns false, and the runner then holds the reason.
    for (const auto& c : script.commands) ASSERT_TRUE(runner.run(c)) << runner.error();
    EXPECT_FALSE(g.invmc->isVisible());
    EXPECT_EQ(openWindows(), std::vector<kv::Wnd*>{g.questsmc});
}

TEST_F(WndTest, PlayerClosesTheOneWindowInPortrait)
{
    kv::Game& g = startAt("android", 720, 1280);
    g.questsmc->on();
    g.roosmc->on();
    frames(1);
    // Opening the second window closed the first, as this screen has room for one.
    ASSERT_EQ(openWindows(), std::vector<kv::Wnd*>{g.roosmc});
    EXPECT_DOUBLE_EQ(g.roosmc->x(), 360);
    tapObject(g.roosmc->xtxt);
    EXPECT_TRUE(openWindows().empty());
}

TEST_F(WndTest, TitleButtonsAreInertUnderAModalOverlay)
{
    kv::Game& g = startAt("linux", 1280, 720);
    g.roosmc->on();
    frames(1);
    auto overlay = kv::Group::make();
    g.mainGroup.view->insert(overlay);
    g.mainGroup.wnd = overlay;
    // The tap lands on the button's place but must do nothing while an overlay is registered as
    // the open one.
    tapObject(g.roosmc->xtxt);
    EXPECT_TRUE(g.roosmc->isVisible());
    // The overlay itself stays in the view; clearing the pointer is enough to make the buttons
    // live again.
    g.mainGroup.wnd.reset();
    tapObject(g.roosmc->xtxt);
    EXPECT_FALSE(g.roosmc->isVisible());
}

// Screenshots for looking at: set KV_SHOT_DIR to write them.
TEST_F(WndTest, Screenshots)
{
    // Set KV_SHOT_DIR to keep the pictures and look at them.
    kvtest::TempDir tmp("kv-shots");
    const std::string dir = kvtest::shotDir(tmp).string();
    {
        kv::Game& g = startAt("linux", 1280, 720);
        for (kv::Wnd* w : {g.roosmc, g.questsmc}) {
            w->on();
            w->addTitle(w->name());
            auto l = w->addScrollableGroup();
        }
        kv::HeadlessRunner runner(g, 1280, 720);
        auto script = kv::parseScript(std::string("frames 2\nscreenshot ") + dir + "/wnd_columns.png\n");
        for (const auto& c : script.commands) ASSERT_TRUE(runner.run(c)) << runner.error();
        // The picture must have the size the runner was given, which shows that the whole screen
        // was drawn.
        EXPECT_EQ(kvtest::pngSize(dir + "/wnd_columns.png"), (std::pair<int, int>{1280, 720}));
    }
    {
        kv::Game& g = startAt("android", 720, 1280);
        g.questsmc->on();
        g.questsmc->addTitle("questsmc");
        g.questsmc->addO([] {}, {"kv_red_up.png", "kv_red_down.png"}, [] { return false; });
        kv::HeadlessRunner runner(g, 720, 1280);
        auto script = kv::parseScript(std::string("frames 2\nscreenshot ") + dir + "/wnd_portrait.png\n");
        for (const auto& c : script.commands) ASSERT_TRUE(runner.run(c)) << runner.error();
        EXPECT_EQ(kvtest::pngSize(dir + "/wnd_portrait.png"), (std::pair<int, int>{720, 1280}));
    }
}

} // namespace
