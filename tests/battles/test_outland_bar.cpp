// Expedition rows in a started game: the walk with its rush prices and the ticket rush, the fight
// against the boss's lasting hit points (a lost fight keeps them, a dead boss loses at once), the
// experience and loot of the collection, a fast party, and the row made again after a restart.
#include "battles/outlandBar.h"
#include "battles/scrOutland.h"
#include "battles/scrOutlandWnd.h"
#include "battles/scrQuests.h"
#include "core/mainExtra.h"
#include "town/HeroTestHelpers.h"

#include <cmath>

using namespace kv;

namespace kvtest {
namespace {

// Plays whole expeditions in a started game and reads the results back from the save. play() has
// to come first, as it writes the save and starts the game; send() then books the heroes, creates
// the record and refreshes the quests window, which makes the row that row() looks up. From there
// frames, rushes and taps move the record's state from walking through battle to end, and
// collecting removes it. The row, the record, the boss entry under quests and the heroes are
// linked by the expedition's id and oid, so the tests change one of them and check the others.
class OutlandRows : public HeroesFixture {
protected:
    // A player with these heroes, the outland unlocked, and the extra save fields.
    void play(json heroes, json extra = json::object())
    {
        json s = {{"version", "0.895"}, {"money", 500}, {"diamonds", 10}, {"rooster", heroes},
                  {"unlocks", {{"outland", true}, {"quests", true}}}, {"cnfg_bot_outland", true}};
        // Keys of extra replace the defaults whole: {"diamonds", 0} turns the 10 above into 0, and
        // a nested object such as unlocks would be replaced, not merged.
        for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = it.value();
        // Heroes walk at the normal pace unless a test says otherwise.
        for (json& h : s["rooster"])
            if (!h.contains("s")) h["s"] = 12;
        // The save has to be written before the game starts, because the game takes its login from
        // it.
        writeSave(finishedOpening(s));
        startPlaying();
        tutorialOff();
        achievementsEarned();
    }
    // The game clock cut to whole seconds, the unit in which ftime is kept.
    double now() { return std::floor(game().getSeconds()); }
    void openQuests()
    {
        if (!game().questsmc->isVisible()) game().questsmc->on();
    }
    // Sends these heroes of the roster (by index) against a zone quest; the quests window makes
    // the row. Returns the expedition's id.
    int64_t send(const std::string& zone, const std::string& quest, std::vector<size_t> heroes)
    {
        Game& g = game();
        std::vector<json*> party;
        for (size_t i : heroes) party.push_back(&rooster()[i]);
        // findZoneQuest gives null for a quest of another zone, so the two names passed in must
        // belong together. The walk is planned from now(), which puts ftime 28800 seconds later.
        const json& rec = outland::sentParty(g.login, party, *outland::findZoneQuest(zone, quest),
                                             *outland::findZone(zone), static_cast<int64_t>(now()), outlandServices(g));
        // The id is copied out before the refresh, so nothing afterwards depends on the reference
        // into the save's list staying valid.
        const int64_t id = rec["id"].get<int64_t>();
        g.scrQuests->refresh();
        return id;
    }
    OutlandBar* row(int64_t id)
    {
        // Rows are kept under "outland" plus the id, the same string the tests tap as a link. The
        // game owns the row, so the pointer is good only until the row is dropped or the game
        // restarts; null means there is no such row.
        auto it = game().expeditionRows.find("outland" + std::to_string(id));
        return it == game().expeditionRows.end() ? nullptr : dynamic_cast<OutlandBar*>(it->second.get());
    }
    // Usable only while the record is still listed in the save. After the collection the tests
    // look at row() and the outlands list instead.
    json& rec(int64_t id) { return *outland::getSaveObj(game().login, id); }
    // Frames of 100 ms until the fight is over.
    bool runUntilEnd(int64_t id, int limit = 6000)
    {
        // The default limit covers 6000 frames of 100 ms, ten minutes of fighting. The check after
        // the loop catches a fight that ends in the very last frame.
        for (int n = 0; n < limit; ++n) {
            if (rec(id)["state"] == "end") return true;
            frames(1, 100);
        }
        return rec(id)["state"] == "end";
    }
    // The oid is the zone tag followed by the quest tag, so all expeditions against one boss share
    // this entry. Call it after send(), which creates the entry; on a missing key the non-const []
    // would quietly add an empty one.
    json& bossHp(const std::string& oid) { return game().login["quests"][oid]["enemies"][0]; }
    static json strongHero(const std::string& nick, double hired, json extra = json::object())
    {
        // Fields of extra are laid over the record last and win: {"s", 16} makes a fast walker,
        // and play() then leaves that value alone.
        json h = heroRec("knight", nick, hired, {{"hp", 500000}, {"hpmax", 500000}, {"dmg", 4000}});
        for (auto it = extra.begin(); it != extra.end(); ++it) h[it.key()] = it.value();
        return h;
    }
};

// The price is one diamond for each full 20 seconds left: 28800 / 20 = 1440 at the start, and 19
// seconds round down to 0.
TEST_F(OutlandRows, DiamondRushPriceFollowsTheTimeLeftAndIsFreeAtTheEnd)
{
    play(json::array({heroRec("knight", "Ash", 1)}), {{"diamonds", 2000}});
    const int64_t id = send("halloween", "vampire_old", {0});
    OutlandBar* r = row(id);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->walking());
    EXPECT_FALSE(r->ticketButton()) << "no ticket of the zone: the diamond button";
    EXPECT_EQ(r->cost(), 1440);
    EXPECT_EQ(r->rushText(), "1440");
    EXPECT_EQ(r->timeText(), get_time_smp(28800));

