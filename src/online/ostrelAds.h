#pragma once
// `adsObj`: interstitial and rewarded-video adverts through an advertising service, behind
// `options_ads`, which is off in every build (and `noads` of the save keeps it off for old
// saves). Off, every operation answers that no advert was shown and nothing runs per frame. No
// advertising service is linked into the game; a build that had one would hand it in here.
#include "core/Neighbours.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class Game;

// An advertising service.
class AdvertisingService {
public:
    enum class Kind { interstitial, rewarded };
    struct Event {
        std::string phase;
        bool isError = false;
    };
    virtual ~AdvertisingService() = default;
    virtual void init(const std::string& sdkKey, std::function<void(const Event&)> listener) = 0;
    virtual bool isLoaded(Kind kind) = 0;
    virtual void load(Kind kind) = 0;
    virtual void show(Kind kind) = 0;
};

class OstrelAds : public AdsObj {
public:
    // The automatic interstitial comes this often while adverts are on.
    static constexpr double kPeriodMs = 300000;

    // adsOn: the build's `options_ads` unless a test says otherwise.
    OstrelAds(Game& game, std::unique_ptr<AdvertisingService> service = nullptr, std::string sdkKey = "",
              std::optional<bool> adsOn = std::nullopt);
    ~OstrelAds() override;

    bool showAdsInterstitial() override;
    bool showAdsRewarded() override;
    bool isLoaded() override;

    // Whether the per-frame step of the automatic advert exists.
    bool hasFrameStep() const { return frameListener_ != 0; }
    double nextAutoTime() const { return next_; }

private:
    bool on() const;
    bool showKind(AdvertisingService::Kind kind);

    Game& game_;
    bool adsOn_;
    std::unique_ptr<AdvertisingService> service_;
    double next_ = 0;
    uint64_t frameListener_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The game's advertising object, made at the end of start-up once the save record exists.
std::unique_ptr<OstrelAds> makeOstrelAds(Game& game);

} // namespace kv
