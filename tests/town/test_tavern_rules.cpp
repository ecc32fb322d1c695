// The tavern's offer cycle on the wall clock, its draws and its prices.
#include "core/Catalogues.h"
#include "platform/system/Random.h"
#include "town/TavernRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using kv::json;

// The rules take the present time as an argument, so the tests move the clock by adding seconds to
// this base.
constexpr double T0 = 1700000000;

bool inList(const kv::HeroLists& h, const std::string& list, const json& offer)
{
    const auto& l = h.at(list);
    return std::find(l.begin(), l.end(), offer["uid"].get<std::string>()) != l.end();
}

// The fixed seed makes the draws repeat from run to run. The unlock keys are an offer's uid with
// merc_ in front, and they decide which offers can be hired for money.
class TavernRules : public ::testing::Test {
protected:
    json login = {{"unlocks", {{"merc_warrior", true}, {"merc_highelf", true}}}};
    kv::HeroLists heroes = kv::buildHeroes();
    kv::Random random{5};
};

TEST_F(TavernRules, ANewRecordLivesOneSecondThenTheFirstCycleDrawsSix)
{
    // The return value tells whether a new cycle began. Building the first list gives false, and
    // its time is the present second, so it runs out one second later.
    EXPECT_FALSE(kv::refreshTavern(login, T0, heroes, random));
    const json& t = login["tavern"];
    ASSERT_EQ(t["list"].size(), 6u);
    EXPECT_EQ(t["list"][0]["uid"], "warrior");
    EXPECT_EQ(t["list"][1]["uid"], "highelf");
    EXPECT_TRUE(inList(heroes, "dwarfs", t["list"][3]));
    EXPECT_TRUE(inList(heroes, "unholy", t["list"][4]));
    EXPECT_TRUE(inList(heroes, "empire", t["list"][5]));
    EXPECT_EQ(t["time"], T0);
    // The same second changes nothing; the next one starts a full cycle with new offers.
    const json before = login;
    // The end time itself still belongs to the old cycle: at T0 nothing is drawn, at T0 + 1 the
    // new end is T0 + 1 + 1800.
    EXPECT_FALSE(kv::refreshTavern(login, T0, heroes, random));
    EXPECT_EQ(login, before);
    EXPECT_TRUE(kv::refreshTavern(login, T0 + 1, heroes, random));
    EXPECT_EQ(login["tavern"]["time"], T0 + 1 + 1800);
    EXPECT_EQ(login["tavern"]["tryes"], 0);
    EXPECT_FALSE(login["tavern"].contains("force"));
    ASSERT_EQ(login["tavern"]["list"].size(), 6u);
    EXPECT_TRUE(inList(heroes, "default", login["tavern"]["list"][0]));
    EXPECT_NE(login["tavern"]["list"][1], login["tavern"]["list"][2]);
    // Within the cycle the offers stay; 31 minutes later (closed or not) they are new.
    const json offers = login["tavern"]["list"];
    EXPECT_FALSE(kv::refreshTavern(login, T0 + 1000, heroes, random));
    EXPECT_EQ(login["tavern"]["list"], offers);
    login["tavern"]["tryes"] = 3;
    // 31 minutes are 1860 seconds, past the cycle's 1800, and the count of redraws starts again
    // from 0.
    EXPECT_TRUE(kv::refreshTavern(login, T0 + 1 + 31 * 60, heroes, random));
    EXPECT_EQ(login["tavern"]["tryes"], 0);
}

// Erasing time stands for the hire. The next refresh only sets time to the present second and
// clears tryes, returning false; the offers change on the refresh after that.
TEST_F(TavernRules, AHireEndsTheCycleAtTheNextSecond)
{
    kv::refreshTavern(login, T0, heroes, random);
    kv::refreshTavern(login, T0 + 1, heroes, random);
    login["tavern"]["tryes"] = 2;
    login["tavern"].erase("time");
    EXPECT_FALSE(kv::refreshTavern(login, T0 + 50, heroes, random));
    EXPECT_EQ(login["tavern"]["time"], T0 + 50);
    EXPECT_EQ(login["tavern"]["tryes"], 0);
    EXPECT_TRUE(kv::refreshTavern(login, T0 + 51, heroes, random));
}