    // 19 seconds left: the price is 0, the rush is free and stores 0.
    rec(id)["ftime"] = now() + 19;
    frames(1);
    EXPECT_EQ(r->cost(), 0);
    ASSERT_TRUE(r->rush());
    EXPECT_EQ(game().getMat("diamonds"), 2000);
    // The key is stored even for a free rush, while a ticket rush leaves it out.
    EXPECT_EQ(rec(id)["rushed"], 0);
    EXPECT_EQ(rec(id)["p"], 100);
    // A diamond rush moves the finish more than 1e10 seconds into the past instead of setting it
    // to now, so the time text has to clamp a hugely negative value.
    EXPECT_LT(rec(id)["ftime"].get<double>(), now() - 1e10);
    EXPECT_EQ(r->timeText(), get_time_smp(0)) << "the time left never reads below zero";
}

TEST_F(OutlandRows, DiamondRushPaysThePriceOrDoesNothing)
{
    play(json::array({heroRec("knight", "Ash", 1)}), {{"diamonds", 100}});
    const int64_t id = send("halloween", "vampire_old", {0});
    OutlandBar* r = row(id);
    ASSERT_TRUE(r);
    // A refused rush must leave no trace: the diamonds, the progress and the missing rushed key
    // are all checked below.
    EXPECT_FALSE(r->rush()) << "1440 diamonds asked, 100 held";
    EXPECT_EQ(game().getMat("diamonds"), 100);
    EXPECT_EQ(rec(id)["p"], 0);
    EXPECT_FALSE(rec(id).contains("rushed"));
    rec(id)["ftime"] = now() + 1000; // 50 diamonds
    frames(1);
    ASSERT_TRUE(r->rush());
    EXPECT_EQ(game().getMat("diamonds"), 50);
    EXPECT_EQ(rec(id)["rushed"], 50);
}

// Both expeditions go to the same zone and draw on one stock of tickets, so the rush of one row
// changes what the other can afford.
TEST_F(OutlandRows, TicketRushSpendsOneTicketAndTheLastLeavesTheButtonAtZero)
{
    play(json::array({heroRec("knight", "Ash", 1), heroRec("knight", "Bo", 2)}), {{"tickets_halloween", 1}});
    const int64_t a = send("halloween", "vampire_old", {0});
    const int64_t b = send("halloween", "vampire_yellow", {1});
    OutlandBar* ra = row(a);
    OutlandBar* rb = row(b);
    ASSERT_TRUE(ra && rb);
    ASSERT_TRUE(ra->ticketButton());
    ASSERT_TRUE(rb->ticketButton());
    // The text is the tickets asked, then the tickets held.
    EXPECT_EQ(rb->rushText(), "1/1");
    ASSERT_TRUE(ra->rush());
    EXPECT_EQ(game().getMat("tickets_halloween"), 0);
    EXPECT_EQ(rec(a)["p"], 100);
    // The ticket rush sets the finish to 0, unlike the diamond rush, which counts back from the
    // present.
    EXPECT_EQ(rec(a)["ftime"], 0);
    EXPECT_FALSE(rec(a).contains("rushed"));
    frames(1);
    // The other row keeps its ticket button, now showing none left; its tap does nothing.
    EXPECT_EQ(rb->rushText(), "1/0");
    EXPECT_FALSE(rb->rush());
    // Frames have passed since the sending, so the walk may have made a sliver of progress; a
    // comparison with exactly 0 could fail.
    EXPECT_LT(rec(b)["p"].get<double>(), 1);
    // The rushed row fights from the next frame on.
    frames(2);
    EXPECT_FALSE(ra->walking());
    EXPECT_EQ(rec(a)["state"], "battle");
}

TEST_F(OutlandRows, LostFightKeepsTheBossWoundsPaysNothingAndSendsTheHeroHome)
{
    // With a single hit point the hero is sure to lose to a boss that still has 5000.
    play(json::array({heroRec("knight", "Ash", 1, {{"hp", 1}, {"hpmax", 1}})}), {{"tickets_halloween", 1}});
    const int64_t id = send("halloween", "vampire_old", {0});
    // An earlier party left the boss at 5000 of 8000.
    bossHp("halloweenvampire_old")["hp"] = 5000;
    ASSERT_TRUE(row(id)->rush());
    ASSERT_TRUE(runUntilEnd(id));
    EXPECT_EQ(rec(id)["win"], false);
    EXPECT_EQ(rec(id)["xp"], 0);
    EXPECT_EQ(rooster()[0]["act"], "done");
    // The hero may land a blow before falling, so the rest is only known to lie above 0 and at
    // most at 5000. The exact value is kept to show that the collection does not touch it.
    const double left = bossHp("halloweenvampire_old")["hp"].get<double>();
    EXPECT_LE(left, 5000);
    EXPECT_GT(left, 0);
    EXPECT_EQ(bossHp("halloweenvampire_old")["hpmax"], 8000);
    EXPECT_EQ(row(id)->endText(), "+0 " + game().get_txt("xp_sc"));

    const double diamonds = game().getMat("diamonds");
    const double xp = rooster()[0]["xp"].get<double>();
    openQuests();
    // Ending the fight only marks the hero as done; it is the tap on the ended row that sends him
    // back to rest and removes the record.
    tapLink("outland" + std::to_string(id));
    EXPECT_EQ(rooster()[0]["act"], "rest");
    EXPECT_EQ(rooster()[0]["xp"].get<double>(), xp);
    EXPECT_EQ(game().getMat("diamonds"), diamonds);
    // The contains test comes first because [] on the missing key would add petparts to the save.
    EXPECT_FALSE(game().login.contains("petparts") && game().login["petparts"].contains("rabbit"));
    EXPECT_EQ(bossHp("halloweenvampire_old")["hp"].get<double>(), left);
    EXPECT_FALSE(row(id)) << "the collected row is gone";
    EXPECT_TRUE(game().login["outlands"].empty());
}

TEST_F(OutlandRows, DeadBossFallsAtOnceAndPaysFullLootAndExperienceByBonus)
{
    // Two heroes, one with 30 percent more experience.
    play(json::array({heroRec("knight", "Ash", 1), heroRec("knight", "Bo", 2, {{"exp", 30}})}),
         {{"tickets_halloween", 2}, {"diamonds", 0}});
    const int64_t id = send("halloween", "vampire_old", {0, 1});
    // Another expedition killed the boss while this one walked.
    bossHp("halloweenvampire_old")["hp"] = -50;
    ASSERT_TRUE(row(id)->rush());
    // Two frames take the row from the rushed walk to the end, since there is no boss left to
    // fight.
    frames(2);
    ASSERT_EQ(rec(id)["state"], "end");
    EXPECT_EQ(rec(id)["win"], true);
    // The record holds the experience before any hero's bonus. The bonus is applied on collection:
    // Ash gets 14.2, and Bo 14.2 * 1.3 = 18.46, rounded up to 18.5.
    EXPECT_DOUBLE_EQ(rec(id)["xp"].get<double>(), 14.2);
    // The win is counted when the fight ends, before anything is collected.
    EXPECT_EQ(game().login["stats"]["halloween_win"], 1);
    for (size_t i : {0u, 1u}) EXPECT_EQ(rooster()[i]["act"], "done");
    EXPECT_EQ(row(id)->endText(), "+14.2 " + game().get_txt("xp_sc"));

    // A tap before the end did nothing; this one collects.
    openQuests();
    tapLink("outland" + std::to_string(id));
    EXPECT_EQ(game().login["petparts"]["rabbit"], 2);
    EXPECT_EQ(game().getMat("diamonds"), 1);
    const json* ash = heroNamed("Ash");
    const json* bo = heroNamed("Bo");
    ASSERT_TRUE(ash && bo);
    EXPECT_DOUBLE_EQ((*ash)["xp"].get<double>(), 14.2);
    EXPECT_DOUBLE_EQ((*bo)["xp"].get<double>(), 18.5);
    EXPECT_EQ((*ash)["act"], "rest");
    EXPECT_EQ((*bo)["act"], "rest");
    // The frames give the game time to write its save, which the next line reads back from the
    // disk.
    frames(2);
    EXPECT_TRUE(readSave()["outlands"].empty());
}

TEST_F(OutlandRows, TapsBeforeTheEndDoNothingAndAFullPartyAddsNoOne)
{
    play(json::array({heroRec("knight", "A", 1), heroRec("knight", "B", 2), heroRec("knight", "C", 3),
                      heroRec("knight", "D", 4)}));
    const int64_t id = send("northpole", "elf_evil", {0, 1, 2});
    OutlandBar* r = row(id);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->partySize(), 3u);
    r->act();
    EXPECT_EQ(rec(id)["state"], "walking");
    // The dead key is set by the collection, so its absence shows that the early tap collected
    // nothing.
    EXPECT_FALSE(rec(id).contains("dead"));
    // Three heroes fill a party, so the picker stays closed and the fourth hero stays at rest.
    r->addHero();
    EXPECT_FALSE(game().heropickermc->isVisible());
    EXPECT_EQ(rooster()[3]["act"], "rest");
}

