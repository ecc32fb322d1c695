// Ads and event analytics as every build ships them (switched off) and, through recording
// stand-ins, what they would do when on: adverts only when loaded, the automatic period, `noads`,
// and the castle level stamped on every event.
#include "online/ostrelAds.h"
#include "online/ostrelAnalytics.h"
#include "support/GameFixture.h"

using namespace kv;

namespace {

struct AdLog {
    std::vector<std::string> calls;
    bool interstitialLoaded = false, rewardedLoaded = false;
    std::function<void(const AdvertisingService::Event&)> listener;
};

// Holds only a reference to the log, so the AdLog has to be declared before the OstrelAds that
// owns this object. isLoaded leaves no entry, which keeps polling out of the expected call lists.
class RecordingAds : public AdvertisingService {
public:
    explicit RecordingAds(AdLog& log) : log_(log) {}
    void init(const std::string& key, std::function<void(const Event&)> listener) override
    {
        log_.calls.push_back("init " + key);
        // Kept so that the test can play the service and send events at a moment of its choosing.
        log_.listener = std::move(listener);
    }
    bool isLoaded(Kind k) override { return k == Kind::interstitial ? log_.interstitialLoaded : log_.rewardedLoaded; }
    void load(Kind k) override { log_.calls.push_back(std::string("load ") + name(k)); }
    void show(Kind k) override { log_.calls.push_back(std::string("show ") + name(k)); }

private:
    static const char* name(Kind k) { return k == Kind::interstitial ? "interstitial" : "rewarded"; }
    AdLog& log_;
};

// Set-up calls are stored in the same form as events, so one vector shows both what was sent and
// in which order.
class RecordingEvents : public EventAnalyticsService {
public:
    explicit RecordingEvents(std::vector<std::pair<std::string, json>>& out) : out_(out) {}
    void init(const std::string& key) override { out_.emplace_back("init", key); }
    void setAppVersion(const std::string& v) override { out_.emplace_back("version", v); }
    void report(const std::string& event, const json& record) override { out_.emplace_back(event, record); }

private:
    std::vector<std::pair<std::string, json>>& out_;
};

class AdsTest : public kvtest::GameFixture {};

TEST_F(AdsTest, AsShippedEveryTargetHasOffAdsAndQuietAnalytics)
{
    for (const char* target : {"android", "ios", "linux", "html5"}) {
        SCOPED_TRACE(target);
        auto o = options();
        o.target = target;
        makeGame(o).start();
        EXPECT_FALSE(game().build.options_ads);
        EXPECT_FALSE(game().build.options_analytic);
        // The checked cast comes first because ASSERT_NE leaves the test on a wrong type, before
        // the unchecked static_cast below could use it.
        ASSERT_NE(dynamic_cast<OstrelAds*>(game().adsObj.get()), nullptr);
        auto& ads = static_cast<OstrelAds&>(*game().adsObj);
        EXPECT_FALSE(ads.showAdsInterstitial());
        EXPECT_FALSE(ads.showAdsRewarded());
        EXPECT_FALSE(ads.isLoaded());
        EXPECT_FALSE(ads.hasFrameStep());
        auto* analytics = dynamic_cast<GameAnalytics*>(game().ostrelAnalytics.get());
        ASSERT_NE(analytics, nullptr);
        // Set-up is asked for explicitly, so the two checks below hold after an attempt and not
        // merely because none was made.
        analytics->ini();
        EXPECT_FALSE(analytics->eventsReady());
        EXPECT_FALSE(analytics->attributionReady());
    }
}

TEST_F(AdsTest, AdvertsWhenSwitchedOnShowOnlyWhatIsLoadedAndComeEveryFiveMinutes)
{
    startGame();
    AdLog log;
    OstrelAds ads(game(), std::make_unique<RecordingAds>(log), "sdk-key", true);
    EXPECT_EQ(log.calls, std::vector<std::string>{"init sdk-key"});
    ASSERT_TRUE(ads.hasFrameStep());
    // Nothing loaded: the call asks for one and answers that nothing was shown.
    EXPECT_FALSE(ads.showAdsRewarded());
    // With the flag up the same call shows the advert and adds no load, as the full list further
    // down confirms.
    log.rewardedLoaded = true;
    EXPECT_TRUE(ads.showAdsRewarded());
    // One kind is enough for a yes: the interstitial flag is still false here.
    EXPECT_TRUE(ads.isLoaded());
    // The listener asks for a rewarded video whenever none is ready.
    log.rewardedLoaded = false;
    log.listener({"closed", false});
    EXPECT_TRUE(consoleHas("ads: closed"));
    // The first load comes from the refused show, the second from the listener after "closed".
    EXPECT_EQ(log.calls, (std::vector<std::string>{"init sdk-key", "load rewarded", "show rewarded",
                                                    "load rewarded"}));
    log.calls.clear();
    // The automatic interstitial: an attempt after 300 s that finds none only asks for one.
    double start = ads.nextAutoTime();
    // The due time still lies ahead, so this frame must not touch the service.
    frames(1);
    EXPECT_TRUE(log.calls.empty());
    // Moves just past the due time: with start at 300016 and the timer at 16, the step is 300001
    // ms.
    advance(start - game().getTimer() + 1);
    frames(1);
    EXPECT_EQ(log.calls, std::vector<std::string>{"load interstitial"});
    log.interstitialLoaded = true;
    // One period after the failed attempt the next one is due; it finds the advert loaded and
    // shows it without another load.
    advance(OstrelAds::kPeriodMs);
    frames(1);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"load interstitial", "show interstitial"}));
}

