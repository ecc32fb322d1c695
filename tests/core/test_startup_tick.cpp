// Start-up and the frame tick: the fixed order of the start, build switches, the windows' order
// and first states, the hero repair, healing, quest progress, the column placement and auto-close,
// the server date and the hourly cloud save.
#include "support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using kv::Game;
using kv::json;

class Startup : public kvtest::GameFixture {};

TEST_F(Startup, StepsRunInTheirFixedOrder)
{
    // The trace is written as each step of start() runs, so comparing the whole list pins the
    // order as well as the set of steps. Adding, renaming or moving a step means editing this list
    // at the same position.
    auto& g = makeGame();
    g.start();
    const std::vector<std::string> want = {
        "hideStatusBar", "mainExtra", "mainSettings", "build switches", "provisional layout", "mainGroup",
        "toasts, bottom menu group, button list", "sounds, pointer layer, column manager", "tint effect, top bar",
        "paragraph text, xml, language", "loading box, hints, achievements, modal box", "game_art",
        "analytics, error reporter", "window class", "shared windows", "catalogues", "login",
        "checkPrice, effects layer, bars", "screen modules",
        "scrQuests", "scrQuestEnd", "scrOutland", "scrCastle", "scrPrestige", "scrItemsHelp", "scrCrafters",
        "top bar", "scrBarrack", "scrMercs", "confirmation and hiring", "scrDress", "scrCredits", "scrBank",
        "scrArena", "scrSlaves", "scrHeroPicker", "scrAltar", "scrGuild", "scrShortcuts", "scrCustom",
        "scrInventory", "scrItemPicker", "scrOrderItem", "qualityLib", "equip window", "bottom menu", "scrShop",
        "bottom-menu frame", "scrTutorial", "background", "scrRateme",
        "resizeHandler", "initial window states", "tick defined", "system events", "achievements ini",
        "hero repair", "controller keys", "refreshServerTime", "startGame defined", "start cover fade", "launch",
        "mainCloud, ostrelAds", "sound effects off"};
    EXPECT_EQ(g.startupTrace(), want);
    // start() only schedules the launch, so started() is still false on return. At 16 ms a frame,
    // 5 frames make 80 ms and fall short of the 100 ms delay, while 7 make 112 ms and pass it.
    EXPECT_FALSE(g.started());
    // The launch runs startGame 100 ms later, not before.
    frames(5);
    EXPECT_FALSE(g.started());
    frames(2);
    EXPECT_TRUE(g.started());
}

TEST_F(Startup, PhoneBuildsLoadTheTopAdsModule)
{
    auto o = options();
    o.target = "android";
    auto& g = makeGame(o);
    g.start();
    const auto& t = g.startupTrace();
    auto rate = std::find(t.begin(), t.end(), "scrRateme");
    ASSERT_NE(rate, t.end());
    // Compares the entry straight after scrRateme, so the ads module must be present and in that
    // exact place. On the default linux target the entry there is resizeHandler.
    EXPECT_EQ(*(rate + 1), "scrTopAds");
}

TEST_F(Startup, BuildSwitchesOfEachTarget)
{
    // One row per target and store pair, with the expected switches in the order of the assertions
    // below. The store matters only for win32 and mac, where "desktop" turns steam on; linux with
    // the same store does not get it. html5 counts as desctop and web together, and the three
    // console targets have no other kind set.
    struct Case {
        const char* target;
        const char* store;
        bool gamecenter, steam, console, desctop, mobile, web;
    };
    const Case cases[] = {
        {"linux", "", false, false, false, true, false, false},
        {"android", "", true, false, false, false, true, false},
        {"ios", "", false, false, false, false, true, false},
        {"win32", "", false, false, false, true, false, false},
        {"win32", "desktop", false, true, false, true, false, false},
        {"mac", "desktop", false, true, false, true, false, false},
        {"linux", "desktop", false, false, false, true, false, false},
        {"html5", "", false, false, false, true, false, true},
        {"ios", "desktop", false, false, false, false, true, false},
        {"android", "desktop", true, false, false, false, true, false},
        {"mac", "", false, false, false, true, false, false},
        {"html5", "desktop", false, false, false, true, false, true},
        {"ouya", "", false, false, true, false, false, false},
        {"gamestick", "", false, false, true, false, false, false},
        {"xiaomi", "", false, false, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + "/" + c.store);
        auto b = kv::BuildSwitches::forTarget(c.target, c.store);
        // An ASSERT, because the lines below dereference the result and a target that is not
        // recognised gives an empty one.
        ASSERT_TRUE(b);
        EXPECT_EQ(b->optionsBuild, c.target);
        EXPECT_EQ(b->optionsVersion, "0.895");
        EXPECT_EQ(b->optionsPublisher, "zerizudoriv");
        EXPECT_EQ(b->options_gamecenter, c.gamecenter);
        EXPECT_EQ(b->options_steam, c.steam);
        EXPECT_EQ(b->options_console, c.console);
        EXPECT_EQ(b->options_desctop, c.desctop);
        EXPECT_EQ(b->options_mobile, c.mobile);
        EXPECT_EQ(b->options_web, c.web);
        // The four switches are joined with "or", so a single one being on for some target fails
        // the check.
        EXPECT_FALSE(b->options_analytic || b->options_ads || b->options_adsbar || b->options_gameshop_on);
        EXPECT_TRUE(b->options_gamealtar_on);
    }
    // An unknown target is reported in two ways: forTarget returns an empty result, while the Game
    // constructor turns the same case into an exception, so no game exists with undefined
    // switches.
    EXPECT_FALSE(kv::BuildSwitches::forTarget("amiga"));
    auto o = options();
    o.target = "amiga";
    EXPECT_THROW(Game{o}, std::invalid_argument);

    auto& g = startGame();
    EXPECT_EQ(g.build.optionsBuild, "linux");
    EXPECT_EQ(g.fontMain, "Pixel Digivolve Cyrillic");
    EXPECT_EQ(g.fpath, "image/unitsFaces/");
}

