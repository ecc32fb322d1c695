// The altar's quiz rules over many seeds, and its day bookkeeping.
#include "platform/system/Random.h"
#include "town/altarRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace kv;

TEST(AltarQuiz, QuestionsHoldTheirInvariantsOverManySeeds)
{
    std::set<std::string> signs;
    int nextToRight = 0;
    for (uint64_t seed = 1; seed <= 3000; ++seed) {
        Random rnd(seed);
        json q = quiz::makeQuestion(rnd);
        const double v1 = q["val1"], v2 = q["val2"], r1 = q["r1"], r2 = q["r2"], r3 = q["r3"];
        const std::string sign = q["sign"];
        SCOPED_TRACE(q.dump());
        ASSERT_TRUE(v1 >= 19 && v1 <= 49 && v1 == std::floor(v1));
        ASSERT_TRUE(v2 >= 1 && v2 <= 19 && v2 == std::floor(v2));
        ASSERT_EQ(r1, quiz::apply(v1, sign, v2)) << "r1 is the right answer";
        if (sign == "/") ASSERT_EQ(std::fmod(v1, v2), 0) << "division only when it is whole";
        ASSERT_NE(r2, r1) << "the right answer shows once";
        ASSERT_NE(r3, r1);
        ASSERT_NE(r3, r2);
        ASSERT_EQ(r1, std::floor(r1));
        signs.insert(sign);
        if (std::abs(r3 - r1) == 1) ++nextToRight;
    }
    EXPECT_EQ(signs, (std::set<std::string>{"+", "-", "*", "/"}));
    EXPECT_GT(nextToRight, 1000) << "about half the third answers stand next to the right one";
}

TEST(AltarQuiz, NineteenMinusNineteenKeepsItsThirdAnswer)
{
    // Draws: val1, val2, then the question's sign index 1 of "+", "-", "*", "/" ("-"), the
    // second and third signs, then the coin that would move the third answer (0: it would).
    Random rnd(1);
    rnd.script({0.0, 18.0 / 19 + 1e-9, 0.26, 0.0, 0.0, 0.0, 0.0});
    json q = quiz::makeQuestion(rnd);
    EXPECT_EQ(q["val1"], 19);
    EXPECT_EQ(q["val2"], 19);
    EXPECT_EQ(q["sign"], "-");
    EXPECT_EQ(q["r1"], 0);
    EXPECT_EQ(q["r2"], 38);  // "+"
    EXPECT_EQ(q["r3"], 361); // "*", not moved next to 0
}

TEST(AltarQuiz, ADayPaysOneTwoThreeAndAWrongAnswerUsesItsPlace)
{
    json login = json::object();
    json& q = quiz::ensure(login);
    EXPECT_EQ(q, (json{{"count", 0}, {"days", 0}, {"total", 0}}));
    quiz::applyDay(q, "2024-37");
    EXPECT_EQ(q["date"], "2024-37");
    Random rnd(5);
    const int picks[] = {2, 1, 1}; // wrong, then right twice
    const double paid[] = {0, 2, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(quiz::restForToday(q));
        quiz::question(q, rnd);
        EXPECT_EQ(quiz::answer(q, picks[i]), paid[i]) << i;
        EXPECT_FALSE(q.contains("question"));
    }
    EXPECT_TRUE(quiz::restForToday(q));
    EXPECT_EQ(q["days"], 1);
    EXPECT_EQ(q["total"], 3);
    // No server day: nothing changes, the rest stays.
    quiz::applyDay(q, std::nullopt);
    EXPECT_TRUE(quiz::restForToday(q));
    // A new day: the count starts again and an open question is dropped.
    quiz::question(q, rnd);
    quiz::applyDay(q, "2024-38");
    EXPECT_EQ(q["count"], 0);
    EXPECT_FALSE(q.contains("question"));
    EXPECT_EQ(quiz::answer(q, 1), 1);
    EXPECT_EQ(q["days"], 2);
    EXPECT_EQ(q["total"], 4);
    // The first server day for a quiz without a date is taken as today's.
    json old = {{"count", 2}, {"days", 4}, {"total", 9}};
    quiz::applyDay(old, "2024-40");
    EXPECT_EQ(old["count"], 2);
    EXPECT_EQ(old["date"], "2024-40");
}

TEST(AltarQuiz, AnOpenQuestionIsKeptUntilAnswered)
{
    json login = json::object();
    json& q = quiz::ensure(login);
    Random a(1), b(2);
    json first = quiz::question(q, a);
    EXPECT_EQ(quiz::question(q, b), first);
    q["question"]["sign"] = 5; // a broken record is replaced
    EXPECT_TRUE(quiz::question(q, b)["sign"].is_string());
}