TEST_F(OutlandRows, AddedHeroJoinsBehindTheParty)
{
    play(json::array({heroRec("knight", "A", 1), heroRec("archer", "B", 2)}));
    const int64_t id = send("northpole", "elf_evil", {0});
    openQuests();
    tapLink("outland_add" + std::to_string(id));
    ASSERT_TRUE(game().heropickermc->isVisible());
    // A is already on the expedition, which leaves B as the only hero to pick.
    ASSERT_EQ(game().heroPicker->listedKeys().size(), 1u) << "only the resting hero";
    auto picks = rows(game().heroPicker->list(), "hero");
    ASSERT_EQ(picks.size(), 1u);
    tapRow(picks[0], "the picker's row");
    EXPECT_FALSE(game().heropickermc->isVisible());
    EXPECT_EQ(rooster()[1]["act"], "outland");
    EXPECT_EQ(rooster()[1]["questId"], id);
    // The party is ordered by qposition, so a hero who joins later needs a higher value than those
    // already walking.
    EXPECT_GT(rooster()[1]["qposition"].get<double>(), rooster()[0]["qposition"].get<double>()) << "behind the others";
    ASSERT_TRUE(row(id));
    EXPECT_EQ(row(id)->partySize(), 2u);
    EXPECT_TRUE(game().questsmc->isVisible());
}

