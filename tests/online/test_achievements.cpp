// Achievements: the rules at their thresholds, the once-per-save payment, the icon popups one
// after another on the manual clock, the builds that keep no ids, and the core's item primitive.
#include "online/mainAchievements.h"
#include "online/ostrelAchievements.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "platform/render/Renderer.h"
#include "support/GameFixture.h"

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <set>

using namespace kv;

namespace {

using Ints = std::vector<int>;

// Each rule turns a value into the list of all numbers it has earned, not just the newest: hero
// level 20 gives 13, 14 and 15. The rules don't look at what was unlocked before;
// createAchievement sorts out the repeats.
TEST(AchievementRules, EachRuleAtItsThresholds)
{
    // Record 5 has no level and number 77 is absent, which gives the two item cases that must earn
    // nothing.
    ItemsData items;
    items.records = json::parse(R"({"3": {"tag": "hammer3", "lvl": 3}, "4": {"tag": "hammer4", "lvl": 4},
                                    "5": {"tag": "odd"}})");
    // Goes through killTotal first, so the adding up is covered as well: orc 20 and troll 30 make
    // 50, which is still only achievement 1.
    auto killsOf = [](json kills) {
        json login = {{"kills", std::move(kills)}};
        return achievementRules::kills(achievementRules::killTotal(login));
    };
    auto heroesOf = [](int n) {
        json login = {{"rooster", json::array()}};
        for (int i = 0; i < n; ++i) login["rooster"].push_back({{"tag", "knight"}});
        return achievementRules::heroes(login);
    };
    struct Case {
        const char* name;
        // Held as a function so that the rule runs inside the loop, under the trace that names its
        // case.
        std::function<Ints()> rule;
        Ints want;
    };
    // Thresholds are tried on both sides where they matter. Kills must go beyond the number, so 50
    // earns only 1 and 51 adds 2, and likewise at 300 and 9000. The other rules count the number
    // itself: the third hero already earns 11, level 5 earns 13, and quest level 9 earns 33.
    const Case cases[] = {
        {"no kills map", [] { return achievementRules::kills(achievementRules::killTotal(json::object())); }, {}},
        {"kills 0", [&] { return killsOf({{"orc", 0}}); }, {}},
        {"kills 1", [&] { return killsOf({{"orc", 1}}); }, {1}},
        {"kills 50 over two enemies", [&] { return killsOf({{"orc", 20}, {"troll", 30}}); }, {1}},
        {"kills 51", [&] { return killsOf({{"orc", 51}}); }, {1, 2}},
        {"kills 300", [&] { return killsOf({{"orc", 300}}); }, {1, 2}},
        {"kills 301", [&] { return killsOf({{"orc", 301}}); }, {1, 2, 3}},
        {"kills 400 at once", [&] { return killsOf({{"orc", 399}, {"troll", 1}}); }, {1, 2, 3}},
        {"kills 9000", [&] { return killsOf({{"orc", 9000}}); }, {1, 2, 3}},
        {"kills 9001, a text value ignored", [&] { return killsOf({{"orc", 9001}, {"x", "5000"}}); }, {1, 2, 3, 4}},
        {"party 2 holy", [] { return achievementRules::group({{"holy", 2}, {"dark", 0}, {"dwarf", 0}}); }, {}},
        {"party 3 of each", [] { return achievementRules::group({{"holy", 3}, {"dark", 3}, {"dwarf", 3}}); }, {7, 8, 9}},
        {"party 3 dwarfs, the rest missing", [] { return achievementRules::group({{"dwarf", 3}}); }, {9}},
        {"no rooster", [] { return achievementRules::heroes(json::object()); }, {}},
        {"0 heroes", [&] { return heroesOf(0); }, {}},
        {"1 hero", [&] { return heroesOf(1); }, {10}},
        {"2 heroes", [&] { return heroesOf(2); }, {10}},
        {"3 heroes", [&] { return heroesOf(3); }, {10, 11}},
        {"10 heroes", [&] { return heroesOf(10); }, {10, 11, 12}},
        {"hero level 4", [] { return achievementRules::heroLvls(4); }, {}},
        {"hero level 5", [] { return achievementRules::heroLvls(5); }, {13}},
        {"hero level 20", [] { return achievementRules::heroLvls(20); }, {13, 14, 15}},
        {"training 0", [] { return achievementRules::heroTraining(0); }, {}},
        {"training 1", [] { return achievementRules::heroTraining(1); }, {16}},
        {"training 5", [] { return achievementRules::heroTraining(5); }, {16, 17}},
        {"training 10", [] { return achievementRules::heroTraining(10); }, {16, 17, 18}},
        {"training 20", [] { return achievementRules::heroTraining(20); }, {16, 17, 18, 19}},
        {"victim ram", [] { return achievementRules::victim("ram"); }, {20}},
        {"victim sheep", [] { return achievementRules::victim("sheep"); }, {21}},
        {"victim rabbit", [] { return achievementRules::victim("rabbit"); }, {22}},
        {"victim fox", [] { return achievementRules::victim("fox"); }, {23}},
        {"unknown victim", [] { return achievementRules::victim("wolf"); }, {}},
        {"item level 3", [&] { return achievementRules::itemLvl(items, 3); }, {24, 25, 26}},
        {"item level 4", [&] { return achievementRules::itemLvl(items, 4); }, {24, 25, 26, 27}},
        {"item without a level", [&] { return achievementRules::itemLvl(items, 5); }, {}},
        {"item not in the catalogue", [&] { return achievementRules::itemLvl(items, 77); }, {}},
        {"quality 1", [] { return achievementRules::itemQuality(1); }, {}},
        {"quality 2", [] { return achievementRules::itemQuality(2); }, {28}},
        {"quality 5", [] { return achievementRules::itemQuality(5); }, {28, 29, 30, 31}},
        {"five slots dressed", [] { return achievementRules::heroDress(5); }, {}},
        {"six slots dressed", [] { return achievementRules::heroDress(6); }, {32}},
        {"quest level 8", [] { return achievementRules::questLvl(8.0); }, {}},
        {"quest level 9", [] { return achievementRules::questLvl(9.0); }, {33}},
        {"quest level 39", [] { return achievementRules::questLvl(39.0); }, {33, 34, 35, 36}},
        {"no quest level", [] { return achievementRules::questLvl(std::nullopt); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rule(), c.want);
    }
}

TEST(AchievementRules, CatalogueHasThirtySixRowsInNumberOrderWithDistinctIds)
{
    const auto& rows = achievementCatalogue();
    ASSERT_EQ(rows.size(), 36u);
    // A set drops repeats, so 36 entries in each after 36 inserts means that no id is used twice
    // within a platform.
    std::set<std::string> ios, android, desktop;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Numbers start at 1 and follow the row order, so the row of number n is at index n - 1.
        EXPECT_EQ(rows[i].n, int(i) + 1);
        EXPECT_FALSE(rows[i].title.empty());
        ios.insert(rows[i].iosId);
        android.insert(rows[i].androidId);
        desktop.insert(rows[i].desktopId);
    }
    EXPECT_EQ(ios.size(), 36u);
    EXPECT_EQ(android.size(), 36u);
    EXPECT_EQ(desktop.size(), 36u);
    EXPECT_EQ(rows[0].iosId, "kv.kills1");
    EXPECT_EQ(rows[35].iosId, "kv.act4");
}

