// The enemy's figures on the quest-end card at the castle level.
#include "battles/rules/QuestEndRules.h"

#include <gtest/gtest.h>

using namespace kv::battle;

namespace {

// Joins the figures into one line, so a single comparison covers their order, keys and texts.
std::string row(const std::vector<EndFigure>& f)
{
    std::string out;
    for (const auto& e : f) out += (out.empty() ? "" : " ") + e.key + "=" + e.text;
    return out;
}

TEST(QuestEndFigures, CastleLevelScalesTheBattleFigures)
{
    const json entry = {{"hp", 800}, {"dmg", 20}, {"armor", 40}, {"resist", 10}, {"dodge", 5}};
    struct Case {
        double castle;
        bool boss;
        const char* expected;
    };
    // Each castle level above 1 adds a quarter of hp and dmg, and for this entry 18 armor and 12
    // resist. At level 3 that is 1200 hp, shown as 1k, 30 dmg, 76 armor and 34 resist. Dodge stays
    // as it is. The shield starts at level 6 for a boss and at 7 for others.
    const Case cases[] = {
        {1, false, "kills=3 time=90 hp=800 dmg=20 armor=40 resist=10 dodge=5 shield=0"},
        {3, false, "kills=3 time=90 hp=1k dmg=30 armor=76 resist=34 dodge=5 shield=0"},
        {6, true, "kills=3 time=90 hp=1k dmg=45 armor=130 resist=70 dodge=5 shield=1"},
        {6, false, "kills=3 time=90 hp=1k dmg=45 armor=130 resist=70 dodge=5 shield=0"},
        {7, true, "kills=3 time=90 hp=2k dmg=50 armor=148 resist=82 dodge=5 shield=2"},
        {7, false, "kills=3 time=90 hp=2k dmg=50 armor=148 resist=82 dodge=5 shield=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(row(questEndFigures(entry, c.castle, c.boss, 3, 90)), c.expected) << "castle " << c.castle;
    // The hint's bracket comes from value and catalogue: hp 800 at castle 3 is 800+400.
    auto f = questEndFigures(entry, 3, false, 0, 90);
    // Index 2 is hp and index 6 dodge, counted from kills at 0.
    EXPECT_EQ(f[2].value, 1200);
    EXPECT_EQ(f[2].catalogue, 800);
    // Dodge is not scaled, so both numbers agree.
    EXPECT_EQ(f[6].value, f[6].catalogue);
}

TEST(QuestEndFigures, LargeNumbersShowInThousands)
{
    EXPECT_EQ(shortFigure(999), "999");
    EXPECT_EQ(shortFigure(1000), "1k");
    // Thousands are cut off, not rounded: 1500 is still 1k.
    EXPECT_EQ(shortFigure(1500), "1k");
    EXPECT_EQ(shortFigure(12999), "12k");
}

} // namespace