// A speed of 16 against the normal 12 shortens the walk to 28800 * 12 / 16 = 21600 seconds, three
// quarters of it. The stored ftime keeps the full length.
TEST_F(OutlandRows, FastPartyReachesTheFightAtThreeQuartersOfTheWalk)
{
    play(json::array({strongHero("Swift", 1, {{"s", 16}})}));
    const int64_t id = send("northpole", "elf_evil", {0});
    ASSERT_TRUE(row(id));
    EXPECT_EQ(rec(id)["party_speed"], 16);
    // Stops two seconds short of the arrival; the planned finish is then 28800 - 21598 = 7202
    // seconds away. The later step of three seconds crosses the arrival by one.
    advance(21600.0 * 1000 - 2000);
    frames(1);
    EXPECT_EQ(rec(id)["state"], "walking");
    // The time text still counts down to the planned finish.
    const double left = rec(id)["ftime"].get<double>() - now();
    EXPECT_NEAR(left, 7202, 1);
    EXPECT_EQ(row(id)->timeText(), get_time_smp(left));
    advance(3000);
    frames(1);
    EXPECT_EQ(rec(id)["state"], "battle");
    EXPECT_FALSE(row(id)->walking());
}

TEST_F(OutlandRows, RestartRebuildsTheWalkAndAnEndedTripPaysLootWithoutExperience)
{
    play(json::array({strongHero("Ash", 1), heroRec("knight", "Bo", 2)}), {{"diamonds", 0}});
    const int64_t walk = send("halloween", "vampire_old", {0});
    const int64_t ended = send("northpole", "elf_evil", {1});
    // A boss at 0 and a finish at 0 bring this trip to its end within a few frames, while the
    // other one goes on walking.
    bossHp("northpoleelf_evil")["hp"] = 0;
    rec(ended)["ftime"] = 0;
    frames(3);
    ASSERT_EQ(rec(ended)["state"], "end");
    ASSERT_EQ(rooster()[1]["act"], "done");
    frames(2);

    restart(3600);
    // The restart replaces the game, so the reference and the row pointers have to be fetched
    // again.
    Game& g = game();
    ASSERT_TRUE(g.scrQuests);
    g.scrQuests->refresh();
    OutlandBar* r = row(walk);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->walking());
    EXPECT_EQ(r->partySize(), 1u);
    frames(1);
    // The hour spent away counts as walking: 3600 of 28800 seconds is 12.5 percent.
    EXPECT_NEAR(rec(walk)["p"].get<double>(), 12.5, 0.1);
    EXPECT_EQ(r->timeText(), get_time_smp(28800 - 3600));

    OutlandBar* e = row(ended);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->hasParty());
    EXPECT_EQ(rooster()[1]["act"], "rest") << "the start-up repair sent the hero home";
    const double xp = rooster()[1]["xp"].get<double>();
    // The hero is at rest again and no longer belongs to the trip, so the collection pays the
    // parts and the diamond but finds no one to give experience to.
    e->act();
    EXPECT_EQ(g.login["petparts"]["reindeer"], 2);
    EXPECT_EQ(g.getMat("diamonds"), 1);
    EXPECT_EQ(rooster()[1]["xp"].get<double>(), xp);
}