class AchievementTest : public kvtest::GameFixture {
protected:
    // The game hands out a general interface; the popup queue and icons belong to this class. The
    // cast to a reference throws if the game holds some other kind.
    OstrelAchievements& ach() { return dynamic_cast<OstrelAchievements&>(game().itemAchievement()); }
    double diamonds() { return js::num(game().login, "diamonds"); }
    // Plays 10 ms frames up to ms after the moment the test began to play.
    void playTo(double ms)
    {
        // The time is counted from the start of play, not from the last call: playTo(250) runs 25
        // frames, and playTo(500) after it runs 25 more. A time already passed runs none. The tiny
        // margin keeps a rounding error from costing the last frame.
        while (played_ + 10 <= ms + 1e-9) {
            frames(1, 10);
            played_ += 10;
        }
    }
    // Grows only in playTo, so frames run directly are not part of this count.
    double played_ = 0;
    // Gives -1 when there is no icon, a value no real opacity has, so a missing icon fails the
    // comparison instead of passing for a faded one.
    double alphaOf(int n)
    {
        auto ic = ach().icon(n);
        return ic ? ic->alpha : -1;
    }
};

TEST_F(AchievementTest, AnAchievementPaysOneDiamondOncePerSaveAcrossRuns)
{
    // Starts from 4 diamonds, so one payment gives 5 and a second one would show as 6.
    writeSave({{"diamonds", 4}, {"unlocks", json::object()}});
    startGame();
    EXPECT_TRUE(game().itemAchievement().createAchievement(13));
    EXPECT_FALSE(game().itemAchievement().createAchievement(13));
    // Level 5 earns only 13, which is already flagged: no further diamond and no second popup.
    game().itemAchievement().checkHeroLvls(5);
    EXPECT_EQ(diamonds(), 5);
    EXPECT_EQ(game().login["unlocks"]["ach_13"], true);
    EXPECT_EQ(ach().popupQueue().size(), 1u);
    // The flag and the diamond reach the file with the next save, made elsewhere.
    game().saveGame();
    frames(1);

    restart(60);
    // Refused because the flag was read back from the save, not because this run remembers it.
    EXPECT_FALSE(game().itemAchievement().createAchievement(13));
    // Level 10 brings 13 again and 14 for the first time, so one diamond is added to the 5 that
    // were saved.
    game().itemAchievement().checkHeroLvls(10);
    EXPECT_EQ(diamonds(), 6);
    // A popup belongs to the run that earned it; 13 doesn't return to the queue after the restart.
    EXPECT_TRUE(ach().popupQueue() == std::deque<int>{14});
}

