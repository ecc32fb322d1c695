#include "online/ostrelAnalytics.h"

#include "core/Game.h"

namespace kv {

GameAnalytics::GameAnalytics(Game& game, AnalyticsKeys keys, AnalyticsServices services)
    : enabled(game.build.options_analytic), game_(game), keys_(std::move(keys)), services_(std::move(services))
{
}

void GameAnalytics::ini()
{
    game_.print(std::string("analytics: ") + (enabled ? "on" : "off"));
    if (!enabled) return;
    const std::string& name = game_.addresses().gameName;
    events_ = std::move(services_.events);
    attribution_ = std::move(services_.attribution);
    auto api = keys_.apiKeys.find(name);
    if (api == keys_.apiKeys.end() || !events_) {
        game_.print("analytics: no event-analytics key for \"" + name + "\"");
        events_.reset();
    } else {
        events_->init(api->second);
        eventsReady_ = true;
        events_->setAppVersion(game_.build.optionsVersion);
    }
    auto package = keys_.packageIds.find(name);
    auto dev = keys_.devKeys.find(name);
    if (package == keys_.packageIds.end() || dev == keys_.devKeys.end() || !attribution_) {
        game_.print("analytics: no attribution key for \"" + name + "\"");
        attribution_.reset();
    } else {
        attribution_->init(package->second, dev->second, false, true, [] {});
        attributionReady_ = true;
    }
    // The social network's event logging is never loaded.
}

void GameAnalytics::logevent(const std::string& name, json record)
{
    if (!record.is_object()) record = json::object();
    record["reset_number"] = js::num(game_.login, "castle_lvl", 1);
    if (eventsReady_ && events_) events_->report(name, record);
}

std::unique_ptr<GameAnalytics> makeOstrelAnalytics(Game& game)
{
    // No build of ours links an analytics service, so there are no keys to hand in either.
    return std::make_unique<GameAnalytics>(game);
}

} // namespace kv