TEST_F(TavernRules, SomeOfferIsAlwaysHireableForMoney)
{
    // Only one type of the dwarf pack is hireable: it must come first whenever a draw lacks one.
    login["unlocks"] = {{"merc_bigsmith", true}};
    kv::refreshTavern(login, T0, heroes, random);
    for (int i = 1; i <= 40; ++i) {
        // After the first pass the end lies 1800 seconds ahead while the clock stays at T0 + 1, so
        // later passes draw only because of this flag. Forty draws give the chance of one without
        // a hireable offer many turns.
        login["tavern"]["force"] = true;
        ASSERT_TRUE(kv::refreshTavern(login, T0 + 1, heroes, random));
        const json& list = login["tavern"]["list"];
        bool any = std::any_of(list.begin(), list.end(), [](const json& o) { return o["uid"] == "bigsmith"; });
        EXPECT_TRUE(any) << i;
    }
    // Nothing hireable at all: the draw stands.
    login["unlocks"] = json::object();
    login["tavern"]["force"] = true;
    EXPECT_TRUE(kv::refreshTavern(login, T0 + 2, heroes, random));
    EXPECT_EQ(login["tavern"]["list"].size(), 6u);
}

TEST_F(TavernRules, AShortListIsToppedUpAndABrokenRecordRebuilt)
{
    // The end time is still ahead, so this is a repair and not a new cycle: the existing offer
    // keeps its place, the list is filled to six and the unreadable count becomes 0.
    login["tavern"] = {{"list", json::array({{{"uid", "elf"}}})}, {"time", T0 + 100}, {"tryes", "lots"}};
    EXPECT_FALSE(kv::refreshTavern(login, T0, heroes, random));
    EXPECT_EQ(login["tavern"]["list"].size(), 6u);
    EXPECT_EQ(login["tavern"]["list"][0]["uid"], "elf");
    EXPECT_EQ(login["tavern"]["tryes"], 0);
    login["tavern"] = "garbage";
    kv::refreshTavern(login, T0, heroes, random);
    EXPECT_EQ(login["tavern"]["list"].size(), 6u);
}

TEST(TavernPrices, HireUnlockAndRedraw)
{
    struct HireCase {
        double n, price;
    };
    // The price is 100 times the square of n, with n taken as at least 1: 3 gives 900, while 0 and
    // -1 both give 100.
    for (auto c : {HireCase{0, 100}, {1, 100}, {2, 400}, {3, 900}, {10, 10000}, {-1, 100}})
        EXPECT_EQ(kv::hirePrice(c.n), c.price) << c.n;
    // A level of 0, one that is not a number and a null record must all come out as price 0.
    json l3 = {{"lvl", 3}}, l0 = {{"lvl", 0}}, bad = {{"lvl", "x"}};
    EXPECT_EQ(kv::unlockPrice(&l3), 45);
    EXPECT_EQ(kv::unlockPrice(&l0), 0);
    EXPECT_EQ(kv::unlockPrice(&bad), 0);
    EXPECT_EQ(kv::unlockPrice(nullptr), 0);
    std::vector<double> redraws;
    for (double t = 0; t < 5; ++t) redraws.push_back(kv::redrawPrice(t));
    // Each redraw doubles the part above 200: 200 + 100, 200 + 200, 200 + 400 and so on. The
    // doubling is why a huge count needs a cap.
    EXPECT_EQ(redraws, (std::vector<double>{300, 400, 600, 1000, 1800}));
    // A counter from a broken or hostile save keeps the price finite.
    json t = {{"tryes", 1e300}};
    const double capped = kv::redrawPrice(kv::tavernTryes(t));
    EXPECT_TRUE(std::isfinite(capped));
    EXPECT_GT(capped, 0);
    // A negative count costs the same as the first redraw.
    EXPECT_EQ(kv::redrawPrice(-5), 300);
}

} // namespace
