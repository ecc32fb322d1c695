// Actions last as long as their animations: the engine takes each length from the art's one
// descriptor reader, the same that cuts the actors' sequences.
#include "battles/rules/ArtDescriptors.h"
#include "support/GameFixture.h"
#include "test_battle_kit.h"

#include <fstream>

namespace kvtest {
namespace {

// Builds a sheet text with two runs on the sw side, idle first. Frame indexes are one-based and
// run on: with 4 and 7, idle takes 1 to 4 and attack 5 to 11.
std::string descriptor(const std::string& atlas, int idle, int attack)
{
    json d = {{"width", 64}, {"height", 64}, {"frames", json::array()}, {"names", json::object()}};
    int n = 0;
    for (auto [run, count] : {std::pair{"idle", idle}, std::pair{"attack", attack}})
        for (int i = 0; i < count; ++i) {
            d["frames"].push_back({{"x", 0}, {"y", 0}, {"w", 8}, {"h", 8}});
            d["names"][atlas + "_" + run + "_sw/Frame" + std::to_string(i)] = ++n;
        }
    return d.dump();
}

// Keeps each started action as "art/action" with the length the engine announced, in starting
// order.
struct Lengths : RecordedEvents {
    std::vector<std::pair<std::string, double>> started;
    void actionStarted(const BattleUnit& u, const std::string& a, double ms) override
    {
        started.emplace_back(u.artId + "/" + a, ms);
    }
};

TEST(BattleArt, BlowsLandWhenTheAttackAnimationEnds)
{
    kv::ArtDescriptors art;
    ASSERT_TRUE(art.addDescriptor("skelet", descriptor("skelet", 4, 7)));
    const double attack = art.sequenceLength("skelet", "attack");
    ASSERT_GT(attack, 0);
    BattleKit k;
    Lengths ev;
    auto s = k.services();
    // The lambda holds art by reference, so art is declared ahead of the kit and outlives the
    // engine that calls it.
    s.sequenceLength = [&art](const std::string& id, const std::string& a) { return art.sequenceLength(id, a); };
    s.events = &ev;
    // The engine is replaced before any unit joins, because units belong to the engine they were
    // added to.
    k.engine = std::make_unique<BattleEngine>(s);
    BattleUnit& skel = k.engine->addEnemyToQuest(unitEntry({{"reload", 0}, {"dmg", 10}}), "skelet", 2);
    // The hero deals no damage, so the skeleton survives, and 1000 hit points make its single blow
    // of 10 easy to read.
    BattleUnit& h = k.hero({{"hp", 1000}, {"hpmax", 1000}, {"dmg", 0}});
    k.engine->startBattle("skelet");
    // It waits out its idle animation, then attacks.
    for (int i = 0; i < 1000 && skel._act != "attack"; ++i) k.engine->handleBattle(10, 100);
    // The loop above gives up after 1000 steps, so a skeleton that never attacks fails here
    // instead of hanging the test.
    ASSERT_EQ(skel._act, "attack");
    auto it = std::find_if(ev.started.begin(), ev.started.end(), [](auto& p) { return p.first == "skelet/attack"; });
    ASSERT_NE(it, ev.started.end());
    EXPECT_DOUBLE_EQ(it->second, attack) << "the actor is told the same length";
    EXPECT_DOUBLE_EQ(ev.started.front().second, art.sequenceLength("skelet", "idle"));
    // The attack is advanced to 10 ms before its end and then over it, which pins the blow to the
    // end of the animation: 1000 becomes 990 only in the second call.
    k.engine->handleBattle(attack - 10, 100);
    EXPECT_DOUBLE_EQ(h.hps.hp(), 1000) << "not before the animation's end";
    k.engine->handleBattle(10, 100);
    EXPECT_DOUBLE_EQ(h.hps.hp(), 990);
    // A hero whose art lacks the sequence still acts, one step per action.
    auto heroAttack = std::find_if(ev.started.begin(), ev.started.end(), [](auto& p) { return p.first == "hero/attack"; });
    ASSERT_NE(heroAttack, ev.started.end());
    // No descriptor was added for the hero, so the art has no length to give and the engine falls
    // back to one step.
    EXPECT_DOUBLE_EQ(heroAttack->second, kv::battle::stepMs);
}

class BattleArtInGame : public GameFixture {};

TEST_F(BattleArtInGame, TheGameReadsLengthsFromItsArt)
{
    // A resource folder in front of the build's, holding one unit sheet descriptor.
    TempDir art("kv-art");
    fs::create_directories(art.path() / "image" / "units");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game starts.
    std::ofstream(art.path() / "image" / "units" / "skelet.json") << descriptor("skelet", 4, 7);
    auto o = options();
    // The folder goes in front so that its skelet.json wins, while other resources still come from
    // the folders behind it.
    o.resourceDirs.insert(o.resourceDirs.begin(), art.path());
    auto& g = startGame(o);
    ASSERT_TRUE(g.sequenceLength);
    EXPECT_DOUBLE_EQ(g.sequenceLength("skelet", "attack"), 7 * kv::units_ani_speed);
    EXPECT_DOUBLE_EQ(g.sequenceLength("skelet", "idle"), 4 * kv::units_ani_speed);
    EXPECT_DOUBLE_EQ(g.sequenceLength("skelet", "death"), 0) << "a sequence the art lacks";
    EXPECT_DOUBLE_EQ(g.sequenceLength("nobody", "attack"), 0);
}

} // namespace
} // namespace kvtest
