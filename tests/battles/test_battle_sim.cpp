// The battle simulator's heroes and fights: fair heroes, parties from a save, and the same
// battle from the same seed and start.
#include "Simulation.h"

#include <gtest/gtest.h>

namespace kvtest {
namespace {

using namespace kv::battle;

const sim::Catalogues& cat()
{
    static const sim::Catalogues c = sim::loadCatalogues(KV_SOURCE_RES_DIR);
    return c;
}

TEST(BattleSim, FairItemsRenewOnePieceALevel)
{
    struct Case {
        int lvl, piece, tier, quality;
    };
    for (Case c : {Case{1, 0, 1, 1}, Case{4, 0, 1, 1}, Case{5, 0, 2, 1}, Case{5, 1, 1, 1}, Case{6, 1, 2, 1},
                   Case{8, 3, 2, 1}, Case{21, 0, 6, 1}, Case{25, 0, 6, 2}, Case{45, 0, 6, 7}, Case{90, 3, 6, 7}}) {
        auto p = sim::fairPiece(c.lvl, c.piece);
        EXPECT_EQ(p.tier, c.tier) << c.lvl << " " << c.piece;
        EXPECT_EQ(p.quality, c.quality) << c.lvl << " " << c.piece;
    }
    // A level-1 warrior: the type's figures, a tier-1 sword with the favourite bonus, armour,
    // helm and boots of tier 1.
    json w = sim::fairHero(cat(), "warrior", 1);
    const json& u = cat().units["warrior"];
    EXPECT_EQ(w["dmg"], u["dmg"].get<double>() + 6 + 10);
    EXPECT_EQ(w["reload"], u["reload"].get<double>() - 50);
    EXPECT_GT(w["hpmax"], u["hp"]);
    EXPECT_EQ(w["hp"], w["hpmax"]);
    // Past tier 6 the weapon's quality still rises (levels 25, 29, 33...).
    EXPECT_GT(sim::fairHero(cat(), "warrior", 29)["dmg"], sim::fairHero(cat(), "warrior", 28)["dmg"]);
    EXPECT_THROW(sim::heroList(cat(), "warrior:0"), std::invalid_argument);
    EXPECT_THROW(sim::heroList(cat(), "nobody:3"), std::invalid_argument);
}

TEST(BattleSim, SameSeedStartAndStepsGiveTheSameBattle)
{
    sim::Setup s;
    s.quest = 12; // a goblin that dodges and strikes critical blows
    s.castle = 2;
    s.seed = 11;
    s.heroes = sim::heroList(cat(), "warrior:12,highelf:11,mag_blue:12");
    sim::Result a = sim::simulate(cat(), s);
    sim::Result b = sim::simulate(cat(), s);
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.win, b.win);
    EXPECT_EQ(a.fightMs, b.fightMs);
    EXPECT_EQ(a.heroHp, b.heroHp);
    EXPECT_GT(a.lines.size(), 5u);
    s.frameMs = 41;
    EXPECT_EQ(sim::simulate(cat(), s).lines, a.lines) << "another frame rate, the same battle";
    s.seed = 12;
    EXPECT_NE(sim::simulate(cat(), s).lines, a.lines);
}

TEST(BattleSim, PartiesFromASaveKeepTheirRecords)
{
    json save = {{"rooster", json::array({sim::fairHero(cat(), "archer", 8, "Ida"), json("broken"),
                                          sim::fairHero(cat(), "archer", 9, "Bo")})}};
    save["rooster"][2]["hp"] = 12;
    auto party = sim::heroesFromSave(save, {3, 1, 2, 7});
    ASSERT_EQ(party.size(), 2u);
    EXPECT_EQ(party[0]["nick"], "Bo");
    EXPECT_EQ(party[1]["nick"], "Ida");
    EXPECT_EQ(sim::heroesFromSave(save, {}).size(), 2u);
    sim::Setup s;
    s.quest = 3;
    s.heroes = party;
    sim::Result r = sim::simulate(cat(), s);
    EXPECT_LE(r.heroHp[0], 12) << "Bo fights with the hit points it has";
}

} // namespace
} // namespace kvtest
