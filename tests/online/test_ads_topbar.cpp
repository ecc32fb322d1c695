// The top ads bar and its boosts: absent as shipped, the boosts' stacking and lengths, their end
// (also with the bar off), and the bar itself under taps when a test switches it on.
#include "online/adBoosts.h"
#include "online/scrTopAds.h"
#include "platform/display/Text.h"
#include "platform/render/Renderer.h"
#include "core/mainExtra.h"
#include "support/GameFixture.h"
#include "toolkit/injectScrGUI.h"

#include <cstdlib>

using namespace kv;

namespace {

// Boosts are checked first as plain functions on a login record with the time passed in, then
// inside a running game. Their state is three login fields: adstopchared counts them, adstopprms
// lists their effects and adstimer is their end in seconds. An advert raises the count and sets a
// new end, and reaching that end clears the count and the effects. The game tests prepare a save
// or a scripted advert source first, then move the clock and look at the login, the bar and the
// number of calcPets runs.
TEST(AdBoosts, EachAdvertStacksOneBoostAndSetsItsLength)
{
    AdsPet pet;
    json login = json::object();
    const double now = 1000;
    struct Step {
        double at;         // seconds after the first advert
        int boosts;
        double hours;      // from the moment of the advert
        const char* prms;
    };
    // Each length counts from its own advert and replaces what was left. The first ends at 1000 +
    // 3600 = 4600, the second at 1600 + 4 * 3600 = 16000. A fourth advert adds no boost but sets
    // the full 8 hours again.
    const Step steps[] = {{0, 1, 1, "s:5"},
                          {600, 2, 4, "s:5,speed_crafters:50"},
                          {1200, 3, 8, "s:5,speed_crafters:50,value_crafters:50"},
                          {1800, 3, 8, "s:5,speed_crafters:50,value_crafters:50"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at);
        // The same login passes through all steps, so each one builds on the count left by the
        // step before.
        adWatched(login, now + s.at, pet);
        EXPECT_EQ(login["adstopchared"], s.boosts);
        EXPECT_DOUBLE_EQ(adBoostsLeft(login, now + s.at), s.hours * 3600);
        EXPECT_EQ(adBoostPrms(s.boosts, pet), s.prms);
    }
    EXPECT_EQ(adBoostPrms(0, pet), "");
}

TEST(AdBoosts, BoostsEndOnceTheirTimeIsUpOrWhenTheyHaveNoEnd)
{
    struct Case {
        const char* name;
        json login;
        bool ends;
    };
    // All cases are judged at time 100, and the end itself counts as over: 99 and 100 end the
    // boosts, 101 does not. Boosts held without an end time also end, while a login that holds
    // none is left alone whatever its adstimer says.
    const Case cases[] = {
        {"time passed", {{"adstopprms", "s:5"}, {"adstimer", 99}, {"adstopchared", 1}}, true},
        {"ends right now", {{"adstopprms", "s:5"}, {"adstimer", 100}, {"adstopchared", 1}}, true},
        {"no end time", {{"adstopprms", "s:5,speed_crafters:50"}, {"adstopchared", 2}}, true},
        {"still running", {{"adstopprms", "s:5"}, {"adstimer", 101}, {"adstopchared", 1}}, false},
        {"nothing held", {{"adstimer", 5}}, false},
        {"already ended", {{"adstopprms", ""}, {"adstimer", 5}, {"adstopchared", 0}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a copy, since endAdBoosts changes its argument and the original is needed for
        // the comparison below.
        json login = c.login;
        EXPECT_EQ(endAdBoosts(login, 100), c.ends);
        if (c.ends) {
            EXPECT_EQ(login["adstopprms"], "");
            EXPECT_EQ(login["adstopchared"], 0);
        } else {
            // A false answer promises an untouched login, so even a stale adstimer has to stay.
            EXPECT_EQ(login, c.login);
        }
    }
}

// Answers from a flag and counts every request, refused ones included, so a test can tell a tap
// that asked in vain from one that never arrived.
class ScriptedAds : public AdsObj {
public:
    bool loaded = false;
    int asked = 0;
    bool showAdsRewarded() override
    {
        ++asked;
        return loaded;
    }
};

class TopAdsTest : public kvtest::GameFixture {
protected:
    int pets = 0;
    // Counts the runs of calcPets over the one the crafters attach at start-up.
    void countPets()
    {
        // The earlier function is copied out before it is replaced; calling through the member
        // inside the lambda would call the lambda itself without end.
        auto inner = game().kavor.calcPets;
        game().kavor.calcPets = [this, inner] {
            ++pets;
            if (inner) inner();
        };
    }
};

TEST_F(TopAdsTest, AsShippedThereIsNoBarAndNoRoomForIt)
{
    for (const char* target : {"android", "linux"}) {
        SCOPED_TRACE(target);
        startPlaying(target, 720, 1280);
        // On android the object is created but reports that no bar exists; on linux there is no
        // object at all, so the next line has to check the pointer.
        EXPECT_EQ(game().scrTopAds != nullptr, std::string(target) == "android");
        if (game().scrTopAds) EXPECT_FALSE(game().scrTopAds->exists());
        EXPECT_EQ(game().rows.topAdsOffset, 0);
        for (const auto& c : game().mainGroup.view->children()) EXPECT_NE(c->name, "topadsmc");
    }
}

TEST_F(TopAdsTest, ASavesBoostsEndWhenTheirTimeIsUpWithTheBarOff)
{
    // The end lies 30 seconds after the start, so the boosts are still held at launch and over
    // after the minute of frames below.
    writeSave({{"adstopprms", "s:5,speed_crafters:50"}, {"adstopchared", 2}, {"adstimer", startWall + 30}});
    makeGame();
    game().start();
    // Placed after start, which attaches the crafters' calcPets, and before launch, so that later
    // runs are counted.
    countPets();
    launch();
    EXPECT_EQ(game().login["adstopprms"], "s:5,speed_crafters:50");
    frames(60, 1000); // a minute on
    EXPECT_EQ(game().login["adstopprms"], "");
    EXPECT_EQ(game().login["adstopchared"], 0);
    // Clearing the fields is not enough: the values that depend on the boosts must be calculated
    // again.
    EXPECT_GE(pets, 1);
    EXPECT_EQ(readSave()["adstopprms"], "");

    // A boost without an end time ends at the start.
    writeSave({{"adstopprms", "s:5"}, {"adstopchared", 1}});
    startGame();
    EXPECT_EQ(game().login["adstopprms"], "");
}

TEST_F(TopAdsTest, TheBarSwitchedOnGrantsBoostsOnlyForShownAdvertsAndEndsThem)
{
    // The final 0 keeps a driver that is already set in the environment; otherwise SDL runs
    // without a display.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    startPlaying("android", 720, 1280);
    countPets();
    auto ads = std::make_unique<ScriptedAds>();
    // Taken before the move, because the unique_ptr is empty afterwards while the object lives on
    // inside the game.
    ScriptedAds& scripted = *ads;
    game().adsObj = std::move(ads);
    game().scrTopAds = std::make_unique<ScrTopAds>(game(), true);
    game().resizeHandler();
    ScrTopAds& bar = *game().scrTopAds;
    ASSERT_TRUE(bar.exists());
    EXPECT_EQ(game().rows.topAdsOffset, 100 * game().layout.scale);
    EXPECT_EQ(bar.adText->text(), "AD");
    EXPECT_EQ(game().login["adstopprms"], "");
    auto tapAd = [&] {
        // Looked up again for every tap, as the link is a weak pointer and may have expired. A
        // failed ASSERT here leaves only the lambda, not the test.
        auto b = game().links["topads_ad"].lock();
        ASSERT_TRUE(b);
        Point p = b->localToContent(0, 0);
        tapAt(p.x, p.y);
    };
    // The baseline for both outcomes: a refused advert leaves morale as it is, a shown one adds 1.
    const double morale = game().getMat("morale");
    tapAd(); // nothing loaded
    EXPECT_EQ(scripted.asked, 1);
    EXPECT_EQ(game().login["adstopchared"], 0);
    EXPECT_EQ(game().getMat("morale"), morale);

    scripted.loaded = true;
    tapAd();
    EXPECT_EQ(game().login["adstopchared"], 1);
    EXPECT_EQ(game().login["adstopprms"], "s:5");
    EXPECT_EQ(game().getMat("morale"), morale + 1);
    EXPECT_GE(pets, 1);
    tapAd();
    tapAd();
    EXPECT_EQ(game().login["adstopprms"], "s:5,speed_crafters:50,value_crafters:50");
    frames(2);
    const std::string left = bar.adText->text();
    // The two frames may carry the countdown over a minute boundary, so both readings are right.
    EXPECT_TRUE(left == "08:00" || left == "07:59") << left;
    // All three with most of the time left: no more adverts for now.
    EXPECT_TRUE(bar.adButton->disabled.isAlways());

    auto renderer = Renderer::offscreen(720, 1280);
    ASSERT_TRUE(renderer);
    renderer->draw(game().stage());
    ASSERT_TRUE(renderer->savePNG((kvtest::shotDir(docs_) / "topads_bar.png").string()));

    // The full 8 hours in milliseconds plus one second, enough to pass the end set by the third
    // advert.
    advance(8 * 3600 * 1000.0 + 1000);
    frames(2);
    EXPECT_EQ(bar.adText->text(), "AD");
    EXPECT_EQ(game().login["adstopchared"], 0);
    EXPECT_EQ(game().login["adstopprms"], "");

    // In column mode the bar is emptied and takes no room.
    game().input().push(ResizeEvent{1280, 720});
    // The pushed resize is only handled when a frame runs.
    frames(1);
    EXPECT_EQ(game().rows.topAdsOffset, 0);
    EXPECT_EQ(bar.topadsmc->numChildren(), 0u);
}

} // namespace
