// The shortcut table, the bottom-menu buttons of the buildings, the shortcuts window and the rule
// that sends the player back to a building's parent, driven by taps as a player would.
#include "core/mainFace.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "support/GameFixture.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/modalBox.h"
#include "toolkit/ostrelLang.h"
#include "toolkit/scrShortcuts.h"

#include <cmath>

using namespace kv;

namespace {

// The table's ids and the buttons of a full bottom menu follow this order, the tag at index i
// having id i + 1. Tests compare the list as a whole and pick rows by position, such as 1 for
// tavern and 8 for workshop, so reordering it breaks them.
const std::vector<std::string> kAllTags = {"barrack", "tavern",   "castle",    "quests",   "outland",
                                           "arena",   "slaves",   "crafters",  "workshop", "goals",
                                           "inventory", "prestige", "altar",   "guild"};

// State is read from the shortcuts object, the bottom menu and the login data, while most changes
// are made by tapping the place where an object is on screen. The helpers go through game(), so a
// game must exist before they are used.
class ShortcutsTest : public kvtest::GameFixture {
protected:
    Game& open(const std::string& target = "linux", double w = 1280, double h = 720)
    {
        return startPlaying(target, w, h);
    }
    ScrShortcuts& sc() { return *game().shortcuts; }
    std::vector<std::string> botTags()
    {
        std::vector<std::string> tags;
        for (const auto& i : game().face.items()) tags.push_back(i->tag);
        return tags;
    }
    // Taps the middle of the object's bounds. A failed ASSERT_ returns only from this helper, so
    // the calling test goes on without the tap and its later checks may fail too.
    void tapObj(const std::shared_ptr<DisplayObject>& obj, const std::string& what)
    {
        ASSERT_TRUE(obj) << what;
        ASSERT_TRUE(obj->visibleInTree()) << what;
        Bounds b = obj->contentBounds();
        const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        ASSERT_TRUE(x > 0 && y > 0 && x < game().layout.W && y < game().layout.H) << what << " is off screen";
        tapAt(x, y);
    }
    // links holds weak pointers: an entry whose object is gone gives null from lock() and fails in
    // tapObj() under the link's name.
    void tapLink(const std::string& name)
    {
        auto it = game().links.find(name);
        ASSERT_NE(it, game().links.end()) << name;
        tapObj(it->second.lock(), name);
    }
    // A save in which every building is unlocked and has its bottom button.
    json everythingSave()
    {
        json save = {{"unlocks", json::object()}};
        for (const auto& t : kAllTags) {
            save["unlocks"][t] = true;
            // This key records the choice of a bottom button: true gives the building one and
            // false keeps it away, while a missing key leaves the matter to the defaults.
            save["cnfg_bot_" + t] = true;
        }
        // These two are not buildings and need no cnfg_bot_ entry; with their buttons a full menu
        // has 14 + 2 = 16.
        save["unlocks"]["shortcuts"] = true;
        save["unlocks"]["options"] = true;
        return kvtest::finishOpening(save);
    }
    // Reads the tick of a building's row in the config section from the alpha of the tick image:
    // 0.95 when ticked, 0.15 when not. A missing row or image gives -1, which a test can tell from
    // an unticked row.
    float checkAlpha(const std::string& tag)
    {
        auto row = sc().row("config", tag);
        if (!row) return -1;
        for (const auto& c : row->children())
            if (auto img = std::dynamic_pointer_cast<Image>(c); img && img->data() &&
                                                                img->data()->name() == "image/gui/check_top.png")
                return float(img->alpha);
        return -1;
    }
};

TEST_F(ShortcutsTest, TheTableOfTheFourteenBuildings)
{
    open();
    const auto& t = sc().shortcuts();
    ASSERT_EQ(t.size(), 14u);
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].id, int(i) + 1);
        EXPECT_EQ(t[i].tag, kAllTags[i]);
        EXPECT_TRUE(t[i].wnd) << t[i].tag;
    }
    Game& g = game();
    EXPECT_EQ(t[0].wnd, g.roosmc);
    EXPECT_EQ(t[1].parent, g.roosmc);
    EXPECT_EQ(t[6].parent, g.arenamc);
    EXPECT_EQ(t[8].wnd, g.addcraftersmc);
    EXPECT_EQ(t[8].parent, g.craftersmc);
    // The checks above require the three parents to be present; this loop rejects a parent on any
    // other row.
    for (const auto& r : t) {
        bool hasInfo = r.tag == "castle" || r.tag == "outland" || r.tag == "arena" || r.tag == "prestige";
        EXPECT_EQ(r.info.has_value(), hasInfo) << r.tag;
        if (r.parent) {
            EXPECT_TRUE(r.tag == "tavern" || r.tag == "slaves" || r.tag == "workshop") << r.tag;
        }
    }
    EXPECT_EQ(t[4].info->txts, (std::vector<std::string>{"outland_hint", "", "require_castle", "require_expedition",
                                                         "question_resets_no"}));
    EXPECT_EQ(sc().getWndShortcutObjByWnd(g.mercsmc)->tag, "tavern");
    EXPECT_EQ(sc().getWndShortcutObjByTag("guild")->wnd, g.guildmc);
    // equipmc is a window without a shortcut, so the lookup gives null, as it does for an unknown
    // tag.
    EXPECT_FALSE(sc().getWndShortcutObjByWnd(g.equipmc));
    EXPECT_FALSE(sc().getWndShortcutObjByTag("bank"));
    EXPECT_EQ(g.screens.front(), g.shortcutsmc) << "the shortcuts window is the leftmost column";
}