TEST_F(Startup, WindowsStandInTheirColumnOrderAndOnlyTheQuestsWindowGreetsAReturningPlayer)
{
    auto& g = startGame();
    std::vector<std::string> names;
    for (auto* w : g.screens) names.push_back(w->name());
    const std::vector<std::string> want = {
        "shortcutsmc", "mercsmc", "confirmationmc", "roosmc", "dressmc", "equipmc", "questsmc", "outlandmc",
        "questend", "craftersmc", "addcraftersmc", "ordermc", "invmc", "shopmc", "rulesmc", "castlemc",
        "prestigemc", "helpitems", "goalsmc", "arenamc", "slavesmc", "heropickermc", "altarmc", "guildmc",
        "avatarmc", "custommc", "itempickermc"};
    // The position in screens is also the left-to-right order of the columns, so reordering this
    // list moves windows on the screen.
    EXPECT_EQ(names, want);
    for (auto* w : g.screens) EXPECT_FALSE(w->isVisible()) << w->name(); // first start

    writeSave(kvtest::finishedOpening({{"version", "0.895"}}));
    // The second game starts from a save that has a version and a finished opening, which is what
    // separates a returning player from the first start above.
    auto& g2 = restart(60);
    for (auto* w : g2.screens) EXPECT_EQ(w->isVisible(), w == g2.questsmc) << w->name();
    EXPECT_FALSE(g2.questsmc->_timeOpened); // opened without a stamp
}

TEST_F(Startup, TheStartCoverFadesAwayInHalfASecond)
{
    writeSave({{"version", "0.895"}}); // the quests window is open under it
    auto& g = startGame();
    // A copy of the handle, needed because isRemoved() is asked at the end, when
    // mainGroup.startCover is already empty.
    auto cover = g.mainGroup.startCover;
    ASSERT_TRUE(cover);
    EXPECT_FALSE(cover->isRemoved());
    // Nothing made after it shows through: not the bottom menu, the top bar or a window.
    const double W = g.layout.W, H = g.layout.H;
    // Hit-tests four points: 20 units above the bottom edge, 20 below the top edge, the centre of
    // the screen and the centre of the leftmost column. The topmost object found must be the cover
    // itself, so anything inserted above it fails here.
    for (auto [x, y] : {std::pair{W / 2, H - 20}, {W / 2, 20.0}, {W / 2, H / 2}, {g.layout.wndX / 2, H / 2}})
        EXPECT_EQ(g.stage().root()->objectAt(x, y), cover) << x << "," << y;
    // 40 frames of 16 ms are 640 ms, enough for the half-second fade to end and for the cover to
    // be taken out.
    frames(40);
    EXPECT_TRUE(cover->isRemoved());
    EXPECT_FALSE(g.mainGroup.startCover);
}

TEST_F(Startup, StartGameRunsTheQueuedStepsOnceAndRestoresQuests)
{
    // Counts through a pointer to the test's own variable, so the three bars share one total. The
    // pointer has no initial value and must be set before the launch calls restore().
    struct Bar : kv::QuestBar {
        using QuestBar::QuestBar;
        int* restores;
        void restore() override { ++*restores; }
    };
    auto& g = makeGame();
    // start() without the launch leaves a gap in which bars and steps can be queued; startGame
    // picks them up when it runs.
    g.start();
    int restores = 0, steps = 0;
    for (int i = 0; i < 3; ++i) {
        auto b = std::make_unique<Bar>(0);
        b->restores = &restores;
        g.bars.push_back(std::move(b));
    }
    // The steps add 1 and 10, so the sum shows which of them ran and how often: 11 means each ran
    // once, 12 or 21 would mean that one was repeated.
    g.kavor.loadingArr.push_back([&] { steps += 1; });
    g.kavor.loadingArr.push_back([&] { steps += 10; });
    bool pets = false;
    g.kavor.calcPets = [&] { pets = true; };
    launch();
    EXPECT_EQ(restores, 3);
    EXPECT_EQ(steps, 11);
    EXPECT_TRUE(pets);
    g.kavor.loadingArr.push_back([&] { steps += 100; }); // too late: never runs
    frames(10);
    EXPECT_EQ(steps, 11);
}

