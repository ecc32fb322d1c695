// The pointer layer: which button a press hits, when a release acts, drags, hover and hints.
#include "support/GameFixture.h"

#include "platform/display/Shapes.h"

#include <functional>

using namespace kvtest;
using kv::BtnPtr;

namespace {

// Shared by the pointer tests: start() puts an empty group into the playing view, button() fills
// it with buttons that count their acts, and touch(), tap() and mouseTo() queue input and run the
// frames that handle it. The members are public because the lambdas in the case tables below reach
// them through a Pointer& from outside the class.
class Pointer : public GameFixture {
public:
    kv::Game& start(const std::string& target = "linux")
    {
        kv::Game& g = startPlaying(target);
        tutorialOff();
        // Each start() makes a new layer, so a test that starts several games in a loop puts its
        // buttons into the newest one. The counters in acts are not cleared with it.
        layer = kv::Group::make();
        g.mainGroup.view->insert(layer);
        return g;
    }

    // A w x h button centred at (x, y) of parent (the test layer by default).
    BtnPtr button(double x, double y, double w, double h, std::shared_ptr<kv::Group> parent = nullptr)
    {
        auto r = kv::Rect::make(w, h);
        r->setPosition(x, y);
        (parent ? parent : layer)->insert(r);
        auto b = kv::iniBtn(game(), r);
        // The lambda keeps a pointer into the map. This holds while more buttons are added,
        // because std::map does not move its nodes on insertion; a container that relocates its
        // values would leave count dangling.
        auto* count = &acts[b.get()];
        b->act = [count] { ++*count; };
        return b;
    }
    // operator[] makes a missing entry with 0, so a button created directly through iniBtn,
    // without the counter, reads as zero acts.
    int actsOf(const BtnPtr& b) { return acts[b.get()]; }

    // Queues one touch event and, unless frame is false, runs a frame to handle it. With false the
    // event waits in the queue, which lets a test put two moves into the same frame.
    void touch(kv::TouchPhase p, double x, double y, bool frame = true)
    {
        game().input().push(kv::TouchEvent{p, x, y, 0});
        if (frame) frames(1);
    }
    // Press and release go through separate frames, so a tap takes two frames.
    void tap(double x, double y)
    {
        touch(kv::TouchPhase::began, x, y);
        touch(kv::TouchPhase::ended, x, y);
    }
    void mouseTo(double x, double y)
    {
        kv::MouseEvent m;
        m.x = x;
        m.y = y;
        game().input().push(m);
        frames(1);
    }

