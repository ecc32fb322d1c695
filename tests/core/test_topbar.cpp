// The top bar, the bottom menu, the effects layer and the badges, as the player meets them: which
// counters show and in what order, one rebuild per frame however often the bar is marked, the
// menu's buttons and their looks, and what a press does under the bank and a modal box.
#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "core/mainFace.h"
#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "support/GameFixture.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/modalBox.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace kv;

namespace {

// Fixture for every test here. A test calls open() first, which starts a playing session for a
// target and window size, and then reads the live objects through face() and game(). Changes to
// counters only mark the top bar, so a test runs at least one frame before it looks at the boxes
// again.
class FaceTest : public kvtest::GameFixture {
protected:
    Game& open(const std::string& target = "linux", double w = 1280, double h = 720)
    {
        return startPlaying(target, w, h);
    }
    // Expected sizes are written as a number times s(), so they hold at whatever scale the layout
    // picked. It is read anew on each call and follows a later open() with another window size.
    double s() { return game().layout.scale; }
    MainFace& face() { return game().face; }
    // Copies the ids in box order, so the list stays as it was when the bar is rebuilt later.
    std::vector<std::string> boxIds()
    {
        std::vector<std::string> ids;
        for (const auto& b : game().facemc.boxes) ids.push_back(b.id);
        return ids;
    }
    // The tags in the order the menu holds its buttons, which is also their order from left to
    // right.
    std::vector<std::string> botTags()
    {
        std::vector<std::string> tags;
        for (const auto& i : face().items()) tags.push_back(i->tag);
        return tags;
    }
    // A tap on the control registered under name, at its centre.
    void tapLink(const std::string& name)
    {
        // The registry holds weak pointers, so a name can outlive its control; hence the lookup,
        // the lock and the visibility check before the tap. A failed ASSERT leaves this helper
        // only, and the calling test carries on with the failure recorded.
        auto it = game().links.find(name);
        ASSERT_NE(it, game().links.end()) << name;
        auto obj = it->second.lock();
        ASSERT_TRUE(obj && obj->visibleInTree()) << name;
        // The middle of the bounds is used because a control's own origin need not be its centre.
        Bounds b = obj->contentBounds();
        tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // Reads a button's look from its frame: the intensity of the first child that carries a
    // brightness effect. The tests expect -0.2 for a closed window and 0.35 for an open one.
    double frameBrightness(const BotItem& item)
    {
        for (const auto& c : item.frame->view->children())
            if (c->effect().kind == EffectKind::Brightness) return c->effect().intensity;
        // NaN compares false with everything, so a frame without the effect fails EXPECT_NEAR
        // instead of passing as some ordinary brightness.
        return NAN;
    }
};

// ---- Top bar ------------------------------------------------------------------------------------------

TEST_F(FaceTest, NewGameCountersAndTheirBoxes)
{
    open();
    using V = std::vector<std::string>;
    EXPECT_EQ(boxIds(), (V{"money", "diamonds", "potion", "fullscreen"}));
    // This reference serves only until the next frame. After a rebuild the checks index the list
    // again, since the entries may have been replaced.
    const auto& money = game().facemc.boxes[0];
    EXPECT_EQ(money.text->text(), "500 +");
    EXPECT_DOUBLE_EQ(money.w, 109 * s());
    EXPECT_EQ(game().facemc.boxes[1].text->text(), "10");
    EXPECT_EQ(game().facemc.boxes[2].text->text(), "0");
    EXPECT_TRUE(game().links.count("top_money"));
    EXPECT_TRUE(game().links.count("top_potion"));

    // Pine goes from none to some, so its box has to appear, and it lands at index 3, ahead of the
    // full-screen box, which stays last.
    game().addMat("pine", 3);
    frames(1);
    EXPECT_EQ(boxIds(), (V{"money", "diamonds", "potion", "pine", "fullscreen"}));
    EXPECT_EQ(game().facemc.boxes[3].text->text(), "3");

    // Side by side from the row's left edge, and the row centred while it fits.
    const auto& boxes = game().facemc.boxes;
    // A running left edge in the row's own coordinates. A box's x is its centre, so at scale 1 the
    // money box, 109 wide, is centred at 54.5 and the next box must start at 109.
    double edge = 0;
    // The bound i + 1 leaves out the last box, full screen, which stands apart from the row, and
    // it does not wrap round if the list is empty.
    for (size_t i = 0; i + 1 < boxes.size(); ++i) {
        EXPECT_NEAR(boxes[i].view->x - boxes[i].w / 2, edge, 1e-9) << boxes[i].id;
        EXPECT_NEAR(boxes[i].view->y, 28 * s(), 1e-9);
        edge += boxes[i].w;
    }
    // After the loop edge is the sum of the counter widths, so the row's width excludes the
    // full-screen box. Starting at half the window less half that sum leaves equal margins on both
    // sides.
    EXPECT_NEAR(game().facemc.rowWidth, edge, 1e-9);
    EXPECT_NEAR(game().facemc.row->x, game().layout.W / 2 - edge / 2, 1e-9);
    // Icon and value stand 3 x scale in from the box's left and right edges.
    for (size_t i = 0; i + 1 < boxes.size(); ++i) {
        // Both bounds are in the same coordinates, so the row's own offset cancels out of the
        // comparison.
        Bounds box = boxes[i].frame->view->contentBounds();
        EXPECT_NEAR(boxes[i].text->contentBounds().xMax, box.xMax - 3 * s(), 0.5) << boxes[i].id;
        // A box may come without an icon, and then just its text is checked.
        if (boxes[i].icon) EXPECT_NEAR(boxes[i].icon->contentBounds().xMin, box.xMin + 3 * s(), 0.5) << boxes[i].id;
    }
}

TEST_F(FaceTest, PortraitShowsMoneyDiamondsAndPotionsOnly)
{
    open("android", 720, 1280);
    // Pine and honor both get amounts that would give them a box in the landscape layout, so their
    // absence below comes from the one-column mode and not from a zero.
    game().addMat("pine", 3);
    game().addMat("honor", 5);
    frames(1);
    EXPECT_EQ(boxIds(), (std::vector<std::string>{"money", "diamonds", "potion"}))
        << "one-column mode keeps the bar short; phones have no full-screen box";
}

// Gives every counter the same non-zero amount, so the order of the boxes can come from
// counterIds() alone and not from the values.
TEST_F(FaceTest, EveryCounterInItsOrder)
{
    open();
    for (const auto& id : MainFace::counterIds()) game().setMat(id, 7);
    frames(1);
    auto ids = boxIds();
    // 30 counters and the full-screen box. It is an ASSERT because the next step drops the last
    // entry and compares what is left.
    ASSERT_EQ(ids.size(), 31u);
    ids.pop_back();
    EXPECT_EQ(ids, MainFace::counterIds());
    EXPECT_EQ(MainFace::counterIds().size(), 30u);
    // A zero hides a material again.
    game().setMat("oak", 0);
    frames(1);
    ids = boxIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "oak"), 0);
}