// start() without launch() leaves the table unbuilt. Lookups then have to give null, and closing a
// window has to work without a row to consult.
TEST_F(ShortcutsTest, NothingBeforeStartGame)
{
    Game& g = makeGame();
    g.start();
    EXPECT_FALSE(sc().built());
    EXPECT_FALSE(sc().getWndShortcutObjByTag("barrack"));
    EXPECT_FALSE(g.getWndShortcutObjByWnd(*g.mercsmc));
    EXPECT_EQ(botTags(), (std::vector<std::string>{"shortcuts", "options"}));
    // Without the table no parent reopens.
    g.mercsmc->on();
    // mercsmc is the tavern's window and roosmc the barrack's, its parent in the table. Once the
    // table exists, this close would open the second.
    g.mercsmc->off();
    EXPECT_FALSE(g.roosmc->isVisible());
    launch();
    EXPECT_TRUE(sc().built());
    // The six buildings of a new game plus shortcuts and options.
    EXPECT_EQ(botTags().size(), 8u);
    // The start-up steps run again add no second button of a building.
    sc().addBotButtons();
    EXPECT_EQ(botTags().size(), 8u);
}

TEST_F(ShortcutsTest, NewGameWindowListsAndTicks)
{
    open();
    EXPECT_EQ(botTags(), (std::vector<std::string>{"barrack", "castle", "quests", "outland", "crafters",
                                                   "inventory", "shortcuts", "options"}));
    tapLink("bot_shortcuts");
    ASSERT_TRUE(game().shortcutsmc->isVisible());
    // Lists unlocked buildings that have no bottom button. Of the fourteen, six have a button and
    // five are listed; arena, slaves and prestige are in neither group because they are still
    // locked.
    EXPECT_EQ(sc().openSection(), (std::vector<std::string>{"tavern", "workshop", "goals", "altar", "guild"}));
    EXPECT_EQ(sc().configSection(), kAllTags);
    int ticked = 0;
    for (const auto& t : kAllTags) {
        float a = checkAlpha(t);
        ASSERT_GE(a, 0) << t;
        // 0.5 lies between the two alphas, 0.15 and 0.95, so it separates ticked from unticked.
        if (a > 0.5f) ++ticked;
        EXPECT_FLOAT_EQ(a, sc().hasBotButton(t) ? 0.95f : 0.15f) << t;
    }
    EXPECT_EQ(ticked, 6);
}