    // Null until start() has run, so button() without a parent must come after it.
    std::shared_ptr<kv::Group> layer;
    // Keyed by the button's address and not by an owning pointer, so an entry does not keep its
    // button alive.
    std::map<const kv::Btn*, int> acts;
};

// ---- Which button a press hits ------------------------------------------------------------------

// The bottom menu's box: 1280 x 60 around (640, 690).
void standBottomMenu(kv::Game& g)
{
    // With its centre at y 690 and a height of 60 the box covers y 660 to 720. The cases that use
    // it press at y 680, inside it, or at y 640, above it.
    g.botmc->setPosition(640, 690);
    g.layout.botW = 1280;
    g.layout.botH = 60;
}

// One row of the hit table. setup runs after start(), since its lambdas need the playing game and
// the layer.
struct HitCase {
    // Becomes part of the test's name, so it has to be unique in the table and use only letters,
    // digits and underscores.
    const char* name;
    // Makes the buttons; returns them in registration order.
    std::function<std::vector<BtnPtr>(Pointer&, kv::Game&)> setup;
    double x, y;
    int expected; // index into the buttons, -1: none
};

class HitTable : public Pointer, public ::testing::WithParamInterface<HitCase> {};

// Checks each row twice, by asking hitTest() directly and by a real tap through the input queue,
// so the lookup and the act that follows from it have to agree.
TEST_P(HitTable, NearestLiveButtonContainingThePointer)
{
    const HitCase& c = GetParam();
    kv::Game& g = start();
    auto list = c.setup(*this, g);
    BtnPtr hit = g.injectScrGUI->hitTest(c.x, c.y);
    if (c.expected < 0) {
        EXPECT_FALSE(hit);
    } else {
        ASSERT_TRUE(hit);
        // at() throws for an index past the list, so a wrong number in the table fails the case
        // instead of reading out of bounds.
        EXPECT_EQ(hit, list.at(static_cast<size_t>(c.expected)));
    }
    // A tap at the same point acts on exactly that button.
    tap(c.x, c.y);
    // With expected -1 the comparison holds for no index, so every button must still have 0 acts.
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(actsOf(list[i]), static_cast<int>(i) == c.expected ? 1 : 0) << "button " << i;
}

// Used to hide one chosen ancestor of a button. Levels count upwards from the button, and
// hiddenLevel 0 hides none; a value above depth would wrap the index around, so it has to stay
// within 0 to depth. The hidden cases use depth 4: hiding level 1, 2 or 3 makes the button
// unreachable, hiding level 4 does not.
std::shared_ptr<kv::Group> chain(kv::Group& top, int depth, int hiddenLevel)
{
    // depth nested groups under top; level 1 is the button's parent.
    std::shared_ptr<kv::Group> g;
    // Filled from the outermost group inwards, so levels are counted from the back: with depth 4
    // and hiddenLevel 3 the index is 4 - 3 = 1, the second group below top.
    std::vector<std::shared_ptr<kv::Group>> groups;
    // shared_from_this() requires that top is already owned by a shared_ptr, as the layer is.
    auto parent = std::static_pointer_cast<kv::Group>(top.shared_from_this());
    for (int i = 0; i < depth; ++i) {
        auto n = kv::Group::make();
        parent->insert(n);
        groups.push_back(n);
        parent = n;
    }
    // groups.back() is level 1.
    if (hiddenLevel > 0) groups[groups.size() - static_cast<size_t>(hiddenLevel)]->isVisible = false;
    return parent;
}

// Positions are centres and bounds are exclusive: a button 40 wide at x 100 covers 80 to 120,
// where a press at 120 misses and one at 119.5 hits. In nearest_centre_where_areas_overlap x 365
// is 55 from the first centre and 65 from the second, so the first wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTable,
    ::testing::Values(
        HitCase{"later_wins_at_equal_distance",
                [](Pointer& p, kv::Game&) {
                    // The areas are 70 to 130 and 110 to 170. x 120 lies in both, 20 from each
                    // centre, and the tie goes to the button registered later.
                    return std::vector<BtnPtr>{p.button(100, 100, 60, 60), p.button(140, 100, 60, 60)};
                },
                120, 100, 1},
        HitCase{"small_inside_large_near_small",
                [](Pointer& p, kv::Game&) {
                    // x 395 is inside both areas, 150 to 450 and 380 to 420, but 95 from the large
                    // centre and only 5 from the small one.
                    return std::vector<BtnPtr>{p.button(300, 300, 300, 300), p.button(400, 300, 40, 40)};
                },
                395, 300, 1},
        HitCase{"small_inside_large_near_large",
                [](Pointer& p, kv::Game&) {
                    // The small one was registered first: the nearer centre wins, not the order.
                    auto small = p.button(400, 300, 40, 40);
                    // x 310 is inside the large area, 150 to 450, and outside the small one, 380
                    // to 420.
                    return std::vector<BtnPtr>{small, p.button(300, 300, 300, 300)};
                },
                310, 300, 1},
        HitCase{"nearest_centre_where_areas_overlap",
                [](Pointer& p, kv::Game&) {
                    // Inside both; the one registered first is nearer.
                    return std::vector<BtnPtr>{p.button(420, 300, 200, 200), p.button(300, 300, 200, 200)};
                },
                365, 300, 0},
        HitCase{"edges_are_outside", [](Pointer& p, kv::Game&) { return std::vector<BtnPtr>{p.button(100, 100, 40, 40)}; },
                120, 100, -1},
        HitCase{"just_inside", [](Pointer& p, kv::Game&) { return std::vector<BtnPtr>{p.button(100, 100, 40, 40)}; },
                119.5, 119.5, 0},
        HitCase{"circle_inside",
                [](Pointer& p, kv::Game&) {
                    auto b = p.button(100, 100, 400, 400);
                    // A radius takes the place of the rectangle. The press at (100, 119) is 19
                    // from the centre, just within 20.
                    b->r = 20;
                    return std::vector<BtnPtr>{b};
                },
                100, 119, 0},
        HitCase{"circle_corner_outside",
                [](Pointer& p, kv::Game&) {
                    auto b = p.button(100, 100, 400, 400);
                    // (115, 115) is 15 off on both axes, about 21.2 from the centre, so it misses
                    // the circle although the 400 x 400 rectangle contains it.
                    b->r = 20;
                    return std::vector<BtnPtr>{b};
                },
                115, 115, -1},
        HitCase{"disabled_true",
                [](Pointer& p, kv::Game&) {
                    auto b = p.button(100, 100, 40, 40);
                    b->disabled = true;
                    return std::vector<BtnPtr>{b};
                },
                100, 100, -1},
        HitCase{"disabled_rule_asked_with_the_point",
                [](Pointer& p, kv::Game&) {
                    auto b = p.button(100, 100, 40, 40);
                    // The rule gets the point as it was passed to hitTest(): y 105 makes y < 100
                    // false, so the button is live. A y relative to the button's centre would be 5
                    // and disable it.
                    b->disabled = [](double, double y) { return y < 100; };
                    auto c = p.button(300, 100, 40, 40);
                    c->disabled = [](double, double y) { return y < 100; };
                    return std::vector<BtnPtr>{b, c};
                },
                100, 105, 0},
        HitCase{"disabled_blocks_a_nearer_inert_one",
                [](Pointer& p, kv::Game&) {
                    // An inert button is no candidate, so the farther live one is hit.
                    auto big = p.button(100, 100, 200, 200);
                    auto near = p.button(110, 100, 40, 40);
                    // The point is 2 from this centre and 12 from the big one, so without the flag
                    // this button would win.
                    near->disabled = true;
                    return std::vector<BtnPtr>{big, near};
                },
                112, 100, 0},
        HitCase{"under_the_bottom_menu",
                [](Pointer& p, kv::Game& g) {
                    standBottomMenu(g);
                    return std::vector<BtnPtr>{p.button(640, 680, 80, 40)};
                },
                640, 680, -1},
        HitCase{"bottom_menu_button_without_rule",
                [](Pointer& p, kv::Game& g) {
                    standBottomMenu(g);
                    auto b = p.button(640, 680, 80, 40);
                    // An explicit false differs from a disabled that was left unset: the same
                    // button at the same point is hit here and missed in the case above.
                    b->disabled = false;
                    return std::vector<BtnPtr>{b};
                },
                640, 680, 0},
        HitCase{"above_the_bottom_menu",
                [](Pointer& p, kv::Game& g) {
                    standBottomMenu(g);
                    // The button covers y 620 to 660 and is pressed at 640, outside the menu's
                    // box, so it needs no disabled value of its own.
                    return std::vector<BtnPtr>{p.button(640, 640, 80, 40)};
                },
                640, 640, 0},
        HitCase{"under_an_overlay",
                [](Pointer& p, kv::Game& g) {
                    auto ordinary = p.button(100, 100, 300, 300);
                    auto overlay = kv::Group::make();
                    g.mainGroup.view->insert(overlay);
                    g.mainGroup.wnd = overlay;
                    p.layer->insert(overlay); // kept alive by the layer
                    auto own = p.button(200, 100, 40, 40, overlay);
                    // The explicit false keeps this button live while wnd is set. It is also the
                    // nearer one, 5 against 105, so the next case leaves it out to show that the
                    // ordinary button is inert by itself.
                    own->disabled = false;
                    return std::vector<BtnPtr>{ordinary, own};
                },
                205, 100, 1},
        HitCase{"ordinary_button_under_an_overlay",
                [](Pointer& p, kv::Game& g) {
                    auto ordinary = p.button(100, 100, 300, 300);
                    auto overlay = kv::Group::make();
                    p.layer->insert(overlay);
                    g.mainGroup.wnd = overlay;
                    return std::vector<BtnPtr>{ordinary};
                },
                100, 100, -1},
        HitCase{"hidden_itself",
                [](Pointer& p, kv::Game&) {
                    auto b = p.button(100, 100, 40, 40);
                    // Visibility is read when the press is tested, so hiding a button after its
                    // registration counts.
                    b->object()->isVisible = false;
                    return std::vector<BtnPtr>{b};
                },
                100, 100, -1},
        HitCase{"hidden_parent",
                [](Pointer& p, kv::Game&) { return std::vector<BtnPtr>{p.button(100, 100, 40, 40, chain(*p.layer, 4, 1))}; },
                100, 100, -1},
        HitCase{"hidden_grandparent",
                [](Pointer& p, kv::Game&) { return std::vector<BtnPtr>{p.button(100, 100, 40, 40, chain(*p.layer, 4, 2))}; },
                100, 100, -1},
        HitCase{"hidden_great_grandparent",
                [](Pointer& p, kv::Game&) { return std::vector<BtnPtr>{p.button(100, 100, 40, 40, chain(*p.layer, 4, 3))}; },
                100, 100, -1},
        HitCase{"hidden_fourth_ancestor_is_not_looked_at",
                [](Pointer& p, kv::Game&) { return std::vector<BtnPtr>{p.button(100, 100, 40, 40, chain(*p.layer, 4, 4))}; },
                100, 100, 0},
        HitCase{"removed_button_is_dropped",
                [](Pointer& p, kv::Game& g) {
                    auto b = p.button(100, 100, 40, 40);
                    // Taking the object off the display is enough to put the button out of play,
                    // although the test still holds b.
                    b->object()->removeSelf();
                    return std::vector<BtnPtr>{b};
                },
                100, 100, -1},
        HitCase{"button_off_the_display",
                [](Pointer& p, kv::Game& g) {
                    auto r = kv::Rect::make(40, 40);
                    r->setPosition(100, 100);
                    // r is not inserted into any group, so the button is registered without being
                    // on the display.
                    auto b = kv::iniBtn(g, r);
                    return std::vector<BtnPtr>{b};
                },
                100, 100, -1},
        HitCase{"origin_through_group_transforms",
                [](Pointer& p, kv::Game&) {
                    auto g = kv::Group::make();
                    g->setPosition(500, 200);
                    g->setScale(2, 2);
                    p.layer->insert(g);
                    // At (20, 10) in a group scaled 2 at (500, 200): centre (540, 220) on screen.
                    return std::vector<BtnPtr>{p.button(20, 10, 30, 30, g)};
                },
                540, 220, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pointer, RemovedButtonsLeaveTheList)
{
    kv::Game& g = start();
    // hitTest() also drops buttons whose object was removed. Calling it before counting clears out
    // such leftovers, so the later difference comes from a and b alone: two added, one dropped.
    g.injectScrGUI->hitTest(0, 0);
    size_t before = g.buttons.size();
    auto a = button(100, 100, 40, 40);
    auto b = button(200, 100, 40, 40);
    a->object()->removeSelf();
    g.injectScrGUI->hitTest(0, 0);
    EXPECT_EQ(g.buttons.size(), before + 1);
    // The remaining buttons keep their registration order, on which the rule for equal distances
    // depends.
    EXPECT_EQ(g.buttons.back(), b);
}

TEST_F(Pointer, NothingReactsUnderTheStartCover)
{
    auto o = options();
    // startGame() is used instead of start() because the cover must still be up for the first tap.
    // That leaves layer unset, so the group and the button are made by hand.
    kv::Game& g = startGame(o);
    auto l = kv::Group::make();
    g.mainGroup.view->insert(l);
    auto r = kv::Rect::make(100, 100);
    r->setPosition(300, 300);
    l->insert(r);
    auto b = kv::iniBtn(g, r);
    int n = 0;
    b->act = [&] { ++n; };
    ASSERT_TRUE(g.mainGroup.startCover);
    tap(300, 300);
    EXPECT_EQ(n, 0);
    // Gives the cover time to go; the assertion after it stops the test if it has not.
    frames(40);
    ASSERT_FALSE(g.mainGroup.startCover);
    tap(300, 300);
    EXPECT_EQ(n, 1);
}

// ---- When a release acts ------------------------------------------------------------------------

struct Step {
    kv::TouchPhase phase;
    double x, y;
};

// The steps run one per frame against two buttons: a covers x 150 to 250 and b covers x 350 to
// 450, both at y 250 to 350. x 300 is the gap between them.
struct GestureCase {
    const char* name;
    std::vector<Step> steps;
    int actsA, actsB;
};

class Gestures : public Pointer, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(Gestures, ReleaseActsOnlyOnAnUnbrokenPress)
{
    const GestureCase& c = GetParam();
    kv::Game& g = start();
    auto a = button(200, 300, 100, 100);
    auto b = button(400, 300, 100, 100);
    int tut = 0;
    // actTut has to run exactly as often as act, so a broken press triggers neither.
    a->actTut = [&] { ++tut; };
    for (const Step& s : c.steps) touch(s.phase, s.x, s.y);
    EXPECT_EQ(actsOf(a), c.actsA);
    EXPECT_EQ(actsOf(b), c.actsB);
    EXPECT_EQ(tut, c.actsA);
    // Whatever happened, the touch is over and the next tap acts.
    EXPECT_FALSE(g.mainGroup.scrolling);
    EXPECT_FALSE(g.injectScrGUI->touchLive());
    // State left over from the gesture, such as a remembered button or the scrolling flag, would
    // make this tap fail.
    tap(400, 300);
    EXPECT_EQ(actsOf(b), c.actsB + 1);
}

using P = kv::TouchPhase;
// A press that began on a button is broken once it leaves it, so coming back does not help. A
// press that began on empty space has no button to leave, so the release acts on whatever lies
// under it. A release without a press acts on nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Gestures,
    ::testing::Values(
        GestureCase{"tap", {{P::began, 200, 300}, {P::ended, 200, 300}}, 1, 0},
        GestureCase{"small_move_on_the_button", {{P::began, 200, 300}, {P::moved, 210, 305}, {P::ended, 210, 305}}, 1, 0},
        GestureCase{"slide_onto_another", {{P::began, 200, 300}, {P::moved, 300, 300}, {P::moved, 400, 300}, {P::ended, 400, 300}}, 0, 0},
        GestureCase{"slide_off_and_back", {{P::began, 200, 300}, {P::moved, 400, 300}, {P::moved, 200, 300}, {P::ended, 200, 300}}, 0, 0},
        GestureCase{"slide_off_into_empty_space", {{P::began, 200, 300}, {P::moved, 600, 600}, {P::ended, 600, 600}}, 0, 0},
        GestureCase{"from_empty_space_onto_a_button", {{P::began, 600, 600}, {P::moved, 300, 300}, {P::moved, 200, 300}, {P::ended, 200, 300}}, 1, 0},
        GestureCase{"cancelled", {{P::began, 200, 300}, {P::cancelled, 200, 300}}, 0, 0},
        GestureCase{"move_before_any_press", {{P::moved, 200, 300}, {P::ended, 200, 300}}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pointer, SlidingOffThePressedButtonTurnsTheGestureIntoAScroll)
{
    kv::Game& g = start();
    auto a = button(200, 300, 100, 100);
    touch(P::began, 200, 300);
    EXPECT_EQ(g.injectScrGUI->startedBtn(), a);
    EXPECT_FALSE(g.mainGroup.scrolling);
    // 40 from the centre is still within the half width of 50, so the press stays whole.
    touch(P::moved, 240, 300);
    EXPECT_FALSE(g.mainGroup.scrolling);
    // Leaving the button sets scrolling and forgets the pressed button in the same frame, which is
    // why the release back on a at x 200 acts on nothing.
    touch(P::moved, 600, 300);
    EXPECT_TRUE(g.mainGroup.scrolling);
    EXPECT_FALSE(g.injectScrGUI->startedBtn());
    touch(P::ended, 200, 300);
    EXPECT_EQ(actsOf(a), 0);
    EXPECT_FALSE(g.mainGroup.scrolling);
}

// The finger stays on the button and the flag is set by hand, so scrolling alone stops the act.
// The release clears the flag, and the tap after it works again.
TEST_F(Pointer, AScrolledListMakesTheReleaseActOnNothing)
{
    kv::Game& g = start();
    auto a = button(200, 300, 100, 100);
    touch(P::began, 200, 300);
    // The column manager found a list scrolled by more than 10 x scale.
    g.mainGroup.scrolling = true;
    touch(P::ended, 200, 300);
    EXPECT_EQ(actsOf(a), 0);
    EXPECT_FALSE(g.mainGroup.scrolling);
    tap(200, 300);
    EXPECT_EQ(actsOf(a), 1);
}

// ---- Drags ----------------------------------------------------------------------------------------

struct DragCounts {
    int pick = 0, move = 0, drop = 0;
};

TEST_F(Pointer, DragFollowsTheFingerOnTheFreeAxesAndMovesOncePerFrame)
{
    // Each round starts a new game with at most one axis locked, so every expected position is
    // either the finger's or the initial 300.
    for (int lock = 0; lock < 3; ++lock) {
        SCOPED_TRACE(lock == 0 ? "free" : lock == 1 ? "lockedX" : "lockedY");
        kv::Game& g = start();
        auto b = button(300, 300, 60, 60);
        b->dragable = true;
        b->lockedX = lock == 1;
        b->lockedY = lock == 2;
        DragCounts n;
        b->onPick = [&] { ++n.pick; };
        b->onMove = [&] { ++n.move; };
        b->onDrop = [&] { ++n.drop; };
        auto obj = b->object();

        // The press is at the button's centre, so no offset between finger and object enters the
        // expected positions.
        touch(P::began, 300, 300);
        EXPECT_EQ(n.pick, 1);
        // Two moves in one frame: the button moves with each, onMove runs once after them.
        touch(P::moved, 330, 340, false);
        touch(P::moved, 350, 380);
        EXPECT_DOUBLE_EQ(obj->x, lock == 1 ? 300 : 350);
        EXPECT_DOUBLE_EQ(obj->y, lock == 2 ? 300 : 380);
        EXPECT_EQ(n.move, 1);
        // Frames without a new move must not call onMove again.
        frames(2);
        EXPECT_EQ(n.move, 1);
        touch(P::ended, 350, 380);
        EXPECT_EQ(n.drop, 1);
        EXPECT_FALSE(g.injectScrGUI->dragged());
        // Moves after the release drag nothing.
        touch(P::moved, 500, 500);
        EXPECT_DOUBLE_EQ(obj->y, lock == 2 ? 300 : 380);
    }
}

TEST_F(Pointer, EveryEndOfATouchDropsTheDrag)
{
    struct Case {
        const char* name;
        std::function<void(Pointer&, kv::Game&)> end;
        int acts;
    };
    // None of these ends is an ordinary release, so none may act, yet each still has to call
    // onDrop once.
    std::vector<Case> cases = {
        {"cancel", [](Pointer& p, kv::Game&) { p.touch(P::cancelled, 300, 300); }, 0},
        {"release_while_scrolling",
         [](Pointer& p, kv::Game& g) {
             g.mainGroup.scrolling = true;
             p.touch(P::ended, 300, 300);
         },
         0},
        {"stopDraging", [](Pointer& p, kv::Game& g) { g.injectScrGUI->stopDraging(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::Game& g = start();
        auto b = button(300, 300, 60, 60);
        b->dragable = true;
        int drops = 0;
        b->onDrop = [&] { ++drops; };
        touch(P::began, 300, 300);
        ASSERT_EQ(g.injectScrGUI->dragged(), b);
        c.end(*this, g);
        EXPECT_EQ(drops, 1);
        EXPECT_FALSE(g.injectScrGUI->dragged());
        EXPECT_FALSE(g.injectScrGUI->touchLive());
        // The rest of that touch is ignored.
        touch(P::moved, 320, 400);
        // After stopDraging() the finger has not been lifted yet. The move and the release that
        // still arrive must neither take the button to y 400 nor drop it a second time.
        touch(P::ended, 300, 300);
        EXPECT_DOUBLE_EQ(b->object()->y, 300);
        EXPECT_EQ(actsOf(b), c.acts);
        EXPECT_EQ(drops, 1);
    }
}

// ---- Hover and hints ------------------------------------------------------------------------------

TEST_F(Pointer, HoverLightsTheButtonAndShowsItsHintOnDesktop)
{
    kv::Game& g = start("linux");
    std::vector<std::string> log;
    // Both hooks write to one log, so the order of adding and removing is checked along with the
    // text and the owner.
    g.addHint = [&](const std::string& text, const std::string& owner) { log.push_back("add " + text + " " + owner); };
    g.removeHint = [&](const std::string& owner) { log.push_back("remove " + owner); };
    auto a = button(200, 300, 100, 100);
    a->hint = "a_hint";
    auto b = button(400, 300, 100, 100);

    mouseTo(200, 300);
    EXPECT_TRUE(a->_selected);
    EXPECT_EQ(a->object()->effect().kind, kv::EffectKind::Brightness);
    ASSERT_EQ(log, (std::vector<std::string>{"add a_hint map"}));
    // Staying over it adds nothing.
    mouseTo(205, 300);
    EXPECT_EQ(log.size(), 1u);
    // A button without hint: the earlier hint stays.
    mouseTo(400, 300);
    EXPECT_FALSE(a->_selected);
    EXPECT_EQ(a->object()->effect().kind, kv::EffectKind::None);
    EXPECT_TRUE(b->_selected);
    EXPECT_EQ(log.size(), 1u);
    // Over no button the hover's hint goes.
    mouseTo(800, 600);
    EXPECT_FALSE(b->_selected);
    // The hint came from a and outlasted the visit to b; it is taken down under the same owner it
    // was added with.
    EXPECT_EQ(log.back(), "remove map");

    // While scrolling nothing stays lit.
    g.mainGroup.scrolling = true;
    mouseTo(200, 300);
    // The flag outweighs the pointer's position: the same point lit the button at the start of the
    // test.
    EXPECT_FALSE(a->_selected);
    EXPECT_EQ(a->object()->effect().kind, kv::EffectKind::None);
    // No release happens here to clear the flag, so the test resets it.
    g.mainGroup.scrolling = false;
}

TEST_F(Pointer, PhonesDoNotHoverWithTheMouse)
{
    // The same move lights the button and shows its hint under linux. Here the hook only counts,
    // so a single hint of whatever text fails the test.
    kv::Game& g = start("android");
    int hints = 0;
    g.addHint = [&](const std::string&, const std::string&) { ++hints; };
    auto a = button(200, 300, 100, 100);
    a->hint = "a_hint";
    mouseTo(200, 300);
    EXPECT_FALSE(a->_selected);
    EXPECT_EQ(hints, 0);
}

} // namespace