TEST_F(FaceTest, ManyMarksInAFrameCostOneRebuild)
{
    open();
    // Lets the rebuilds caused by the start itself finish, so the number taken next is a steady
    // baseline.
    frames(2);
    const int before = game().facemc.rebuilds();
    frames(3);
    EXPECT_EQ(game().facemc.rebuilds(), before) << "an unmarked bar is not rebuilt";
    // Each round marks the bar by three routes: a material, money and a direct refresh(). That
    // makes 150 marks with no frame between them.
    for (int i = 0; i < 50; ++i) {
        game().addMat("iron", 1);
        game().addMoney(1);
        game().facemc.refresh();
    }
    EXPECT_TRUE(game().facemc.marked());
    EXPECT_EQ(game().facemc.rebuilds(), before) << "marking does not rebuild";
    frames(1);
    EXPECT_EQ(game().facemc.rebuilds(), before + 1);
    EXPECT_FALSE(game().facemc.marked());
    frames(2);
    EXPECT_EQ(game().facemc.rebuilds(), before + 1);
    // 500 from the start plus 50 times 1. The one rebuild therefore shows the amounts as they
    // stood at the frame, not at the first mark.
    EXPECT_EQ(game().facemc.boxes[0].text->text(), "550 +");
}

TEST_F(FaceTest, AWideBarStartsAtTheLeftCanBeDraggedAndSnapsBack)
{
    open();
    // Nine-digit values widen the boxes until the row cannot fit the window.
    for (const auto& id : MainFace::counterIds()) game().setMat(id, 123456789);
    frames(1);
    auto& bar = game().facemc;
    // If the row still fitted it would be centred, and the checks below would be testing the wrong
    // layout.
    ASSERT_GT(bar.rowWidth, game().layout.W);
    // The last box is full screen, so the last counter is the one before it.
    const auto& last = bar.boxes[bar.boxes.size() - 2];
    EXPECT_NEAR(bar.row->x, last.w / 2, 1e-9);

    const double y = 10, x = game().layout.W / 2;
    // Each touch event gets a frame of its own, so the press, the moves and the release are
    // handled one after another.
    game().input().push(TouchEvent{TouchPhase::began, x, y, 0});
    frames(1);
    // Four moves of 25 reach 100 to the left. The release comes at that same spot and adds
    // nothing, which is why the bar must end at exactly -100.
    for (int i = 1; i <= 4; ++i) {
        game().input().push(TouchEvent{TouchPhase::moved, x - 25.0 * i, y, 0});
        frames(1);
    }
    game().input().push(TouchEvent{TouchPhase::ended, x - 100, y, 0});
    frames(1);
    // The drag moves the whole top bar group and not the row inside it.
    EXPECT_NEAR(game().topmc->x, -100, 1e-9);
    // A layout pass puts the dragged bar back at 0, exactly and not just nearly.
    game().resizeHandler();
    EXPECT_EQ(game().topmc->x, 0);
}

