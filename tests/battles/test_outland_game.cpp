// The outland mode inside a started game: pets raise crafters and heroes through the game's
// passes, and a pet upgrade spends its parts and is saved.
#include "battles/scrOutland.h"
#include "support/GameFixture.h"

namespace kvtest {
namespace {

class OutlandGame : public GameFixture {
protected:
    json save(json petparts, json pets)
    {
        json s = {{"version", "0.895"}, {"crafters", json::parse(R"([{"tag":"weaponsmith"},{"tag":"druid"}])")},
                  {"petparts", petparts},
                  {"pets", pets}};
        return finishedOpening(s);
    }
};

TEST_F(OutlandGame, PetsRaiseCraftersOnceWhateverTheRuns)
{
    // Seal level 3: crafters 15, the weaponsmith 5 more; an unknown pet in the save gives nothing.
    writeSave(save({{"seal", 0}, {"wyvern", 40}}, {{"seal", 3}, {"wyvern", 5}}));
    kv::Game& g = startGame();
    auto value = [&](size_t i) { return g.login["crafters"][i]["prms"]["value"].get<double>(); };
    EXPECT_EQ(value(0), 20);
    EXPECT_EQ(value(1), 15);
    g.kavor.calcPets();
    g.kavor.calcPets();
    EXPECT_EQ(value(0), 20);
    EXPECT_EQ(value(1), 15);
    EXPECT_EQ(g.kavor.getPetLvl("wyvern"), 0);
    EXPECT_FALSE(g.kavor.petsData.contains("wyvern"));
}

TEST_F(OutlandGame, UpgradeSpendsPartsRerunsCraftersAndSaves)
{
    writeSave(save({{"snowman", 12}}, json::object()));
    kv::Game& g = startGame();
    EXPECT_EQ(g.login["crafters"][0]["prms"]["value"], 0);
    EXPECT_TRUE(kv::outlandUpgradePet(g, "snowman"));
    EXPECT_EQ(g.login["crafters"][0]["prms"]["value"], 5);
    EXPECT_FALSE(kv::outlandUpgradePet(g, "snowman")) << "2 of 20 parts";
    frames(2);
    const json saved = readSave();
    EXPECT_EQ(saved["pets"]["snowman"], 1);
    EXPECT_EQ(saved["petparts"]["snowman"], 2);
}

} // namespace
} // namespace kvtest