TEST_F(AchievementTest, APartyOfThreeEarnsItsAchievementThroughEitherForm)
{
    startGame();
    // The numbers are in the order holy, dark, dwarf: two holy fall short of 7, and three dark
    // earn 8.
    game().itemAchievement().checkGroup(2, 3, 0);
    EXPECT_EQ(game().login["unlocks"]["ach_8"], true);
    EXPECT_FALSE(js::has(game().login["unlocks"], "ach_7"));
    // The map form may leave kinds out; those missing count as not reached.
    game().itemAchievement().checkGroup(json{{"holy", 3}});
    EXPECT_EQ(game().login["unlocks"]["ach_7"], true);
}

TEST_F(AchievementTest, ASaveWithoutAnUnlocksMapGetsOneAndIsPaid)
{
    writeSave({{"diamonds", 0}});
    startGame();
    // Taken away after the start, so that createAchievement itself meets a login without the map
    // and has to make one.
    game().login.erase("unlocks");
    EXPECT_TRUE(game().itemAchievement().createAchievement(1));
    EXPECT_EQ(diamonds(), 1);
    EXPECT_EQ(game().login["unlocks"]["ach_1"], true);
    EXPECT_FALSE(game().itemAchievement().createAchievement(1));
    EXPECT_EQ(diamonds(), 1);
}

