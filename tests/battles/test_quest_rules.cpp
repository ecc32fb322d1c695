// The rules of a quest trip: loot, experience, rush prices, the super quest, the loot preview and
// the parties rebuilt from hero records.
#include "battles/rules/QuestRules.h"

#include <gtest/gtest.h>

#include <deque>

namespace kvtest {
namespace {

using namespace kv::battle;

// Draws from a script; the loot picks use the first entry of the list (draw 0).
Uniform script(std::deque<double>& d)
{
    // A draw past the end of the script gives 0.0 instead of failing. The deque is held by
    // reference, so it must outlive the returned function, and whatever is left in it tells the
    // test how many draws were made.
    return [&d] {
        double v = d.empty() ? 0.0 : d.front();
        if (!d.empty()) d.pop_front();
        return v;
    };
}

TEST(QuestRules, LootCountsFollowThePartyAndTheResult)
{
    struct Case {
        int heroes;
        bool win, super;
        std::vector<double> stops; // the stop draws after each entry beyond imin
        size_t count;
    };
    for (Case c : {Case{1, true, false, {0.9}, 3}, Case{1, true, false, {0.1}, 4}, Case{2, true, false, {0.1}, 4},
                   Case{3, true, false, {0.9}, 3}, Case{3, true, false, {0.2, 0.9}, 4},
                   Case{3, true, false, {0.2, 0.2}, 5}, Case{3, false, false, {}, 1}, Case{3, false, true, {}, 1},
                   Case{2, true, true, {0.9}, 5}, Case{2, true, true, {0.1, 0.7}, 6},
                   Case{2, true, true, {0.1, 0.1}, 7}}) {
        // Interleave: each entry takes a pick draw, entries past imin also a stop draw.
        std::deque<double> d;
        // The count of entries that come without a stop draw: four on a won super quest, otherwise
        // two.
        int imin = c.win && c.super ? 4 : 2;
        size_t s = 0;
        // Eight rounds cover the longest expected list of seven. With stops {0.9} the queue runs
        // pick, pick, pick, 0.9, so the third entry is the last; with {0.1} the trip goes on to a
        // fourth, where the cap for one or two heroes ends it although the next stop draw is 0.0.
        for (size_t i = 0; i < 8; ++i) {
            d.push_back(0.0);
            if (static_cast<int>(i + 1) > imin) d.push_back(s < c.stops.size() ? c.stops[s++] : 0.0);
        }
        auto loot = lootDraw({"pine", "lotus"}, c.heroes, c.win, c.super, script(d));
        EXPECT_EQ(loot.size(), c.count) << c.heroes << c.win << c.super;
    }
    // Repeats weigh the draw: a draw of 0.6 over pine x4, lotus x2, copper is a lotus.
    std::deque<double> d = {0.6, 0.99, 0.0, 0.9};
    // Seven entries: 0.6 x 7 = 4.2 falls in the lotus pair, 0.99 on the copper at the end, 0.0 on
    // the first pine, and the stop draw 0.9 ends the list at three.
    auto loot = lootDraw({"pine", "pine", "pine", "pine", "lotus", "lotus", "copper"}, 1, true, false, script(d));
    EXPECT_EQ(loot, (std::vector<std::string>{"lotus", "copper", "pine"}));
}

TEST(QuestRules, ExperienceAndItsText)
{
    // The second argument counts quests from zero, so 9 means Quest 10.
    EXPECT_EQ(xpText(baseXp(1, 9, true, false)), "+3.2");  // Quest 10 by one hero
    EXPECT_EQ(xpText(baseXp(3, 9, true, false)), "+2.6");  // by three
    EXPECT_EQ(xpText(baseXp(3, 8, true, false)), "+2.4");  // Quest 9 by three: 0.8 x 3 exactly
    EXPECT_EQ(xpText(baseXp(1, 0, true, false)), "+1");
    // Base 3 for index 8, a share of 0.9 for two heroes, and three times that for the super quest.
    // A loss gives nothing, super or not.
    EXPECT_DOUBLE_EQ(baseXp(2, 8, true, true), 3 * 0.9 * 3);
    EXPECT_DOUBLE_EQ(baseXp(2, 8, false, true), 0);
    struct Case {
        double heroLvl, questLvl, castle, exp, gain;
    };
    // At castle 1 the gain of 10 goes down as 2 / hero level: 10 at level 2, 20/3 at 3, 5 at 4. At
    // castle 3 a level 8 hero still gets 5. An exp of 20 adds a fifth, making 12.
    for (Case c : {Case{4, 0, 1, 0, 5}, Case{2, 0, 1, 0, 10}, Case{3, 0, 1, 0, 20.0 / 3}, Case{8, 0, 3, 0, 5},
                   Case{2, 0, 1, 20, 12}}) {
        EXPECT_DOUBLE_EQ(xpGain(c.heroLvl, c.questLvl, c.castle, 10, c.exp), c.gain) << c.heroLvl << " " << c.castle;
    }
}

TEST(QuestRules, RushPricesAndTimeLeft)
{
    const int64_t now = 1'700'000'000;
    struct Case {
        int64_t left, price;
    };
    // One unit per full 20 seconds, rounded down: 119 gives 5, 120 gives 6, 19 gives 0. Time
    // already past costs nothing, and the last case needs 64-bit arithmetic.
    for (Case c : {Case{100, 5}, Case{119, 5}, Case{120, 6}, Case{19, 0}, Case{0, 0}, Case{-500, 0},
                   Case{4'000'000'000, 200'000'000}}) {
        EXPECT_EQ(rushPrice(now + c.left, now), c.price) << c.left;
    }
    EXPECT_EQ(secondsLeft(now - 30, now), 0) << "a slow party past the nominal time";
    EXPECT_EQ(secondsLeft(now + 30, now), 30);
}

TEST(QuestRules, SuperQuestIsTheFirstOfTenDrawsThatQualifies)
{
    // Over 40 quests the draws land on 0, 20 and 10 (0.26 x 40 = 10.4). Only index 10 qualifies,
    // so all three draws are used up.
    std::deque<double> d = {0.0, 0.5, 0.26};
    auto q = drawSuperQuest(40, [](size_t i) { return i == 10; }, script(d));
    EXPECT_EQ(q, 10u);
    EXPECT_EQ(d.size(), 0u);
    std::deque<double> none(12, 0.0);
    EXPECT_FALSE(drawSuperQuest(40, [](size_t i) { return i == 39; }, script(none)));
    EXPECT_EQ(none.size(), 2u) << "ten draws at most";
}

TEST(QuestRules, LootPreviewSharesAndReveals)
{
    auto p = lootPreview({"pine", "pine", "pine", "pine", "lotus", "lotus", "copper"}, 25);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].id, "pine");
    // Shares round down, so they need not add up to 100: 4/7, 2/7 and 1/7 become 57, 28 and 14.
    EXPECT_EQ(p[0].share, 57);
    EXPECT_EQ(p[1].share, 28);
    EXPECT_EQ(p[2].share, 14);
    EXPECT_EQ(p[0].revealAt, 5);
    // The rarer the loot, the later it is revealed. The limit is inclusive: at 25 the lotus is
    // already shown.
    EXPECT_EQ(p[1].revealAt, 25);
    EXPECT_EQ(p[2].revealAt, 35);
    EXPECT_TRUE(p[1].revealed);
    EXPECT_FALSE(p[2].revealed);
}

TEST(QuestRules, PartiesFromTheHeroRecords)
{
    json rooster = json::parse(R"([
        {"nick":"a","act":"quest","quest":"Quest 3","qposition":2},
        {"nick":"b","act":"rest","quest":"Quest 3","party":"Reds","partyI":1},
        {"nick":"c","act":"quest","quest":"Quest 3","qposition":1},
        {"nick":"d","act":"quest","quest":"Quest 4","qposition":1},
        {"nick":"e","act":"rest","party":"Reds","partyI":3},
        {"nick":"f","act":"rest","party":"Reds"},
        {"nick":"g","act":"quest","party":"Reds","partyI":9}])");
    // The result holds indices into the records, ordered by qposition: record 2 has position 1,
    // record 0 has position 2. Record 1 names the same quest but is resting, so it is left out.
    EXPECT_EQ(questParty(rooster, "Quest 3"), (std::vector<size_t>{2, 0}));
    EXPECT_EQ(questParty(rooster, "Quest 9"), std::vector<size_t>{});
    auto joiners = namedPartyJoiners(rooster, "Reds");
    // Only resting members join: records 1, 4 and 5. Record 6 has the highest partyI but is on a
    // quest, and record 5 joins without any partyI.
    ASSERT_EQ(joiners.size(), 3u);
    EXPECT_EQ(joiners[0], 4u) << "the highest partyI first";
    EXPECT_EQ(namedPartyJoiners(rooster, ""), std::vector<size_t>{});
}

} // namespace
} // namespace kvtest
