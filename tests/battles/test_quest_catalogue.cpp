// The quest catalogue, its save records in a started game, the hero repair that pays a finished
#include <cmath>
// quest's loot, and the checks of the unit catalogue's combat numbers.
#include "battles/questsModule.h"
#include "battles/rules/QuestCatalogue.h"
#include "battles/rules/UnitCheck.h"
#include "support/GameFixture.h"

namespace kvtest {
namespace {

using kv::battle::questCatalogue;

// Checks the quest data from the bare catalogue up to a running game. The plain tests call the
// catalogue, linkQuestSaves() and the unit checks directly; the QuestSaves tests write a save,
// start a game and look at what loading made of it. Positions count from 0 while tags and save
// keys count from 1, so index 9 is "Quest 10" with the save key "10".
TEST(QuestCatalogue, FortyQuestsInOrderWithFourBosses)
{
    const auto& q = questCatalogue();
    ASSERT_EQ(q.size(), 40u);
    for (size_t i = 0; i < q.size(); ++i) {
        EXPECT_EQ(q[i]["tag"], "Quest " + std::to_string(i + 1));
        EXPECT_EQ(q[i]["lvl"], i);
        // A boss stands at every tenth quest: indexes 9, 19, 29 and 39.
        EXPECT_EQ(q[i].contains("boss"), (i + 1) % 10 == 0) << i;
        EXPECT_FALSE(q[i]["mats"].empty());
    }
    // Materials are listed once per piece, so this is 4 pine, 2 lotus and 1 copper. The comparison
    // is also strict about order.
    EXPECT_EQ(q[1]["mats"], json({"pine", "pine", "pine", "pine", "lotus", "lotus", "copper"}));
    EXPECT_EQ(q[39]["pface"], "dragon");
    EXPECT_EQ(q[39]["time"], 900);
    EXPECT_EQ(q[10]["time"], 20);
}

TEST(QuestCatalogue, SaveRecordsAreMadeBesideBossEntries)
{
    json login = json::object();
    kv::battle::linkQuestSaves(login);
    ASSERT_EQ(login["quests"].size(), 40u);
    for (int i = 1; i <= 40; ++i) EXPECT_EQ(login["quests"][std::to_string(i)], json({{"p", 0}}));

    // Keys that are not quest numbers share the object and must survive: 40 quests plus
    // "woodsQuest 2" make 41. An existing record is kept as it is.
    json kept = {{"quests", {{"3", {{"p", 0}, {"win", true}}}, {"woodsQuest 2", {{"hp", 40}}}}}};
    kv::battle::linkQuestSaves(kept);
    EXPECT_EQ(kept["quests"].size(), 41u);
    EXPECT_EQ(kept["quests"]["3"]["win"], true);
    EXPECT_EQ(kept["quests"]["woodsQuest 2"]["hp"], 40);

    // "quests" may also be an array. Element 0 becomes key "1", and a null element becomes a fresh
    // record.
    json list = {{"quests", json::array({{{"p", 0}, {"auto", true}}, nullptr})}};
    kv::battle::linkQuestSaves(list);
    EXPECT_EQ(list["quests"]["1"]["auto"], true);
    EXPECT_EQ(list["quests"]["2"], json({{"p", 0}}));
}

class QuestSaves : public GameFixture {};

TEST_F(QuestSaves, AStartedGameFindsItsQuestsAndKeepsBossEntries)
{
    writeSave(json::parse(R"({"version":"0.895","quests":{"5":{"p":0,"win":false},"forestQuest 3":{"hp":77}}})"));
    auto& g = startGame();
    ASSERT_EQ(g.quests.size(), 40u);
    EXPECT_EQ(g.getQuestByTag("Quest 10"), 9u);
    // The lookup needs the exact tag: one past the end, an empty tag and a lower-case one give no
    // value.
    EXPECT_FALSE(g.getQuestByTag("Quest 41"));
    EXPECT_FALSE(g.getQuestByTag(""));
    EXPECT_FALSE(g.getQuestByTag("quest 1"));
    ASSERT_NE(g.questSave(39), nullptr);
    EXPECT_EQ((*g.questSave(4))["win"], false);
    g.saveGame();
    // The file is read only after a frame has followed saveGame().
    frames(1);
    json saved = readSave();
    EXPECT_EQ(saved["quests"].size(), 41u);
    EXPECT_EQ(saved["quests"]["forestQuest 3"]["hp"], 77);
    EXPECT_EQ(saved["quests"]["40"], json({{"p", 0}}));
    auto& g2 = restart(60);
    EXPECT_EQ(g2.login["quests"]["forestQuest 3"]["hp"], 77);
    EXPECT_EQ(g2.login["quests"].size(), 41u);
}

TEST_F(QuestSaves, AHeroBackFromAQuestRestsAndItsLootIsPaidOnce)
{
    // Both heroes come from the same quest, so the loot must be paid per quest and not per hero: 2
    // copper and 1 lotus, not double.
    writeSave(json::parse(R"({"version":"0.895",
        "rooster":[{"uid":"warrior","act":"done","quest":"Quest 3","hp":5,"hpmax":10},
                   {"uid":"archer","act":"done","quest":"Quest 3"}],
        "quests":{"3":{"p":0,"state":"battle","win":true,"loot":["copper","copper","lotus"]}}})"));
    auto& g = startGame();
    EXPECT_EQ(g.login["rooster"][0]["act"], "rest");
    EXPECT_EQ(g.login["rooster"][1]["act"], "rest");
    EXPECT_EQ(g.getMat("copper"), 2);
    EXPECT_EQ(g.getMat("lotus"), 1);
    // Taking the loot out of the record is what keeps the next start from paying it again.
    EXPECT_FALSE(g.questSave(2)->contains("loot"));
    g.saveGame();
    frames(1);
    auto& g2 = restart(10);
    EXPECT_EQ(g2.getMat("copper"), 2);
}

TEST_F(QuestSaves, EveryUnitThatAQuestSendsHasItsFigures)
{
    auto& g = startGame();
    for (const json& q : g.quests) {
        std::string id = q["pface"];
        const json* u = g.unitsData.get(id);
        ASSERT_NE(u, nullptr) << id;
        // get_txt gives the key back when it has no text for it, so a different result proves that
        // a name exists.
        EXPECT_NE(g.get_txt(id), id) << "a display name for " << id;
    }
    // Corrections are printed as lines that begin with "unit ", so none may appear for the game's
    // own units.
    for (const auto& l : console) EXPECT_EQ(l.find("unit "), std::string::npos) << l;
}

TEST(UnitCheck, MissingAndBrokenNumbersGetNeutralValues)
{
    std::vector<std::string> lines;
    auto print = [&](const std::string& s) { lines.push_back(s); };
    // Each entry breaks in its own way: wrong range, negative, huge, null, not a number, or a list
    // with unusable items. magic_dmg, healing and dmg_crit_v are left out to see their defaults.
    // The text "12" simply becomes the number 12 and is not reported.
    json e = {{"hp", 50},        {"dmg", "12"},        {"dmg_type", 7},  {"reload", -5},
              {"armor", 1e300},  {"resist", nullptr},  {"dodge", 3},     {"dmg_crit_c", 0},
              {"vamp", 0},       {"stun_c", "lots"},   {"spells", {"heal", "summon", 4}}};
    int fixes = kv::battle::checkUnitNumbers(e, "troll", print);
    EXPECT_EQ(e["dmg"], 12);
    EXPECT_EQ(e["dmg_type"], 1);
    EXPECT_EQ(e["reload"], 0);
    EXPECT_EQ(e["armor"], 1e7);
    EXPECT_EQ(e["resist"], 0);
    EXPECT_EQ(e["magic_dmg"], 0);
    EXPECT_EQ(e["healing"], 100);
    EXPECT_EQ(e["dmg_crit_v"], 100);
    // A stun_c that can't be read is removed, not set to 0.
    EXPECT_FALSE(e.contains("stun_c"));
    // Two of the three spells are dropped, yet the list counts as one correction.
    EXPECT_EQ(e["spells"], json({"heal"}));
    EXPECT_EQ(e["hp"], 50);
    EXPECT_EQ(fixes, static_cast<int>(lines.size()));
    // dmg_type, reload, armour, resist, magic_dmg, healing, dmg_crit_v, stun_c, spells.
    EXPECT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "unit troll: dmg_type out of range, using 1");

    // NaN stands for a number that is present but unusable; it becomes 0. The empty printer means
    // that the check has to work with nowhere to report.
    json copy = {{"hp", 80}, {"hpmax", std::nan("")}, {"dmg", 10}};
    kv::battle::checkHeroCopy(copy, "Visitor", {});
    EXPECT_EQ(copy["hpmax"], 0);
    EXPECT_EQ(copy["dmg_type"], 1);
}

} // namespace
} // namespace kvtest
