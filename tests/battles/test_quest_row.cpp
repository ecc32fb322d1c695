// The quest loop played through taps: a fresh game hires a hero, sends it on the first quest,
// watches the walk and the fight, collects and closes the result; a trip across a restart; rush,
// the add button, automatic restarts and the prestige clean-up.
#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "battles/scrQuests.h"
#include "town/HeroTestHelpers.h"

using namespace kv;

namespace {

// Plays quests from sending a party to paying it and checks the save record at each stage. A trip
// sets stime, ftime and the state "walking"; on arrival the state turns to "battle", and the end
// of the fight removes stime, leaves loot and marks the heroes "done". A tap on the row then pays
// the loot, clears the record and opens the end window, while automatic mode pays and sends the
// party again by itself. Time moves only through frames() and restart(), so each test decides how
// far a trip gets.
class QuestLoop : public kvtest::HeroesFixture {
protected:
    // The accessors ask the current game on each call, so they stay right after restart().
    ScrQuests& quests() { return *game().scrQuests; }
    QuestRow& row(size_t i) { return *quests().row(i); }
    json& questSave(size_t i) { return *game().questSave(i); }
    // A fresh game with one hero hired in the tavern, the tutorial off.
    void freshGameWithAHero()
    {
        // No save is written first, so this is a new game and the tavern offers its first hero.
        startPlaying();
        tutorialOff();
        achievementsEarned();
        tapLink("bot_barrack");
        tapLink("barrak_hire");
        tapLink("hire_first_hero");
        tapLink("confirm_hire");
        ASSERT_EQ(rooster().size(), 1u);
    }
    // Frames of 100 ms until the row's battle is over (loot waiting) or the limit.
    bool runUntilLoot(size_t i, int limit = 3000)
    {
        // Looks before each frame, so loot that is already waiting costs no time. The default
        // limit is 3000 frames of 100 ms, five minutes of game time.
        for (int n = 0; n < limit; ++n) {
            if (questSave(i).contains("loot")) return true;
            frames(1, 100);
        }
        return questSave(i).contains("loot");
    }
    // Takes the picture at 1280 by 720, so it suits only a game running at that size.
    void shoot(const std::string& file)
    {
        kvtest::TempDir tmp("kv-quest-shots");
        const std::string dir = kvtest::shotDir(tmp).string();
        HeadlessRunner runner(game(), 1280, 720);
        auto script = parseScript("frames 1\nscreenshot " + dir + "/" + file + "\n");
        for (const auto& c : script.commands) ASSERT_TRUE(runner.run(c)) << runner.error();
        EXPECT_EQ(kvtest::pngSize(dir + "/" + file), (std::pair<int, int>{1280, 720}));
    }
};

TEST_F(QuestLoop, AFreshGameSendsItsHeroOnTheFirstQuestAndCollects)
{
    freshGameWithAHero();
    Game& g = game();
    tapLink("bot_quests");
    ASSERT_TRUE(g.questsmc->isVisible());
    // A lone resting hero is taken at once by the picker.
    tapLink("quest0");
    EXPECT_FALSE(g.heropickermc->isVisible());
    EXPECT_TRUE(g.questsmc->isVisible());
    EXPECT_EQ(rooster()[0]["act"], "quest");
    EXPECT_EQ(rooster()[0]["quest"], g.quests[0]["tag"]);
    ASSERT_TRUE(questSave(0).contains("stime"));
    EXPECT_EQ(questSave(0)["state"], "walking");
    EXPECT_TRUE(row(0).walking());
    // Taps during the walk change nothing.
    tapLink("quest0");
    EXPECT_FALSE(g.heropickermc->isVisible());
    frames(5, 100);
    // Progress is read from the game's quest entry, not from the save record.
    EXPECT_GT(g.quests[0]["p"].get<double>(), 0);

    ASSERT_TRUE(runUntilLoot(0));
    EXPECT_FALSE(questSave(0).contains("stime"));
    EXPECT_EQ(rooster()[0]["act"], "done");
    // The first hero may win or lose, so the test accepts both: at least 3 pieces of loot for a
    // win and at least 1 for a loss.
    const bool win = questSave(0)["win"];
    const size_t lootCount = questSave(0)["loot"].size();
    EXPECT_GE(lootCount, win ? 3u : 1u);
    const std::string first = questSave(0)["loot"][0];
    // Taken before the collecting tap. The same material can be in the loot several times, so the
    // later check asks for at least one more.
    const double before = g.getMat(first);

    tapLink("quest0");
    EXPECT_FALSE(g.questsmc->isVisible());
    ASSERT_TRUE(g.questend->isVisible());
    EXPECT_FALSE(questSave(0).contains("loot"));
    EXPECT_FALSE(questSave(0).contains("state"));
    EXPECT_GE(g.getMat(first), before + 1);
    EXPECT_EQ(rooster()[0]["act"], "rest");
    // Experience, the highest quest level, the kill count and the unlock are checked only after a
    // win.
    if (win) {
        EXPECT_GT(rooster()[0]["xp"].get<double>(), 0);
        EXPECT_EQ(g.login["questlvlmax"], g.quests[0]["lvl"]);
        EXPECT_EQ(g.login["kills"][g.quests[0]["pface"].get<std::string>()], 1);
        EXPECT_TRUE(g.login["unlocks"]["quests_" + g.quests[0]["tag"].get<std::string>()]);
    }
    shoot("quest_end.png");
    tapLink("questEndOk");
    EXPECT_FALSE(g.questend->isVisible());
    EXPECT_TRUE(g.questsmc->isVisible());
    frames(2);
    EXPECT_EQ(readSave()["rooster"][0]["act"], "rest");
}

TEST_F(QuestLoop, ATripGoesOnAfterARestartAndItsFightBeginsOnTheFirstFrame)
{
    freshGameWithAHero();
    tapLink("bot_quests");
    tapLink("quest0");
    ASSERT_TRUE(questSave(0).contains("stime"));
    const double ftime = questSave(0)["ftime"];
    frames(2);
    // Two hours pass while the game is closed, far beyond the end of the walk. The saved ftime
    // must not be moved, and the party is back on its row before any frame has run.
    Game& g = restart(2 * 3600);
    EXPECT_EQ(questSave(0)["ftime"], ftime) << "the walk resumes from its saved times";
    ASSERT_TRUE(row(0).hasParty());
    // One frame is enough, as the arrival time has already passed; the fight itself is still
    // played out after the restart.
    frames(1, 100);
    EXPECT_EQ(questSave(0)["state"], "battle");
    ASSERT_TRUE(runUntilLoot(0));
    tutorialOff();
    // A returning player is greeted by the quests window.
    EXPECT_TRUE(g.questsmc->isVisible());
    tapLink("quest0");
    EXPECT_TRUE(g.questend->isVisible());
    EXPECT_EQ(rooster()[0]["act"], "rest");
}

TEST_F(QuestLoop, LootWaitingAtARestartIsPaidWithoutExperience)
{
    freshGameWithAHero();
    tapLink("bot_quests");
    tapLink("quest0");
    ASSERT_TRUE(runUntilLoot(0));
    // A copy, since the restart removes the loot from the record.
    json loot = questSave(0)["loot"];
    const double xp = rooster()[0]["xp"];
    const std::string first = loot[0];
    const double before = game().getMat(first);
    frames(2);
    restart(60);
    EXPECT_FALSE(questSave(0).contains("loot"));
    EXPECT_EQ(rooster()[0]["act"], "rest");
    // Loading pays the materials only. Experience comes with collecting in the game, so it stays
    // as it was.
    EXPECT_EQ(rooster()[0]["xp"], xp);
    EXPECT_GE(game().getMat(first), before + 1);
    EXPECT_FALSE(row(0).hasParty());
}

TEST_F(QuestLoop, RushPaysTheRemainingTimeAndRefusesWithoutDiamonds)
{
    freshGameWithAHero();
    Game& g = game();
    tapLink("bot_quests");
    tapLink("quest1");
    ASSERT_TRUE(row(1).walking());
    frames(1);
    const double time = g.quests[1]["time"];
    // One diamond for each full 20 of the quest's time: 20 costs 1, and anything shorter costs 0.
    EXPECT_EQ(row(1).cost(), std::floor(time / 20));
    // Not enough diamonds: nothing changes.
    g.login["diamonds"] = 0;
    // A price of 0 can't be refused for lack of diamonds, so the refusal is tried only when there
    // is something to pay.
    if (row(1).cost() > 0) {
        tapLink("quest_rush1");
        EXPECT_TRUE(row(1).walking());
        EXPECT_FALSE(questSave(1).contains("rushed"));
    }
    g.login["diamonds"] = 100;
    // Read right before the tap, because the price follows the time that is left.
    const double price = row(1).cost();
    tapLink("quest_rush1");
    EXPECT_EQ(g.getMat("diamonds"), 100 - price);
    // The record keeps the price paid, not just a flag.
    EXPECT_EQ(questSave(1)["rushed"], price);
    frames(1);
    EXPECT_EQ(questSave(1)["state"], "battle");
    EXPECT_FALSE(row(1).walking());
}

TEST_F(QuestLoop, TheAddButtonTakesHeroesUpToThreeAndAutoRestartSendsThePartyAgain)
{
    json heroes = json::array();
    for (int i = 0; i < 4; ++i)
        heroes.push_back(heroRec("warrior", "H" + std::to_string(i), 100 + i,
                                 {{"hp", 5000}, {"hpmax", 5000}, {"dmg", 400}, {"lvl", 10}}));
    // Four strong heroes: three to fill the party and win, and a fourth to be turned away.
    writeHeroesSave(heroes, {{"castle_lvl", 3}});
    startPlaying();
    tutorialOff();
    achievementsEarned();
    Game& g = game();
    tapLink("bot_quests");
    tapLink("quest0");
    ASSERT_TRUE(g.heropickermc->isVisible()) << "four candidates wait for a choice";
    // The hero is chosen by a direct call instead of a tap on its row, so the test closes the
    // picker itself.
    g.heroPicker->perform(*heroNamed("H0"));
    g.heropickermc->off();
    ASSERT_TRUE(row(0).walking());
    for (const char* n : {"H1", "H2"}) {
        tapLink("quest_add0");
        ASSERT_TRUE(g.heropickermc->isVisible());
        g.heroPicker->perform(*heroNamed(n));
        g.heropickermc->off();
    }
    EXPECT_EQ(questSave(0)["party_speed"].is_number(), true);
    tapLink("quest_add0");
    EXPECT_FALSE(g.heropickermc->isVisible()) << "a party of three takes nobody more";
    EXPECT_EQ((*heroNamed("H3"))["act"], "rest");
    // Places in the party count from 1, so the third hero has 3.
    EXPECT_EQ((*heroNamed("H2"))["qposition"], 3);

    ASSERT_TRUE(runUntilLoot(0));
    // What follows needs a win, so a loss ends the test here.
    ASSERT_TRUE(questSave(0)["win"]);
    tapLink("quest0");
    ASSERT_TRUE(g.questend->isVisible());
    // A hero sent elsewhere since keeps the party home.
    (*heroNamed("H1"))["act"] = "outland";
    // With H1 away the restart is refused as a whole: the end window stays and no trip begins, not
    // even for the other two.
    tapLink("questEndAuto");
    EXPECT_TRUE(g.questend->isVisible());
    EXPECT_FALSE(questSave(0).contains("stime"));
    (*heroNamed("H1"))["act"] = "rest";
    tapLink("questEndAuto");
    EXPECT_FALSE(g.questend->isVisible());
    EXPECT_TRUE(g.questsmc->isVisible());
    EXPECT_TRUE(questSave(0)["auto"]);
    ASSERT_TRUE(row(0).hasParty());
    EXPECT_EQ((*heroNamed("H2"))["act"], "quest");
    // The next win pays at once and the party walks again.
    const double xp = (*heroNamed("H0"))["xp"];
    // Waits for experience instead of loot, because automatic mode pays the loot at once and
    // runUntilLoot() could miss it.
    for (int n = 0; n < 3000 && (*heroNamed("H0"))["xp"] == xp; ++n) frames(1, 100);
    EXPECT_GT((*heroNamed("H0"))["xp"].get<double>(), xp);
    EXPECT_FALSE(questSave(0).contains("loot"));
    // The party is already on its next trip, so the payment and the new start belong together.
    EXPECT_TRUE(row(0).hasParty());
    // The stop button ends automatic mode and brings the party home.
    tapLink("quest_stop0");
    EXPECT_FALSE(questSave(0).contains("auto"));
    EXPECT_FALSE(row(0).hasParty());
    EXPECT_EQ((*heroNamed("H0"))["act"], "rest");
}

TEST_F(QuestLoop, PrestigeEndsRunningTripsWithoutPaying)
{
    freshGameWithAHero();
    tapLink("bot_quests");
    tapLink("quest0");
    ASSERT_TRUE(row(0).hasParty());
    const double diamonds = game().getMat("diamonds");
    // Called directly, so only the clean-up is tested and not the rest of a prestige. It wipes the
    // trip's times, loot and party speed, and no diamonds are paid.
    game().kavor.clearRunningQuests();
    for (const char* f : {"stime", "ftime", "loot", "party_speed"}) EXPECT_FALSE(questSave(0).contains(f)) << f;
    EXPECT_FALSE(row(0).hasParty());
    EXPECT_EQ(game().getMat("diamonds"), diamonds);
}

TEST_F(QuestLoop, ScreenshotsOfTheRowsAndAFight)
{
    json heroes = json::array();
    for (int i = 0; i < 3; ++i)
        heroes.push_back(heroRec(i == 1 ? "mag_blue" : "warrior", "H" + std::to_string(i), 100 + i,
                                 {{"hp", 500}, {"hpmax", 500}, {"lvl", 5}}));
    json unlocks = json::object();
    // Unlocks the first six quests, so the picture has several rows and quest2 can be tapped.
    for (int i = 1; i <= 6; ++i) unlocks["quests_Quest " + std::to_string(i)] = true;
    writeHeroesSave(heroes, {{"unlocks", unlocks}, {"kills", {{"skelet", 30}}}});
    startPlaying();
    tutorialOff();
    achievementsEarned();
    Game& g = game();
    tapLink("bot_quests");
    // H0 walks alone on the third quest, while H1 and H2 go on the first one and are rushed into
    // their fight, so the picture holds a walk and a battle together.
    tapLink("quest2");
    g.heroPicker->perform(*heroNamed("H0"));
    g.heropickermc->off();
    tapLink("quest0");
    g.heroPicker->perform(*heroNamed("H1"));
    g.heropickermc->off();
    tapLink("quest_add0");
    g.heroPicker->perform(*heroNamed("H2"));
    g.heropickermc->off();
    frames(1);
    tapLink("quest_rush0");
    // 800 ms is long enough for the fight to be under way and short enough that it is not over.
    frames(8, 100);
    EXPECT_EQ(questSave(0)["state"], "battle");
    shoot("quests_window.png");
}

} // namespace
