// What covers the screen takes the player's input: nothing beneath the loading box or a modal box
// answers, only the front one of two stacked boxes does, a cancelled touch leaves nothing lit,
// a locked building's info box never stacks on another box, and windows keep their content
// between openings unless they ask for a rebuild.
#include "platform/display/Shapes.h"
#include "support/GameFixture.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/modalBox.h"
#include "toolkit/ostrelLoading.h"

using namespace kv;

namespace {

class OverlayInput : public kvtest::GameFixture {
protected:
    void SetUp() override
    {
        startPlaying();
        layer = Group::make();
        game().mainGroup.view->insert(layer);
    }
    // An ordinary 100 x 40 button centred at (x, y), counting its actions.
    BtnPtr button(double x, double y)
    {
        auto r = Rect::make(100, 40);
        r->setPosition(x, y);
        layer->insert(r);
        auto b = iniBtn(game(), r);
        b->act = [this] { ++acts; };
        return b;
    }
    static Point centre(const BtnPtr& b) { return b->object()->localToContent(0, 0); }
    void tap(const BtnPtr& b) { tapAt(centre(b).x, centre(b).y); }
    void key(const std::string& name)
    {
        game().input().push(KeyEvent{KeyPhase::down, name, false});
        frames(1);
        game().input().push(KeyEvent{KeyPhase::up, name, false});
        frames(1);
    }
    void touch(TouchPhase p, double x, double y)
    {
        game().input().push(TouchEvent{p, x, y, 0});
        frames(1);
    }
    std::shared_ptr<SquareBox> box(std::function<void()> actOk = nullptr)
    {
        return game().modalBox->showSquareWnd("Title", {"a line"}, std::nullopt, std::move(actOk));
    }

    std::shared_ptr<Group> layer;
    int acts = 0;
};

TEST_F(OverlayInput, NothingBeneathTheLoadingBoxOrItsNoticeAnswers)
{
    auto& g = game();
    auto b = button(640, 360);
    g.questsmc->on();
    g.show_loading(1000, 200);
    frames(2); // still fading in
    tap(b);
    frames(30);
    EXPECT_EQ(acts, 0) << "a tap through the loading box";
    frames(70); // the time-out: the notice shows
    ASSERT_TRUE(g.ostrelLoading->loading_wnd() && g.ostrelLoading->loading_wnd()->notice);
    key("escape");
    EXPECT_TRUE(g.questsmc->isVisible()) << "escape closes the notice only";
    EXPECT_TRUE(g.ostrelLoading->loading_wnd()->closing);
    frames(30);
    EXPECT_FALSE(g.ostrelLoading->loading_wnd());

    // The tap that closes a notice is no press on the button under it.
    g.show_loading(100, 0);
    frames(10);
    ASSERT_TRUE(g.ostrelLoading->loading_wnd()->notice);
    tap(b);
    EXPECT_TRUE(g.ostrelLoading->loading_wnd()->closing);
    frames(30);
    EXPECT_EQ(acts, 0);
    tap(b);
    EXPECT_EQ(acts, 1) << "once the box is gone the button answers again";
}

TEST_F(OverlayInput, OnlyTheFrontBoxOfTwoAnswersAndTheLowerOneKeepsTheScreenModal)
{
    auto& g = game();
    auto plain = button(100, 600);
    int lowerOk = 0, upperOk = 0;
    auto lower = box([&] { ++lowerOk; });
    auto upper = game().modalBox->showSquareWnd("Title", {"a line"}, SquareWndOptions{}, nullptr);
    std::weak_ptr<SquareBox> weakUpper = upper;
    upper->okBtn->act = [&, weakUpper] {
        ++upperOk;
        if (auto u = weakUpper.lock()) u->closeMe();
    };
    // The lower box's OK sits in the middle of the upper frame, between its two buttons.
    tap(lower->okBtn);
    EXPECT_EQ(lowerOk, 0) << "a tap on the upper frame reached the lower OK";
    EXPECT_TRUE(upper->isOpen() && lower->isOpen());
    EXPECT_FALSE(upper->armed() || lower->armed());
    tap(upper->okBtn);
    EXPECT_EQ(upperOk, 1);
    ASSERT_FALSE(upper->isOpen());
    EXPECT_EQ(g.mainGroup.wnd.lock(), lower->view) << "wnd goes back to the box that still shows";
    tap(plain);
    EXPECT_EQ(acts, 0) << "an ordinary button under a box";
    tap(lower->okBtn);
    EXPECT_EQ(lowerOk, 1);
    EXPECT_TRUE(g.mainGroup.wnd.expired());
    tap(plain);
    EXPECT_EQ(acts, 1);
}

TEST_F(OverlayInput, ACancelledTouchRunsNothingAndUnlightsTheButtonItLit)
{
    auto b = button(300, 300);
    touch(TouchPhase::began, 300, 300);
    EXPECT_TRUE(b->_selected);
    touch(TouchPhase::cancelled, 300, 300);
    EXPECT_FALSE(b->_selected);
    EXPECT_EQ(acts, 0);
    // The next touch works as ever.
    tap(b);
    EXPECT_EQ(acts, 1);
}

TEST_F(OverlayInput, ALockedBuildingClosesAnOpenBoxBeforeItsInfoBox)
{
    auto& g = game();
    auto first = box();
    auto it = g.links.find("bot_castle");
    ASSERT_NE(it, g.links.end());
    Point p = it->second.lock()->localToContent(0, 0);
    tapAt(p.x, p.y);
    auto open = g.modalBox->openBoxes();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_NE(open[0], first);
    EXPECT_FALSE(first->isOpen());
}

TEST_F(OverlayInput, AWindowWithoutOnHandlerKeepsItsContentBetweenOpenings)
{
    auto& g = game();
    Wnd* w = g.newWnd("keeper");
    int builds = 0;
    w->refresh = [&, w] {
        ++builds;
        w->addBG();
        w->clip()->insert(Rect::make(10, 10));
    };
    w->off();
    g.resizeHandler();
    w->on();
    EXPECT_EQ(builds, 1) << "drawn as it first opens";
    // What the player did in it stays.
    auto mark = Rect::make(5, 5);
    w->clip()->insert(mark);
    w->off();
    w->on();
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(mark->isRemoved());
    // A window with onHandler gets what it asks for.
    int handled = 0;
    w->onHandler = [&](const json&) { ++handled; };
    w->off();
    w->on();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(builds, 1);
    // Closed through a change of layout, the window is drawn anew at the next opening.
    w->onHandler = nullptr;
    w->off();
    g.input().push(ResizeEvent{800, 1280});
    frames(1);
    w->on();
    EXPECT_EQ(builds, 2);
}

} // namespace