TEST_F(AchievementTest, PopupsFollowEachOtherOnTheClock)
{
    startGame();
    // Read after the start, because the checks below are about the change and not about what a new
    // game begins with.
    double before = diamonds();
    ach().checkKills(); // no kills yet
    EXPECT_TRUE(ach().popupQueue().empty());
    game().login["kills"] = {{"orc", 399}, {"troll", 1}};
    // The total is 400, above both 50 and 300, so three achievements are earned together and must
    // line up in number order.
    ach().checkKills(); // 1, 2 and 3 in one call
    ASSERT_TRUE(ach().popupQueue() == (std::deque<int>{1, 2, 3}));
    // All three are paid at the unlock; only the popups wait for their turn.
    EXPECT_EQ(diamonds(), before + 3);
    // Icons that haven't been shown rest at 0.01 and finished ones at 0, which lets the table
    // below tell waiting from done.
    EXPECT_NEAR(alphaOf(1), 0.01, 1e-9);
    struct Step {
        double at;         // ms after the unlocks
        double a1, a2, a3; // icon opacities then
    };
    // Each popup is fully shown 500 to 2000 ms after it starts; the next starts 2500 ms later.
    const Step steps[] = {{250, 0.5, 0.01, 0.01}, {500, 1, 0.01, 0.01}, {1990, 1, 0.01, 0.01},
                          {2250, 0.5, 0.01, 0.01}, {2500, 0, 0.01, 0.01}, {3000, 0, 1, 0.01},
                          {4490, 0, 1, 0.01},     {4750, 0, 0.5, 0.01}, {5500, 0, 0, 1},
                          {7250, 0, 0, 0.5},      {7500, 0, 0, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at);
        playTo(s.at);
        // A 10 ms frame moves a 500 ms fade by 0.02, so a margin of 0.03 forgives one frame but
        // not two.
        EXPECT_NEAR(alphaOf(1), s.a1, 0.03);
        EXPECT_NEAR(alphaOf(2), s.a2, 0.03);
        EXPECT_NEAR(alphaOf(3), s.a3, 0.03);
    }
    EXPECT_TRUE(ach().popupQueue().empty());
    EXPECT_EQ(ach().pendingCount(), 0);
    EXPECT_TRUE(ach().isFree());
}

TEST_F(AchievementTest, UnlocksAtZeroTwoAndAHalfAndFiveSecondsEachShowAtOnce)
{
    startGame();
    const int numbers[] = {16, 20, 32};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(numbers[i]);
        // The unlocks come at 0, 2500 and 5000 ms, each at the end of the popup before.
        playTo(2500 * i);
        // The one before has just faded out, so the new one starts at once.
        ach().createAchievement(numbers[i]);
        EXPECT_FALSE(ach().isFree());
        // The new number is at the front at once, so the one before must already have left the
        // queue.
        EXPECT_EQ(ach().popupQueue().front(), numbers[i]);
        // 500 ms is the length of the fade-in, the first moment at which the icon is fully shown.
        playTo(2500 * i + 500);
        EXPECT_NEAR(alphaOf(numbers[i]), 1, 0.03);
    }
    playTo(7500);
    EXPECT_EQ(ach().pendingCount(), 0);
}

TEST_F(AchievementTest, AnUnlockInTheGapAfterAPopupStartsAtOnceAndTheGapTimerFindsItBusy)
{
    startGame();
    ach().createAchievement(24);
    playTo(2200); // 24 is fading out; the next would start at 2500
    // The service counts as free from the moment a popup begins to fade out, not from the end of
    // the gap at 2500.
    EXPECT_TRUE(ach().isFree());
    ach().createAchievement(25);
    EXPECT_FALSE(ach().isFree());
    playTo(2500); // the gap timer fires and finds the queue busy
    // 25 is 300 ms into its 500 ms fade-in, hence 0.6. Had the gap timer started it again, it
    // would be near the beginning of the fade here.
    EXPECT_NEAR(alphaOf(25), 0.6, 0.03);
    playTo(4190); // 25 began at 2200, so it hides at 4200, not 4500
    EXPECT_NEAR(alphaOf(25), 1, 0.03);
    playTo(4500);
    // 300 ms into the fade-out that began at 4200, leaving 1 - 300 / 500 = 0.4.
    EXPECT_NEAR(alphaOf(25), 0.4, 0.03);
    // Well past the gap of 25, which ends at 4700, so no timer or fade should be left over.
    playTo(6000);
    EXPECT_EQ(ach().pendingCount(), 0);
    EXPECT_TRUE(ach().isFree());
    EXPECT_TRUE(ach().popupQueue().empty());
}

