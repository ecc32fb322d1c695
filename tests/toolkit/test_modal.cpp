// The modal box: its kinds and measures, the backdrop's arm-then-close, closeMe and `wnd`, and
// how it behaves under a player's taps, keys and right clicks.
#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "support/GameFixture.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/modalBox.h"

#include <cmath>

using namespace kv;

namespace {

// Drives the modal box the way a player does, through queued touch, key, mouse and resize events,
// and then reads the box's own state. A test starts a game with `open`, raises a box with `show`
// and keeps the returned pointer, so the box can still be asked whether it is open after it has
// closed. Queued input takes effect only when frames run, so the helpers step a frame after each
// event. The tests share one question besides geometry: which view `mainGroup.wnd` names, since
// that decides what is modal.
class ModalTest : public kvtest::GameFixture {
protected:
    Game& open(const std::string& target = "linux", double w = 1280, double h = 720)
    {
        return startPlaying(target, w, h);
    }
    // `rec` picks the kind of box: without it there is a single OK button that runs `actOk`, with
    // it there are Cancel and a confirm button that runs `rec->act`.
    std::shared_ptr<SquareBox> show(const std::vector<std::string>& lines,
                                    std::optional<SquareWndOptions> rec = std::nullopt,
                                    std::function<void()> actOk = nullptr)
    {
        return game().modalBox->showSquareWnd("Title", lines, std::move(rec), std::move(actOk));
    }
    // Asks the button for its present place instead of computing it from the layout, so a tap
    // still lands after a resize has moved the box.
    static Point centre(const BtnPtr& b) { return b->object()->localToContent(0, 0); }
    void tap(const BtnPtr& b)
    {
        Point p = centre(b);
        tapAt(p.x, p.y);
    }
    // Down and up go in separate frames, so the game sees a key held for one frame and then
    // released.
    void key(const std::string& name)
    {
        game().input().push(KeyEvent{KeyPhase::down, name, false});
        frames(1);
        game().input().push(KeyEvent{KeyPhase::up, name, false});
        frames(1);
    }
    // `wnd` does not own the view, so it has to be locked before comparing; once the view is gone
    // the lock gives null and the answer is false.
    bool wndIs(const std::shared_ptr<SquareBox>& b) { return game().mainGroup.wnd.lock() == b->view; }
    std::string label(const BtnPtr& b)
    {
        auto g = std::static_pointer_cast<Group>(b->object());
        std::string last;
        // Children are walked from back to front, so the last text found is the topmost one.
        for (const auto& c : g->children())
            if (c->kind() == DisplayKind::Text) last = std::static_pointer_cast<Text>(c)->text();
        return last; // the label stands in front of its outline copies
    }
};

} // namespace

TEST_F(ModalTest, MeasuresFollowTheScreenAndTheNumberOfLines)
{
    struct Case {
        const char* name;
        const char* target;
        double W, H;
        std::vector<std::string> lines;
        double scale;
    };
    const Case cases[] = {
        {"desktop, no lines", "linux", 1280, 720, {}, 1},
        {"desktop, two lines", "linux", 1280, 720, {"one", "two"}, 1},
        {"phone at scale 170/110, rating prompt", "android", 1920, 1080, {"Rate us", "", "", "", "", ""}, 170.0 / 110},
        {"portrait phone, many lines", "android", 720, 1280, std::vector<std::string>(30, "line"), 170.0 / 110},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.target, c.W, c.H);
        const Layout& l = game().layout;
        const double s = l.scale, n = double(c.lines.size());
        EXPECT_DOUBLE_EQ(s, c.scale);
        auto b = show(c.lines);
        // The width is the screen's short side less 80 x scale; the height grows by 26 x scale a
        // line until it reaches the width less 120 x scale. With a short side of 720 at scale 1
        // that is 640 wide, and 100 high for no lines or 152 for two. Thirty lines on the portrait
        // phone would need about 1360 but stop at about 411, so that case covers the cap.
        const double L = std::min(l.W, l.H) - 80 * s;
        EXPECT_DOUBLE_EQ(b->w, L);
        EXPECT_DOUBLE_EQ(b->h, std::min(L - 120 * s, n * 26 * s + 100 * s));
        EXPECT_DOUBLE_EQ(b->frame->view->x, l._W / 2);
        EXPECT_DOUBLE_EQ(b->frame->view->y, l._H / 2);
        ASSERT_EQ(b->lines.size(), c.lines.size());
        for (size_t i = 0; i < b->lines.size(); ++i) {
            EXPECT_DOUBLE_EQ(b->lines[i]->x, l.W / 2);
            // This reduces to i - n/2 rows from the centre: of two lines, the first sits 26 above
            // it and the second right on it.
            EXPECT_NEAR(b->lines[i]->y, l._H / 2 + 26 * s * (double(i + 1) - n / 2 - 1), 1e-9);
            EXPECT_EQ(b->lines[i]->text(), c.lines[i]);
        }
        // One OK button in the middle, 30 x scale above the frame's lower edge.
        EXPECT_FALSE(b->cancelBtn);
        Point ok = centre(b->okBtn);
        EXPECT_NEAR(ok.x, l._W / 2, 1e-9);
        EXPECT_NEAR(ok.y, l._H / 2 + b->h / 2 - 30 * s, 1e-9);
        EXPECT_NEAR(b->okBtn->w, 114 * s, 1e-9);
        EXPECT_NEAR(b->okBtn->h, 30 * s, 1e-9);
        // A check by plain number, independent of the formula above: the first of six lines is
        // three rows of 26 above the centre.
        if (n == 6) {
            EXPECT_NEAR(b->lines[0]->y, l._H / 2 - 78 * s, 1e-9);
        }
        b->closeMe();
    }
}