TEST_F(FaceTest, MoneyBoxOpensTheBankAndNothingElseDoes)
{
    open();
    std::vector<std::string> pages;
    // Replaces the bank's opening with a recorder, so the test sees which page was asked for and
    // how often.
    face().openBank = [&](const std::string& p) { pages.push_back(p); };
    // Diamonds come first, while the record is still empty; a bank opened by this box would show
    // at once.
    tapLink("top_diamonds");
    EXPECT_TRUE(pages.empty());
    tapLink("top_money");
    EXPECT_EQ(pages, std::vector<std::string>{"money"});
}

TEST_F(FaceTest, FullScreenBoxSwitchesTheWindow)
{
    open();
    std::vector<bool> asked;
    // The stub touches no window: it notes the request and answers true. The game's own
    // full-screen state and the box's picture must then follow.
    game().setFullScreenSwitch([&](bool on) {
        asked.push_back(on);
        return true;
    });
    const auto& box = game().facemc.boxes.back();
    ASSERT_EQ(box.id, "fullscreen");
    // The right edge of this box stands 2 x scale inside the window's right edge, independent of
    // the row.
    EXPECT_NEAR(box.view->x + box.w / 2, game().layout.W - 2 * s(), 1e-9);
    EXPECT_EQ(box.icon->data()->name(), "image/gui/fullscreen.png");
    // The origin of a box's view is its centre, so the point 0, 0 turned into window coordinates
    // is a good place to tap.
    Point c = box.view->localToContent(0, 0);
    tapAt(c.x, c.y);
    EXPECT_EQ(asked, std::vector<bool>{true});
    EXPECT_TRUE(game().system().isFullScreen());
    // Fetched from the list again, because the switch may have rebuilt the bar and replaced the
    // box seen before.
    EXPECT_EQ(game().facemc.boxes.back().icon->data()->name(), "image/gui/fullscreen2.png");
}

// ---- Bottom menu --------------------------------------------------------------------------------------------

