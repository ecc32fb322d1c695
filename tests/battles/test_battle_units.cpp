// Building battle units: enemies scaled by the castle level, outland bosses, heroes over their
// records, the party speed.
#include "test_battle_kit.h"

namespace kvtest {
namespace {

// Castle 3 gives e = 2: 100 hit points become 100 x 1.5 = 150, damage 10 x 1.4 + 2 = 16, armour
// and resist 5 x 1.4 + 20 = 27. At castle 1 e is 0 and the figures stay as given.
TEST(BattleUnits, EnemiesGrowWithTheCastleLevel)
{
    struct Case {
        double castle;
        double hp, dmg, armor, resist;
    };
    // e = castle - 1: hp x (1 + e/4), dmg x (1 + e/5) + e, armour and resist x (1 + e/5) + 10e.
    for (Case c : {Case{1, 100, 10, 5, 5}, Case{3, 150, 16, 27, 27}, Case{5, 200, 22, 49, 49}}) {
        BattleKit k(c.castle);
        BattleUnit& u = k.enemy({{"hp", 100}, {"dmg", 10}, {"armor", 5}, {"resist", 5}, {"reload", 1200}});
        EXPECT_DOUBLE_EQ(u.hps.hp(), c.hp) << c.castle;
        EXPECT_DOUBLE_EQ(u.hps.hpmax(), c.hp) << c.castle;
        EXPECT_DOUBLE_EQ(u.dmg, c.dmg) << c.castle;
        EXPECT_DOUBLE_EQ(u.armor, c.armor) << c.castle;
        EXPECT_DOUBLE_EQ(u.resist, c.resist) << c.castle;
        EXPECT_DOUBLE_EQ(u.reload, 600) << "an enemy starts with half its reload to run";
        EXPECT_DOUBLE_EQ(u.reloadmax, 1200);
        EXPECT_EQ(u.gid, kv::battle::enemy_gid);
        EXPECT_FALSE(u.melee);
    }
}

// The cases fit castle - 5 shields for the boss and castle - 6 for the other quest, never below 0:
// castle 7 gives 2 and 1.
TEST(BattleUnits, ShieldsOfBossQuestsAndHighCastles)
{
    struct Case {
        double castle, lvl, shields;
    };
    // lvl 9 is "Quest 10" (a boss), lvl 8 "Quest 9".
    for (Case c : {Case{1, 9, 0}, Case{5, 9, 0}, Case{6, 9, 1}, Case{6, 8, 0}, Case{7, 9, 2}, Case{7, 8, 1}}) {
        BattleKit k(c.castle);
        EXPECT_DOUBLE_EQ(k.enemy({}, c.lvl).shield, c.shields) << c.castle << " " << c.lvl;
    }
}

TEST(BattleUnits, OutlandBossKeepsItsHitPointsAndTakesTheOverride)
{
    BattleKit k(8);
    // This record's 300 of 900 hit points are used in place of the catalogue's 500, and are not
    // scaled.
    k.login["quests"]["zone1Quest 3"] = {{"hp", 300}, {"hpmax", 900}};
    json override = {{"vamp", 0}, {"healing", 0}, {"regen", 0}, {"dmgadd", 1}, {"armor", 100}, {"resist", 100}};
    BattleUnit& u = k.engine->addEnemyToQuest(
        unitEntry({{"hp", 500}, {"dmg", 20}, {"armor", 7}, {"vamp", 20}}), "vampire", 2,
        [&k]() { return &k.login["quests"]["zone1Quest 3"]; }, override, json{{"nick", "Count"}});
    EXPECT_DOUBLE_EQ(u.hps.hp(), 300);
    EXPECT_DOUBLE_EQ(u.hps.hpmax(), 900);
    // The override is not scaled: at step 1 an armour of 100 would become 100 x 1.2 + 10 = 130.
    EXPECT_DOUBLE_EQ(u.armor, 100);
    EXPECT_DOUBLE_EQ(u.resist, 100);
    EXPECT_DOUBLE_EQ(u.vamp, 0);
    // Step 1 gives 25; the castle of 8 would make e = 7 and 20 x 2.4 + 7 = 55.
    EXPECT_DOUBLE_EQ(u.dmg, 20 * 1.2 + 1) << "a boss fights at strength step 1 whatever the castle";
    EXPECT_EQ(u.dmgadd, 1.0);
    EXPECT_EQ(u.nick, "Count") << "extra fields are written last";
    EXPECT_DOUBLE_EQ(u.shield, 0);
    // Its damage goes into the boss entry.
    u.hps.setHp(120);
    EXPECT_EQ(k.login["quests"]["zone1Quest 3"]["hp"], 120);
}

TEST(BattleUnits, HeroUnitsStandOnTheirRecords)
{
    BattleKit k;
    BattleUnit& h = k.hero({{"dmg", 33}, {"reload", 1500}, {"casting", 2}, {"spells", {"heal"}}, {"shield", 1}}, true);
    EXPECT_TRUE(h.melee);
    EXPECT_DOUBLE_EQ(h.reload, 0) << "a hero may act at once";
    EXPECT_DOUBLE_EQ(h.reloadmax, 1500);
    EXPECT_DOUBLE_EQ(h.spell_power, 3);
    EXPECT_DOUBLE_EQ(h.shield, 1);
    EXPECT_DOUBLE_EQ(h.position, 1);
    EXPECT_EQ(k.heroRecord(h)["qposition"], 1);
    // The roster grows (its storage moves) and the hero is re-sorted: damage still lands on it.
    for (int i = 0; i < 40; ++i) k.login["rooster"].push_back({{"nick", "x" + std::to_string(i)}, {"id", 1000 + i}});
    // The hero, with id 1, moves from index 0 to 39. The kit's finder searches the roster by id,
    // so the unit still reaches its record, where a kept pointer or index would not.
    std::swap(k.login["rooster"][0], k.login["rooster"][39]);
    h.hps.setHp(37);
    EXPECT_EQ(k.heroRecord(h)["hp"], 37);
    // And healing of the record reaches the unit.
    k.heroRecord(h)["hp"] = 80;
    EXPECT_DOUBLE_EQ(h.hps.hp(), 80);
}

TEST(BattleUnits, ProtectLeavesOnlyTheCastersOwnList)
{
    BattleKit k;
    BattleUnit& a = k.enemy({{"spells", {"protect"}}});
    BattleUnit& b = k.enemy({{"spells", {"protect"}}});
    k.hero();
    // A unit that still has protect casts it in place of the blow, for itself and the other enemy,
    // and then drops it from its own list.
    k.strike(a);
    k.strike(b);
    EXPECT_TRUE(a.spells.empty());
    EXPECT_TRUE(b.spells.empty()) << "each caster of the same type casts it once";
    EXPECT_DOUBLE_EQ(a.armor, 10) << "protected by itself and by the other";
    // The test goes on using a after c is added, so adding a unit must not move the earlier ones.
    BattleUnit& c = k.enemy({{"spells", {"protect"}}});
    EXPECT_EQ(c.spells, std::vector<std::string>{"protect"});
    // Units keep the order they were added in, so index 2 is the hero.
    double heroHp = k.engine->units()[2].hps.hp();
    k.strike(a);
    EXPECT_DOUBLE_EQ(a.armor, 10) << "its next action is a blow, not a second protect";
    EXPECT_LT(k.engine->units()[2].hps.hp(), heroHp);
}

TEST(BattleUnits, PartySpeedRisesWithTheFastestHero)
{
    BattleKit k;
    k.hero({{"s", 10}, {"nick", "Slow"}});
    // Against a normal speed of 12, 10 is 83% and 18 is 150%. The second hero of speed 10 raises
    // nothing and so writes no line.
    EXPECT_EQ(k.save()["party_speed"], 10);
    k.hero({{"s", 10}, {"nick", "Slow2"}});
    k.hero({{"s", 18}, {"nick", "Quick"}});
    EXPECT_EQ(k.save()["party_speed"], 18);
    EXPECT_EQ(k.lines(), (std::vector<std::string>{"Party now slower (83%), thx to Slow.",
                                                   "Party now faster (150%), thx to Quick."}));

    BattleKit normal;
    normal.hero({{"s", 12}});
    EXPECT_EQ(normal.save()["party_speed"], 12);
    EXPECT_TRUE(normal.lines().empty());

    BattleKit arena;
    arena.hero({{"s", 20}}, false, false);
    // The 1 is the value already in the save, not a speed worked out from 20.
    EXPECT_EQ(arena.save()["party_speed"], 1) << "a hero outside a party list changes no speed";
}

} // namespace
} // namespace kvtest
