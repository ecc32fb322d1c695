// The battle over time: walk-in, fixed steps, the fight bar, party bonuses, the end.
#include "test_battle_kit.h"

namespace kvtest {
namespace {

TEST(BattleTick, WalkInThenFight)
{
    BattleKit k;
    BattleUnit& foe = k.enemy({{"hp", 60}, {"dmg", 5}});
    BattleUnit& h = k.hero({{"dmg", 20}});
    k.lengths["hero/attack"] = 300;
    // A second of walk-in passes with no fight started: the foe's reload stays at 500, half of its
    // 1000, and no hit points change.
    for (int i = 0; i < 10; ++i) k.engine->handleBattle(100, 50);
    EXPECT_EQ(h._act, "go");
    EXPECT_EQ(foe._act, "idle");
    EXPECT_DOUBLE_EQ(foe.reload, 500) << "reloads wait for the fight";
    EXPECT_DOUBLE_EQ(foe.hps.hp(), 60);
    // The hero enters the fight with nothing to reload, so its blows land at about 300, 1300 and
    // 2300 ms.
    k.fight(5000);
    EXPECT_TRUE(k.engine->decided());
    EXPECT_EQ(k.events.win, true);
    EXPECT_EQ(k.save()["win"], true);
    EXPECT_EQ(k.save()["state"], "battle");
    EXPECT_EQ(k.events.completes, 1);
    EXPECT_EQ(k.lines().front(), "Found foe");
    // Three blows of 20, each landing when its 300 ms animation ends, one per 1000 ms reload.
    EXPECT_NEAR(k.engine->fightMs(), 2300, 20);
}

TEST(BattleTick, BothSidesFallingTogetherIsADefeat)
{
    BattleKit k;
    BattleUnit& foe = k.enemy({{"hp", 10}});
    BattleUnit& h = k.hero({{"hp", 10}});
    foe.poisoned = 1000; // both lose 20 hp in the first 10 ms step
    h.poisoned = 1000;
    k.fight(100);
    EXPECT_TRUE(k.engine->decided());
    EXPECT_EQ(k.save()["win"], false);
}

TEST(BattleTick, AFallenPartyLosesBeforeAnyoneActs)
{
    BattleKit k;
    k.enemy();
    k.hero({{"hp", 0}});
    k.hero({{"hp", 0}});
    // The start itself checks the party, so the result is there before a frame runs and fightMs
    // stays 0.
    k.engine->startBattle("foe");
    EXPECT_TRUE(k.engine->decided());
    EXPECT_EQ(k.save()["win"], false);
    EXPECT_EQ(k.engine->fightMs(), 0);
}

TEST(BattleTick, PartyBonusesOncePerBattle)
{
    BattleKit k;
    BattleUnit& foe = k.enemy({{"hp", 1000}});
    BattleUnit& a = k.hero({{"dmg", 10}, {"dmg_party", 10}, {"nick", "Cap"}});
    BattleUnit& b = k.hero({{"dmg", 5}, {"hp_party", 20}, {"nick", "Doc"}});
    k.engine->startBattle("foe");
    // A second start must do nothing: adding the bonus again would give Cap 30 damage.
    k.engine->startBattle("foe");
    // The bonus goes to its giver too, 10 + 10, and to the other hero, 5 + 10, but not to the foe.
    EXPECT_DOUBLE_EQ(a.dmg, 20);
    EXPECT_DOUBLE_EQ(b.dmg, 15);
    EXPECT_DOUBLE_EQ(foe.dmg, 10);
    EXPECT_EQ(k.heroRecord(a)["hpmax"], 120);
    EXPECT_EQ(k.heroRecord(b)["hp"], 120);
    EXPECT_EQ(k.lines(), (std::vector<std::string>{"Found foe", "Party dmg buffed by Cap(+10)",
                                                   "Party HP buffed by Doc(+20)"}));
    EXPECT_EQ(k.events.fightStarts, 1);

    // After a restart the save still says "battle": a new engine adds no bonus and no line.
    BattleEngine again(k.services());
    again.addEnemyToQuest(unitEntry(), "foe", 0);
    again.startBattle("foe");
    EXPECT_EQ(k.lines().size(), 3u);
}

TEST(BattleTick, ZeroMillisecondFramesOnlyLetFinishedUnitsDecide)
{
    BattleKit k;
    BattleUnit& foe = k.enemy({{"hp", 1000}});
    BattleUnit& h = k.hero();
    foe.stunned = 500;
    foe.poisoned = 2;
    k.engine->startBattle("foe");
    // No time passes, so the foe's reload, stun and poison stay put, but the walking hero counts
    // as finished and picks its attack, which sets its reload to the full 1000.
    k.engine->handleBattle(0, 100);
    EXPECT_EQ(h._act, "attack") << "the walking hero chose its action";
    EXPECT_DOUBLE_EQ(h.reload, 1000);
    EXPECT_DOUBLE_EQ(foe.reload, 500);
    EXPECT_DOUBLE_EQ(foe.stunned, 500);
    EXPECT_DOUBLE_EQ(foe.hps.hp(), 1000);
    // The kit reports 0 ms for an attack with no listed length, yet the blow does not land in a
    // frame without time.
    k.engine->handleBattle(0, 100);
    EXPECT_EQ(h._act, "attack");
    EXPECT_DOUBLE_EQ(foe.hps.hp(), 1000) << "its attack has not ended";
}

TEST(BattleTick, StunHoldsAndCancelsABlow)
{
    BattleKit k;
    // Half of a zero reload is zero, so the foe starts its attack in the first step, together with
    // the hero.
    BattleUnit& foe = k.enemy({{"hp", 1000}, {"reload", 0}});
    BattleUnit& h = k.hero({{"hp", 1000}, {"hpmax", 1000}, {"stun_c", 100}, {"stun_v", 300}, {"dmg", 1}});
    k.lengths["foe/attack"] = 200;
    k.lengths["hero/attack"] = 50;
    k.engine->startBattle("foe");
    // The hero's blow, chosen in the first step, lands 50 ms later, in the middle of the foe's attack.
    k.engine->handleBattle(70, 100);
    EXPECT_EQ(k.events.stunOns, 1);
    EXPECT_EQ(foe._act, "idle");
    // By 370 ms the stun of 300 ms is over. The blow it broke off would have landed near 200 ms,
    // and a new one of 200 ms has had no time to.
    k.engine->handleBattle(300, 100);
    EXPECT_DOUBLE_EQ(h.hps.hp(), 1000) << "the stunned foe lost its blow";
    EXPECT_EQ(k.events.stunOffs, 1);
    EXPECT_FALSE(foe.stunStars);
}

TEST(BattleTick, PoisonSkipsTheDeadAndStarsGoWithDeath)
{
    BattleKit k;
    BattleUnit& foe = k.enemy({{"hp", 1000}});
    BattleUnit& a = k.hero({{"hp", 0.5}});
    // This hero keeps the party alive; without it the fight would be lost at the start and the
    // poison never tried.
    k.hero({{"hp", 1000}, {"hpmax", 1000}});
    a.poisoned = 5;
    a.stunned = 5000;
    a.stunStars = true;
    k.strike(foe);
    EXPECT_TRUE(a._dead);
    EXPECT_EQ(k.events.stunOffs, 1);
    k.fight(200);
    EXPECT_DOUBLE_EQ(a.hps.hp(), 0.5 - 10) << "the blow, then no poison on the dead";
    EXPECT_EQ(a._act, "death");
}

TEST(BattleTick, LongPausesRunAtMostOneSecond)
{
    BattleKit k;
    k.enemy({{"hp", 1e6}, {"dmg", 0}});
    k.hero();
    k.engine->startBattle("foe");
    // An hour in one frame runs 1000 ms, and the rest is dropped, not saved for later frames.
    k.engine->handleBattle(3600 * 1000, 100);
    EXPECT_DOUBLE_EQ(k.engine->fightMs(), 1000);
    // The first 15 ms run one step and leave 5; the next 15 make 20 and run two, so 1000 + 10 + 20
    // = 1030.
    k.engine->handleBattle(15, 100);
    k.engine->handleBattle(15, 100);
    EXPECT_DOUBLE_EQ(k.engine->fightMs(), 1030) << "the 5 ms left of each frame carry";
}

TEST(BattleTick, AFightNoSideCanWinEndsAsALoss)
{
    BattleKit k;
    auto s = k.services();
    s.stalemateMs = 5 * 60 * 1000;
    // The limit changed after the kit built its engine, so a new engine is needed, made before the
    // units because they belong to it.
    k.engine = std::make_unique<BattleEngine>(s);
    k.enemy({{"hp", 1000}, {"dmg", 1}, {"spells", {"heal"}}, {"healing", 1000}});
    k.hero({{"dmg", 1}, {"spells", {"heal"}}, {"healing", 1000}});
    k.fight(s.stalemateMs + 5000, 1000);
    EXPECT_TRUE(k.engine->decided());
    EXPECT_EQ(k.save()["win"], false);
    EXPECT_DOUBLE_EQ(k.engine->fightMs(), s.stalemateMs);
    EXPECT_EQ(k.lines().back(), "No side could win: the party withdrew after 5 minutes.");
    EXPECT_EQ(kv::battle::stalemateMs, 30 * 60 * 1000) << "the game's limit, as the docs state it";
}

// A whole fight of a mixed party, run with one frame pattern and a seed.
struct Outcome {
    std::vector<std::string> lines;
    bool win = false;
    double ms = 0;
    double heroHp = 0;
};
// Repeats the given frame lengths in turn until the fight is decided. The seeded source replaces
// the kit's scripted draws, so the seed alone sets the chances.
Outcome mixedFight(uint64_t seed, std::vector<double> frames)
{
    BattleKit k(3);
    kv::battle::SplitMix rng(seed);
    k.draws.clear();
    auto s = k.services();
    s.random = [&rng] { return rng(); };
    k.engine = std::make_unique<BattleEngine>(s);
    k.lengths = {{"foe/attack", 420}, {"foe/idle", 800}, {"hero/attack", 330}, {"hero/idle", 600}};
    k.enemy({{"hp", 400}, {"dmg", 18}, {"dodge", 20}, {"block", 15}, {"dmg_crit_c", 20}, {"spells", {"burn"}}});
    k.hero({{"hp", 200}, {"hpmax", 200}, {"dmg", 30}, {"dodge", 15}, {"dmg_crit_c", 25}, {"stun_c", 10}, {"stun_v", 900}},
           true);
    k.hero({{"dmg", 14}, {"range", 5}, {"vamp", 20}, {"poison_power", 2}});
    k.hero({{"dmg", 8}, {"spells", {"heal", "protect"}}, {"casting", 2}});
    k.engine->startBattle("foe");
    for (size_t i = 0; !k.engine->decided() && i < 100000; ++i) k.engine->handleBattle(frames[i % frames.size()], 100);
    return {k.lines(), *k.engine->result(), k.engine->fightMs(), k.login["rooster"][0]["hp"].get<double>()};
}

TEST(BattleTick, SameSeedSameBattleAtAnyFrameRate)
{
    Outcome a = mixedFight(7, {16});
    Outcome b = mixedFight(7, {16});
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.win, b.win);
    EXPECT_GT(a.lines.size(), 10u);
    // Frames of other lengths, even ragged ones, step the same 10 ms steps.
    for (auto frames : std::vector<std::vector<double>>{{10}, {33.3}, {5, 25, 1, 69}, {250}}) {
        // No frame here is over 1000 ms, so no time is lost; 33.3 runs three steps and carries 3.3
        // ms.
        Outcome c = mixedFight(7, frames);
        EXPECT_EQ(c.lines.size(), a.lines.size()) << frames[0];
        // Unequal sizes do not stop the test, so the loop keeps to the shorter list. Only the
        // first difference is reported, since later lines may follow from it.
        for (size_t i = 0; i < std::min(c.lines.size(), a.lines.size()); ++i)
            if (c.lines[i] != a.lines[i]) {
                ADD_FAILURE() << frames[0] << " line " << i << ": " << c.lines[i] << " / " << a.lines[i];
                break;
            }
        EXPECT_DOUBLE_EQ(c.heroHp, a.heroHp);
        EXPECT_NEAR(c.ms, a.ms, 0.001) << frames[0] << " " << c.lines.back();
    }
    // Another seed must change the log, or the equal runs above would prove nothing about the
    // draws.
    EXPECT_NE(mixedFight(8, {16}).lines, a.lines);
}

} // namespace
} // namespace kvtest