TEST_F(ShortcutsTest, EveryBuildingsButtonOpensItsWindow)
{
    writeSave(everythingSave());
    open();
    auto tags = botTags();
    ASSERT_EQ(tags.size(), 16u);
    EXPECT_EQ(std::vector<std::string>(tags.begin(), tags.begin() + 14), kAllTags) << "table order";
    // A returning player finds the quests window open.
    EXPECT_TRUE(game().questsmc->isVisible());
    // A tap on a bottom button toggles its window. Left open, the quests window would be closed by
    // the first tap in the loop and fail the check after it.
    game().questsmc->off();
    for (const auto& r : sc().shortcuts()) {
        SCOPED_TRACE(r.tag);
        tapLink("bot_" + r.tag);
        EXPECT_TRUE(r.wnd->isVisible());
        tapLink("bot_" + r.tag);
        EXPECT_FALSE(r.wnd->isVisible());
        if (r.parent) {
            EXPECT_FALSE(r.parent->isVisible()) << "a building with its own button has no parent rule";
        }
    }
    tapLink("bot_options");
    EXPECT_TRUE(game().custommc->isVisible());
}

TEST_F(ShortcutsTest, PortraitButtonsOpenTheirWindowsToo)
{
    writeSave(everythingSave());
    open("android", 720, 1280);
    // Sixteen buttons still fit across a phone held upright.
    auto items = game().face.items();
    ASSERT_EQ(items.size(), 16u);
    Bounds first = items.front()->view->contentBounds(), last = items.back()->view->contentBounds();
    EXPECT_GE(first.xMin, 0);
    EXPECT_LE(last.xMax, game().layout.W);
    EXPECT_LE(game().layout.botW, game().layout.W);
    // The menu keeps its usual height, which the windows leave free.
    const Layout& L = game().layout;
    // The scale is rounded up to one decimal. If the smaller term is 60, 10 * 60 / 54 is 11.1,
    // which becomes 12 and gives scaleS 1.2 and a botH of 86.4.
    EXPECT_NEAR(L.scaleS, std::ceil(10 * std::min(60 * L.scale, L.W / 10) / 54) / 10, 1e-9);
    EXPECT_NEAR(L.botH, 72 * L.scaleS, 1e-9);
    // Only the buttons are scaled below scaleS to fit across; botH still follows scaleS itself.
    EXPECT_LT(items.front()->view->xScale, L.scaleS);
    for (const char* tag : {"barrack", "quests", "guild", "shortcuts"}) {
        SCOPED_TRACE(tag);
        tapLink(std::string("bot_") + tag);
        // The shortcuts window has no row in the table, so it is taken from the game. The
        // std::string makes this a comparison of text; two char pointers would be compared by
        // address.
        Wnd* w = tag == std::string("shortcuts") ? game().shortcutsmc : sc().getWndShortcutObjByTag(tag)->wnd;
        EXPECT_TRUE(w->isVisible());
    }
    int open = 0;
    // Four windows were opened in turn and none was closed by the test, so each opening must have
    // closed the one before.
    for (Wnd* w : game().screens) open += w->isVisible();
    EXPECT_EQ(open, 1) << "one window at a time in portrait";
}

TEST_F(ShortcutsTest, LockedBuildingsShowTheirBoxInTheLanguageOfTheMoment)
{
    open();
    // The outland has a button from the start although it is locked, so the tap has to lead to a
    // box instead of the window.
    tapLink("bot_outland");
    EXPECT_FALSE(game().outlandmc->isVisible());
    auto boxes = game().modalBox->openBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // One line for each of the five keys in the outland's info.
    ASSERT_EQ(boxes[0]->lines.size(), 5u);
    EXPECT_EQ(boxes[0]->lines[0]->text(), game().get_txt("outland_hint"));
    EXPECT_EQ(boxes[0]->lines[1]->text(), "");
    // The first box has to go, or the count of one after the next tap would not hold.
    boxes[0]->closeMe();

    // The texts are looked up when shown, not when the table was made at start.
    ASSERT_TRUE(game().language->langObj);
    (*game().language->langObj)["outland_hint"] = "Changed since the start";
    tapLink("bot_outland");
    boxes = game().modalBox->openBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->lines[0]->text(), "Changed since the start");
}