TEST_F(FaceTest, NewGameMenuButtonsAndLayout)
{
    open();
    EXPECT_EQ(botTags(), (std::vector<std::string>{"barrack", "castle", "quests", "outland", "crafters",
                                                   "inventory", "shortcuts", "options"}));
    for (const auto& item : face().items()) {
        // In a new game these two buildings carry a lock; the other six buttons have none.
        bool locked = item->tag == "castle" || item->tag == "outland";
        EXPECT_EQ(bool(item->lock), locked) << item->tag;
        // Not each button has an icon. Where there is one, the lock takes its place, so the icon
        // is hidden while locked.
        if (item->icon) {
            EXPECT_EQ(item->icon->isVisible, !locked) << item->tag;
        }
        // Closed windows, locked or not, look the same after the layout passes.
        EXPECT_NEAR(frameBrightness(*item), -0.2, 1e-9) << item->tag;
        EXPECT_FALSE(item->btn->disabled(0, 0)) << "menu buttons live over the menu and under overlays";
    }
    // W 1280 at scale 1: step 60, button scale 1.2, a 500 x 86.4 frame.
    ASSERT_DOUBLE_EQ(s(), 1);
    auto items = face().items();
    for (size_t i = 0; i < items.size(); ++i) {
        // Eight buttons with a step of 60 span 420 between the first and last centres, so they run
        // from -210 to 210 around the menu's middle.
        EXPECT_NEAR(items[i]->view->x, -210 + 60.0 * double(i), 1e-9);
        EXPECT_NEAR(items[i]->view->xScale, 1.2, 1e-9);
        EXPECT_DOUBLE_EQ(items[i]->btn->w, 60);
    }
    EXPECT_NEAR(game().layout.scaleS, 1.2, 1e-9);
    EXPECT_NEAR(game().layout.botW, 500, 1e-9);
    EXPECT_NEAR(game().layout.botH, 86.4, 1e-9);
    EXPECT_NEAR(game().botmc->x, 640, 1e-9);
    // 43.2 is half the frame's height of 86.4, so the menu's lower edge rests on the bottom of the
    // window at 720.
    EXPECT_NEAR(game().botmc->y, 720 - 43.2, 1e-9);
    EXPECT_NEAR(face().botFrame->view->y, game().botmc->y, 1e-9);
    EXPECT_EQ(face().botFrame->w, 500);
}

TEST_F(FaceTest, PressingABuildingTogglesItsWindowAndItsLook)
{
    open();
    // The same item is read after every press below, so these checks need the button to be relit
    // in place and not replaced by a new one.
    auto barrack = face().findItem("barrack");
    ASSERT_TRUE(barrack);
    EXPECT_NEAR(frameBrightness(*barrack), -0.2, 1e-9);
    tapLink("bot_barrack");
    EXPECT_TRUE(game().roosmc->isVisible());
    EXPECT_NEAR(frameBrightness(*barrack), 0.35, 1e-9);
    // The open look also swaps the picture for the one whose name ends in an underscore.
    EXPECT_EQ(barrack->icon->data()->name(), "image/buildingsIco/barrack_.png");
    tapLink("bot_barrack");
    EXPECT_FALSE(game().roosmc->isVisible());
    EXPECT_NEAR(frameBrightness(*barrack), -0.2, 1e-9);
    EXPECT_EQ(barrack->icon->data()->name(), "image/buildingsIco/barrack.png");
    // Closing the window another way relights the button too.
    tapLink("bot_quests");
    EXPECT_TRUE(game().questsmc->isVisible());
    // Closes the window directly, without its button, so the window itself has to bring the
    // button's look up to date.
    game().questsmc->off();
    EXPECT_NEAR(frameBrightness(*face().findItem("quests")), -0.2, 1e-9);
}

