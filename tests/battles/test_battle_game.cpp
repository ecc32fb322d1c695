// A battle over a started game's own records: its unit catalogue, its quests, its roster, its
// random source, texts and battle log.
#include "battles/questsModule.h"
#include "battles/rules/BattleLog.h"
#include "support/GameFixture.h"

namespace kvtest {
namespace {

class BattleInGame : public GameFixture {};

TEST_F(BattleInGame, FightsOverTheGamesRecordsAndLog)
{
    writeSave(json::parse(R"({"version":"0.895","castle_lvl":1,
        "rooster":[{"uid":"warrior","nick":"Brann","lvl":9,"hp":400,"hpmax":400,"dmg":10,"dmg_type":1,
                    "reload":1000,"healing":100,"dmg_crit_v":150,"hiredtime":5,"act":"quest","quest":"Quest 3"},
                   {"uid":"highelf","nick":"Lira","lvl":9,"hp":300,"hpmax":300,"dmg":5,"dmg_type":1,
                    "reload":1100,"healing":100,"dmg_crit_v":150,"hiredtime":6,"s":18,"act":"quest","quest":"Quest 3"}]})"));
    auto& g = startGame();
    // The quest's row took the trip up at start; this engine fights on a fresh log.
    kv::battleLogs(g).logs_clear(g.login, *g.questSave(2), "engine_test");
    // The figures the barrack's pass would compute, set here as the test needs them.
    // (The pass sorts the newest hire first.)
    for (json& h : g.login["rooster"])
        h.update(h["nick"] == "Brann" ? json::parse(R"({"hp":400,"hpmax":400,"dmg":10,"reload":1000,"s":12})")
                                      : json::parse(R"({"hp":300,"hpmax":300,"dmg":5,"reload":1100,"s":18})"));
    // Brann leads the party.
    if (g.login["rooster"][0]["nick"] != "Brann") std::swap(g.login["rooster"][0], g.login["rooster"][1]);
    std::vector<std::string> asked;
    g.sequenceLength = [&asked](const std::string& art, const std::string& action) {
        asked.push_back(art + "/" + action);
        return action == "attack" ? 400.0 : 0.0;
    };
    kv::battle::BattleEngine engine(kv::battleServices(g, kv::questSaveFinder(g, 2)));
    const json& quest = g.quests[2];
    engine.addEnemyToQuest(*g.unitsData.get(quest["pface"]), quest["pface"], quest["lvl"].get<double>(), {}, json(),
                           json(), "", g.quests);
    for (size_t i = 0; i < 2; ++i) {
        json& h = g.login["rooster"][i];
        engine.addHeroToQuest(kv::heroFinder(g, h), g.unitsData.get(h["uid"]), true);
    }
    EXPECT_EQ((*g.questSave(2))["party_speed"], 18);
    // The roster is re-sorted and grows during the fight: damage still reaches the heroes.
    std::swap(g.login["rooster"][0], g.login["rooster"][1]);
    for (int i = 0; i < 30; ++i) g.login["rooster"].push_back({{"uid", "gnom"}, {"hiredtime", 100 + i}});
    engine.startBattle(quest["pface"]);
    for (int i = 0; i < 2000 && !engine.decided(); ++i) engine.handleBattle(16, 100);
    ASSERT_TRUE(engine.decided());
    EXPECT_EQ((*g.questSave(2))["win"], true);
    EXPECT_NE(std::find(asked.begin(), asked.end(), "warrior/attack"), asked.end());
    const auto* lines = kv::battleLogs(g).logs_get(g.login, *g.questSave(2));
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->at(0), "Party now faster (150%), thx to Lira.");
    EXPECT_EQ(lines->at(1), "Found " + g.get_txt("skelet"));
    EXPECT_EQ(lines->back(), g.get_txt("skelet") + " died.");
    double brann = 0;
    for (const json& h : g.login["rooster"])
        if (h.value("nick", "") == "Brann") brann = h["hp"].get<double>();
    EXPECT_LT(brann, 400) << "the skeleton's blows landed on the front hero's record";
    EXPECT_EQ(g.login["rooster"][1]["qposition"], 1);
}

} // namespace
} // namespace kvtest
