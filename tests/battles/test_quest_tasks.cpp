// The unlock-task rows of the quests window played through taps: what each row asks for, what a
// tap pays and unlocks (and that a short price changes nothing), the two slots, the order toggle
// and a resize, the castle tutorial, and the barrack's colour when a quest row is hovered.
#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "battles/questTemp.h"
#include "battles/scrQuests.h"
#include "platform/display/Image.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrTutorial.h"
#include "toolkit/scrWnd.h"
#include "town/HeroTestHelpers.h"
#include "town/scrBarrack.h"

#include <algorithm>

using namespace kv;

namespace {

// Appends each logged event to a vector owned by the fixture, so a test can read the log while the
// game owns this object.
struct RecordingAnalytics : OstrelAnalytics {
    std::vector<std::pair<std::string, json>>* events;
    explicit RecordingAnalytics(std::vector<std::pair<std::string, json>>* e) : events(e) {}
    void logevent(const std::string& name, json record) override { events->emplace_back(name, std::move(record)); }
};

// Appends n records of one item id, with qualities cycling through 1, 2 and 3. It takes the list
// to add to, so calls nest: itemsOf(68, 75, itemsOf(26, 10)) gives 85 records of two kinds.
json itemsOf(int id, int n, json items = json::array())
{
    for (int i = 0; i < n; ++i) items.push_back({{"uid", id}, {"quality", 1 + i % 3}, {"value", 100}});
    return items;
}

// Starts the game from a written save and drives the quests window through taps. quests() and
// unlocks() ask the running game anew on each call, so they stay right after play() starts another
// one.
class QuestTasks : public kvtest::HeroesFixture {
protected:
    ScrQuests& quests() { return *game().scrQuests; }
    json& unlocks() { return game().login["unlocks"]; }
    // An unlock that was not set reads as false, and so does a save whose unlocks are not an
    // object yet.
    bool flag(const char* f) { return unlocks().is_object() && unlocks().value(f, false); }

