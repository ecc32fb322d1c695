// The tutorial queue's naming and done flags, without a game.
#include "toolkit/scrTutorialQueue.h"

#include <gtest/gtest.h>

using namespace kv;

// A step's number is its title's place within an unbroken run of that title, counted from 1. For
// a, b, a, a the b ends the first run, so the next a is a_1 again and the last one a_2.
TEST(TutorialQueue, RestepCountsEachRunOfATitleAfresh)
{
    struct Case {
        std::vector<std::string> titles;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {{"arena", "arena", "arena", "arena", "arena"}, {"arena_1", "arena_2", "arena_3", "arena_4", "arena_5"}},
        {{"castle1", "castle1", "castle2", "castle2", "castle2", "castle2"},
         {"castle1_1", "castle1_2", "castle2_1", "castle2_2", "castle2_3", "castle2_4"}},
        {{"a", "b", "a", "a"}, {"a_1", "b_1", "a_1", "a_2"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        std::vector<TutorialStep> recs;
        for (const auto& t : c.titles) {
            TutorialStep s;
            s.title = t;
            // A name set beforehand must not survive: the wanted lists hold numbered titles alone.
            s.step = "given_name";
            recs.push_back(s);
        }
        tutorial::restep(recs);
        std::vector<std::string> got;
        for (const auto& r : recs) got.push_back(r.step);
        EXPECT_EQ(got, c.want);
    }
}

TEST(TutorialQueue, RestoreClearsOneToTwentyOfThatTitleOnly)
{
    json login = {{"unlocks", json::object()}};
    // Both ends of the cleared range, one number inside it, and 21, the first one beyond.
    for (int n : {1, 5, 20, 21}) login["unlocks"]["tutorial_arena_" + std::to_string(n)] = 1;
    // This title begins with arena too, so clearing by a bare prefix would lose it.
    login["unlocks"]["tutorial_arenapick1_1"] = 1;
    login["unlocks"]["arena"] = true;
    tutorial::restore(login, "arena");
    for (int n : {1, 5, 20}) EXPECT_FALSE(tutorial::isDone(login, "arena_" + std::to_string(n))) << n;
    EXPECT_TRUE(tutorial::isDone(login, "arena_21"));
    EXPECT_TRUE(tutorial::isDone(login, "arenapick1_1"));
    EXPECT_TRUE(login["unlocks"]["arena"]);
    json none = json::object();
    tutorial::restore(none, "arena"); // no unlocks: nothing to clear, nothing made
    EXPECT_FALSE(none.contains("unlocks"));
}

TEST(TutorialQueue, TheSwitchIsOffOnlyWhenFalse)
{
    // A missing key, 0 and null all leave it on; it takes a real boolean false to turn it off.
    const std::pair<json, bool> cases[] = {
        {json::object(), true}, {{{"tutorial_bol", true}}, true}, {{{"tutorial_bol", false}}, false},
        {{{"tutorial_bol", 0}}, true}, {{{"tutorial_bol", nullptr}}, true},
    };
    for (const auto& [login, on] : cases) EXPECT_EQ(tutorial::isOn(login), on) << login.dump();
}

TEST(TutorialQueue, ARecordIsRemovedByItsSerialFromTheBack)
{
    TutorialQueue q;
    TutorialStep s;
    s.title = "x";
    q.push(s);
    q.push(s);
    // Both records carry the title x, so the serial is what tells them apart.
    const uint64_t second = q.records().back().serial;
    EXPECT_TRUE(q.remove(second));
    EXPECT_EQ(q.size(), 1u);
    // A serial already removed gives false and leaves the other record in place.
    EXPECT_FALSE(q.remove(second));
    EXPECT_NE(q.records().front().serial, second);
}