TEST_F(Startup, TheBrowserBuildBuildsEveryWindowOncePerFrameAndStartsWithAllHidden)
{
    auto o = options();
    o.target = "html5";
    writeSave(kvtest::finishedOpening({{"version", "0.895"}})); // the quests window is open when the building starts
    auto& g = makeGame(o);
    g.start();
    ASSERT_TRUE(g.questsmc->isVisible());
    int opened = 0;
    // The handlers are set after start(), so the opening of the quests window during start-up is
    // not counted; only windows opened by the building are.
    for (auto* w : g.screens) w->onHandler = [&](const json&) { ++opened; };
    EXPECT_TRUE(g.mainGroup.loading);
    int n = static_cast<int>(g.screens.size());
    // One frame short of the number of windows, so the last window is not built yet and the game
    // must not have started. With the 27 windows of the column list, 26 frames give 25 openings,
    // because the quests window is passed over.
    frames(n - 1);
    EXPECT_FALSE(g.started());
    EXPECT_EQ(opened, n - 2); // the open quests window is not opened again
    // Two more frames cover the last window and the start of the game. Afterwards every window is
    // hidden, including the quests window that was open before the building began.
    frames(2);
    EXPECT_TRUE(g.started());
    EXPECT_FALSE(g.mainGroup.loading);
    EXPECT_EQ(opened, n - 1);
    for (auto* w : g.screens) EXPECT_FALSE(w->isVisible()) << w->name();
}

// ---- Hero repair ---------------------------------------------------------------------------

class HeroRepair : public kvtest::GameFixture {};

TEST_F(HeroRepair, HeroesAtAFinishedQuestRestAndThePartysLootIsPaidOnce)
{
    writeSave(json::parse(R"({"version":"0.895","iron":1,
        "rooster":[{"uid":"warrior","act":"done","quest":"Quest 1","hp":5,"hpmax":10},
                   {"uid":"archer","act":"done","quest":"Quest 1"},
                   {"uid":"elf","act":"arena"},
                   {"uid":"gnom","act":"done","quest":"Quest 99"},
                   {"uid":"paladin","act":"quest","quest":"Quest 1"}],
        "quests":{"1":{"p":0,"stime":10,"ftime":20,"loot":["iron","iron","pine"]}}})"));
    auto& g = makeGame();
    // The quest catalogue as the quests module makes it.
    g.quests.push_back({{"tag", "Quest 1"}, {"lvl", 0}, {"time", 60}});
    g.start();
    // The barrack's pass sorts the roster (newest first): heroes are found by type.
    auto act = [&](const char* uid) {
        for (const auto& h : g.login["rooster"])
            if (h["uid"] == uid) return h["act"];
        // A hero that is not found gives a null value, which equals neither "rest" nor "quest", so
        // the check fails in a readable way.
        return json();
    };
    EXPECT_EQ(act("warrior"), "rest");
    EXPECT_EQ(act("archer"), "rest");
    EXPECT_EQ(act("elf"), "rest");
    // Quest 99 is not in the catalogue, yet the hero is released; otherwise a removed quest would
    // keep its hero busy for good.
    EXPECT_EQ(act("gnom"), "rest");
    EXPECT_EQ(act("paladin"), "quest");
    // One iron in the save plus two from the loot make 3. Two heroes of the same party are
    // released, so paying for each hero would give 5 iron and 2 pine.
    EXPECT_EQ(g.getMat("iron"), 3);
    EXPECT_EQ(g.getMat("pine"), 1);
    // questSave counts from 0, so this is the record stored under "1". Removing the loot entry is
    // what keeps a later start from paying it again.
    EXPECT_FALSE(g.questSave(0)->contains("loot"));
    EXPECT_FALSE(g.saveRecord().requested()); // reaches the file with the next save
}

// ---- Healing -----------------------------------------------------------------------------------

class Healing : public kvtest::GameFixture {
protected:
    // One hero for each activity. At a quest or done, a hero does not heal; resting, in the
    // outland or in the arena, it does. The last one is already full and has to stay at 100.
    json heroes()
    {
        return json::parse(R"([{"uid":"a","act":"rest","hp":50,"hpmax":100},
                                {"uid":"b","act":"quest","hp":50,"hpmax":100},
                                {"uid":"c","act":"done","hp":50,"hpmax":100},
                                {"uid":"d","act":"outland","hp":50,"hpmax":100},
                                {"uid":"e","act":"arena","hp":50,"hpmax":100},
                                {"uid":"f","act":"sparring","hp":100,"hpmax":100}])");
    }
    // In the order of the heroes' types (the barrack's pass sorts the roster itself).
    std::vector<double> hps(Game& g)
    {
        std::vector<std::pair<std::string, double>> byUid;
        for (auto& h : g.login["rooster"]) byUid.emplace_back(h["uid"].get<std::string>(), h["hp"].get<double>());
        std::sort(byUid.begin(), byUid.end());
        std::vector<double> out;
        for (auto& [uid, hp] : byUid) out.push_back(hp);
        return out;
    }
    // Skips entries that are not objects, so it works on a damaged roster. The null value is
    // static because a reference is returned and has to outlive the call.
    static const json& byUid(Game& g, const std::string& uid)
    {
        static const json none;
        for (const auto& h : g.login["rooster"])
            if (h.is_object() && h.value("uid", "") == uid) return h;
        return none;
    }
};