    // A player past the opening with these heroes and save fields, the quests window open.
    void play(json heroes, json extra, double w = 1280, double h = 720, const std::string& target = "linux")
    {
        json s = {{"version", "0.895"}, {"money", 500}, {"diamonds", 10}, {"rooster", std::move(heroes)}};
        // A field in extra replaces the default as a whole, with no merging inside it: an
        // "unlocks" object given here is the full object passed on to finishedOpening.
        for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = it.value();
        // The save has to be written before the game starts, since it is what the game starts
        // from.
        writeSave(kvtest::finishedOpening(s));
        startPlaying(target, w, h);
        achievementsEarned();
        // Set after the start, so events logged while starting are not recorded. The list is not
        // cleared here: the cases of one test share it, and a case that expects no events must
        // come before one that pays.
        game().ostrelAnalytics = std::make_unique<RecordingAnalytics>(&events);
        openQuests();
    }
    void openQuests()
    {
        // The button is tapped only when the window is hidden, so the call is also fine when the
        // window is already open. A failed assert below leaves just this helper, not the calling
        // test.
        if (!game().questsmc->isVisible()) tapLink("bot_quests");
        ASSERT_TRUE(game().questsmc->isVisible());
    }
    static json warrior(const std::string& nick = "Ann") { return heroRec("warrior", nick, startWall - 500); }
    // Every text drawn in the row's price button, in order.
    std::vector<std::string> priceTexts(QuestTempRow* row)
    {
        // The price is a group of cells, each cell a group holding the texts. Texts that have an
        // outline registered are skipped. A row without such a price group gives an empty list,
        // because the casts of a null pointer stay null.
        std::vector<std::string> out;
        auto price = find(row->view(), "price");
        if (auto g = std::dynamic_pointer_cast<Group>(price))
            for (size_t i = 0; i < g->numChildren(); ++i)
                if (auto cell = std::dynamic_pointer_cast<Group>(g->child(i)))
                    for (size_t k = 0; k < cell->numChildren(); ++k)
                        if (auto t = std::dynamic_pointer_cast<Text>(cell->child(k));
                            t && !game().ostrel.outlineOf(t.get()))
                            out.push_back(t->text());
        return out;
    }
    std::vector<std::pair<std::string, json>> events;
};

TEST_F(QuestTasks, ANewGameFindsItsCastleLotForAHundredPotions)
{
    struct Case {
        double potions;
        bool paid;
    };
    // One potion short, then the exact price. The refused case runs first, as it checks that no
    // event was logged.
    for (Case c : {Case{99, false}, Case{100, true}}) {
        SCOPED_TRACE(c.potions);
        play(json::array({warrior()}), {{"potion", c.potions}, {"questlvlmax", 4}});
        Game& g = game();
        ASSERT_EQ(quests().temp1Task(), "castle_lot");
        EXPECT_EQ(quests().temp2(), nullptr);
        QuestTempRow* row = quests().temp1();
        EXPECT_EQ(textOf(find(row->view(), "title")), g.get_txt("find_castle_lot"));
        EXPECT_EQ(priceTexts(row), std::vector<std::string>{"100"});
        EXPECT_TRUE(row->payable()) << "a material price keeps the row a button";
        EXPECT_TRUE(row->needMoreText().empty());
        tapLink("unlock_castle_lot");
        if (!c.paid) {
            EXPECT_EQ(g.login["potion"], 99);
            EXPECT_FALSE(flag("castle"));
            EXPECT_FALSE(flag("castle_site"));
            EXPECT_TRUE(g.questsmc->isVisible());
            // The very same row object is still there: a refused tap does not rebuild it.
            EXPECT_EQ(quests().temp1(), row);
            EXPECT_TRUE(events.empty());
            continue;
        }
        EXPECT_EQ(g.login["potion"], 0);
        EXPECT_TRUE(flag("castle"));
        EXPECT_TRUE(flag("castle_site"));
        EXPECT_EQ(quests().temp1(), nullptr);
        EXPECT_FALSE(g.questsmc->isVisible());
        EXPECT_TRUE(g.castlemc->isVisible());
        // Searched by name, because paying may log other events as well.
        auto unlock = std::find_if(events.begin(), events.end(), [](auto& e) { return e.first == "castle_unlock"; });
        ASSERT_NE(unlock, events.end());
        // The 4 is the questlvlmax from the save.
        EXPECT_EQ(unlock->second["monster_unlocked"], 4);
        // The castle tutorial starts at once.
        auto& tut = dynamic_cast<ScrTutorial&>(*g.tutorials);
        ASSERT_NE(tut.current(), nullptr);
        EXPECT_EQ(tut.current()->step, "castle1_1");
        // The save is read from disk, so the game gets two frames to write it.
        frames(2);
        EXPECT_TRUE(readSave()["unlocks"].value("castle", false)) << "the unlock is saved";
        // Paid once: the next build offers no castle lot.
        openQuests();
        EXPECT_NE(quests().temp1Task(), "castle_lot");
    }
}

TEST_F(QuestTasks, AfterAPrestigeTheElvenCastleLotAsksForBowsThenTheCastleForDiamonds)
{
    // The buff's target picks the currency of the castle lot: for "elf" it is item 16, the bow.
    const json buff = {{"target", "elf"}, {"addon", "dodge:5"}};
    struct Case {
        int bows;
        double diamonds;
    };
    // One bow short stops at the lot. Forty bows and 99 diamonds buy the lot but not the castle.
    // Forty and 100 buy both, each with nothing left over.
    for (Case c : {Case{39, 100}, Case{40, 99}, Case{40, 100}}) {
        SCOPED_TRACE(testing::Message() << c.bows << " bows, " << c.diamonds << " diamonds");
        // With outland and arena already unlocked, the expeditions and arena rows do not compete
        // for the slots.
        play(json::array({warrior()}), {{"castle_lvl", 3}, {"castle_buff", buff}, {"questlvlmax", 0},
                                        {"items", itemsOf(16, c.bows)}, {"diamonds", c.diamonds},
                                        {"unlocks", {{"outland", true}, {"arena", true}}}});
        Game& g = game();
        ASSERT_EQ(quests().temp1Task(), "castle_lot");
        QuestTempRow* lot = quests().temp1();
        EXPECT_EQ(priceTexts(lot), std::vector<std::string>{std::to_string(c.bows) + "/40"});
        // Unlike the potion price of a new game, a price in items makes the row unpayable while
        // items are missing.
        if (c.bows < 40) {
            // The shortfall shows before any tap, and a tap changes nothing.
            EXPECT_FALSE(lot->payable());
            EXPECT_EQ(lot->needMoreText(), g.get_txt("need_more") + ": " + g.get_name("bow2"));
            // Tapped through the row's own view rather than through its link.
            tapObj(lot->view(), "castle lot");
            EXPECT_EQ(g.countItems(16), c.bows);
            EXPECT_FALSE(flag("castle_site"));
            EXPECT_EQ(quests().temp1(), lot);
            continue;
        }
        tapLink("unlock_castle_lot");
        EXPECT_EQ(g.countItems(16), 0);
        EXPECT_TRUE(flag("castle_site"));
        EXPECT_FALSE(flag("castle")) << "past castle level 1 the lot is only the site";
        EXPECT_FALSE(g.castlemc->isVisible());
        // The log also holds the events of the earlier cases, so this covers them too.
        for (auto& e : events) EXPECT_NE(e.first, "castle_unlock");

        // Paying closed the window. Opening it again builds the row for the next step, which is
        // the castle itself now that the site is there.
        openQuests();
        ASSERT_EQ(quests().temp1Task(), "build_castle");
        // The diamond price depends on the castle level: 100 here at level 3, 50 at level 2 in the
        // dwarf test.
        EXPECT_EQ(priceTexts(quests().temp1()), std::vector<std::string>{"100"});
        tapLink("unlock_build_castle");
        // With 99 diamonds the tap is refused: the bows stay spent and the site stays unlocked,
        // but no diamond is taken and the window remains open.
        if (c.diamonds < 100) {
            EXPECT_EQ(g.login["diamonds"], c.diamonds);
            EXPECT_FALSE(flag("castle"));
            EXPECT_TRUE(g.questsmc->isVisible());
            continue;
        }
        EXPECT_EQ(g.login["diamonds"], 0);
        EXPECT_TRUE(flag("castle"));
        EXPECT_TRUE(flag("prestige"));
        EXPECT_TRUE(g.castlemc->isVisible());
        EXPECT_FALSE(g.questsmc->isVisible());
        // The links are weak, so an entry can outlast its button; both the key and the live object
        // are checked. count() comes first because operator[] would add a missing key.
        EXPECT_TRUE(g.links.count("bot_castle") && !g.links["bot_castle"].expired());
    }
}

TEST_F(QuestTasks, ADwarfHeroDigsTheMineBeforeTheCastleIsBuilt)
{
    // The site is already unlocked, which leaves building as the next castle step. The save holds
    // the exact price of both tasks, 100 teak and 50 diamonds, so the choice of row does not come
    // from a shortage.
    const json site = {{"castle_lvl", 2}, {"castle_buff", {{"target", "dark"}, {"addon", "dmg:5"}}},
                       {"unlocks", {{"castle_site", true}, {"outland", true}}}, {"teak", 100}, {"diamonds", 50}};
    // Without a dwarf the slot goes to the castle.
    play(json::array({warrior()}), site);
    EXPECT_EQ(quests().temp1Task(), "build_castle");
    EXPECT_EQ(priceTexts(quests().temp1()), std::vector<std::string>{"50"});

    // The same save with a "gnom" hero added: the dig now goes ahead of the castle in the first
    // slot, though the castle could be paid.
    play(json::array({warrior(), heroRec("gnom", "Bori", startWall - 400)}), site);
    Game& g = game();
    ASSERT_EQ(quests().temp1Task(), "dig");
    EXPECT_EQ(priceTexts(quests().temp1()), std::vector<std::string>{"100"});
    tapLink("unlock_dig");
    // The whole 100 teak is spent.
    EXPECT_EQ(g.getMat("teak"), 0);
    EXPECT_TRUE(flag("dwarf_mine"));
    EXPECT_TRUE(g.castlemc->isVisible());
    EXPECT_FALSE(g.questsmc->isVisible());
    openQuests();
    EXPECT_EQ(quests().temp1Task(), "build_castle") << "once dug, the castle takes the slot";
}

TEST_F(QuestTasks, BothSlotsShowTogetherAndEachPaysOnItsOwn)
{
    // The castle is already built, so the castle rows are out of the way. The items cover both
    // prices exactly: 10 of id 26 for the expeditions, 75 of id 68 for the arena.
    play(json::array({warrior()}), {{"castle_lvl", 2}, {"castle_buff", {{"target", "holy"}, {"addon", "hp:5"}}},
                                    {"unlocks", {{"castle", true}, {"castle_site", true}, {"prestige", true}}},
                                    {"items", itemsOf(68, 75, itemsOf(26, 10))}});
    Game& g = game();
    ASSERT_EQ(quests().temp1Task(), "expeditions");
    ASSERT_EQ(quests().temp2Task(), "arena");
    auto a = quests().temp1()->view(), b = quests().temp2()->view();
    EXPECT_TRUE(a->visibleInTree() && b->visibleInTree());
    // Different heights show that the two rows are not laid on top of each other.
    EXPECT_NE(a->y, b->y);
    EXPECT_EQ(priceTexts(quests().temp2()), std::vector<std::string>{"75/75"});

    tapLink("unlock_arena");
    EXPECT_TRUE(flag("arena"));
    EXPECT_EQ(g.countItems(68), 0);
    EXPECT_EQ(g.countItems(26), 10) << "one row pays only its own price";
    // Any paid row closes the window, so it has to be opened again before the second row can be
    // tapped.
    EXPECT_FALSE(g.questsmc->isVisible());
    openQuests();
    // The paid arena leaves the second slot empty, while the expeditions stay in the first.
    EXPECT_EQ(quests().temp2(), nullptr);
    ASSERT_EQ(quests().temp1Task(), "expeditions");
    tapLink("unlock_expeditions");
    EXPECT_TRUE(flag("outland"));
    EXPECT_EQ(g.countItems(26), 0);
    EXPECT_FALSE(g.questsmc->isVisible());
    EXPECT_TRUE(g.links.count("bot_outland") && !g.links["bot_outland"].expired());
}

TEST_F(QuestTasks, ACachedCastleLotKeepsItsSlotUntilItsRowIsDropped)
{
    // Quest level 9 is still below the point where expeditions take the slot, so the castle lot
    // row is made and cached.
    play(json::array({warrior()}), {{"questlvlmax", 9}, {"potion", 20}});
    Game& g = game();
    ASSERT_EQ(quests().temp1Task(), "castle_lot");
    // The first win of quest level 10: expeditions would come first, but the row is cached.
    g.login["questlvlmax"] = 10;
    g.login["potion"] = 120;
    // A refresh keeps a row that exists. The new level and the new potions change neither its task
    // nor its price.
    quests().refresh();
    EXPECT_EQ(quests().temp1Task(), "castle_lot");
    EXPECT_EQ(priceTexts(quests().temp1()), std::vector<std::string>{"100"}) << "with the price it was made with";
    // A language change drops the rows; the window's refresh makes the expeditions row.
    ASSERT_TRUE(g.kavor.dropQuestTempRows);
    g.kavor.dropQuestTempRows();
    // Dropping only empties the slot; the row for the current state is chosen at the next refresh.
    EXPECT_EQ(quests().temp1(), nullptr);
    g.questsmc->ifRefresh();
    EXPECT_EQ(quests().temp1Task(), "expeditions");
    // The player has none of the ten items needed, so this row counts 0/10 and cannot be paid.
    EXPECT_EQ(priceTexts(quests().temp1()), std::vector<std::string>{"0/10"});
    EXPECT_FALSE(quests().temp1()->payable());
}

TEST_F(QuestTasks, TheOrderToggleFlipsTheListAndAResizeRemakesTheRowsOnTop)
{
    play(json::array({warrior()}), json::object());
    Game& g = game();
    // Quest 1 won: Quest 2 shows too.
    g.login["unlocks"]["quests_" + g.quests[0]["tag"].get<std::string>()] = true;
    quests().refresh();
    // Lists the names of the visible rows from top to bottom. It sorts by y because the order of
    // the children is not the order on screen: a row made again is the last child and yet stands
    // on top.
    auto places = [&] {
        std::vector<std::pair<double, std::string>> out;
        for (const auto& c : quests().list()->group->children())
            if (c->isVisible) out.emplace_back(c->y, c->name);
        std::sort(out.begin(), out.end());
        std::vector<std::string> names;
        for (auto& p : out) names.push_back(p.second);
        return names;
    };
    ASSERT_NE(quests().temp1(), nullptr);
    const auto first = places();
    // At least the task row and one quest are needed, or flipping the list would prove nothing.
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first.front(), "unlock_castle_lot") << "the newest row stands on top";
    tapObj(g.questsmc->otxt, "order toggle");
    // The toggle stores its state in the save data as a plain boolean.
    EXPECT_EQ(g.login["settings_quest_order"], false);
    const auto flipped = places();
    EXPECT_EQ(flipped.front(), "quest0");
    EXPECT_EQ(flipped.back(), "unlock_castle_lot");
    // A second tap must bring back exactly the first order.
    tapObj(g.questsmc->otxt, "order toggle");
    EXPECT_EQ(places(), first);

