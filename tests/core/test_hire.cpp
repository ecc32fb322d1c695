// Hiring: the prices of a hire and an unlock, paying a shortfall in diamonds, the new hero record
// and its name, the confirmation window's pay and confirm kinds, removing a hero, the tutorial's
// hire without confirmation, and the notice of missing materials.
#include "core/HeroNames.h"
#include "town/HeroTestHelpers.h"
#include "town/TavernRules.h"
#include "town/scrBank.h"

#include <algorithm>

using namespace kv;

namespace {

class Hire : public kvtest::HeroesFixture {
protected:
    MainHire& hire() { return *game().hiring; }
    // Hires through the confirmation window's button as the player would.
    void hireThroughCard(const std::string& uid)
    {
        game().putScene(game().confirmationmc, game().mercsmc);
        hire().refreshEx(json{{"uid", uid}});
        game().confirmationmc->on();
        frames(1);
        tapLink("confirm_hire");
    }
    std::shared_ptr<SquareBox> openBox()
    {
        auto boxes = game().modalBox->openBoxes();
        return boxes.empty() ? nullptr : boxes.back();
    }
};

TEST_F(Hire, PricesGrowWithTheRosterAndAreReadAtThePress)
{
    startPlaying();
    Game& g = game();
    g.setMat("money", 100000);
    std::vector<double> paid;
    for (int i = 0; i < 4; ++i) {
        const double before = g.getMat("money");
        hireThroughCard("warrior");
        paid.push_back(before - g.getMat("money"));
    }
    EXPECT_EQ(paid, (std::vector<double>{100, 100, 400, 900}));
    EXPECT_EQ(rooster().size(), 4u);
    // A card drawn with 4 heroes, a hero removed before the press: the press charges for 3.
    g.putScene(g.confirmationmc, g.mercsmc);
    hire().refreshEx(json{{"uid", "warrior"}});
    g.confirmationmc->on();
    frames(1);
    hire().removeHeroFromRooster(&rooster()[0]);
    const double before = g.getMat("money");
    tapLink("confirm_hire");
    EXPECT_EQ(before - g.getMat("money"), 900);
}

TEST_F(Hire, ALockedTypeIsUnlockedWithDiamondsAndTheFirstHireIsFree)
{
    startPlaying();
    achievementsEarned();
    Game& g = game();
    const json* u = g.unitsData.get("paladin");
    ASSERT_TRUE(u);
    const double L = js::num(*u, "lvl");
    ASSERT_FALSE(isHireable(g.login, "paladin"));
    g.setMat("diamonds", L * L * 5 - 1);
    hireThroughCard("paladin");
    EXPECT_TRUE(rooster().empty());
    EXPECT_TRUE(g.confirmationmc->isVisible());
    g.setMat("diamonds", L * L * 5);
    tapLink("confirm_hire");
    ASSERT_EQ(rooster().size(), 1u);
    EXPECT_EQ(g.getMat("diamonds"), 0);
    EXPECT_EQ(g.getMat("money"), 500);
    EXPECT_TRUE(isHireable(g.login, "paladin"));
    // The type's next hire costs money.
    hireThroughCard("paladin");
    EXPECT_EQ(g.getMat("money"), 400);
    // A type of level 0 unlocks for nothing.
    g.unitsData.records["paladin_apprentice"] = {{"lvl", 0}, {"hp", 50}, {"sex", 1}};
    hireThroughCard("paladin_apprentice");
    EXPECT_EQ(rooster().size(), 3u);
    EXPECT_EQ(g.getMat("money"), 400);
    // An offer of a type the catalogue does not know is never hired (it would be free).
    hireThroughCard("from_a_later_version");
    EXPECT_EQ(rooster().size(), 3u);
    EXPECT_EQ(g.getMat("money"), 400);
}

TEST_F(Hire, AShortfallIsPaidWithDiamondsForTheWholePrice)
{
    struct Case {
        double diamonds;
        bool hired;
        double money, diamondsAfter;
    };
    for (auto c : {Case{10, true, 350, 2}, Case{5, false, 350, 5}}) {
        SCOPED_TRACE(c.diamonds);
        writeHeroesSave(json::array({heroRec("warrior", "Ash", 1), heroRec("warrior", "Bree", 2)}),
                        {{"money", 350}, {"diamonds", c.diamonds}});
        startPlaying();
        achievementsEarned();
        hireThroughCard("warrior");
        auto box = openBox();
        ASSERT_TRUE(box);
        ASSERT_EQ(box->lines.size(), 2u);
        tapLink("overpay_ok");
        frames(2);
        EXPECT_EQ(rooster().size(), c.hired ? 3u : 2u);
        EXPECT_EQ(game().getMat("money"), c.money);
        EXPECT_EQ(game().getMat("diamonds"), c.diamondsAfter);
        EXPECT_FALSE(box->isOpen());
    }
}

TEST_F(Hire, TheNewHeroRecord)
{
    startPlaying();
    Game& g = game();
    g.setMat("money", 100000);
    g.login["tavern"]["time"] = g.getSeconds() + 99;
    hire().addHeroToRooster(json{{"uid", "gnom"}, {"addon", "armor:25"}});
    ASSERT_EQ(rooster().size(), 1u);
    const json& h = rooster()[0];
    EXPECT_EQ(h["uid"], "gnom");
    EXPECT_EQ(h["lvl"], 1);
    EXPECT_EQ(h["xp"], 0);
    EXPECT_EQ(h["act"], "rest");
    EXPECT_EQ(h["addon"], "armor:25");
    EXPECT_EQ(h["hiredtime"], g.getSeconds());
    EXPECT_EQ(h["hp"], h["hpmax"]); // capped by the pass at once, never 99999
    EXPECT_GT(h["hpmax"].get<double>(), 100);
    const auto& dwarves = dwarfNames();
    EXPECT_NE(std::find(dwarves.begin(), dwarves.end(), h["nick"].get<std::string>()), dwarves.end());
    EXPECT_FALSE(g.login["tavern"].contains("time"));
    EXPECT_EQ(g.kavor.getStat("hero_gnom"), 1.0);
    EXPECT_TRUE(g.saveRecord().requested());
}

TEST(HeroNames, PoolsByTypeAndLength)
{
    EXPECT_EQ(dwarfNames().size(), 120u);
    EXPECT_EQ(femaleNames().size(), 60u);
    EXPECT_EQ(maleNames().size(), 62u);
    const json dwarf = {{"dwarf", true}, {"sex", 0}}, woman = {{"sex", 0}}, man = {{"sex", 1}};
    EXPECT_EQ(&namePoolOf(&dwarf), &dwarfNames());
    EXPECT_EQ(&namePoolOf(&woman), &femaleNames());
    EXPECT_EQ(&namePoolOf(&man), &maleNames());
    EXPECT_EQ(&namePoolOf(nullptr), &maleNames());
    // The one long dwarf name is left out of the draw: the highest draw lands on the name before.
    ASSERT_GT(dwarfNames().back().size(), heroNameMaxLength);
    Random r(1);
    r.script({0.99999});
    EXPECT_EQ(drawHeroName(&dwarf, r), dwarfNames()[118]);
    r.script({0.99999});
    EXPECT_EQ(drawHeroName(&woman, r), femaleNames().back());
}

TEST_F(Hire, PayKindWithItsQuestionAndConfirmKind)
{
    writeHeroesSave(json::array({heroRec("warrior", "Ash", 1), heroRec("highelf", "Bree", 2)}), {{"money", 150}});
    startPlaying();
    Game& g = game();
    std::vector<std::string> bugs;
    g.kavor.reportBug = [&](const std::string& t) { bugs.push_back(t); };
    auto removeHero = [&](json& h) { g.mainGroup.removeHeroFromRooster(&h); };

    // Remove a hero for 100 money: the first press asks, the second pays.
    json* bree = heroNamed("Bree");
    ASSERT_TRUE(bree);
    g.putScene(g.confirmationmc, g.roosmc);
    hire().refreshEx(*bree, MainHire::Options{MainHire::Options::Price{"money", 100}, removeHero});
    hire().addExtraConfirmation("question_sure");
    g.confirmationmc->on();
    frames(1);
    tapLink("confirm_pay");
    EXPECT_TRUE(hire().asking());
    EXPECT_EQ(rooster().size(), 2u);
    EXPECT_EQ(g.getMat("money"), 150);
    tapLink("confirm_pay");
    EXPECT_EQ(rooster().size(), 1u);
    EXPECT_EQ(rooster()[0]["nick"], "Ash");
    EXPECT_EQ(g.getMat("money"), 50);
    EXPECT_FALSE(g.confirmationmc->isVisible());

    // Short of money: the bank opens on its money page and nothing is taken.
    hire().refreshEx(rooster()[0], MainHire::Options{MainHire::Options::Price{"money", 100}, removeHero});
    g.confirmationmc->on();
    frames(1);
    tapLink("confirm_pay");
    ASSERT_TRUE(g.scrBank);
    EXPECT_TRUE(g.scrBank->shown());
    EXPECT_EQ(g.scrBank->page(), "money");
    g.scrBank->off();
    EXPECT_EQ(rooster().size(), 1u);

    // Without a callback nothing is taken at all.
    g.setMat("money", 500);
    hire().refreshEx(rooster()[0], MainHire::Options{MainHire::Options::Price{"money", 100}, nullptr});
    g.confirmationmc->setVisible(false);
    g.confirmationmc->on();
    frames(1);
    tapLink("confirm_pay");
    EXPECT_EQ(g.getMat("money"), 500);
    EXPECT_EQ(bugs, (std::vector<std::string>{"error.main.point1"}));

    // Confirm kind.
    int confirmed = 0;
    hire().refreshEx(rooster()[0], MainHire::Options{std::nullopt, [&](json&) { ++confirmed; }});
    g.confirmationmc->setVisible(false);
    g.confirmationmc->on();
    frames(1);
    tapLink("confirm_pay");
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(g.confirmationmc->isVisible());
}

struct SkipTutorial : Tutorials {
    std::string getTutRule() const override { return "skip_hire_confirmation"; }
    bool empty() const override { return false; }
};

TEST_F(Hire, UnderTheTutorialRuleATapOnAnOfferHiresAtOnce)
{
    startPlaying();
    Game& g = game();
    g.tutorials = std::make_unique<SkipTutorial>();
    g.roosmc->on();
    frames(2);
    tapLink("barrak_hire");
    ASSERT_TRUE(g.mercsmc->isVisible());
    tapLink("hire_first_hero");
    frames(2);
    EXPECT_EQ(rooster().size(), 1u);
    EXPECT_EQ(g.getMat("money"), 400);
    EXPECT_FALSE(g.confirmationmc->isVisible());
    EXPECT_FALSE(g.mercsmc->isVisible());
    EXPECT_TRUE(g.roosmc->isVisible());
}

TEST_F(Hire, TheNoticeOfMissingMaterialsListsTheEnemiesThatDropThem)
{
    startPlaying();
    Game& g = game();
    g.quests.clear();
    const char* enemies[] = {"goblin", "orc", "trol", "witch", "ent", "garpy", "orc"};
    for (int i = 0; i < 7; ++i)
        g.quests.push_back({{"tag", "Quest " + std::to_string(i + 1)}, {"pface", enemies[i]},
                            {"mats", i == 2 ? json::array({"pine"}) : json::array({"pine", "teak"})}});
    auto lines = hire().needMoreMatsLines("teak", 3);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], g.get_txt("need_more") + ": 3 " + g.get_txt("teak"));
    EXPECT_EQ(lines[1], g.get_txt("kill_more_monsters"));
    // Six quests drop it, one enemy twice: four names on one line, the other one on the next.
    EXPECT_EQ(lines[2], g.get_txt("goblin") + ", " + g.get_txt("orc") + ", " + g.get_txt("witch") + ", " + g.get_txt("ent"));
    EXPECT_EQ(lines[3], g.get_txt("garpy"));
    EXPECT_EQ(hire().needMoreMatsLines("gold_dust", 1)[2], "");
    g.mainGroup.needMoreMats("teak", 3);
    auto box = openBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->lines.size(), 4u);
}

} // namespace