TEST_F(ModalTest, KindsOfConfirmButton)
{
    open();
    const double s = game().layout.scale;
    const Point c{game().layout._W / 2, game().layout._H / 2};

    auto plain = show({"Sure?"}, SquareWndOptions{});
    ASSERT_TRUE(plain->cancelBtn && plain->okBtn);
    EXPECT_EQ(label(plain->cancelBtn), "Cancel");
    EXPECT_EQ(label(plain->okBtn), "OK");
    EXPECT_NEAR(centre(plain->cancelBtn).x, c.x - 90 * s, 1e-9);
    EXPECT_NEAR(centre(plain->okBtn).x, c.x + 90 * s, 1e-9);
    plain->closeMe();

    // A price replaces the confirm label with the bare number, and `ucost` names the material
    // whose icon stands beside it.
    SquareWndOptions priced;
    priced.price = 3;
    priced.ucost = "diamonds";
    auto price = show({"Pay?"}, priced);
    EXPECT_EQ(label(price->okBtn), "3");
    bool icon = false;
    for (const auto& ch : std::static_pointer_cast<Group>(price->okBtn->object())->children())
        if (ch->kind() == DisplayKind::Image &&
            std::static_pointer_cast<Image>(ch)->data()->name().find("materials/diamonds.png") != std::string::npos)
            icon = true;
    EXPECT_TRUE(icon) << "the price tag shows the currency's icon";
    price->closeMe();

    // Only the own buttons answer while a box is open.
    auto box = show({"x"}, SquareWndOptions{});
    EXPECT_FALSE(box->okBtn->disabled(c.x, c.y));
    EXPECT_FALSE(box->cancelBtn->disabled(c.x, c.y));
}

TEST_F(ModalTest, LinesShareTheSizeAtWhichTheLongestFitsAndLongLabelsWidenButtons)
{
    open();
    const double s = game().layout.scale;
    auto b = show({"short", std::string(200, 'w'), "also short"});
    for (const auto& t : b->lines) EXPECT_DOUBLE_EQ(t->size(), b->lineSize);
    // 20 x scale is the size a line has when nothing forces it smaller; the 200 letters must push
    // all three lines below it, the short ones included.
    EXPECT_LT(b->lineSize, 20 * s);
    EXPECT_LE(b->lines[1]->width(), b->w - 10 * s);
    // One point more and the long line would not have fitted.
    auto probe = game().makeText(std::string(200, 'w'), b->lineSize + 1);
    EXPECT_GT(probe->width(), b->w - 10 * s);
    b->closeMe();

    (*game().language->langObj)["cancel"] = "Cancel this for ever and ever, please";
    (*game().language->langObj)["ok"] = "Fine by me";
    auto wide = show({"x"}, SquareWndOptions{});
    auto labelW = game().makeText("Fine by me", 20 * s)->width();
    // A button is as wide as its label plus 10 x scale, but at least 114 and at most 273.6 x
    // scale. The long Cancel text runs into the upper limit, while OK is sized on its own label.
    EXPECT_NEAR(wide->okBtn->w, std::max(114 * s, std::min(labelW + 10 * s, 273.6 * s)), 1e-9);
    EXPECT_DOUBLE_EQ(wide->cancelBtn->w, 273.6 * s);
}