TEST_F(Healing, AfterThreeAndEightSeconds)
{
    struct Case { double since; std::vector<double> want; };
    const Case cases[] = {
        {3, {50, 50, 50, 50, 50, 100}},
        {8, {52, 50, 50, 52, 52, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.since);
        // A fresh clock for each case, so that both begin at startWall and the time used up by the
        // previous game does not shift the expected regen stamp.
        clock_ = std::make_shared<kv::ManualClock>(startWall);
        auto& g = startGame();
        int refreshes = 0;
        g.roosmc->refresh = [&] { ++refreshes; };
        // Set after the launch, so the hero repair has already run and the "done" hero keeps its
        // state. That is why it does not heal here, unlike in the test of the cap.
        g.login["rooster"] = heroes();
        g.login["regen"] = g.getSeconds() - c.since;
        frames(1);
        // These heroes gain a quarter point per second: 8 s give 2 points, so 50 becomes 52. Three
        // seconds are below the threshold of the pass and change nothing.
        EXPECT_EQ(hps(g), c.want);
        EXPECT_EQ(refreshes, c.since > 5 ? 1 : 0);
        // The stamp moves to the present only when a pass ran. Moving it on a skipped pass would
        // lose the waiting time, and heroes would never heal at 60 frames a second.
        EXPECT_EQ(g.login["regen"], c.since > 5 ? startWall : startWall - c.since);
    }
}

TEST_F(Healing, TwoHoursClosedHealForTheWholeTime)
{
    writeSave({{"version", "0.895"},
               {"rooster", json::parse(R"([{"uid":"a","act":"rest","hp":50,"hpmax":100},
                                           {"uid":"b","act":"quest","hp":50,"hpmax":100},
                                           {"uid":"d","act":"outland","hp":50,"hpmax":100},
                                           {"uid":"e","act":"arena","hp":50,"hpmax":100}])")}});
    auto& g = startGame();
    // The save had no regen stamp, so the first pass wrote the current second without healing
    // anyone. The restart below measures its two hours from this value.
    EXPECT_EQ(g.login["regen"], startWall);
    // saveGame only requests the save; the frame after it writes the file that the restart reads.
    g.saveGame();
    frames(1);
    auto& g2 = restart(7200);
    // The first pass ran in the launch frame.
    EXPECT_EQ(hps(g2), (std::vector<double>{1850, 50, 1850, 1850}));
}

TEST_F(Healing, TheBarrackRefreshThatFollowsCapsAtHpmax)
{
    writeSave({{"version", "0.895"}, {"rooster", heroes()}, {"regen", startWall - 7200}});
    auto& g = makeGame();
    g.start();
    int refreshes = 0;
    g.roosmc->refresh = [&] {
        ++refreshes;
        for (auto& h : g.login["rooster"]) h["hp"] = std::min(h["hp"].get<double>(), h["hpmax"].get<double>());
    };
    launch();
    EXPECT_EQ(refreshes, 1);
    // The "done" hero was set resting by the repair at start, so it healed too.
    EXPECT_EQ(hps(g), (std::vector<double>{100, 50, 100, 100, 100, 100}));
}

TEST_F(Healing, RunsAtMostOnceInFiveSecondsAndStartsTheClockWhenMissing)
{
    writeSave({{"version", "0.895"}, {"rooster", heroes()}});
    auto& g = startGame();
    frames(1);
    double regen = g.login["regen"].get<double>();
    EXPECT_EQ(regen, g.getSeconds());
    frames(250); // 4 s
    EXPECT_EQ(hps(g)[0], 50);
    frames(200); // past 5 s
    // The pass needs more than 5 whole seconds, so it first runs at 6 and adds 6 * 0.25 = 1.5. The
    // 450 frames last 7.2 s, which leaves no room for a second pass.
    EXPECT_EQ(hps(g)[0], 51.5); // six whole seconds: a quarter each
    EXPECT_GT(g.login["regen"].get<double>(), regen);
}

TEST_F(Healing, HeroesWithoutHitPointsAreLeftAlone)
{
    // The stamp lies 10000 s before the start, so a pass is certain to run over the damaged
    // entries: no hp, hp as text, and a bare number in place of a hero.
    writeSave(json::parse(R"({"version":"0.895","regen":1699990000,
        "rooster":[{"uid":"a","act":"rest"},{"uid":"b","hp":"x","hpmax":10},7,{"uid":"c","hp":1,"hpmax":10}]})"));
    auto& g = startGame();
    frames(1);
    EXPECT_FALSE(byUid(g, "a").contains("hp"));
    EXPECT_EQ(byUid(g, "b")["hp"], "x");
    // The bare number must still be in the roster: the sort and the healing step over what they do
    // not understand and do not delete it from the player's save.
    EXPECT_NE(std::find(g.login["rooster"].begin(), g.login["rooster"].end(), json(7)), g.login["rooster"].end());
    // This hero comes after the damaged entries in the save and has no act, yet it heals, so one
    // bad entry does not end the pass for the others.
    EXPECT_GT(byUid(g, "c")["hp"].get<double>(), 1);
}

// ---- Quest progress ------------------------------------------------------------------------------

class Progress : public kvtest::GameFixture {
protected:
    // Records the time passed to each refresh; the number of entries is the number of ticks that
    // reached the bar.
    struct Bar : kv::QuestBar {
        using QuestBar::QuestBar;
        std::vector<double> dtimes;
        void refresh(double dtime) override { dtimes.push_back(dtime); }
    };
    // Points into g.bars, which owns the object. It is valid only while that game lives, and each
    // call of startWithQuest replaces it.
    Bar* bar = nullptr;

    // A quest of 600 s that started at the start of the game, with the given party speed.
    Game& startWithQuest(std::optional<double> speed)
    {
        json q = {{"stime", startWall}, {"ftime", startWall + 600}};
        if (speed) q["party_speed"] = *speed;
        // The second quest has a save record but no stime, so it counts as not running. Its "p"
        // here belongs to the save and is separate from the "p" the tick writes into g.quests.
        writeSave({{"version", "0.895"}, {"quests", {{"1", q}, {"2", {{"p", 0}}}}}});
        clock_ = std::make_shared<kv::ManualClock>(startWall);
        auto& g = makeGame();
        // start() fills the catalogue and creates the rows' bars, so both are replaced after it,
        // and before the launch, whose frame already does the first progress tick.
        g.start();
        // Two quests of known trip times in place of the catalogue's, watched by bars of the
        // test's own instead of the quest rows.
        g.bars.clear();
        g.quests = {{{"tag", "Quest 1"}, {"lvl", 0}, {"time", 600}}, {{"tag", "Quest 2"}, {"lvl", 1}, {"time", 900}}};
        auto b = std::make_unique<Bar>(0);
        bar = b.get();
        g.bars.push_back(std::move(b));
        g.bars.push_back(std::make_unique<Bar>(1));
        launch();
        return g;
    }
    // Progress is 100 * elapsed / time * speed / 12. With a time of 600 and speed 12, 300 s give
    // 50; with speed 24 they give 100.
    double p(Game& g) { return g.quests[0]["p"].get<double>(); }
};

TEST_F(Progress, NormalPaceReachesOneHundredAtTheFinishAndDoubleAtHalfway)
{
    auto& g = startWithQuest(12);
    EXPECT_NEAR(p(g), 100.0 / 6000, 1e-6); // 100 ms in
    // Takes off the 100 ms that the launch has used, so that the frame falls exactly 300 s after
    // the quest's start.
    advance(300000 - 100);
    g.frame();
    EXPECT_NEAR(p(g), 50, 1e-6);
    advance(300000);
    g.frame();
    EXPECT_NEAR(p(g), 100, 1e-6);
    advance(60000);
    g.frame();
    EXPECT_NEAR(p(g), 110, 1e-6); // not clamped here
    EXPECT_FALSE(g.quests[1].contains("p")); // a quest that does not run is left alone
    // Four refreshes: one in the launch frame and one for each of the three frames above.
    EXPECT_EQ(bar->dtimes.size(), 4u);

    auto& g2 = startWithQuest(24);
    advance(300000 - 100);
    g2.frame();
    EXPECT_NEAR(p(g2), 100, 1e-6);
}

TEST_F(Progress, AMissingPartySpeedBecomesOneAndAdvancesAtATwelfth)
{
    auto& g = startWithQuest(std::nullopt);
    // The default is written into the save record and not just assumed for the calculation, so
    // later ticks find a number there.
    EXPECT_EQ((*g.questSave(0))["party_speed"], 1);
    advance(600000 - 100);
    g.frame();
    EXPECT_NEAR(p(g), 100.0 / 12, 1e-6);
}

TEST_F(Progress, SmoothSecondsMoveBetweenWholeSecondsAndReanchorOnSystemEvents)
{
    auto& g = startWithQuest(12);
    double before = p(g);
    advance(250);
    g.frame();
    // A quarter of a second must show up in the progress. With time read in whole seconds the
    // difference would be 0.
    EXPECT_NEAR(p(g) - before, 100.0 * 0.25 / 600, 1e-9);
    // The device clock jumps while suspended; progress follows the wall clock at the resume.
    g.input().push(kv::SystemEvent{kv::SystemEventType::applicationSuspend});
    // This frame handles the suspend before the clock jumps, so the jump falls between the two
    // events, as on a real device.
    g.frame();
    clock().shiftWall(300);
    g.input().push(kv::SystemEvent{kv::SystemEventType::applicationResume});
    advance(16);
    g.frame();
    // 0.1 s of launch, 0.25 s of play and the jump of 300 s make 300.35 s. The tolerance of 0.2
    // points equals 1.2 s of the trip: it forgives a lost fraction of a second, but not the
    // missing jump, which is worth 50 points.
    EXPECT_NEAR(p(g), 100.0 * 300.35 / 600, 0.2);
}

TEST_F(Progress, ExpeditionRowsGetTheirSavedProgress)
{
    struct Row : kv::ExpeditionRow {
        int* calls;
        void refresh(double) override { ++*calls; }
    };
    writeSave(json::parse(R"({"version":"0.895","outlands":[
        {"id":1,"time":1000,"ftime":1700000500,"party_speed":12},
        {"id":2,"time":1000,"ftime":1700000500,"party_speed":12,"dead":true},
        {"id":"3","time":1000,"ftime":1700000500},
        {"id":4,"time":1000,"ftime":1700000500}]})"));
    clock_ = std::make_shared<kv::ManualClock>(startWall);
    auto& g = makeGame();
    g.start();
    int calls = 0;
    for (const char* key : {"outland1", "outland2", "outland3"}) {
        auto r = std::make_unique<Row>();
        r->calls = &calls;
        // Rows are found by "outland" followed by the expedition's id. The id may be a number or
        // text: the third expedition stores "3" and still matches its row.
        g.expeditionRows[key] = std::move(r);
    }
    launch();
    const json& o = g.login["outlands"];
    // The start is ftime minus time, here 500 s before the present, so half of the 1000 s has
    // passed. Speed 12 gives 50 and the missing speed of the third gives a twelfth of that, about
    // 4.17.
    EXPECT_NEAR(o[0]["p"].get<double>(), 50, 0.1);
    EXPECT_FALSE(o[1].contains("p"));          // dead
    EXPECT_NEAR(o[2]["p"].get<double>(), 50.0 / 12, 0.1); // speed counts as 1
    EXPECT_FALSE(o[3].contains("p"));          // no row
    EXPECT_EQ(calls, 2);
}

// ---- Columns -------------------------------------------------------------------------------------

class Columns : public kvtest::GameFixture {};

TEST_F(Columns, TheOldestOfTooManyOpenWindowsClosesOnePerFrame)
{
    auto& g = startGame();
    ASSERT_FALSE(g.layout.scrOneMode);
    ASSERT_EQ(g.layout.windows, 4);
    std::vector<std::string> closed;
    // The opening order differs from the column order on purpose, so that closing by position
    // would pick other windows than closing by age.
    kv::Wnd* order[] = {g.invmc, g.roosmc, g.questsmc, g.craftersmc, g.shopmc, g.mercsmc};
    for (auto* w : order) {
        w->offHandler = [&closed, w] { closed.push_back(w->name()); };
        w->on();
        // Keeps the opening stamps 10 ms apart; with equal stamps the oldest window would not be
        // defined.
        advance(10);
    }
    g.frame();
    // Six windows are open and four fit, so two must go. Each frame closes one, the oldest first,
    // and the third frame finds four and closes none.
    EXPECT_EQ(closed, (std::vector<std::string>{"invmc"}));
    g.frame();
    EXPECT_EQ(closed, (std::vector<std::string>{"invmc", "roosmc"}));
    g.frame();
    EXPECT_EQ(closed.size(), 2u);

    // One-window mode leaves it to the windows themselves.
    g.layout.scrOneMode = true;
    closed.clear();
    // Five windows are shown, one more than the layout's four, so the old limit would still close
    // one if the mode were not checked.
    for (auto* w : {g.invmc, g.roosmc, g.questsmc, g.craftersmc, g.shopmc}) w->setVisible(true);
    g.frame();
    EXPECT_TRUE(closed.empty());
}

TEST_F(Columns, AWindowWithoutStampCountsAsOldest)
{
    writeSave(kvtest::finishedOpening({{"version", "0.895"}})); // the quests window opens without a stamp
    auto& g = startGame();
    ASSERT_TRUE(g.questsmc->isVisible());
    // These four share one stamp, as the clock does not move between them. With the quests window
    // that makes five, and the one without a stamp has to go first.
    for (auto* w : {g.invmc, g.roosmc, g.craftersmc, g.shopmc}) w->on();
    g.frame();
    EXPECT_FALSE(g.questsmc->isVisible());
    EXPECT_TRUE(g.invmc->isVisible());
}

TEST_F(Columns, OpenWindowsStandLeftToRightAndClosedOnesAreParked)
{
    auto& g = startGame();
    double W = g.layout.W, wndX = g.layout.wndX;
    g.craftersmc->on();
    g.mercsmc->on();
    g.frame();
    // The tavern stands left although it was opened second: columns follow the order of screens,
    // not the time of opening. Positions are column centres, so the first is at 0.5 and the second
    // at 1.5 column widths.
    EXPECT_EQ(g.mercsmc->x(), wndX * 0.5);
    EXPECT_EQ(g.craftersmc->x(), wndX * 1.5);
    // A closed window is moved to twice the screen width, outside the visible area.
    EXPECT_EQ(g.invmc->x(), 2 * W);
    g.layout.scrOneMode = true;
    g.frame();
    EXPECT_EQ(g.mercsmc->x(), W / 2);
    // In one-window mode the first open window is centred and the next one is shifted 100 to the
    // right, instead of getting its own column.
    EXPECT_EQ(g.craftersmc->x(), W / 2 + 100);
}

TEST_F(Columns, TheTurnsTheTickCalls)
{
    auto& g = startGame();
    std::vector<std::string> calls;
    double craftSeconds = 0;
    g.shopmc->turn = [&](double) { calls.push_back("shop"); };
    g.rulesmc->turn = [&](double) { calls.push_back("rules"); };
    g.mercsmc->turn = [&](double) { calls.push_back("tavern"); };
    g.craftersmc->turn = [&](double s) { calls.push_back("crafters"); craftSeconds = s; };
    g.guildmc->turn = [&](double) { calls.push_back("guild"); };
    g.frame();
    // All windows are closed here. The shop, rules, crafters and guild turns run anyway, while the
    // tavern's runs only when its window is open.
    EXPECT_EQ(calls, (std::vector<std::string>{"shop", "rules", "crafters", "guild"}));
    EXPECT_NEAR(craftSeconds, g.smoothSeconds(), 1e-9);
    calls.clear();
    g.mercsmc->on();
    // Opening the tavern sets its own turn; the tick must call whatever is set.
    g.mercsmc->turn = [&](double) { calls.push_back("tavern"); };
    g.frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"shop", "rules", "tavern", "crafters", "guild"}));
}

