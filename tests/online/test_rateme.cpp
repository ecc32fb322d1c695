// The rate-me window: the gate's table of checks over the settings fields, the store link of each
// build, and the window under a player's taps (stars, OK, closing without OK), with its picture.
#include "online/ostrelAnalytics.h"
#include "online/ratemeGate.h"
#include "online/scrRateme.h"
#include "platform/display/Text.h"
#include "platform/render/Renderer.h"
#include "support/GameFixture.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/modalBox.h"

#include <SDL.h>

using namespace kv;

namespace {

TEST(RateGate, ChecksAgainstTheSettingsFields)
{
    // Named locals, because the rows keep pointers to them; a null pointer in a row stands for a
    // check without a quest record.
    const json quest5 = {{"lvl", 5}}, quest4 = {{"lvl", 4}};
    RateParams same; // the prompt's version is the program's
    same.rate_app_version = "0.895";
    struct Case {
        const char* name;
        json settings;
        const json* record;
        std::optional<std::string> date;
        std::string build = "android";
        bool link = true;
        RateParams params;
        // "ready" means the window may open, "counted" that the check was written into the
        // settings. The two differ when a check is noted but the window stays closed.
        bool ready, counted;
        json after; // the settings afterwards (null: unchanged)
    };
    // The days run from the last counted check, not from the last opening, since each counted
    // check moves ratemeTimer. So day 40 to 42 is two days and stays closed but stores 42, and 45
    // is then three days on and opens. A new year starts ratemeTimes at 1 again, as the row going
    // from 9 to 1 shows. On "ios" the third check of a year may open and the fourth may not, while
    // "android" still opens on its fourth.
    const Case cases[] = {
        {"a quest of level 4", json::object(), &quest4, "2026-40", "android", true, same, false, false, nullptr},
        {"no server date yet", json::object(), &quest5, std::nullopt, "android", true, same, false, false, nullptr},
        {"no store link", json::object(), &quest5, "2026-40", "android", false, same, false, false, nullptr},
        {"a date that is no date", json::object(), &quest5, "2026-", "android", true, same, false, false, nullptr},
        {"a date of words", json::object(), &quest5, "x-40", "android", true, same, false, false, nullptr},
        {"a date without a dash", json::object(), &quest5, "202640", "android", true, same, false, false, nullptr},
        {"another version counts but stays closed", json::object(), &quest5, "2026-40", "android", true, {}, false,
         true, {{"ratemeTimer", 40}, {"ratemeYear", 2026}, {"ratemeTimes", 1}}},
        {"first check opens", json::object(), &quest5, "2026-40", "android", true, same, true, true,
         {{"ratemeTimer", 40}, {"ratemeYear", 2026}, {"ratemeTimes", 1}}},
        {"no record is no level", json::object(), nullptr, "2026-40", "android", true, same, true, true,
         {{"ratemeTimer", 40}, {"ratemeYear", 2026}, {"ratemeTimes", 1}}},
        {"same day", {{"ratemeTimer", 40}, {"ratemeYear", 2026}, {"ratemeTimes", 1}}, &quest5, "2026-40", "android",
         true, same, false, true, {{"ratemeTimer", 40}, {"ratemeYear", 2026}, {"ratemeTimes", 2}}},
        {"two days on", {{"ratemeTimer", 40}, {"ratemeYear", 2026}, {"ratemeTimes", 2}}, &quest5, "2026-42",
         "android", true, same, false, true, {{"ratemeTimer", 42}, {"ratemeYear", 2026}, {"ratemeTimes", 3}}},
        {"three days on", {{"ratemeTimer", 42}, {"ratemeYear", 2026}, {"ratemeTimes", 3}}, &quest5, "2026-45",
         "android", true, same, true, true, {{"ratemeTimer", 45}, {"ratemeYear", 2026}, {"ratemeTimes", 4}}},
        {"rated in this version", {{"ratemeVersion", "0.895"}, {"ratemeTimer", 10}}, &quest5, "2026-45", "android",
         true, same, false, true,
         {{"ratemeVersion", "0.895"}, {"ratemeTimer", 45}, {"ratemeYear", 2026}, {"ratemeTimes", 1}}},
        {"rated in an older version", {{"ratemeVersion", "0.877"}}, &quest5, "2026-45", "android", true, same, true,
         true, {{"ratemeVersion", "0.877"}, {"ratemeTimer", 45}, {"ratemeYear", 2026}, {"ratemeTimes", 1}}},
        {"across the new year", {{"ratemeTimer", 364}, {"ratemeYear", 2025}, {"ratemeTimes", 9}}, &quest5, "2026-2",
         "android", true, same, false, true, {{"ratemeTimer", 2}, {"ratemeYear", 2026}, {"ratemeTimes", 1}}},
        {"ios, third check of the year", {{"ratemeTimer", 10}, {"ratemeYear", 2026}, {"ratemeTimes", 2}}, &quest5,
         "2026-20", "ios", true, same, true, true, {{"ratemeTimer", 20}, {"ratemeYear", 2026}, {"ratemeTimes", 3}}},
        {"ios, fourth check of the year", {{"ratemeTimer", 10}, {"ratemeYear", 2026}, {"ratemeTimes", 3}}, &quest5,
         "2026-20", "ios", true, same, false, true, {{"ratemeTimer", 20}, {"ratemeYear", 2026}, {"ratemeTimes", 4}}},
        {"android, fourth check of the year", {{"ratemeTimer", 10}, {"ratemeYear", 2026}, {"ratemeTimes", 3}},
         &quest5, "2026-20", "android", true, same, true, true,
         {{"ratemeTimer", 20}, {"ratemeYear", 2026}, {"ratemeTimes", 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The gate edits the settings it is given, so it gets a copy and the row keeps the
        // original for comparison.
        json settings = c.settings;
        auto r = rateMeGate(settings, c.record, c.date, "0.895", c.build, c.link, c.params);
        EXPECT_EQ(r.ready, c.ready);
        EXPECT_EQ(r.counted, c.counted);
        // A null "after" requires the settings to be exactly as they were: a check that was not
        // counted must leave no trace.
        EXPECT_EQ(settings, c.after.is_null() ? c.settings : c.after);
    }
}

TEST(RateGate, TheStoreLinkOfEachBuild)
{
    // The store page passes through unchanged for "android" and "ios". For "win32" the flag
    // decides, "linux" has no link, and an empty page gives none even on a build that could open
    // it.
    EXPECT_EQ(rateUrl("android", false, "https://store.example/kv"), "https://store.example/kv");
    EXPECT_EQ(rateUrl("ios", false, "https://store.example/kv"), "https://store.example/kv");
    EXPECT_EQ(rateUrl("win32", true, "https://store.example/kv"), "https://store.example/kv");
    EXPECT_EQ(rateUrl("win32", false, "https://store.example/kv"), std::nullopt);
    EXPECT_EQ(rateUrl("linux", false, "https://store.example/kv"), std::nullopt);
    EXPECT_EQ(rateUrl("android", false, ""), std::nullopt);
}

// Records the events the analytics service would report.
class RecordingEvents : public EventAnalyticsService {
public:
    // Keeps a reference to the caller's list, so that list has to outlive the service. The events
    // stay readable after the service has been moved into the game.
    explicit RecordingEvents(std::vector<std::pair<std::string, json>>& out) : out_(out) {}
    void init(const std::string&) override {}
    void setAppVersion(const std::string&) override {}
    void report(const std::string& event, const json& record) override { out_.emplace_back(event, record); }

private:
    std::vector<std::pair<std::string, json>>& out_;
};

class RatemeTest : public kvtest::GameFixture {
protected:
    // Starts a game for one build and replaces its two ways out, the link opener and the event
    // service, with recorders. It clears neither list, so a test that plays several rounds does so
    // itself.
    void play(const std::string& target, const std::string& storePage)
    {
        auto o = options();
        o.target = target;
        // An empty page leaves the service out of the changes made here instead of setting it to
        // an empty text.
        if (!storePage.empty()) o.services["storePage"] = storePage;
        makeGame(o);
        game().start();
        launch();
        frames(40);
        // The gate reads this as year and day: after a counted check, ratemeYear is 2026 and
        // ratemeTimer 361.
        game().login["ordinalDate"] = "2026-361";
        // Returning true reports the link as opened, while the address is just noted.
        game().scrRateme->openUrl = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        // The events reach a recording service, so the test sees what OK reports.
        AnalyticsServices s;
        s.events = std::make_unique<RecordingEvents>(events);
        auto analytics = std::make_unique<GameAnalytics>(game(), AnalyticsKeys{{}, {}, {}, {{"", "key"}}}, std::move(s));
        analytics->enabled = true;
        analytics->ini();
        // Handed over after ini(), so the game gets a service that is already set up.
        game().ostrelAnalytics = std::move(analytics);
    }
    // A null object fails here with a message instead of crashing. The ASSERT leaves just this
    // helper, so the calling test goes on.
    void tapObj(const std::shared_ptr<DisplayObject>& obj)
    {
        ASSERT_TRUE(obj);
        Point p = obj->localToContent(0, 0);
        tapAt(p.x, p.y);
    }
    // The link is weak: for a star that no longer exists lock() gives null, which tapObj reports.
    void tapStar(int i) { tapObj(game().links["rate_star" + std::to_string(i)].lock()); }
    std::shared_ptr<SquareBox> box() { return game().scrRateme->box(); }
    // A missing box counts as closed, so this can be asked before the window has been shown.
    bool open() { return box() && box()->isOpen(); }
    std::vector<std::string> toasts()
    {
        std::vector<std::string> out;
        for (const auto& t : game().ostrelMsgs->toasts()) out.push_back(t.text);
        return out;
    }
    std::vector<std::string> opened;
    std::vector<std::pair<std::string, json>> events;
};

TEST_F(RatemeTest, StarsAndOkUnderThePlayersTaps)
{
    struct Case {
        const char* name;
        std::string target, storePage;
        int stars; // 0: keep the five chosen at first
        bool opensStore, thanks;
    };
    // Fewer than five stars earn a thank-you and no store visit. Five stars open the store page
    // and show no toast. On "linux" there is no link to open, so five stars give neither.
    const Case cases[] = {
        {"three stars", "android", "https://store.example/kv", 3, false, true},
        {"five stars", "android", "https://store.example/kv", 0, true, false},
        {"five stars after one", "ios", "https://store.example/kv", 1, true, false},
        {"five stars without a store link", "linux", "https://store.example/kv", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists belong to the fixture and would otherwise carry the last round's entries into
        // this one.
        opened.clear();
        events.clear();
        play(c.target, c.storePage);
        // Opens the window without the gate: no quest is given and the prompt's version is not
        // matched to the program's.
        game().mainGroup.showRateMeWndEx();
        ASSERT_TRUE(open());
        EXPECT_EQ(game().scrRateme->ratingText()->text(), "5/5");
        if (c.stars) {
            tapStar(c.stars);
            EXPECT_EQ(game().scrRateme->ratingText()->text(), std::to_string(c.stars) + "/5");
        }
        // The row's name is a C string, so it is wrapped to compare the text and not the pointers.
        // This round goes down to one star and back to five, to show that the last tap counts.
        if (std::string(c.name) == "five stars after one") tapStar(5);
        // Read before OK closes the window, to be compared with the value in the event.
        int chosen = game().scrRateme->rating();
        tapObj(box()->okBtn->object());
        EXPECT_FALSE(open());
        EXPECT_EQ(opened, c.opensStore ? std::vector<std::string>{c.storePage} : std::vector<std::string>{});
        EXPECT_EQ(toasts(), c.thanks ? std::vector<std::string>{"Thank you for your rating!"}
                                     : std::vector<std::string>{});
        // Exactly one event for each OK; the ASSERT also guards the indexing below.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, "rate_us");
        EXPECT_EQ(events[0].second["rate_result"], chosen);
        // The version counts as rated, and that is on disk at once.
        EXPECT_EQ(game().kavor.settings["ratemeVersion"], "0.895");
        // Parsed from the stored file, since the settings in memory would look right even if
        // nothing had been saved.
        auto file = js::parse(readDoc("settings.json").value_or(""));
        ASSERT_TRUE(file);
        EXPECT_EQ((*file)["ratemeVersion"], "0.895");
    }
}

TEST_F(RatemeTest, ClosingWithoutOkRecordsNothing)
{
    play("android", "https://store.example/kv");
    game().mainGroup.showRateMeWndEx();
    // A choice is made first, to show that picking stars alone neither reports nor records
    // anything.
    tapStar(2);
    tapAt(20, 20); // the backdrop: armed
    tapAt(20, 20); // and closed
    EXPECT_FALSE(open());
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(opened.empty());
    // With no version noted, the gate does not take this player as having rated.
    EXPECT_FALSE(js::has(game().kavor.settings, "ratemeVersion"));
}

TEST_F(RatemeTest, TheGateAfterAQuestOpensTheWindowAndKeepsItsCounters)
{
    play("android", "https://store.example/kv");
    // The gate opens just for a prompt whose version equals the program's, so the two are matched
    // here.
    game().scrRateme->params.rate_app_version = game().build.optionsVersion;
    game().mainGroup.showRateMeWnd(json{{"lvl", 4}});
    EXPECT_FALSE(open());
    // A quest below level 5 is not even counted, so the field must still be absent.
    EXPECT_FALSE(js::has(game().kavor.settings, "ratemeTimes"));
    game().mainGroup.showRateMeWnd(json{{"lvl", 5}});
    ASSERT_TRUE(open());
    auto file = js::parse(readDoc("settings.json").value_or(""));
    ASSERT_TRUE(file);
    // Read from disk: the counters are saved by the check itself, before the player has answered.
    EXPECT_EQ((*file)["ratemeTimer"], 361);
    EXPECT_EQ((*file)["ratemeTimes"], 1);
    box()->closeMe();
    // As the game ships, the prompt's version is not the program's: the window stays closed.
    game().scrRateme->params = {};
    // Day 364 is three days after 361, enough for the gate's waiting time, so the version alone
    // keeps the window closed. The check still counts, which takes ratemeTimes from 1 to 2.
    game().login["ordinalDate"] = "2026-364";
    game().mainGroup.showRateMeWnd(json{{"lvl", 9}});
    EXPECT_FALSE(open());
    EXPECT_EQ(game().kavor.settings["ratemeTimes"], 2);
}

TEST_F(RatemeTest, PictureOfTheWindowWithThreeStars)
{
    // The last argument 0 keeps a driver already chosen in the environment. It has to be set
    // before SDL's video part starts.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    play("android", "https://store.example/kv");
    game().mainGroup.showRateMeWndEx();
    tapStar(3);
    frames(5);
    auto renderer = Renderer::offscreen(1280, 720);
    ASSERT_TRUE(renderer);
    renderer->draw(game().stage());
    auto file = kvtest::shotDir(docs_) / "rateme_three_stars.png";
    ASSERT_TRUE(renderer->savePNG(file.string()));
    // The surface belongs to the caller, hence the SDL_FreeSurface at the end.
    SDL_Surface* s = renderer->readPixels();
    ASSERT_TRUE(s);
    // The third star is lit, the fourth is not: the lit one is much brighter at its centre.
    auto brightness = [&](const std::shared_ptr<DisplayObject>& o) {
        Point p = o->localToContent(0, 0);
        // The pitch is the length of a row in bytes, so the row is found on a byte pointer and the
        // column after the cast to 32-bit pixels. Content coordinates are used as picture pixels
        // directly.
        uint32_t px = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                        int(p.y) * s->pitch)[int(p.x)];
        // Adds three colour bytes, giving 0 to 765. The order of the channels does not matter for
        // a sum.
        return int((px >> 16) & 255) + int((px >> 8) & 255) + int(px & 255);
    };
    // The margin of 120 out of 765 demands a clear difference, so slight variations in shading
    // cannot pass for a lit star.
    EXPECT_GT(brightness(game().links["rate_star3"].lock()), brightness(game().links["rate_star4"].lock()) + 120);
    SDL_FreeSurface(s);
}

} // namespace