TEST_F(FaceTest, ABuildingWithoutOpenArtKeepsItsIcon)
{
    open();
    // A building of our own whose "open" picture does not exist.
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    // The closed picture is registered by hand; the matching name with the underscore is left out
    // on purpose, so the lookup for open art has to miss.
    game().images().add("image/buildingsIco/sandbox.png", ImageData::fromSurface(surf, "image/buildingsIco/sandbox.png"));
    // The same kind of entry that frees the castle in the next test; it keeps a lock from covering
    // the icon.
    game().login["unlocks"]["sandbox"] = true;
    // Borrows the goals window, so the new button has something to open and close.
    auto item = face().addItem("sandbox", game().goalsmc);
    ASSERT_TRUE(item);
    // The open picture is looked for at the first opening, not when the button is made.
    EXPECT_EQ(item->openArt, BotItem::OpenArt::untried);
    game().goalsmc->on();
    EXPECT_EQ(item->openArt, BotItem::OpenArt::missing);
    ASSERT_TRUE(item->icon);
    EXPECT_EQ(item->icon->data()->name(), "image/buildingsIco/sandbox.png");
    // The frame still lights up, so the player can see the window is open even though the icon
    // stays the same.
    EXPECT_NEAR(frameBrightness(*item), 0.35, 1e-9);
    game().goalsmc->off();
    EXPECT_EQ(item->openArt, BotItem::OpenArt::missing) << "looked up once";
}

TEST_F(FaceTest, LockedBuildingShowsItsBoxAndNotItsWindow)
{
    open();
    tapLink("bot_castle");
    EXPECT_FALSE(game().castlemc->isVisible());
    auto boxes = game().modalBox->openBoxes();
    // Must stop the test on a mismatch, because the next line takes the first box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(game().mainGroup.wnd.lock(), boxes[0]->view);
    // After the unlock the lock goes at the next relight.
    boxes[0]->closeMe();
    game().login["unlocks"]["castle"] = true;
    // Called directly, so the removal of the lock is checked before any window is opened.
    game().face.refreshBot();
    EXPECT_FALSE(face().findItem("castle")->lock);
    tapLink("bot_castle");
    EXPECT_TRUE(game().castlemc->isVisible());
}

TEST_F(FaceTest, APressHidesTheBankAndClosesAModalBoxFirst)
{
    open();
    // A small shape stands for the bank's content, and the next two lines put the game in the
    // state of an open bank without going through its own opening.
    game().bankmc->insert(Rect::make(10, 10));
    game().bankmc->isVisible = true;
    game().mainGroup.wnd = game().bankmc;
    tapLink("bot_barrack");
    EXPECT_FALSE(game().bankmc->isVisible);
    // The game still owns the bank group, so an expired pointer here means that the current window
    // was cleared, not that the bank was destroyed.
    EXPECT_TRUE(game().mainGroup.wnd.expired());
    EXPECT_TRUE(game().roosmc->isVisible());

    // The barrack is still open from the first press. One more press must therefore do two things:
    // close the box and toggle the barrack shut.
    auto box = game().modalBox->showSquareWnd("Title", {"a line"});
    ASSERT_EQ(game().mainGroup.wnd.lock(), box->view);
    tapLink("bot_barrack");
    EXPECT_FALSE(box->isOpen());
    EXPECT_FALSE(game().roosmc->isVisible()) << "the same press also toggled the window";
}

TEST_F(FaceTest, AddItemHonoursThePlayersChoice)
{
    open();
    // An explicit false keeps the button out: addItem returns null and registers no link.
    game().login["cnfg_bot_goals"] = false;
    EXPECT_FALSE(face().addItem("goals", game().goalsmc));
    EXPECT_FALSE(game().links.count("bot_goals"));
    // Erased and not set to true, which shows that a missing choice counts as yes.
    game().login.erase("cnfg_bot_goals");
    auto added = face().addItem("goals", game().goalsmc);
    ASSERT_TRUE(added);
    EXPECT_TRUE(game().links.count("bot_goals"));
    face().removeItem("goals");
    EXPECT_FALSE(game().links.count("bot_goals"));
    // The pointer held by the test keeps the item alive, so its view can still be asked after the
    // removal.
    EXPECT_TRUE(added->view->isRemoved());
}

// ---- Badges, effects, overlays ----------------------------------------------------------------------------