TEST_F(AchievementTest, BuildsWithoutIdsPayAndFlagButShowNothing)
{
    struct Case {
        const char* target;
        bool keepsIds;
    };
    // html5 and ouya keep no ids. The others do, and ios belongs to them although it connects no
    // service.
    const Case cases[] = {{"html5", false}, {"ouya", false}, {"linux", true}, {"ios", true}, {"android", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto o = options();
        o.target = c.target;
        makeGame(o).start();
        console.clear();
        double before = diamonds();
        // The answer tells whether there is something to show, not whether it was paid: on html5
        // it is false although the diamond arrives.
        bool answer = ach().createAchievement(7);
        EXPECT_EQ(diamonds(), before + 1);
        EXPECT_EQ(game().login["unlocks"]["ach_7"], true);
        EXPECT_EQ(answer, c.keepsIds);
        EXPECT_EQ(ach().popupQueue().size(), c.keepsIds ? 1u : 0u);
        EXPECT_EQ(consoleHas("ERROR:I DONT HAVE THIS REWARD:7"), !c.keepsIds);
        EXPECT_EQ(ach().platformId(7).has_value(), c.keepsIds);
    }
    // An unknown number pays too and shows nothing on any build.
    EXPECT_FALSE(ach().createAchievement(99));
    // The game here is the one from the last case, android, which does keep ids, so the error
    // comes from the number and not from the build.
    EXPECT_EQ(game().login["unlocks"]["ach_99"], true);
    EXPECT_TRUE(consoleHas("ERROR:I DONT HAVE THIS REWARD:99"));
}

TEST_F(AchievementTest, IdsOfEachBuild)
{
    // linux and mac share the desktop id; only ios and android have ids of their own.
    const std::pair<const char*, const char*> cases[] = {
        {"ios", "kv.kills1"}, {"android", "kv_ach_kills1"}, {"linux", "ACH_KILLS1"}, {"mac", "ACH_KILLS1"}};
    for (const auto& [target, id] : cases) {
        SCOPED_TRACE(target);
        auto o = options();
        o.target = target;
        makeGame(o).start();
        EXPECT_EQ(ach().platformId(1), std::string(id));
    }
}

TEST_F(AchievementTest, ThePopupIsTheFramedIconAboveTheBottomAndFallsBackWhenTheIconIsMissing)
{
    startGame();
    ach().createAchievement(5);
    auto ic = ach().icon(5);
    ASSERT_TRUE(ic);
    const double sg = game().ostrel.scaleGraphics;
    // The popup is drawn at half the size of the game's graphics.
    EXPECT_DOUBLE_EQ(ic->xScale, sg / 2);
    EXPECT_DOUBLE_EQ(ach().group()->x, game().layout.W / 2);
    // The frame's bottom edge 50 x scaleGraphics above the screen's bottom.
    EXPECT_DOUBLE_EQ(ach().group()->y + 72 * sg / 4, game().layout.H - 50 * sg);
    // Names the first child image that has picture data, so the icon's picture has to come before
    // any other image in the group.
    auto pictureOf = [](const std::shared_ptr<Group>& g) -> std::string {
        for (const auto& c : g->children())
            if (auto img = std::dynamic_pointer_cast<Image>(c); img && img->data()) return img->data()->name();
        return "";
    };
    EXPECT_EQ(pictureOf(ic), "image/achs/5.png");

    // A second service over the same game: it has its own ids and icons but shares the unlocks in
    // the login. Its icon folder doesn't exist, which forces the fallback picture.
    OstrelAchievements other(game(), "image/nowhere/", "image/achs/_noico.png");
    other.addItemGCID(1, "a", "b", "c");
    other.createAchievement(3); // paid, but registered by nobody: no popup
    EXPECT_EQ(other.icon(3), nullptr);
    // Clears a flag that the game may already have set, as a flagged achievement would bring no
    // popup.
    game().login["unlocks"].erase("ach_1");
    other.createAchievement(1);
    ASSERT_TRUE(other.icon(1));
    EXPECT_EQ(pictureOf(other.icon(1)), "image/achs/_noico.png");
}

TEST_F(AchievementTest, TheItemPrimitiveChecksQualityAndLevelOfWhatItAdds)
{
    startGame();
    // An empty map makes sure that the item achievements are all still to be earned.
    game().login["unlocks"] = json::object();
    double before = diamonds();
    // Level 3 earns 24, 25 and 26, and quality 1 earns nothing, so this call pays three diamonds.
    game().addItem(3, 1, 1.0); // a hammer of level 3, quality 1
    for (int n : {24, 25, 26}) EXPECT_EQ(game().login["unlocks"]["ach_" + std::to_string(n)], true) << n;
    EXPECT_FALSE(js::has(game().login["unlocks"], "ach_28"));
    // The same item at quality 2 repeats the level achievements without pay and adds 28, which
    // makes four diamonds in all.
    game().addItem(3, 1, 2.0);
    EXPECT_EQ(game().login["unlocks"]["ach_28"], true);
    EXPECT_EQ(diamonds(), before + 4);
    // An item the catalogue lacks earns nothing and breaks nothing.
    game().addItem(99999, 1, 1.0);
    EXPECT_EQ(diamonds(), before + 4);
}

TEST_F(AchievementTest, AHeroReachingLevelFiveShowsThePopupOverTheTownAndOneMoreDiamond)
{
    // The dummy driver needs no display. The last argument 0 keeps a driver already chosen in the
    // environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    writeSave({{"diamonds", 10}, {"rooster", {{{"tag", "knight"}, {"lvl", 4}, {"act", "rest"}}}}});
    startPlaying();
    auto renderer = Renderer::offscreen(1280, 720);
    ASSERT_TRUE(renderer);
    // The pixels of the popup's square.
    auto popupPixels = [&] {
        // The stage has to be drawn anew each time, as readPixels returns what the renderer last
        // drew.
        renderer->draw(game().stage());
        SDL_Surface* s = renderer->readPixels();
        const double sg = game().ostrel.scaleGraphics;
        // The centre of the popup, worked out from the layout in the same way as its position; the
        // loops take 30 pixels on each side of it.
        const int cx = int(game().layout.W / 2), cy = int(game().layout.H - 50 * sg - 72 * sg / 4);
        std::vector<int> out;
        for (int y = cy - 30; y < cy + 30; ++y)
            for (int x = cx - 30; x < cx + 30; ++x) {
                // Rows are found through the pitch, which counts bytes and may be more than the
                // width needs; only then is the row read as 32-bit pixels.
                uint32_t px = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
                // Adds up the three colour channels to a brightness between 0 and 765 and leaves
                // out the top byte.
                out.push_back(int((px >> 16) & 255) + int((px >> 8) & 255) + int(px & 255));
            }
        // The values have been copied out by now, and the surface must be freed on each call.
        SDL_FreeSurface(s);
        return out;
    };
    // The mean change in brightness per pixel. Both lists must be of the same length, since the
    // first one's size also bounds the second.
    auto difference = [](const std::vector<int>& a, const std::vector<int>& b) {
        double sum = 0;
        for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
        return sum / double(a.size());
    };
    // Taken before the unlock, as the picture of the bare town that both later ones are measured
    // against.
    const auto empty = popupPixels();
    // The barrack levels the hero up and checks the new level.
    game().login["rooster"][0]["lvl"] = 5;
    game().itemAchievement().checkHeroLvls(5);
    // The second check must add nothing, or the counter below would read 12 instead of 11.
    game().itemAchievement().checkHeroLvls(5);
    // Falls between 500 and 2000 ms, where the popup is fully shown.
    playTo(600);
    const auto lit = popupPixels();
    ASSERT_TRUE(renderer->savePNG((kvtest::shotDir(docs_) / "achievement_popup.png").string()));
    EXPECT_GT(difference(lit, empty), 40);
    std::string shown;
    // Reads the number on screen and not the login, so the town's own display has to have followed
    // the payment.
    for (const auto& b : game().facemc.boxes)
        if (b.id == "diamonds" && b.text) shown = b.text->text();
    EXPECT_EQ(shown, "11");
    // The fade-out ends at 2500, so the square should look as it did before, with a small
    // allowance for other changes in the scene.
    playTo(2600);
    EXPECT_LT(difference(popupPixels(), empty), 2);
    game().saveGame();
    frames(1);
    json saved = readSave();
    EXPECT_EQ(saved["diamonds"], 11);
    EXPECT_EQ(saved["unlocks"]["ach_13"], true);
}

} // namespace