TEST_F(OutlandRows, FightUnderWayStartsAgainAfterARestartWithTheBossWounds)
{
    play(json::array({strongHero("Ash", 1)}), {{"tickets_halloween", 1}});
    const int64_t id = send("halloween", "undead_master", {0});
    ASSERT_TRUE(row(id)->rush());
    frames(5, 100);
    ASSERT_EQ(rec(id)["state"], "battle");
    // A save (any window's) catches the boss part-way down.
    bossHp("halloweenundead_master")["hp"] = 12345;
    // Saving here puts the wounded boss on the disk, and the frame after it lets the write happen
    // before the restart.
    game().saveGame();
    frames(1);
    restart(10);
    game().scrQuests->refresh();
    ASSERT_TRUE(row(id));
    // The fight had not ended, so its hero still counts as under way and is given back to the row,
    // unlike the hero of an ended trip.
    EXPECT_TRUE(row(id)->hasParty());
    frames(1);
    EXPECT_EQ(rec(id)["state"], "battle");
    // The fight may already have landed blows in the frame after the restart, so the value can be
    // lower than the saved one but not higher.
    EXPECT_LE(bossHp("halloweenundead_master")["hp"].get<double>(), 12345) << "no fresh boss after a restart";
    const auto& lines = row(id)->engine()->lines();
    // rfind with position 0 matches only at the start of a line, so this looks for lines that
    // begin with "Found".
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Found", 0) == 0; }))
        << "the fight's start is not written again";
}

TEST_F(OutlandRows, PrestigeEndsTheTripWithoutPayAndItsRowDisappears)
{
    play(json::array({heroRec("knight", "Ash", 1)}), {{"diamonds", 0}});
    const int64_t id = send("halloween", "vampire_old", {0});
    ASSERT_TRUE(row(id));
    openQuests();
    game().kavor.clearRunningExpeditions();
    game().scrQuests->refresh();
    frames(2);
    EXPECT_TRUE(game().login["outlands"].empty());
    EXPECT_EQ(rooster()[0]["act"], "rest");
    // The row object may still be in the map; it is enough that its view is hidden.
    EXPECT_FALSE(row(id) && row(id)->view()->isVisible) << "no row of a trip that is gone";
    EXPECT_EQ(game().getMat("diamonds"), 0);
}

TEST_F(OutlandRows, RowsOfRecordsThatLeftTheSaveAreDroppedAtTheNextBuild)
{
    play(json::array({heroRec("knight", "Ash", 1), heroRec("knight", "Bo", 2)}));
    const int64_t a = send("halloween", "vampire_old", {0});
    const int64_t b = send("halloween", "vampire_old", {1});
    ASSERT_TRUE(row(a) && row(b));
    // A record taken out of the list without being collected (a loaded save, a new run).
    json& list = game().login["outlands"];
    // Ids are unique in the list, so one record goes, and it does not matter that the loop skips
    // the element behind the erased one.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]["id"] == a) list.erase(i);
    game().scrQuests->refresh();
    EXPECT_FALSE(row(a)) << "the row of the vanished record went";
    EXPECT_TRUE(row(b)) << "the other expedition keeps its row";
    // More frames run with the record gone, so a row still reading it would show up here.
    frames(2);
}

} // namespace
} // namespace kvtest