TEST_F(ShortcutsTest, ParentReopensUnlessOpenedFromTheShortcutsWindow)
{
    open();
    Game& g = game();
    // From the barrack's side (as its hire row does): closing the tavern brings the barrack back.
    g.mercsmc->on();
    g.mercsmc->off();
    EXPECT_TRUE(g.roosmc->isVisible());
    // The barrack is closed between the steps; otherwise the next check would see a window left
    // open by the step before.
    g.roosmc->off();

    // From the shortcuts window: no parent afterwards.
    tapLink("bot_shortcuts");
    tapObj(sc().row("open", "tavern"), "tavern row");
    EXPECT_TRUE(g.mercsmc->isVisible());
    g.mercsmc->off();
    EXPECT_FALSE(g.roosmc->isVisible());
    // The mark is used up: the next ordinary close reopens the parent again.
    g.mercsmc->on();
    g.mercsmc->off();
    EXPECT_TRUE(g.roosmc->isVisible());
    g.roosmc->off();

    // The workshop goes back to the crafters.
    g.addcraftersmc->on();
    // The workshop has no bottom button in a new game, so the parent rule applies to it.
    g.addcraftersmc->off();
    EXPECT_TRUE(g.craftersmc->isVisible());
}

TEST_F(ShortcutsTest, ChoosingTheBottomButtons)
{
    open();
    Game& g = game();
    tapLink("bot_shortcuts");
    // Tick the tavern: its button joins the menu in table order and the choice is saved.
    tapObj(sc().row("config", "tavern"), "tavern check");
    EXPECT_EQ(botTags(), (std::vector<std::string>{"barrack", "tavern", "castle", "quests", "outland", "crafters",
                                                   "inventory", "shortcuts", "options"}));
    EXPECT_EQ(g.login["cnfg_bot_tavern"], true);
    EXPECT_FLOAT_EQ(checkAlpha("tavern"), 0.95f);
    auto open = sc().openSection();
    EXPECT_EQ(std::count(open.begin(), open.end(), "tavern"), 0) << "no longer in the open section";
    auto items = g.face.items();
    // Buttons stand 60 apart around 0. With nine of them the first is at (1 - 4.5 - 0.5) * 60 =
    // -240, the fifth at 0 and the ninth at 240.
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_NEAR(items[i]->view->x, (double(i + 1) - items.size() / 2.0 - 0.5) * 60, 1e-9) << "laid out again";
    // With its own button the tavern no longer sends the player to the barrack.
    g.mercsmc->on();
    g.mercsmc->off();
    EXPECT_FALSE(g.roosmc->isVisible());

    // Untick the barrack: false is stored, and it sticks through a restart.
    tapLink("bot_shortcuts");
    // The tap before this toggles the window, so it closes one still open from the earlier step.
    // The second tap makes sure it is open for the row.
    if (!g.shortcutsmc->isVisible()) tapLink("bot_shortcuts");
    tapObj(sc().row("config", "barrack"), "barrack check");
    // false is stored instead of erasing the key, because a missing key would let the defaults
    // bring the button back at the next start.
    EXPECT_EQ(g.login["cnfg_bot_barrack"], false);
    EXPECT_FALSE(g.links.count("bot_barrack"));
    frames(1);
    EXPECT_EQ(readSave()["cnfg_bot_barrack"], false);

    restart(60);
    frames(40);
    EXPECT_EQ(botTags(), (std::vector<std::string>{"tavern", "castle", "quests", "outland", "crafters", "inventory",
                                                   "shortcuts", "options"}))
        << "the defaults are not applied again";
}