    // A resize drops the task row; the window's refresh makes it anew, again on top.
    std::weak_ptr<DisplayObject> before = quests().temp1()->view();
    // The event is only queued here; the frames that follow handle it and refresh the window.
    g.input().push(ResizeEvent{1280, 800});
    frames(2);
    ASSERT_NE(quests().temp1(), nullptr);
    EXPECT_TRUE(before.expired() || before.lock()->isRemoved());
    EXPECT_EQ(places().front(), "unlock_castle_lot");
    EXPECT_EQ(quests().list()->group->children().back(), quests().temp1()->view())
        << "a row made again goes to the end of the list";
}

TEST_F(QuestTasks, TheCastleTutorialQueuesOnceAndOnlyIntoAnEmptyQueue)
{
    // barrackShown opens the barrack first, done marks the tutorial as seen, and busy puts another
    // step into the queue. firstHigh is what the first step highlights, empty when nothing of this
    // tutorial is queued.
    struct Case {
        const char* name;
        bool barrackShown;
        bool done;
        bool busy;
        std::vector<std::string> steps;
        std::string firstHigh;
    };
    // With the barrack open, castle1_2 is left out and the first step points at open_castle
    // instead of bot_barrack: five steps instead of six.
    const std::vector<Case> cases = {
        {"barrack closed", false, false, false,
         {"castle1_1", "castle1_2", "castle2_1", "castle2_2", "castle2_3", "castle2_4"}, "bot_barrack"},
        {"barrack open", true, false, false, {"castle1_1", "castle2_1", "castle2_2", "castle2_3", "castle2_4"},
         "open_castle"},
        {"seen before", false, true, false, {}, ""},
        {"another tutorial", false, false, true, {"autosell_1"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json u = json::object();
        // Seen tutorials are kept among the unlocks, under the step's name with "tutorial_" in
        // front.
        if (c.done) u["tutorial_castle1_1"] = 1;
        play(json::array({warrior()}), {{"unlocks", u}});
        Game& g = game();
        if (c.barrackShown) g.roosmc->on();
        auto& tut = dynamic_cast<ScrTutorial&>(*g.tutorials);
        // The foreign step must be queued before the call, since the call looks at whether the
        // queue is empty.
        if (c.busy) {
            TutorialStep other;
            other.title = "autosell";
            other.step = "autosell_1";
            tut.push(other);
        }
        // Called directly, so the queue can be tested without paying for a castle lot.
        quests().showCastle1Tutorial();
        std::vector<std::string> steps;
        for (const auto& r : tut.queue().records()) steps.push_back(r.s.step);
        // For the busy case this also shows that the foreign step is still there and that nothing
        // was put behind it.
        EXPECT_EQ(steps, c.steps);
        if (!c.firstHigh.empty()) {
            ASSERT_NE(tut.current(), nullptr);
            EXPECT_EQ(tut.current()->high, c.firstHigh);
            EXPECT_EQ(tut.current()->title, "castle1");
        }
    }
}

TEST_F(QuestTasks, HoveringAQuestRowColoursTheHeroItWouldTake)
{
    struct Case {
        const char* name;
        const char* sel;      // the barrack's chosen hero, empty for none
        const char* expected; // the hero coloured green; null: the first resting one with health
    };
    // A chosen hero counts only while resting. Without a choice, or with one who is away, the
    // colour goes to the first resting hero with health.
    const std::vector<Case> cases = {
        {"no choice", "", nullptr},
        {"the chosen hero when it rests", "Dan", "Dan"},
        {"the chosen hero is away", "Ann", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ann is on a quest and Bea rests with no health left.
        json heroes = json::array({heroRec("warrior", "Ann", startWall - 500, {{"act", "quest"}}),
                                   heroRec("archer", "Bea", startWall - 400, {{"hp", 0}}),
                                   heroRec("elf", "Cid", startWall - 300), heroRec("paladin", "Dan", startWall - 200)});
        play(heroes, json::object());
        Game& g = game();
        g.roosmc->on();
        openQuests();
        ASSERT_TRUE(g.roosmc->isVisible());
        // An empty name means that no hero is chosen.
        if (*c.sel) g.scrBarrack->setSel(*heroNamed(c.sel));
        // Looked up in the running game's own list instead of being written down, so the test does
        // not depend on how the game orders the heroes.
        std::string firstResting;
        for (auto& h : rooster())
            if (firstResting.empty() && h["act"] == "rest" && h["hp"].get<double>() > 0) firstResting = h["nick"];
        ASSERT_FALSE(firstResting.empty());
        EXPECT_NE(firstResting, "Bea");
        const std::string expected = c.expected ? c.expected : firstResting;
        auto btn = findBtn(g, quests().row(0)->view.get());
        ASSERT_TRUE(btn && btn->onOver);
        // The handler is called directly, so no pointer has to be moved over the row.
        btn->onOver();
        for (auto& h : rooster()) {
            auto rowView = g.scrBarrack->getMCbyObj(h);
            ASSERT_TRUE(rowView);
            auto title = find(rowView, "titletxt");
            ASSERT_TRUE(title);
            // Judged by range, little red and much green, so the exact shade may change.
            const bool green = title->fill.r < 0.5f && title->fill.g > 0.8f;
            // Every hero's row is compared, so a second green title fails just like a missing one.
            EXPECT_EQ(green, h["nick"] == expected) << h["nick"];
        }
        ASSERT_TRUE(btn->onOut);
        btn->onOut();
    }
}

TEST_F(QuestTasks, ScreenshotsOfTheQuestsWindowWithATaskRow)
{
    struct Screen {
        const char* target;
        int w, h;
    };
    // Wide: the castle lot short of bows. Tall: both slots, expeditions paid in full, the arena short.
    for (auto [target, w, h] : {Screen{"linux", 1280, 720}, Screen{"android", 720, 1280}}) {
        const bool tall = h > w;
        // 12 of the 40 bows leave the castle lot short, and the unlocked outland keeps expeditions
        // out of the first slot.
        json extra = {{"castle_lvl", 2}, {"castle_buff", {{"target", "elf"}, {"addon", "dodge:5"}}},
                      {"items", itemsOf(16, 12)}, {"unlocks", {{"outland", true}}}};
        // The tall screen replaces the whole set of fields. Ten of id 26 pay the expeditions in
        // full, while 30 of the 75 of id 68 leave the arena short.
        if (tall)
            extra = {{"castle_lvl", 2}, {"items", itemsOf(68, 30, itemsOf(26, 10))},
                     {"unlocks", {{"castle", true}, {"castle_site", true}}}};
        play(json::array({warrior()}), extra, w, h, target);
        tutorialOff();
        ASSERT_EQ(quests().temp1Task(), tall ? "expeditions" : "castle_lot");
        // A second row is expected on the tall screen alone.
        ASSERT_EQ(quests().temp2() != nullptr, tall);
        kvtest::TempDir tmp("kv-quest-task-shots");
        const std::string dir = kvtest::shotDir(tmp).string();
        const std::string file = "quests_task_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        HeadlessRunner runner(game(), w, h);
        auto script = parseScript("frames 1\nscreenshot " + dir + "/" + file + "\n");
        // The commands run one at a time, so a failure stops the test with the runner's own
        // message.
        for (const auto& cmd : script.commands) ASSERT_TRUE(runner.run(cmd)) << runner.error();
        // The size is read from the written picture, which shows both that the file exists and
        // that it was drawn at the full window size.
        EXPECT_EQ(kvtest::pngSize(dir + "/" + file), (std::pair<int, int>{w, h}));
    }
}

} // namespace
