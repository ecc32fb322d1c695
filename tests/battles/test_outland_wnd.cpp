// The outland window played through taps: zones with their daily tickets, the pet rows and their
// upgrade, a zone's bosses with the gift and the reset, the back steps, the badge on the bottom
// menu, a whole expedition from the send to the collection, and screenshots of the window and a
// fight.
#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "battles/outlandBar.h"
#include "battles/scrOutland.h"
#include "battles/scrOutlandWnd.h"
#include "battles/scrQuests.h"
#include "toolkit/ostrelMsgs.h"
#include "town/HeroTestHelpers.h"

#include <cmath>

using namespace kv;

namespace kvtest {
namespace {

// Every test seeds a save with play(), opens the window from the bottom menu and checks what is
// drawn as well as what game().login holds. Taps go through named links, and link() gives back an
// object only while it is really on screen, so a missing link means that the player can't see the
// button. The day comes from login["ordinalDate"], which tests set or erase after play() and
// before open(), so that the first build of the window already sees it. The window changes the
// save and rebuilds its list in place, so rows are looked up again after each step instead of
// being kept.
class OutlandWnd : public HeroesFixture {
protected:
    void play(json heroes, json extra = json::object(), double w = 1280, double h = 720)
    {
        // A save past the opening with the outland and the quests unlocked, so the bottom menu
        // offers bot_outland from the start.
        json s = {{"version", "0.895"}, {"money", 500}, {"diamonds", 10}, {"rooster", heroes},
                  {"unlocks", {{"outland", true}, {"quests", true}}}, {"cnfg_bot_outland", true}};
        // Keys in extra replace whole top-level entries and are not merged: a test that passed its
        // own "unlocks" would have to repeat outland and quests.
        for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = it.value();
        // Heroes walk at the normal pace unless a test says otherwise.
        for (json& h : s["rooster"])
            if (!h.contains("s")) h["s"] = 12;
        // The save has to be written before the game starts. A second play() in the same test
        // writes a new save and starts again, so a Game reference taken earlier must be fetched
        // anew.
        writeSave(finishedOpening(s));
        startPlaying("linux", w, h);
        tutorialOff();
        achievementsEarned();
    }
    ScrOutlandWnd& wnd() { return *game().scrOutland; }
    // Gives null for an unknown name, an expired object, one that is not a Group, a removed one
    // and one hidden by itself or a parent. EXPECT_FALSE(link(...)) therefore means "not shown",
    // whatever the cause.
    std::shared_ptr<Group> link(const std::string& name)
    {
        auto it = game().links.find(name);
        if (it == game().links.end()) return nullptr;
        auto o = std::dynamic_pointer_cast<Group>(it->second.lock());
        return o && !o->isRemoved() && o->visibleInTree() ? o : nullptr;
    }
    // An empty string stands both for an empty text and for a row that is not shown.
    std::string textIn(const std::string& row, const std::string& name)
    {
        auto r = link(row);
        return r ? textOf(find(r, name)) : std::string();
    }
    size_t listRows() { return wnd().wnd()->_scrollmc->group->numChildren(); }
    // Taps the menu link only when the window is hidden. With the window already up this does
    // nothing, and whatever list is showing stays.
    void open()
    {
        if (!game().outlandmc->isVisible()) tapLink("bot_outland");
        ASSERT_TRUE(game().outlandmc->isVisible());
    }
    // The size must be the one the game was started with. The script draws two frames before the
    // picture, so changes made just before the call are in it.
    void shoot(const std::string& file, double w, double h)
    {
        kvtest::TempDir tmp("kv-outland-shots");
        const std::string dir = kvtest::shotDir(tmp).string();
        HeadlessRunner runner(game(), w, h);
        auto script = parseScript("frames 2\nscreenshot " + dir + "/" + file + "\n");
        // ASSERT leaves only this helper, not the calling test, which goes on after a failed
        // command.
        for (const auto& c : script.commands) ASSERT_TRUE(runner.run(c)) << runner.error();
        EXPECT_EQ(kvtest::pngSize(dir + "/" + file), (std::pair<int, int>{int(w), int(h)}));
    }
};

TEST_F(OutlandWnd, PlayerWithoutPartsSeesTheTwoZonesAndTheirDailyTickets)
{
    // One zone starts below the daily four and the other above it, so both sides of the refill
    // rule are seen. No pet parts are given, hence two rows and no pet rows.
    play(json::array({heroRec("knight", "Ash", 1)}), {{"tickets_halloween", 2}, {"tickets_northpole", 6}});
    game().login["ordinalDate"] = "2026-300";
    open();
    EXPECT_EQ(wnd().lvl(), 1);
    EXPECT_EQ(listRows(), 2u);
    // A new day fills a zone up to 4 and leaves more than 4 alone; the day is stored for both.
    EXPECT_EQ(textIn("outland_zone_halloween", "tickets"), "4/4");
    // Northpole gained nothing, yet its date is stored as well, which marks the zone as handled
    // for this day.
    EXPECT_EQ(textIn("outland_zone_northpole", "tickets"), "6/4");
    EXPECT_EQ(game().login["tickets_halloween_date"], "2026-300");
    EXPECT_EQ(game().login["tickets_northpole_date"], "2026-300");
    // Tickets 4 + 6 and both gifts due.
    EXPECT_EQ(wnd().badgeShown(), 12);
}

TEST_F(OutlandWnd, WithoutAServerDayNoRefillNoGiftAndTheBadgeCountsTickets)
{
    play(json::array({heroRec("knight", "Ash", 1)}), {{"tickets_halloween", 1}});
    // Without the day there is nothing to compare the stored dates with: the single ticket stays
    // 1, and neither gift counts towards the badge.
    game().login.erase("ordinalDate");
    open();
    EXPECT_EQ(textIn("outland_zone_halloween", "tickets"), "1/4");
    EXPECT_EQ(wnd().badgeShown(), 1);
    wnd().showZone("halloween");
    EXPECT_FALSE(link("outland_gift"));
}

TEST_F(OutlandWnd, BadgeIsRenewedOnlyWhenTheWindowIsRebuilt)
{
    // The ticket dates equal the day, so nothing is refilled, and the gift dates equal it too, so
    // no gift is due. The badge is then the 3 halloween tickets alone.
    play(json::array({heroRec("knight", "Ash", 1)}), {{"tickets_halloween", 3}, {"tickets_halloween_gift", "2026-300"},
                                                       {"tickets_northpole_gift", "2026-300"},
                                                       {"tickets_halloween_date", "2026-300"},
                                                       {"tickets_northpole_date", "2026-300"}});
    game().login["ordinalDate"] = "2026-300";
    // A reference to the live slot, so the later checks see the badge being made and dropped
    // again.
    auto& badge = game().face.badgeOf(*game().outlandmc).notification;
    EXPECT_FALSE(badge) << "not drawn before the first opening";
    open();
    ASSERT_TRUE(badge);
    EXPECT_EQ(wnd().badgeShown(), 3);
    // The window is hidden before the tickets go, so that no rebuild can follow the spend until
    // the next open().
    game().outlandmc->off();
    game().removeMat("tickets_halloween", 3);
    frames(2);
    EXPECT_EQ(wnd().badgeShown(), 3) << "a spend while hidden leaves the old count";
    open();
    EXPECT_EQ(wnd().badgeShown(), 0);
    // A count of zero removes the badge altogether instead of drawing a 0.
    EXPECT_FALSE(badge);
}

TEST_F(OutlandWnd, PetRowsShowPartsAndUpgradeOrShowTheLevels)
{
    // parts and lvl go into the save; box is the text expected in the row; grey marks a pet still
    // at level 0, whose face is drawn at half alpha; upgrades tells whether a tap spends parts or
    // opens the list of levels.
    struct Case {
        const char* pet;
        double parts, lvl;
        std::string box;
        bool grey;
        bool upgrades;
    };
    // Level 0 needs 10 parts and level 1 needs 20. The fox has 12 of 10 and can rise, the sheep
    // with 7 can't. The ram at level 5 has no next step, so its box shows the bare 40 without a
    // slash. The seal meets its need exactly, which is enough.
    const std::vector<Case> cases = {
        {"sheep", 7, 0, "7/10", true, false},
        {"fox", 12, 0, "12/10", true, true},
        {"ram", 40, 5, "40", false, false},
        {"seal", 20, 1, "20/20", false, true},
    };
    json parts = json::object(), pets = json::object();
    for (const auto& c : cases) {
        parts[c.pet] = c.parts;
        // A pet at level 0 has no entry in "pets"; the window has to read the missing key as level
        // 0.
        if (c.lvl > 0) pets[c.pet] = c.lvl;
    }
    play(json::array({heroRec("knight", "Ash", 1)}), {{"petparts", parts}, {"pets", pets}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pet);
        open();
        // A case without an upgrade leaves the list of levels on screen, where open() does
        // nothing. refresh() brings back the top list: 2 zones and 4 pets, 6 rows.
        wnd().refresh();
        EXPECT_EQ(listRows(), 2u + cases.size());
        const std::string row = std::string("outland_pet_") + c.pet;
        ASSERT_TRUE(link(row));
        EXPECT_EQ(textIn(row, "parts_txt"), c.box);
        EXPECT_EQ(find(link(row), "face")->alpha, c.grey ? 0.5 : 1);
        tapLink(row);
        if (c.upgrades) {
            EXPECT_EQ(wnd().lvl(), 1);
            EXPECT_EQ(game().login["pets"][c.pet], c.lvl + 1);
            // Only the price is taken and the surplus stays: the fox pays 10 of its 12 parts and
            // keeps 2.
            EXPECT_EQ(game().login["petparts"][c.pet], c.parts - outland::parts_need[size_t(c.lvl)]);
            // The box then counts towards the following level, so the fox shows 2/20. The index
            // lvl + 1 stays inside the table because only pets at levels 0 and 1 rise here.
            const std::string next = js::numberText(c.parts - outland::parts_need[size_t(c.lvl)]) + "/" +
                                     js::numberText(outland::parts_need[size_t(c.lvl) + 1]);
            EXPECT_EQ(textIn(row, "parts_txt"), next);
        } else {
            EXPECT_EQ(wnd().lvl(), 2);
            EXPECT_EQ(listRows(), 5u);
            EXPECT_TRUE(link("outland_petlvl_5"));
            // Opening the list of levels costs nothing.
            EXPECT_EQ(game().login["petparts"][c.pet], c.parts);
        }
    }
}

TEST_F(OutlandWnd, SecondaryButtonStepsBackToTheTopListAndClosesFromThere)
{
    // Three parts are below the 10 needed for level 1, so a tap on the rabbit opens its levels
    // instead of upgrading it. The day set below makes the gifts due.
    play(json::array({heroRec("knight", "Ash", 1)}), {{"petparts", {{"rabbit", 3}}}});
    game().login["ordinalDate"] = "2026-300";
    open();
    Wnd& w = *game().outlandmc;
    // Press and release go in as two events with a frame after each, so the window sees a full
    // click and the next click starts from a released button.
    auto rightClick = [&] {
        MouseEvent m;
        m.x = w.x();
        m.y = 300;
        m.isSecondaryButtonDown = true;
        game().input().push(m);
        frames(1);
        m.isSecondaryButtonDown = false;
        game().input().push(m);
        frames(1);
    };
    // Each sub-list goes back to the top list; the window stays.
    for (const char* step : {"outland_zone_halloween", "outland_gift", "outland_pet_rabbit"}) {
        SCOPED_TRACE(step);
        // The gift button is inside a zone's list, so the zone has to be opened first. A single
        // step back from the gift list still lands on the top list, not on the zone.
        if (std::string(step) == "outland_gift") tapLink("outland_zone_northpole");
        tapLink(step);
        EXPECT_NE(wnd().lvl(), 1);
        rightClick();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(wnd().lvl(), 1);
        EXPECT_TRUE(link("outland_zone_halloween"));
    }
    rightClick();
    EXPECT_FALSE(w.isVisible()) << "at the top list the window closes";
}

TEST_F(OutlandWnd, GiftIsTakenOncePerDayForAPetOfTheZone)
{
    play(json::array({heroRec("knight", "Ash", 1)}));
    game().login["ordinalDate"] = "2026-300";
    open();
    tapLink("outland_zone_northpole");
    ASSERT_TRUE(link("outland_gift"));
    tapLink("outland_gift");
    EXPECT_FALSE(link("outland_gift_rabbit")) << "only pets of this zone";
    tapLink("outland_gift_penguin");
    EXPECT_EQ(wnd().lvl(), 1);
    // A gift is worth 2 parts. The penguin had none before, so its row appears in the top list
    // only now.
    EXPECT_EQ(game().login["petparts"]["penguin"], 2);
    EXPECT_EQ(game().login["stats"]["northpole_gift"], 1);
    EXPECT_TRUE(link("outland_pet_penguin"));
    tapLink("outland_zone_northpole");
    EXPECT_FALSE(link("outland_gift"));
    // Only the day changes; the zone is built again by hand because the button is decided when the
    // list is made.
    game().login["ordinalDate"] = "2026-301";
    wnd().showZone("northpole");
    EXPECT_TRUE(link("outland_gift"));
}

TEST_F(OutlandWnd, BossRowsShowWhatIsLeftAndTheResetNeedsADeadBossATicketAndNoExpedition)
{
    play(json::array({heroRec("knight", "Ash", 1)}), {{"tickets_northpole", 0}});
    Game& g = game();
    // Today's tickets were handed out already.
    for (const char* z : {"tickets_halloween_date", "tickets_northpole_date"}) g.login[z] = g.login["ordinalDate"];
    open();
    tapLink("outland_zone_halloween");
    EXPECT_EQ(textIn("outland_quest_vampire_old", "hp"), "") << "a fresh boss shows no number";
    EXPECT_FALSE(link("outland_reset"));
    // Held by reference, so the checks after each tap on the reset read the current records.
    json& quests = g.login["quests"];
    // The key is the zone's name followed directly by the boss's id, and the first enemy carries
    // the health left. 5999 of 8000 is 74.99 percent and is shown as 74%, rounded down. Health
    // below zero reads RIP.
    quests["halloweenvampire_old"] = {{"tryes", 1}, {"enemies", {{{"hp", 5999}, {"hpmax", 8000}}}}};
    quests["halloweenvampire_red"] = {{"tryes", 3}, {"enemies", {{{"hp", -20}, {"hpmax", 20000}}}}};
    quests["northpoleelf_evil"] = {{"tryes", 1}, {"enemies", {{{"hp", 100}, {"hpmax", 8000}}}}};
    wnd().showZone("halloween");
    EXPECT_EQ(textIn("outland_quest_vampire_old", "hp"), "74%");
    EXPECT_EQ(textIn("outland_quest_vampire_red", "hp"), "RIP");
    ASSERT_TRUE(link("outland_reset"));
    // A dead boss takes no taps.
    tapLink("outland_quest_vampire_red");
    EXPECT_FALSE(g.heropickermc->isVisible());
    wnd().showZone("northpole");
    EXPECT_FALSE(link("outland_reset")) << "every boss of this zone lives";

    wnd().showZone("halloween");
    // The listed expedition is finished and belongs to the other zone, and still it blocks the
    // reset. The ticket is added first, so the list is the only possible reason for the refusal.
    g.login["outlands"] = json::array({{{"id", 9}, {"state", "end"}, {"zone", "northpole"}, {"quest", "elf_evil"}}});
    g.addMat("tickets_halloween", 1);
    tapLink("outland_reset");
    EXPECT_TRUE(quests.contains("halloweenvampire_red")) << "refused while an expedition is listed";
    EXPECT_EQ(g.getMat("tickets_halloween"), 1);
    // Now the other way round: the list is empty and the ticket is gone, so only the missing
    // ticket can refuse.
    g.login["outlands"] = json::array();
    g.removeMat("tickets_halloween", 1);
    tapLink("outland_reset");
    EXPECT_TRUE(quests.contains("halloweenvampire_red")) << "no ticket: nothing";
    g.addMat("tickets_halloween", 1);
    tapLink("outland_reset");
    // The reset costs one halloween ticket but clears the bosses of both zones, including the
    // living northpole elf.
    EXPECT_EQ(g.getMat("tickets_halloween"), 0);
    for (const char* k : {"halloweenvampire_old", "halloweenvampire_red", "northpoleelf_evil"})
        EXPECT_FALSE(quests.contains(k)) << k;
    EXPECT_EQ(g.login["stats"]["tickets_halloween_reset"], 1);
    EXPECT_EQ(wnd().lvl(), 1);
}

TEST_F(OutlandWnd, OnlyARestingHeroIsOfferedAndGoesAlone)
{
    json slave = heroRec("knight", "Slave", 3);
    slave["slave"] = true;
    // The acts are changed after the start, because loading a save puts a hero who is done with a
    // quest back to rest.
    play(json::array({heroRec("knight", "Busy", 1), heroRec("knight", "Free", 2), slave, heroRec("knight", "Away", 4)}));
    // One waits at a finished quest, one is out on a quest.
    rooster()[0]["act"] = "done";
    rooster()[3]["act"] = "quest";
    open();
    tapLink("outland_zone_halloween");
    tapLink("outland_quest_vampire_yellow");
    ASSERT_TRUE(game().heropickermc->isVisible());
    std::vector<std::string> offered;
    for (const json& h : game().heroPicker->listedKeys()) offered.push_back(h["nick"]);
    // Sorted, so the test depends on who is offered and not on the picker's order.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{"Free", "Slave"}));
}

TEST_F(OutlandWnd, WholeExpeditionThroughTaps)
{
    // The hero is far too strong to lose. One ticket pays for the rush, no diamonds makes the
    // reward easy to read, and 8 rabbit parts plus the 2 from the win make exactly the 10 for
    // level 1. The ticket dates match the day, so opening the window hands out nothing more.
    play(json::array({heroRec("knight", "Ash", 1, {{"hp", 500000}, {"hpmax", 500000}, {"dmg", 5000}})}),
         {{"tickets_halloween", 1}, {"diamonds", 0}, {"petparts", {{"rabbit", 8}}},
          {"tickets_halloween_date", "2026-300"}, {"tickets_northpole_date", "2026-300"}});
    Game& g = game();
    g.login["ordinalDate"] = "2026-300";
    // Earlier parties have worn the boss down.
    g.login["quests"]["halloweenvampire_old"] = {{"tryes", 4}, {"enemies", {{{"hp", 300}, {"hpmax", 8000}}}}};
    open();
    tapLink("outland_zone_halloween");
    tapLink("outland_quest_vampire_old");
    ASSERT_TRUE(g.heropickermc->isVisible());
    // Unlike a quest row, which takes a lone resting hero at once, the outland leaves the picker
    // open and waits for the tap.
    auto picks = rows(g.heroPicker->list(), "hero");
    ASSERT_EQ(picks.size(), 1u);
    tapRow(picks[0], "Ash in the picker");
    EXPECT_FALSE(g.outlandmc->isVisible());
    ASSERT_TRUE(g.questsmc->isVisible());
    ASSERT_EQ(g.login["outlands"].size(), 1u);
    // The id is part of the link names of the row and of its rush button.
    const int64_t id = g.login["outlands"][0]["id"];
    EXPECT_EQ(rooster()[0]["act"], "outland");
    EXPECT_EQ(g.login["stats"]["halloween_sent"], 1);
    // The try is counted when the party is sent, not when the fight ends.
    EXPECT_EQ(g.login["quests"]["halloweenvampire_old"]["tryes"], 5);
    frames(2);
    shoot("outland_walk_1280x720.png", 1280, 720);

    tapLink("outland_rush" + std::to_string(id));
    EXPECT_EQ(g.getMat("tickets_halloween"), 0);
    // Points into the list of expeditions, so it may be used only until the collecting tap takes
    // the record out.
    json& rec = g.login["outlands"][0];
    // At most 3000 frames of 100 ms, five minutes of game time; the ASSERT after the loop tells a
    // finished fight from a spent limit.
    for (int n = 0; n < 3000 && rec["state"] != "end"; ++n) {
        frames(1, 100);
        if (n == 3) shoot("outland_rushed_fight_1280x720.png", 1280, 720);
    }
    ASSERT_EQ(rec["state"], "end");
    EXPECT_EQ(rec["win"], true);
    shoot("outland_end_1280x720.png", 1280, 720);
    tapLink("outland" + std::to_string(id));
    EXPECT_TRUE(g.login["outlands"].empty());
    EXPECT_EQ(rooster()[0]["act"], "rest");
    EXPECT_EQ(g.getMat("diamonds"), 1);
    EXPECT_EQ(g.login["petparts"]["rabbit"], 10);

    // Ten parts: the rabbit rises to level 1 and the heroes get its speed.
    open();
    EXPECT_EQ(textIn("outland_pet_rabbit", "parts_txt"), "10/10");
    tapLink("outland_pet_rabbit");
    EXPECT_EQ(g.login["pets"]["rabbit"], 1);
    EXPECT_EQ(textIn("outland_pet_rabbit", "parts_txt"), "0/20");
    frames(2);
    // The test never asks for a save itself: within two frames the upgrade has reached the file.
    EXPECT_EQ(readSave()["pets"]["rabbit"], 1);
}

TEST_F(OutlandWnd, HelpPlaysTheOutlandTutorialButNeverOverAnother)
{
    play(json::array({heroRec("knight", "Ash", 1)}));
    Game& g = game();
    g.login["tutorial_bol"] = true;
    open();
    ASSERT_FALSE(g.tutorials->online());
    tapObj(g.outlandmc->otxt, "the help button");
    EXPECT_TRUE(g.tutorials->online());
    EXPECT_FALSE(g.tutorials->empty());
    // Counted after the first tap, so only the toast of the refusal is measured.
    const size_t toasts = g.ostrelMsgs->toasts().size();
    tapObj(g.outlandmc->otxt, "the help button again");
    ASSERT_EQ(g.ostrelMsgs->toasts().size(), toasts + 1);
    EXPECT_EQ(g.ostrelMsgs->toasts().back().text, g.get_txt("other_tutorial_in_progress"));
}

TEST_F(OutlandWnd, ScreenshotsOfTheListsAndAFightInBothOrientations)
{
    // Each pass starts a new game at its own size, so everything taken from the game is fetched
    // inside the loop.
    for (auto [w, h] : {std::pair<double, double>{1280, 720}, {720, 1280}}) {
        const std::string size = std::to_string(int(w)) + "x" + std::to_string(int(h));
        SCOPED_TRACE(size);
        play(json::array({heroRec("knight", "Ash", 1, {{"hp", 900}, {"hpmax", 900}}), heroRec("highelf", "Bree", 2),
                          heroRec("gnom", "Cael", 3)}),
             {{"tickets_halloween", 3}, {"petparts", {{"rabbit", 7}, {"seal", 32}, {"penguin", 4}}},
              {"pets", {{"seal", 2}, {"penguin", 1}}}},
             w, h);
        Game& g = game();
        g.login["ordinalDate"] = "2026-300";
        // One boss is dead and one stands at 61%, so the zone picture shows RIP, a percentage and
        // the reset button together.
        g.login["quests"]["halloweenvampire_old"] = {{"tryes", 2}, {"enemies", {{{"hp", -5}, {"hpmax", 8000}}}}};
        g.login["quests"]["halloweenvampire_yellow"] = {{"tryes", 1}, {"enemies", {{{"hp", 6100}, {"hpmax", 10000}}}}};
        open();
        shoot("outland_top_" + size + ".png", w, h);
        tapLink("outland_zone_halloween");
        shoot("outland_zone_" + size + ".png", w, h);

        // Two heroes against the Crimson Duke: one walks, the other party fights.
        std::vector<json*> one{&rooster()[0], &rooster()[1]}, two{&rooster()[2]};
        const auto now = static_cast<int64_t>(g.getSeconds());
        const json* z = outland::findZone("halloween");
        // Sent without the window, which allows a party of two. The vectors point into the roster,
        // so no hero may be added or removed before both calls are done.
        outland::sentParty(g.login, one, *outland::findZoneQuest("halloween", "vampire_red"), *z, now, outlandServices(g));
        outland::sentParty(g.login, two, *outland::findZoneQuest("halloween", "vampire_violet"), *z, now, outlandServices(g));
        g.outlandmc->off();
        g.questsmc->on();
        // The expeditions began behind the window's back, so its rows have to be rebuilt to show
        // them.
        g.scrQuests->refresh();
        // An arrival time of 0 is long past: this party starts fighting on the next frames while
        // the other one still walks.
        g.login["outlands"][0]["ftime"] = 0;
        frames(12, 100);
        shoot("outland_fight_" + size + ".png", w, h);
    }
}

} // namespace
} // namespace kvtest