// ---- Cloud autosave -------------------------------------------------------------------------------

class CloudAutosave : public kvtest::GameFixture {};

TEST_F(CloudAutosave, FirstUploadAnHourAfterTheFirstFrameWithTheSettingThenHourly)
{
    struct Cloud : kv::MainCloud {
        int* n;
        void saveCloud() override { ++*n; }
    };
    auto& g = startGame();
    int uploads = 0;
    auto c = std::make_unique<Cloud>();
    c->n = &uploads;
    g.mainCloud = std::move(c);
    frames(1);
    // The timer does not exist while the setting is off, so the hour counts from the first frame
    // that sees it on and not from the start of the game.
    EXPECT_FALSE(g.mainGroup.autosavecloudtime);
    g.kavor.settings["cloudautosave"] = true;
    frames(1);
    ASSERT_TRUE(g.mainGroup.autosavecloudtime);
    // Together with the 16 ms of a frame this makes exactly one hour after the timer was set. That
    // is not yet enough; the upload comes with the next frame, once more than an hour has passed.
    advance(3600000 - 16);
    frames(1);
    EXPECT_EQ(uploads, 0);
    frames(1);
    EXPECT_EQ(uploads, 1);
    advance(3600000);
    frames(1);
    EXPECT_EQ(uploads, 2);
}