TEST_F(ShortcutsTest, DerivedUnlocksAreWrittenWhenTheWindowIsBuilt)
{
    open();
    Game& g = game();
    // 9 is just below the limit for the tower and 10, used further down, just reaches it.
    // Unlocking the arena brings the slaves with it.
    g.login["questlvlmax"] = 9;
    g.login["unlocks"]["arena"] = true;
    sc().refresh();
    EXPECT_EQ(g.login["unlocks"]["tower"], false);
    EXPECT_EQ(g.login["unlocks"]["slaves"], true);
    // Prestige gets no entry at all while its condition fails, whereas the tower gets an explicit
    // false.
    EXPECT_FALSE(g.login["unlocks"].contains("prestige")) << "the castle is still locked";
    auto open = sc().openSection();
    EXPECT_NE(std::find(open.begin(), open.end(), "slaves"), open.end());
    EXPECT_NE(std::find(open.begin(), open.end(), "arena"), open.end());

    g.login["questlvlmax"] = 10;
    g.login["unlocks"]["castle"] = true;
    sc().refresh();
    EXPECT_EQ(g.login["unlocks"]["tower"], true);
    EXPECT_EQ(g.login["unlocks"]["prestige"], true);

    // Without the level there is nothing to derive from, so the tower's entry disappears instead
    // of keeping its last value, true.
    g.login.erase("questlvlmax");
    sc().refresh();
    EXPECT_FALSE(g.login["unlocks"].contains("tower"));
}

// Calls restoreBotItem() for three tags that must add nothing, each for its own reason, and then
// for one that must add a button. The count of buttons tells the difference.
TEST_F(ShortcutsTest, RestoreBotItemOnlyForChosenBuildingsWithoutAButton)
{
    open();
    Game& g = game();
    const size_t before = botTags().size();
    sc().restoreBotItem("arena"); // never chosen
    g.login["cnfg_bot_guild"] = false;
    sc().restoreBotItem("guild"); // removed by the player
    sc().restoreBotItem("barrack"); // already there
    EXPECT_EQ(botTags().size(), before);
    g.login["cnfg_bot_arena"] = true;
    sc().restoreBotItem("arena");
    EXPECT_EQ(botTags().size(), before + 1);
    EXPECT_TRUE(g.face.findItem("arena")->lock) << "a locked building's button shows the lock";
    // The caller orders the menu: after refresh the arena stands in table order.
    g.face.refreshBot();
    auto tags = botTags();
    // Barrack, castle, quests and outland come before it. The tavern is earlier in the table but
    // has no button here, so the index is 4 and not 5.
    EXPECT_EQ(std::find(tags.begin(), tags.end(), "arena") - tags.begin(), 4);
}

} // namespace

namespace {

// Searches depth first and tests an object before its children, so with equal names the first one
// met is returned. The check of kind() has to precede the static cast, which is valid only for a
// Group.
std::shared_ptr<DisplayObject> findNamed(const std::shared_ptr<DisplayObject>& o, const std::string& name)
{
    if (!o) return nullptr;
    if (o->name == name) return o;
    if (o->kind() != DisplayKind::Group) return nullptr;
    for (const auto& c : std::static_pointer_cast<Group>(o)->children())
        if (auto f = findNamed(c, name)) return f;
    return nullptr;
}

TEST_F(ShortcutsTest, SectionHeadingsAreWholeInsideTheClipAtEverySize)
{
    const std::pair<double, double> sizes[] = {{1280, 720}, {1920, 1080}, {800, 1280}, {720, 1280}, {2560, 1440}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(int(w)) + "x" + std::to_string(int(h)));
        // Each size starts its own game, the wide ones as desktop and the tall ones as phone, so
        // the layout is made for that size.
        open(w > h ? "linux" : "android", w, h);
        tapLink("bot_shortcuts");
        Wnd& wnd = *game().shortcutsmc;
        ASSERT_TRUE(wnd.isVisible());
        // The clip's visible top on screen.
        auto clip = wnd.clip()->clipBox();
        ASSERT_TRUE(clip);
        // The clip box is in the clip's own coordinates, so its top is converted before it is
        // compared with the bounds of the headings.
        const double clipTop = wnd.clip()->localToContent(0, clip->yMin).y;
        double lastBottom = 0;
        // The order of the keys matters: lastBottom carries the lower edge of the first heading to
        // the second, which must begin at or below it.
        for (const char* key : {"heading:shortcuts", "heading:config"}) {
            auto t = findNamed(wnd.group(), key);
            ASSERT_TRUE(t) << key;
            Bounds b = t->contentBounds();
            EXPECT_GE(b.yMin, clipTop) << key << " is cut by the clip";
            EXPECT_GE(b.yMin, lastBottom) << key << " overlaps what is above it";
            lastBottom = b.yMax;
        }
    }
}

} // namespace