TEST_F(FaceTest, BadgesAndTheirPlaceOnTheMenu)
{
    open();
    auto p = face().botBadgePoint("barrack");
    ASSERT_TRUE(p);
    auto item = face().findItem("barrack");
    // The badge sits at the button's upper right. At 1280 x 720 k is 21.6, and the barrack's
    // button at -210 in a menu centred on 640 gives x = 451.6.
    const double k = 18 * game().layout.scaleS;
    EXPECT_NEAR(p->x, game().botmc->x + item->view->x + k, 1e-9);
    EXPECT_NEAR(p->y, game().botmc->y + item->view->y - k, 1e-9);
    EXPECT_FALSE(face().botBadgePoint("tavern")) << "no button, no place";

    auto badge = face().addNotification(game().mainGroup.view, p->x, p->y, 3);
    EXPECT_EQ(badge->x, p->x);
    // The disc comes first and the number second, so the number is drawn over it; the casts below
    // rely on that order.
    ASSERT_EQ(badge->numChildren(), 2u);
    auto disc = std::dynamic_pointer_cast<Circle>(badge->child(0));
    ASSERT_TRUE(disc);
    EXPECT_DOUBLE_EQ(disc->radius, 12 * s());
    EXPECT_FLOAT_EQ(disc->fill.r, 0.9f);
    EXPECT_FLOAT_EQ(disc->fill.g, 0.3f);
    EXPECT_FLOAT_EQ(disc->fill.b, 0.2f);
    EXPECT_EQ(std::static_pointer_cast<Text>(badge->child(1))->text(), "3");
    // The value can be text as well as a number, and the parent can be any group, here the first
    // badge itself.
    EXPECT_EQ(std::static_pointer_cast<Text>(face().addNotification(badge, 0, 0, "!")->child(1))->text(), "!");

    // A window's badge goes at every layout pass; its owner draws it again.
    face().badgeOf(*game().roosmc) = {badge, 3};
    game().resizeHandler();
    EXPECT_TRUE(badge->isRemoved());
    // The number is cleared along with the picture, so the window's record does not claim a badge
    // that is gone.
    EXPECT_FALSE(face().badgeOf(*game().roosmc).nval);
}

TEST_F(FaceTest, FloatingTextAndImageRiseFadeAndGo)
{
    open();
    auto t = face().addMiniTxt(100, 200, "-12");
    EXPECT_EQ(t->parent(), face().effects);
    EXPECT_EQ(game().mainGroup.view->children().back(), face().effects) << "the layer comes to the top";
    EXPECT_NEAR(t->size(), FontTable::quantize(14 * s()), 0.3);
    // One frame of 500 carries the text up 30, from 200 to 170, with its alpha still full.
    frames(1, 500);
    EXPECT_NEAR(t->y, 170, 1.5);
    EXPECT_NEAR(t->alpha, 1, 1e-9);
    frames(1, 250);
    // The total is 750 and the fade is under way. The wide band checks that it has begun and not
    // finished, without fixing its curve.
    EXPECT_GT(t->alpha, 0.2);
    EXPECT_LT(t->alpha, 0.8);
    // Brings the total to 1350, past the end of the effect, so the text must have left the layer.
    frames(2, 300);
    EXPECT_TRUE(t->isRemoved());

    auto img = face().addMiniImg(50, 60, "image/materials/diamonds.png", 0.5);
    ASSERT_TRUE(img);
    EXPECT_DOUBLE_EQ(img->xScale, 0.5 * s());
    // Stops just short of 1000, while the picture still exists: it has risen by nearly 60, the
    // same pace as the text above.
    frames(1, 999);
    EXPECT_NEAR(img->y, 0, 1.5);
    frames(2, 50);
    EXPECT_TRUE(img->isRemoved());
    // A picture that does not exist gives null and no effect.
    EXPECT_FALSE(face().addMiniImg(0, 0, "image/materials/no_such.png", 1));
}

TEST_F(FaceTest, CloseHangsHidesTheOverlays)
{
    open();
    game().creditsmc->insert(Rect::make(10, 10));
    game().creditsmc->isVisible = true;
    game().mainGroup.wnd = game().creditsmc;
    face().closeHangs();
    EXPECT_FALSE(game().creditsmc->isVisible);
    EXPECT_TRUE(game().mainGroup.wnd.expired());
    // With nothing shown it leaves a modal box alone.
    auto box = game().modalBox->showSquareWnd("Title", {});
    face().closeHangs();
    EXPECT_EQ(game().mainGroup.wnd.lock(), box->view);
}

