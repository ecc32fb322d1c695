#include "online/ostrelAds.h"

#include "core/Game.h"

namespace kv {

OstrelAds::OstrelAds(Game& game, std::unique_ptr<AdvertisingService> service, std::string sdkKey,
                     std::optional<bool> adsOn)
    : game_(game), adsOn_(adsOn.value_or(game.build.options_ads))
{
    if (adsOn_ && !js::flag(game_.login, "noads") && service) {
        service_ = std::move(service);
        std::weak_ptr<bool> alive = alive_;
        service_->init(sdkKey, [this, alive](const AdvertisingService::Event& e) {
            if (alive.expired()) return;
            game_.print("ads: " + e.phase + (e.isError ? " error" : ""));
            isLoaded();
        });
    }
    next_ = game_.getTimer() + kPeriodMs;
    if (adsOn_ && !js::flag(game_.login, "noads")) {
        std::weak_ptr<bool> alive = alive_;
        frameListener_ = game_.runtime().frameListeners.add([this, alive](double) {
            if (alive.expired() || game_.getTimer() <= next_) return;
            showAdsInterstitial();
            next_ = game_.getTimer() + kPeriodMs;
        });
    }
}

// The frame step stays behind, inert: the runtime may already be gone when the game ends.
OstrelAds::~OstrelAds() { *alive_ = false; }

bool OstrelAds::on() const { return adsOn_ && !js::flag(game_.login, "noads") && service_ != nullptr; }

bool OstrelAds::showKind(AdvertisingService::Kind kind)
{
    if (!on()) return false;
    if (!service_->isLoaded(kind)) {
        service_->load(kind);
        return false;
    }
    service_->show(kind);
    next_ = game_.getTimer() + kPeriodMs;
    return true;
}

bool OstrelAds::showAdsInterstitial() { return showKind(AdvertisingService::Kind::interstitial); }

bool OstrelAds::showAdsRewarded() { return showKind(AdvertisingService::Kind::rewarded); }

bool OstrelAds::isLoaded()
{
    if (!on()) return false;
    if (service_->isLoaded(AdvertisingService::Kind::rewarded)) return true;
    service_->load(AdvertisingService::Kind::rewarded);
    return false;
}

std::unique_ptr<OstrelAds> makeOstrelAds(Game& game)
{
    // No build of ours links an advertising service; the switch is off everywhere.
    return std::make_unique<OstrelAds>(game);
}

} // namespace kv
