// The altar's quiz rules over many seeds, and its day bookkeeping.
#include "platform/system/Random.h"
#include "core/ServerTime.h"
#include "town/altarRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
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

TEST(AltarQuiz, TheOfflineDayIsTheLocalCalendarDay)
{
    for (double t : {1700000000.0, 1704067200.0 + 12 * 3600, 1735603200.0 + 12 * 3600}) {
        std::time_t tt = static_cast<std::time_t>(t);
        std::tm tm{};
        localtime_r(&tt, &tm);
        EXPECT_EQ(ServerTime::localDate(t), std::to_string(tm.tm_year + 1900) + "-" + std::to_string(tm.tm_yday + 1));
    }
    // The form the server's answer is stored in, so a later server day compares equal.
    EXPECT_EQ(ServerTime::parseAnswer("2024x37"), "2024-37");
}

namespace {

// A scene whose animations end when the test says so.
struct FakeScene : AltarScene {
    std::string seq[2] = {"idle", "walk"};
    bool running[2] = {true, true};
    bool visible[2] = {true, false};
    double ex = 0, ey = 0;
    int i(Who w) const { return w == Who::animal ? 0 : 1; }
    void play(Who w, const std::string& s) override
    {
        seq[i(w)] = s;
        running[i(w)] = true;
    }
    bool playing(Who w) const override { return running[i(w)]; }
    std::string sequence(Who w) const override { return seq[i(w)]; }
    void turn(Who, double, double) override {}
    void setShown(Who w, bool s) override { visible[i(w)] = s; }
    bool shown(Who w) const override { return visible[i(w)]; }
    void placeExecutioner(double dx, double dy) override
    {
        ex = dx;
        ey = dy;
    }
    void fadeAnimal(bool, double) override {}
    void end(Who w) { running[i(w)] = false; }
};

} // namespace

TEST(AltarCycle, NoTimeLeftToWalkMeansHeIsThereAtOnce)
{
    json login = json::object();
    AltarCycle c(login, 1000);
    FakeScene scene;
    Random rnd(3);
    // The program was suspended past the deadline: the first frame already has no time left.
    c.frame(scene, rnd, 1125, 0, 160, 720, 1);
    EXPECT_EQ(c.state(), 2);
    EXPECT_TRUE(c.animalTappable());
    EXPECT_EQ(scene.ex, 40);
    EXPECT_EQ(scene.ey, 40);
    EXPECT_EQ(login["altar"], 1125 + 60);
}

TEST(AltarCycle, AnAttackCutOffByTheEndOfWaitingCountsNothing)
{
    json login = json::object();
    AltarCycle c(login, 1000);
    FakeScene scene;
    Random rnd(3);
    c.frame(scene, rnd, 1100, 0, 160, 720, 1);      // 20 s left: he walks in
    EXPECT_TRUE(scene.visible[1]);
    c.frame(scene, rnd, 1120, 20000, 160, 720, 1);  // arrived
    ASSERT_EQ(c.state(), 2);
    EXPECT_TRUE(c.tapAnimal(scene));
    EXPECT_FALSE(c.tapAnimal(scene)) << "once";
    c.frame(scene, rnd, 1181, 81000, 160, 720, 1);  // the wait is over before the blow lands
    EXPECT_EQ(c.state(), 3);
    scene.end(AltarScene::Who::executioner);
    c.frame(scene, rnd, 1182, 82000, 160, 720, 1);
    EXPECT_EQ(js::num(login, "sacrifices"), 0);
    EXPECT_FALSE(c.struck());
    EXPECT_FALSE(c.tapAltar());
    // He walks away down and to the left.
    const double x = scene.ex, y = scene.ey;
    c.frame(scene, rnd, 1183, 83000, 160, 720, 1);
    EXPECT_LT(scene.ex, x);
    EXPECT_GT(scene.ey, y);
}