// ---- Server date -----------------------------------------------------------------------------------

// A loopback web server that answers every GET with a given text and remembers what was asked.
class DateServer {
public:
    explicit DateServer(std::string answer) : answer_(std::move(answer))
    {
        // The port is left at 0, so the system picks a free one, and it is read back below for
        // base(). The socket already listens when the constructor returns, so a client can connect
        // before the thread reaches accept.
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(fd_, 8);
        // Started in the body, after all members are constructed. In the initialiser list it could
        // use the mutex and the query list, which are declared later, before they exist.
        thread_ = std::thread([this] { serve(); });
    }
    // The shutdown makes a blocked accept fail, so serve() returns and the join can finish.
    // Joining first would wait forever, and destroying a thread that was not joined ends the
    // program.
    ~DateServer()
    {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/game"; }
    // Returns a copy made under the lock, because the server thread may add to the list while the
    // test reads.
    std::vector<std::string> queries()
    {
        std::lock_guard<std::mutex> l(m_);
        return queries_;
    }

private:
    void serve()
    {
        while (!stop_) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string req;
            char buf[1024];
            // Reads up to the blank line that ends the headers, since a request may arrive in
            // several pieces. A GET has no body, so nothing is left to read after that.
            while (req.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                req.append(buf, static_cast<size_t>(n));
            }
            // The target stands between the first two spaces of the request line. With no space at
            // all both searches give npos, and the request is not recorded.
            size_t sp = req.find(' '), sp2 = req.find(' ', sp + 1);
            if (sp != std::string::npos && sp2 != std::string::npos) {
                std::lock_guard<std::mutex> l(m_);
                // Stored before the answer is sent, so a test that has seen the answer also finds
                // the query in the list.
                queries_.push_back(req.substr(sp + 1, sp2 - sp - 1));
            }
            std::string res = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                              std::to_string(answer_.size()) + "\r\n\r\n" + answer_;
            ::send(c, res.data(), res.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }

    std::string answer_;
    int fd_ = -1;
    int port_ = 0;
    // Written by the test's thread and read by the server's, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    std::vector<std::string> queries_;
};

class ServerDate : public kvtest::GameFixture {
protected:
    // Runs frames until the request has been answered (or a few seconds of real time passed).
    void waitForAnswer(Game& g)
    {
        // The answer travels over a real socket, so the manual clock cannot hurry it: each round
        // sleeps 10 ms of real time, at most about 3 s in all, and moves the game on by one frame.
        for (int i = 0; i < 300 && g.http().inFlight() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            frames(1);
        }
        frames(1);
    }
};

TEST_F(ServerDate, AnswersThatCountAndAnswersThatDoNot)
{
    // The answer is a year, an "x" and the day of the year; it is stored with a dash. Surrounding
    // blanks and leading zeros are dropped and the day must be a whole number from 1 to 366. A
    // null pointer marks an answer that must be ignored.
    const std::pair<const char*, const char*> cases[] = {
        {"2024x37", "2024-37"}, {"2024x037", "2024-37"}, {"2024x366", "2024-366"}, {" 2024x1\n", "2024-1"},
        {"2024x", nullptr},     {"", nullptr},           {"2024", nullptr},        {"2024x0", nullptr},
        {"2024x367", nullptr},  {"2024x-5", nullptr},    {"ax37", nullptr},        {"2024x3.5", nullptr},
        {"<html>error</html>", nullptr},
    };
    for (const auto& [answer, want] : cases) {
        SCOPED_TRACE(answer);
        DateServer server(answer);
        // The request carries the wall time in seconds, so each case needs a clock that begins at
        // startWall to match the expected query.
        clock_ = std::make_shared<kv::ManualClock>(startWall);
        writeSave({{"version", "0.895"}, {"ordinalDate", "2023-200"}});
        auto o = options();
        o.services["webServer"] = server.base();
        auto& g = startGame(o);
        waitForAnswer(g);
        ASSERT_EQ(server.queries().size(), 1u);
        EXPECT_EQ(server.queries()[0], "/game/ztime2.php?1700000000");
        // A refused answer leaves the date from the save untouched, rather than clearing it.
        EXPECT_EQ(g.login["ordinalDate"], want ? want : "2023-200");
    }
}

TEST_F(ServerDate, AtMostOneRequestInAHundredSecondsAndNoneWithoutAnAddress)
{
    DateServer server("2024x37");
    auto o = options();
    o.services["webServer"] = server.base() + "/"; // with or without the slash
    auto& g = startGame(o);
    waitForAnswer(g);
    EXPECT_EQ(g.serverTime().requestsSent(), 1);
    EXPECT_EQ(g.login["ordinalDate"], "2024-37");
    EXPECT_EQ(g.login["ordinalDateSeconds"], g.getSeconds());
    g.kavor.refreshServerTime();
    EXPECT_EQ(g.serverTime().requestsSent(), 1);
    // Puts the time of the last answer into the save. The next game reads it from there, which is
    // how the limit holds across a restart.
    g.saveGame();
    frames(1);

    // A restart 60 s later sends none; one 101 s after the request does.
    auto& g2 = restart(60);
    EXPECT_EQ(g2.serverTime().requestsSent(), 0);
    // 60 s and 41 s add up to 101 s since the first request, as the game in between sent nothing
    // and so did not restart the wait.
    auto& g3 = restart(41);
    EXPECT_EQ(g3.serverTime().requestsSent(), 1);
    waitForAnswer(g3);
    // Counted at the server as well, so a request that bypassed the game's own counter would be
    // noticed.
    EXPECT_EQ(server.queries().size(), 2u);

    auto plain = options();
    auto& g4 = startGame(plain);
    EXPECT_EQ(g4.serverTime().requestsSent(), 0);
    EXPECT_EQ(g4.http().inFlight(), 0u);
}

TEST_F(ServerDate, AnUnreachableServerChangesNothing)
{
    auto o = options();
    o.services["webServer"] = "http://127.0.0.1:1"; // nothing listens there
    writeSave({{"version", "0.895"}, {"ordinalDate", "2023-200"}});
    auto& g = startGame(o);
    waitForAnswer(g);
    EXPECT_EQ(g.login["ordinalDate"], "2023-200");
    // A failed request still counts as sent, so the failure shows only in the date that did not
    // change.
    EXPECT_EQ(g.serverTime().requestsSent(), 1);
}

// ---- Two games -------------------------------------------------------------------------------------

TEST(TwoGames, DoNotSeeEachOther)
{
    // Declared before the games and therefore destroyed after them, so the directories exist as
    // long as a game may use them.
    kvtest::TempDir a, b;
    auto opts = [](const kvtest::TempDir& d) {
        kv::GameOptions o;
        o.documentsDir = d.path();
        o.resourceDirs = {kvtest::resourceDir()};
        // Made anew on each call, so the two games share neither a clock nor a directory.
        o.clock = std::make_shared<kv::ManualClock>(1700000000);
        o.seed = 1;
        o.console = [](const std::string&) {};
        return o;
    };
    Game g1(opts(a)), g2(opts(b));
    g1.start();
    g2.start();
    g1.addMat("iron", 5);
    g1.saveGame();
    EXPECT_EQ(g2.getMat("iron"), 0);
    EXPECT_TRUE(g1.saveRecord().requested());
    EXPECT_FALSE(g2.saveRecord().requested());
    // The windows must be separate objects too; a shared one would carry its visibility and
    // handlers from one game into the other.
    EXPECT_NE(g1.screens[0], g2.screens[0]);
}

} // namespace