TEST_F(FaceTest, BackgroundStandsBehindEverything)
{
    open();
    auto& root = game().stage().root();
    ASSERT_TRUE(face().mainBG);
    ASSERT_TRUE(face().mainRc);
    // Children are drawn in order, so index 0 is the lowest layer and the shade at index 1 lies
    // straight over the picture.
    EXPECT_EQ(root->child(0), face().mainBG);
    EXPECT_EQ(root->child(1), face().mainRc);
    EXPECT_EQ(face().mainBG->data()->name(), "image/back1.jpg");
    // The larger of the two ratios fills the window in both directions. A 1000 x 1000 picture in
    // 1280 x 720 gets 1.28 and overlaps the height; the smaller ratio, 0.72, would leave bare
    // strips at the sides.
    const double cover = std::max(game().layout.W / face().mainBG->width(), game().layout.H / face().mainBG->height());
    EXPECT_NEAR(face().mainBG->xScale, cover, 1e-9);
    EXPECT_NEAR(face().mainRc->alpha, 0.8, 1e-9);
    EXPECT_NEAR(face().getBarW(), game().layout.wndW - 80 * s(), 1e-9);
}

TEST_F(FaceTest, BackgroundIdFromTheSaveIsAPlainName)
{
    // Written before open(), because the save is read when the game starts. An id that is not a
    // plain name must give the default picture.
    writeSave({{"bg_id", "../../secret"}});
    open();
    ASSERT_TRUE(face().mainBG);
    EXPECT_EQ(face().mainBG->data()->name(), "image/back1.jpg");
    face().setBackground("3");
    EXPECT_EQ(face().mainBG->data()->name(), "image/back3.jpg");
    // A changed background has to go back to the lowest place, or it would cover the rest of the
    // screen.
    EXPECT_EQ(game().stage().root()->child(0), face().mainBG);
}

// Screenshots for looking at: set KV_SHOT_DIR to write them. A player with some materials, a badge
// on the barrack's button, the barrack open and a floating text, in both orientations.
TEST_F(FaceTest, Screenshots)
{
    // Set KV_SHOT_DIR to keep the pictures and look at them.
    kvtest::TempDir tmp("kv-shots");
    const std::string dir = kvtest::shotDir(tmp).string();
    struct Shot {
        const char* target;
        int w, h;
        const char* file;
    };
    for (const Shot& shot : {Shot{"linux", 1280, 720, "face_landscape.png"}, Shot{"android", 720, 1280, "face_portrait.png"}}) {
        // Each turn writes its save before it opens the game, so both orientations start from the
        // same player.
        writeSave({{"honor", 12}, {"pine", 3}, {"iron", 25}, {"lotus", 7}, {"potion", 2}});
        open(shot.target, shot.w, shot.h);
        tapLink("bot_barrack");
        auto p = face().botBadgePoint("barrack");
        ASSERT_TRUE(p);
        // Stored in the barrack's own badge record, where a layout pass looks for the badge it has
        // to remove.
        face().badgeOf(*game().roosmc).notification = face().addNotification(game().mainGroup.view, p->x, p->y, 3);
        face().addMiniTxt(game().layout.W / 2, game().layout.H / 2, "+25");
        frames(10);
        kv::HeadlessRunner runner(game(), shot.w, shot.h);
        auto script = kv::parseScript(std::string("frames 1\nscreenshot ") + dir + "/" + shot.file + "\n");
        // Stops at the first failed command and shows the runner's reason; otherwise the size
        // check would read a picture that was not written.
        for (const auto& c : script.commands) ASSERT_TRUE(runner.run(c)) << runner.error();
        EXPECT_EQ(kvtest::pngSize(dir + "/" + shot.file), (std::pair<int, int>{shot.w, shot.h}));
    }
}

} // namespace
