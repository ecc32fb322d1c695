// The rules of one finished action: spells, blows, their chances and marks, the damage split,
// lasting effects and the choice of the next action.
#include "test_battle_kit.h"

namespace kvtest {
namespace {

// Gives an empty string while nothing is logged, so that a check on a silent battle fails plainly.
std::string lastLine(BattleKit& k)
{
    auto l = k.lines();
    return l.empty() ? "" : l.back();
}

TEST(BattleCombat, DamageIsSplitAndReducedByItsKind)
{
    // Type 1 is reduced by armour, type 2 by resist, type 3 by neither. The first row fits 20 x
    // 100 / 125 = 16 plus a tenth of 20 as the magic part, 18; the second fits 20 + 2 = 22. Type 2
    // against resist 100 is halved to 10. Protections of -100 and -250 both end at 2000, so below
    // a floor a lower value adds nothing.
    struct Case {
        int type;
        double magic, armor, resist, taken;
    };
    for (Case c : {Case{1, 10, 25, 0, 18}, Case{3, 10, 25, 0, 22}, Case{2, 0, 25, 100, 10}, Case{1, 0, -100, 0, 2000},
                   Case{2, 0, 0, -250, 2000}}) {
        BattleKit k;
        BattleUnit& foe = k.enemy({{"hp", 5000}, {"armor", c.armor}, {"resist", c.resist}});
        BattleUnit& h = k.hero({{"dmg", 20}, {"dmg_type", c.type}, {"magic_dmg", c.magic}});
        k.strike(h);
        EXPECT_DOUBLE_EQ(foe.hps.hp(), 5000 - c.taken) << c.type << " " << c.armor << " " << c.resist;
    }
    BattleKit k;
    k.enemy({{"hp", 500}, {"armor", 25}});
    k.strike(k.hero({{"dmg", 20}, {"magic_dmg", 10}, {"nick", "Ann"}}));
    EXPECT_EQ(lastLine(k), "Ann attacked foe (18 dmg)");
}

TEST(BattleCombat, MarksStandInTheOrderHolyCriticalFinisher)
{
    BattleKit k;
    BattleUnit& foe = k.enemy({{"hp", 30}, {"_undead", true}});
    // The values are percentages: dmg_crit_v 200 doubles the blow, and finisher 50 multiplies it
    // by 1.5 once it would already kill.
    BattleUnit& h = k.hero({{"dmg", 10}, {"holy", true}, {"dmg_crit_c", 50}, {"dmg_crit_v", 200}, {"finisher", 50},
                            {"nick", "Sol"}});
    // 0.1 lies below the critical chance of 50 percent.
    k.draws = {0.1}; // the critical hit
    k.strike(h);
    // 10 x 2 (holy) x 2 (critical) = 40 >= 30 hp: the finisher makes it 60.
    EXPECT_DOUBLE_EQ(foe.hps.hp(), 30 - 60);
    // The hit points were left at -30: a blow beyond what is left is not cut off at zero.
    auto l = k.lines();
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(l[0], "kv_battle_log_holy_dmg");
    EXPECT_EQ(l[1], "kv_battle_log_crit");
    EXPECT_EQ(l[2], "kv_battle_log_finisher");
    // The marks follow the number directly, in the order in which the rules applied.
    EXPECT_EQ(l[3], "Sol attacked foe (60H!!! dmg)");
    EXPECT_EQ(l[4], "foe died.");
    EXPECT_TRUE(foe._dead);
    EXPECT_EQ(foe._act, "death");
}

TEST(BattleCombat, BlowsCanMissInThreeWays)
{
    struct Case {
        json foe;
        std::vector<double> draws;
        std::string line;
    };
    // A draw must lie below the chance: 0.49 dodges at 1/2, while 0.5 does not and passes on to
    // the block, where 29 is below 30. An empty line stands for a blow that lands.
    std::vector<Case> cases = {
        {{{"dodge", 100}}, {0.49}, "foe dodged attack by Hero1"},        // chance 1/2
        {{{"dodge", 100}, {"block", 30}}, {0.5, 0.29}, "foe blocked attack by Hero1"},
        {{{"block", 30}}, {0.3}, ""},                                     // 30 > 30 fails: a hit
        {{{"shield", 1}}, {}, "foe shielded attack by Hero1"},
    };
    for (const Case& c : cases) {
        BattleKit k;
        BattleUnit& foe = k.enemy(c.foe);
        // The charge is a field of the unit in battle, so it is set by hand; rows without a shield
        // get 0.
        foe.shield = kv::battle::number(c.foe, "shield", 0);
        k.hero({{"dmg", 1000}});
        k.draws.assign(c.draws.begin(), c.draws.end());
        // The foe was added first, so the hero is unit 1.
        k.strike(k.engine->units()[1]);
        // 1000 damage kills a foe of 100 hit points, so death alone proves that the blow landed.
        if (c.line.empty()) {
            EXPECT_TRUE(foe._dead) << c.foe.dump();
        } else {
            EXPECT_EQ(lastLine(k), c.line);
            EXPECT_DOUBLE_EQ(foe.hps.hp(), 100) << c.foe.dump();
            EXPECT_FALSE(foe._dead);
        }
        EXPECT_TRUE(k.draws.empty()) << "draws in the order dodge, block: " << c.foe.dump();
    }
    // A shield charge takes one blow whatever its size, and only one.
    BattleKit k;
    BattleUnit& foe = k.enemy({{"hp", 100}});
    foe.shield = 1;
    BattleUnit& h = k.hero({{"dmg", 60}});
    k.strike(h);
    k.strike(h);
    // The first blow spends the charge and does no harm; the second takes its full 60 from 100.
    EXPECT_DOUBLE_EQ(foe.shield, 0);
    EXPECT_DOUBLE_EQ(foe.hps.hp(), 40);
}

TEST(BattleCombat, MissedBlowsStillGrowDamageAndFinishTheFallen)
{
    BattleKit k;
    // With 0.5 hit points the hero counts as fallen but has not been marked dead yet. The huge
    // dodge makes the blow miss.
    BattleUnit& h = k.hero({{"hp", 0.5}, {"dodge", 1e6}});
    BattleUnit& boss = k.engine->addEnemyToQuest(unitEntry({{"dmg", 10}}), "boss", 0, {}, json(),
                                                 json{{"dmgadd", 1}});
    // The hero's record was below 1 already; the dodged blow kills it all the same.
    k.draws = {0.0};
    k.strike(boss);
    EXPECT_EQ(k.lines().front(), "Hero1 dodged attack by boss");
    EXPECT_TRUE(h._dead);
    // The growth is applied after a miss too: dmg 10 rises by dmgadd 1 to 11, and dmgadd itself
    // moves on to 2.
    EXPECT_DOUBLE_EQ(boss.dmg, 11);
    EXPECT_EQ(boss.dmgadd, 2.0);
}

TEST(BattleCombat, SpellsIgnoreShieldDodgeAndBlock)
{
    BattleKit k;
    // Dodge, block and the shield below would each stop a blow, so damage here can only come from
    // the spell passing them by.
    BattleUnit& foe = k.enemy({{"hp", 100}, {"dodge", 1e6}, {"block", 100}, {"resist", 0}, {"armor", 3}});
    foe.shield = 5;
    foe.armor = 3;
    // magic_dmg 50 is the factor 1.5, and casting 3 enters as 3 + 1 = 4, whose root doubles the
    // damage.
    BattleUnit& mage = k.hero({{"dmg", 10}, {"magic_dmg", 50}, {"spells", {"burn"}}, {"casting", 3}, {"nick", "Mia"}});
    int before = k.drawsMade;
    k.strike(mage);
    // D = 10 x 1.5 x sqrt(4) = 30; armour lost min(4 x 4, 3) = 3.
    EXPECT_DOUBLE_EQ(foe.hps.hp(), 70);
    EXPECT_DOUBLE_EQ(foe.shield, 5);
    EXPECT_DOUBLE_EQ(foe.armor, 0);
    EXPECT_EQ(k.drawsMade, before) << "a spell draws nothing";
    // The damage is logged before the armour loss, and the loss names what was really taken, 3 and
    // not 16.
    EXPECT_EQ(k.lines(), (std::vector<std::string>{"foe burned for 30 hp", "foe lost 3 Armor"}));
    EXPECT_EQ(k.events.texts.back(), "burn: 30");
    EXPECT_EQ(mage.spells, std::vector<std::string>{"burn"}) << "burn stays";
}

TEST(BattleCombat, HealWhenNeededElseBurn)
{
    BattleKit k;
    BattleUnit& foe = k.enemy({{"hp", 1000}});
    // Spells are tried in list order: heal comes first, and burn is cast only if nobody needs
    // healing. healing 150 is the factor 1.5.
    BattleUnit& priest = k.hero({{"spells", {"heal", "burn"}}, {"dmg", 10}, {"healing", 150}, {"nick", "Pia"}});
    BattleUnit& tank = k.hero({{"hp", 90}, {"nick", "Tom"}});
    // P = ceil(10 x 1 x 1.5) = 15: Tom at 90 of 100 is not more than 15 below.
    k.strike(priest);
    EXPECT_DOUBLE_EQ(foe.hps.hp(), 990);
    EXPECT_DOUBLE_EQ(tank.hps.hp(), 90);
    // At 80 Tom is 20 below his maximum, more than the 15 a heal gives, so heal is chosen and burn
    // is not.
    tank.hps.setHp(80);
    k.strike(priest);
    EXPECT_DOUBLE_EQ(tank.hps.hp(), 95);
    EXPECT_EQ(lastLine(k), "Tom healed for 15 hp");
    EXPECT_EQ(k.events.texts.back(), "+15");
    // Below half its maximum, any loss is healed; never above the maximum.
    tank.hps.setHpmax(1000);
    // 490 lies below half of 1000, and the heal brings it to 505.
    tank.hps.setHp(490);
    k.strike(priest);
    EXPECT_DOUBLE_EQ(tank.hps.hp(), 505);
    tank.hps.setHpmax(100);
    tank.hps.setHp(99);
    priest.hps.setHp(10);
    k.strike(priest);
    // The priest may heal himself, 10 + 15 = 25. Tom is one point short of his maximum, which is
    // no need, so he gets nothing.
    EXPECT_DOUBLE_EQ(priest.hps.hp(), 25);
    EXPECT_DOUBLE_EQ(tank.hps.hp(), 99);
}

TEST(BattleCombat, SingleHealTakesOnlyTheFirstInNeed)
{
    BattleKit k;
    k.enemy();
    BattleUnit& a = k.hero({{"hp", 10}});
    BattleUnit& b = k.hero({{"hp", 10}});
    BattleUnit& priest = k.hero({{"spells", {"sheal"}}});
    // Both heroes are in need. The one added first gets 10 and the other stays at 10.
    k.strike(priest);
    EXPECT_DOUBLE_EQ(a.hps.hp(), 20);
    EXPECT_DOUBLE_EQ(b.hps.hp(), 10);
}

TEST(BattleCombat, MeteorKillsTheFirstAtOnceAndTheOthersLater)
{
    BattleKit k;
    BattleUnit& a = k.hero({{"hp", 5}});
    BattleUnit& b = k.hero({{"hp", 5}});
    BattleUnit& c = k.hero({{"hp", 500}, {"hpmax", 500}});
    BattleUnit& dragon = k.enemy({{"spells", {"meteor"}}, {"dmg", 10}});
    // The meteor takes 10 from each opponent, so a and b both fall to -5, but the death check
    // looks only at the first.
    k.strike(dragon);
    EXPECT_TRUE(a._dead);
    EXPECT_FALSE(b._dead) << "only the first opponent is checked";
    EXPECT_LT(b.hps.hp(), 1);
    EXPECT_DOUBLE_EQ(c.hps.hp(), 490);
    // b fights on and its hit points still count until it is the first opponent of an action.
    EXPECT_DOUBLE_EQ(k.engine->refresh().sum1, b.hps.hp() + 490);
    // With a dead, b has become the first opponent, and this time the check falls on it.
    k.strike(dragon);
    EXPECT_TRUE(b._dead);
}

TEST(BattleCombat, VampirismHealsUpToTheMaximum)
{
    // The gain is 20 x vamp x healing in percent: 50 and 100 give 10, 50 and 50 give 5. It is cut
    // at the maximum, 95 + 10 becoming 100. A hero at full health and an undead foe give neither
    // gain nor line.
    struct Case {
        double hp, vamp, healing;
        bool undead;
        double after;
        bool line;
    };
    // A blow of 20 against no armour.
    for (Case c : {Case{100, 50, 100, false, 100, false}, Case{50, 50, 100, false, 60, true},
                   Case{95, 50, 100, false, 100, true}, Case{50, 50, 50, false, 55, true},
                   Case{50, 50, 100, true, 50, false}}) {
        BattleKit k;
        k.enemy({{"hp", 500}, {"_undead", c.undead}});
        BattleUnit& h = k.hero({{"dmg", 20}, {"hp", c.hp}, {"vamp", c.vamp}, {"healing", c.healing}});
        k.strike(h);
        EXPECT_DOUBLE_EQ(h.hps.hp(), c.after) << c.hp << " " << c.vamp << " " << c.healing;
        EXPECT_EQ(lastLine(k).find("Vampirism") != std::string::npos, c.line) << c.hp;
    }
}

TEST(BattleCombat, PoisonOnlyEverGetsStronger)
{
    BattleKit k;
    BattleUnit& foe = k.enemy({{"hp", 1000}});
    BattleUnit& h = k.hero({{"dmg", 1}, {"poison_power", 3}});
    k.strike(h);
    EXPECT_DOUBLE_EQ(foe.poisoned, 3);
    EXPECT_EQ(lastLine(k), "foe poisoned (3)");
    // A weaker poison leaves the 3 in place, and a stronger one replaces it: 5 gives 5 and not 8.
    h.poison_power = 2;
    size_t n = k.lines().size();
    k.strike(h);
    EXPECT_DOUBLE_EQ(foe.poisoned, 3);
    EXPECT_EQ(k.lines().size(), n + 1) << "a weaker poison writes nothing";
    h.poison_power = 5;
    k.strike(h);
    EXPECT_DOUBLE_EQ(foe.poisoned, 5);

    BattleKit u;
    BattleUnit& skel = u.enemy({{"hp", 1000}, {"_undead", true}});
    BattleUnit& p = u.hero({{"dmg", 1}, {"poison_power", 3}});
    u.strike(p);
    // The second blow shows that the resistance is logged once and not at each hit.
    u.strike(p);
    EXPECT_DOUBLE_EQ(skel.poisoned, 0);
    auto l = u.lines();
    EXPECT_EQ(std::count(l.begin(), l.end(), "foe resisted poison (undead)"), 1);
}

TEST(BattleCombat, ArmourReductionTakesWhatIsThere)
{
    BattleKit k;
    BattleUnit& foe = k.enemy({{"hp", 1000}});
    foe.armor = 4;
    // 4 - 3 leaves 1. The next blow can take only that 1, and its line says so instead of claiming
    // 3.
    BattleUnit& h = k.hero({{"dmg", 10}, {"armorreducion", 3}});
    k.strike(h);
    EXPECT_DOUBLE_EQ(foe.armor, 1);
    EXPECT_EQ(lastLine(k), "foe lost 3 armor");
    k.strike(h);
    EXPECT_DOUBLE_EQ(foe.armor, 0);
    EXPECT_EQ(lastLine(k), "foe lost 1 armor");
    size_t n = k.lines().size();
    k.strike(h);
    EXPECT_EQ(k.lines().size(), n + 1) << "no armour left, no line";
}

TEST(BattleCombat, ShotsAddRangeFromBehindTheFront)
{
    BattleKit k;
    BattleUnit& foe = k.enemy({{"hp", 1000}});
    // Places follow the order of adding, so this hero must come first to put the archer behind the
    // front.
    k.hero({{"nick", "Front"}});
    BattleUnit& archer = k.hero({{"dmg", 10}, {"range", 7}, {"nick", "Bow"}});
    k.strike(archer);
    // 10 + 7 = 17 is taken from 1000, and the log uses its own verb for a shot.
    EXPECT_DOUBLE_EQ(foe.hps.hp(), 983);
    EXPECT_EQ(lastLine(k), "Bow shooted foe (17 dmg)");
}

TEST(BattleCombat, NextActionDependsOnPlaceReachAndReload)
{
    struct Case {
        double castle;
        bool melee, longreach;
        int place;       // of the acting hero
        double reload;
        std::string act;
    };
    // With castle 2 a melee hero attacks only from the first place, and longreach extends that to
    // the second. With castle 1 he attacks even from the third. A hero without melee attacks from
    // the third place as well. Any reload left over, here 5, keeps a hero idle wherever he stands.
    for (Case c : {Case{2, true, false, 1, 0, "attack"}, Case{2, true, false, 3, 0, "idle"},
                   Case{1, true, false, 3, 0, "attack"}, Case{2, true, true, 2, 0, "attack"},
                   Case{2, true, false, 2, 0, "idle"}, Case{2, false, false, 3, 0, "attack"},
                   Case{2, true, false, 1, 5, "idle"}}) {
        BattleKit k(c.castle);
        k.enemy();
        // Fills the places in front, so the hero under test stands at c.place.
        for (int i = 1; i < c.place; ++i) k.hero({{"nick", "F" + std::to_string(i)}});
        BattleUnit& h = k.hero({{"longreach", c.longreach}}, c.melee);
        h.reload = c.reload;
        // Handling a unit whose idle has ended is what makes the engine choose its next action.
        h._act = "idle";
        k.engine->handleUnit(h);
        EXPECT_EQ(h._act, c.act) << c.castle << " " << c.melee << c.longreach << " " << c.place;
        if (c.act == "attack") {
            // Choosing the attack starts the reload anew, from 0 to 1000.
            EXPECT_DOUBLE_EQ(h.reload, 1000);
        }
    }
    // A melee hero at the front with longreach reaches an enemy standing second.
    BattleKit k(2);
    k.enemy().position = 2;
    BattleUnit& h = k.hero({{"longreach", true}}, true);
    k.engine->handleUnit(h);
    EXPECT_EQ(h._act, "attack");
    // The same setup without longreach: the enemy in second place is out of reach.
    BattleKit no(2);
    no.enemy().position = 2;
    BattleUnit& g = no.hero({}, true);
    no.engine->handleUnit(g);
    EXPECT_EQ(g._act, "idle");
}

TEST(BattleCombat, LogNamesAreFilledLiterally)
{
    BattleKit k;
    BattleUnit& foe = k.enemy({{"hp", 1000}});
    // The names contain the words the log line uses as placeholders. They must not be filled a
    // second time, and percent signs in a name are dropped, so %r%DMG comes out as rDMG.
    foe.nick = "UNIT of %r%DMG";
    k.strike(k.hero({{"nick", "TARGET"}, {"dmg", 5}}));
    EXPECT_EQ(lastLine(k), "TARGET attacked UNIT of rDMG (5 dmg)");
}

} // namespace
} // namespace kvtest
