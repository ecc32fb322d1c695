// The hint bar: owners, fitting, rebuilding, and the pointer's hover hints reaching it.
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "support/GameFixture.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/modalBox.h"
#include "toolkit/ostrelHints.h"

using namespace kv;

namespace {

class HintTest : public kvtest::GameFixture {
protected:
    void SetUp() override
    {
        startGame();
        frames(40);
    }
    OstrelHints& hints() { return *game().ostrelHints; }
};

} // namespace

TEST_F(HintTest, OwnersDecideWhoMayHideTheBar)
{
    hints().addHint(""); // no text: nothing at all
    EXPECT_FALSE(hints().tfHint());

    // The language list shows a name with no owner; a hover's removal leaves it alone.
    hints().addHint("Deutsch");
    EXPECT_TRUE(hints().shown());
    hints().removeHint("map");
    EXPECT_TRUE(hints().shown());
    hints().removeHint();
    EXPECT_FALSE(hints().shown());
    EXPECT_FALSE(hints().dark_mc()->isVisible);

    hints().addHint("Damage", "map");
    EXPECT_EQ(hints().tfHint()->text(), "Damage");
    hints().removeHint("language");
    EXPECT_TRUE(hints().shown());
    hints().removeHint("map");
    EXPECT_FALSE(hints().shown());
    EXPECT_EQ(hints().builds(), 1) << "one text and one strip, reused";
}

TEST_F(HintTest, LongHintsShrinkToTheScreenAndTheNextOneStartsFullSizeAgain)
{
    const Layout& l = game().layout;
    hints().addHint(std::string(300, 'm'), "map");
    EXPECT_LT(hints().tfHint()->size(), 24 * l.scale);
    EXPECT_LE(hints().tfHint()->width(), l._W - 20 * l.scale);
    hints().addHint("short", "map");
    EXPECT_DOUBLE_EQ(hints().tfHint()->size(), 24 * l.scale);
    // Its lower edge on the bottom of the screen, the strip 28 x scale high behind it.
    auto t = hints().tfHint();
    EXPECT_NEAR(t->y + t->height() / 2, l._H, 1e-9);
    EXPECT_DOUBLE_EQ(hints().dark_mc()->height(), 28 * l.scale);
    EXPECT_DOUBLE_EQ(hints().dark_mc()->width(), l._W);
}

TEST_F(HintTest, BarStandsOnTopOfMainGroupAndIsRebuiltForANewScreenHeight)
{
    auto box = game().modalBox->showSquareWnd("Title", {"line"});
    hints().addHint("over the box", "map");
    EXPECT_EQ(game().mainGroup.view->children().back(), hints().hintGroup());

    game().input().push(ResizeEvent{1280, 800});
    frames(1);
    EXPECT_FALSE(hints().tfHint()) << "the layout pass drops the drawing";
    hints().addHint("again", "map");
    EXPECT_EQ(hints().builds(), 2);
    EXPECT_NEAR(hints().tfHint()->y + hints().tfHint()->height() / 2, 800, 1e-9);
}

TEST_F(HintTest, HoveringAButtonWithAHintShowsItOnTheBar)
{
    // Desktop target: the mouse alone lights buttons.
    auto r = Rect::make(400, 300, 100, 60);
    game().mainGroup.view->insert(r);
    auto b = iniBtn(game(), r);
    b->hint = "Opens the tavern";
    MouseEvent m;
    m.x = 400;
    m.y = 300;
    game().input().push(m);
    frames(2);
    ASSERT_TRUE(hints().tfHint());
    EXPECT_TRUE(hints().shown());
    EXPECT_EQ(hints().tfHint()->text(), "Opens the tavern");
    EXPECT_EQ(hints().utype(), "map");
    m.x = 900;
    game().input().push(m);
    frames(2);
    EXPECT_FALSE(hints().shown());
}