TEST_F(ModalTest, BackdropArmsThenClosesAndTheFrameDoesNotCount)
{
    open();
    int acted = 0;
    SquareWndOptions rec;
    rec.act = [&] { ++acted; };
    auto b = show({"Leave?"}, rec);
    const double cx = game().layout._W / 2, cy = game().layout._H / 2;

    tapAt(20, 20); // the backdrop
    EXPECT_TRUE(b->isOpen());
    EXPECT_TRUE(b->armed());
    // A tap on the frame neither closes an armed box nor disarms it, as the next outside tap shows
    // by closing it.
    tapAt(cx, cy - 10); // the frame
    EXPECT_TRUE(b->isOpen());
    // However much later the next outside tap comes.
    advance(60000);
    tapAt(game().layout._W - 15, game().layout._H - 15);
    EXPECT_FALSE(b->isOpen());
    EXPECT_FALSE(game().mainGroup.wnd.lock());
    // Leaving by the backdrop counts as declining: the confirm action has not run.
    EXPECT_EQ(acted, 0);

    // The frame alone never arms.
    auto c = show({"Again?"});
    // Both points miss the button: a one-line box is 126 high, so OK is centred 33 below the
    // middle and its top edge is 18 below.
    tapAt(cx + 5, cy);
    tapAt(cx - 5, cy + 5);
    EXPECT_FALSE(c->armed());
    // A touch that begins on the frame and ends outside is no backdrop tap.
    game().input().push(TouchEvent{TouchPhase::began, cx, cy, 0});
    frames(1);
    game().input().push(TouchEvent{TouchPhase::ended, 10, 10, 0});
    frames(1);
    EXPECT_FALSE(c->armed());
}

TEST_F(ModalTest, PlayerTapsThroughBoxesAndOnlyTheBoxButtonsAnswer)
{
    open();
    // An ordinary button under the box, with the default rule.
    auto under = Rect::make(200, 200, 120, 60);
    game().mainGroup.view->insert(under);
    int underActs = 0;
    auto ub = iniBtn(game(), under);
    ub->act = [&] { ++underActs; };
    tapAt(200, 200);
    ASSERT_EQ(underActs, 1) << "the button works without a box";

    int paid = 0;
    SquareWndOptions rec;
    rec.price = 3;
    rec.ucost = "diamonds";
    // Paying is the action's business: the box closes even when it cannot pay.
    rec.act = [&] { paid += game().removeMat("diamonds", 1000) ? 10 : 1; };
    auto b = show({"Buy it?"}, rec);
    // The frame spans x 320 to 960, so this point lies on the backdrop. The tap therefore arms the
    // box but leaves it open; a second one here would close it before OK is tried.
    tapAt(200, 200);
    EXPECT_EQ(underActs, 1) << "a button under the box is inert";
    tap(b->okBtn);
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(b->isOpen());
    EXPECT_FALSE(game().mainGroup.wnd.lock());
    tapAt(200, 200);
    EXPECT_EQ(underActs, 2) << "live again once the box is gone";

    // Cancel only closes.
    auto c = show({"Sure?"}, rec);
    tap(c->cancelBtn);
    EXPECT_FALSE(c->isOpen());
    EXPECT_EQ(paid, 1);

    // The OK box runs actOk, then closes.
    int oks = 0;
    auto d = show({"Done."}, std::nullopt, [&] { ++oks; });
    tap(d->okBtn);
    EXPECT_EQ(oks, 1);
    EXPECT_FALSE(d->isOpen());
}

TEST_F(ModalTest, ClosingAnOlderBoxKeepsTheModalStateOfANewerOverlay)
{
    open();
    std::shared_ptr<SquareBox> second;
    SquareWndOptions rec;
    // The overpay offer's action opens the "not enough" notice before the offer closes.
    rec.act = [&] { second = show({"Not enough"}); };
    auto first = show({"Pay?"}, rec);
    tap(first->okBtn);
    ASSERT_TRUE(second);
    EXPECT_FALSE(first->isOpen());
    EXPECT_TRUE(wndIs(second)) << "the notice is still modal";

    // A box under another: closing the upper one hands wnd to the lower one, which still answers.
    int lowerActs = 0;
    auto lower = show({"lower"}, std::nullopt, [&] { ++lowerActs; });
    auto upper = show({"upper"});
    EXPECT_TRUE(wndIs(upper));
    upper->closeMe();
    EXPECT_TRUE(wndIs(lower));
    EXPECT_TRUE(lower->isOpen());
    upper->closeMe(); // again: nothing more happens
    EXPECT_TRUE(lower->isOpen());
    tap(lower->okBtn);
    EXPECT_EQ(lowerActs, 1);
    EXPECT_FALSE(lower->isOpen());
    // A notice closed long after another overlay took over leaves that overlay's state alone.
    second->closeMe();
    // The local pointer keeps the overlay alive, as `wnd` alone would not; without it the final
    // comparison would have nothing to find.
    auto overlay = Group::make();
    game().mainGroup.wnd = overlay;
    second->closeMe();
    EXPECT_EQ(game().mainGroup.wnd.lock(), overlay);
}