TEST_F(AdsTest, AnOldSaveWithNoadsKeepsAdvertsOffEvenWhenSwitchedOn)
{
    writeSave({{"noads", true}, {"version", 0.8}});
    startGame();
    AdLog log;
    // Both kinds are ready, so a refusal below can only come from `noads` and not from a missing
    // advert.
    log.rewardedLoaded = log.interstitialLoaded = true;
    OstrelAds ads(game(), std::make_unique<RecordingAds>(log), "sdk-key", true);
    EXPECT_FALSE(ads.hasFrameStep());
    EXPECT_FALSE(ads.showAdsInterstitial());
    EXPECT_FALSE(ads.showAdsRewarded());
    EXPECT_FALSE(ads.isLoaded());
    // Not even init is recorded: the service is left untouched, though it was handed over with the
    // switch on.
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(AdsTest, AnalyticsStampsTheCastleLevelAndReportsOnlyWhenReady)
{
    startGame();
    // This level must come back as reset_number in the reported record.
    game().login["castle_lvl"] = 3;
    // Declared outside the loop because each case's service keeps a reference to it; it is cleared
    // before every case.
    std::vector<std::pair<std::string, json>> out;
    struct Case {
        const char* name;
        bool on;
        AnalyticsKeys keys;
        std::vector<std::string> reported; // event names the service saw
    };
    const Case cases[] = {
        {"switched off", false, {{}, {}, {}, {{"", "k"}}}, {}},
        {"on without a key for this game", true, {{}, {}, {}, {{"other game", "k"}}}, {}},
        {"on with its key", true, {{}, {}, {}, {{"", "k"}}}, {"init", "version", "rate_us"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        out.clear();
        AnalyticsServices s;
        s.events = std::make_unique<RecordingEvents>(out);
        GameAnalytics a(game(), c.keys, std::move(s));
        // Set before ini, which has to see the switch when it decides whether to start the
        // service.
        a.enabled = c.on;
        a.ini();
        a.logevent("rate_us", {{"rate_result", 4}});
        std::vector<std::string> names;
        for (const auto& [n, r] : out) names.push_back(n);
        EXPECT_EQ(names, c.reported);
        // Calling back() on an empty vector is undefined, hence the guard; only the last case gets
        // past it. The event {rate_result: 4} arrives with reset_number 3 added.
        if (!out.empty()) EXPECT_EQ(out.back().second, (json{{"rate_result", 4}, {"reset_number", 3}}));
    }
    EXPECT_TRUE(consoleHas("analytics: no event-analytics key"));
}

} // namespace