TEST_F(ModalTest, EscapeLeavesTheBoxAndRightClickClosesItFirst)
{
    open();
    game().questsmc->on();
    auto b = show({"Read me"});
    key("escape");
    EXPECT_TRUE(b->isOpen()) << "escape never closes the box";
    EXPECT_TRUE(wndIs(b));
    EXPECT_FALSE(game().questsmc->isVisible()) << "escape reaches the window behind";

    // Escape has just hidden the window, so it is opened again to show that the right click spares
    // it.
    game().questsmc->on();
    MouseEvent m;
    m.x = 30;
    m.y = 30;
    m.isSecondaryButtonDown = true;
    // A right click is a change of button state, so it takes one event with the button down and
    // another with it up. The box was never armed, yet this single click closes it.
    game().input().push(m);
    frames(1);
    m.isSecondaryButtonDown = false;
    game().input().push(m);
    frames(1);
    EXPECT_FALSE(b->isOpen()) << "a right click closes the box first";
    EXPECT_TRUE(game().questsmc->isVisible()) << "and nothing else";
}

TEST_F(ModalTest, TinyWindowsGiveNoNegativeFrame)
{
    // At scale 1 the usual width would be 50 - 80 = -30, so the measures have to stop at zero.
    open("linux", 60, 50);
    auto b = show({"a", "b", "c"}, SquareWndOptions{});
    EXPECT_GE(b->w, 0);
    EXPECT_GE(b->h, 0);
    EXPECT_GE(b->frame->w, 0);
    EXPECT_GE(b->frame->h, 0);
    ASSERT_TRUE(b->okBtn && b->cancelBtn);
    b->closeMe();
    EXPECT_FALSE(b->isOpen());
}

TEST_F(ModalTest, AfterAResizeTheBoxKeepsItsSizeCentredOnScreenOverAWholeBackdrop)
{
    open();
    SquareWndOptions rec;
    int acts = 0;
    rec.act = [&] { ++acts; };
    auto b = show({"stay"}, rec);
    const Bounds before = b->frame->view->contentBounds();
    // The same box goes through all the sizes in turn, so an error left by one would carry into
    // the next. Only 400 x 300 is too small for the 640 wide frame, and only there may the width
    // change.
    struct Case {
        double w, h;
        bool shrinks;
    } cases[] = {{800, 1200, false}, {1920, 1080, false}, {1280, 720, false}, {400, 300, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)));
        game().input().push(ResizeEvent{int(c.w), int(c.h)});
        frames(1);
        ASSERT_TRUE(b->isOpen());
        const Layout& l = game().layout;
        Bounds f = b->frame->view->contentBounds();
        // Compares the offset from the screen's middle, not the bare centre: at 800 wide, a frame
        // that began centred on 640 must now be centred on 400.
        EXPECT_NEAR((f.xMin + f.xMax) / 2, (before.xMin + before.xMax) / 2 - 640 + l._W / 2, 1);
        EXPECT_GE(f.xMin, -0.5);
        EXPECT_LE(f.xMax, l._W + 0.5);
        EXPECT_GE(f.yMin, -0.5);
        EXPECT_LE(f.yMax, l._H + 0.5);
        if (!c.shrinks) EXPECT_NEAR(f.width(), before.width(), 1e-6);
        Bounds d = b->backdrop->contentBounds();
        EXPECT_NEAR(d.xMin, 0, 1e-6);
        EXPECT_NEAR(d.yMin, 0, 1e-6);
        EXPECT_NEAR(d.xMax, l._W, 1e-6);
        EXPECT_NEAR(d.yMax, l._H, 1e-6);
        // The buttons moved with the frame and still answer where they are drawn.
        Bounds ok = b->okBtn->object()->contentBounds();
        EXPECT_TRUE(ok.xMin >= f.xMin && ok.xMax <= f.xMax && ok.yMax <= f.yMax);
    }
    // Growing back after the shrunken case must leave a confirm button that still runs its action
    // exactly once.
    game().input().push(ResizeEvent{1280, 720});
    frames(1);
    tap(b->okBtn);
    EXPECT_EQ(acts, 1);
}
