#pragma once
// `ostrelAnalytics`: reports the game's named events to an event-analytics service and starts an
// install-attribution service. Both sit behind `options_analytic`, which is off in every build:
// then `logevent` only stamps the record with the castle level and nothing leaves the game. No
// such service is linked into the game; a build that had one would hand it in here.
#include "core/Neighbours.h"

#include <map>
#include <memory>
#include <string>

namespace kv {

class Game;

// An event-analytics service.
class EventAnalyticsService {
public:
    virtual ~EventAnalyticsService() = default;
    virtual void init(const std::string& apiKey) = 0;
    virtual void setAppVersion(const std::string& version) = 0;
    virtual void report(const std::string& event, const json& record) = 0;
};

// An install-attribution service.
class AttributionService {
public:
    virtual ~AttributionService() = default;
    virtual void init(const std::string& packageId, const std::string& devKey, bool debugLog, bool consent,
                      std::function<void()> listener) = 0;
};

// The ids and keys of the games of the house, each table keyed by the game's display name.
struct AnalyticsKeys {
    std::map<std::string, std::string> packageIds;   // the phone store's package identifier
    std::map<std::string, std::string> socialAppIds; // the application id at a social network
    std::map<std::string, std::string> devKeys;      // install attribution
    std::map<std::string, std::string> apiKeys;      // event analytics
};

struct AnalyticsServices {
    std::unique_ptr<EventAnalyticsService> events;
    std::unique_ptr<AttributionService> attribution;
};

class GameAnalytics : public OstrelAnalytics {
public:
    GameAnalytics(Game& game, AnalyticsKeys keys = {}, AnalyticsServices services = {});
    // Starts the services when analytics is on; once, from startGame.
    void ini() override;
    // Writes `reset_number` (the castle level) into the record, then reports it when the
    // event-analytics service is ready. Nothing is queued or retried.
    void logevent(const std::string& name, json record) override;

    bool eventsReady() const { return eventsReady_; }
    bool attributionReady() const { return attributionReady_; }
    // Analytics on or off for this game; the build's switch unless a test turns it on.
    bool enabled = false;

private:
    Game& game_;
    AnalyticsKeys keys_;
    AnalyticsServices services_;
    std::unique_ptr<EventAnalyticsService> events_;
    std::unique_ptr<AttributionService> attribution_;
    bool eventsReady_ = false, attributionReady_ = false;
};

// The game's analytics object, made at start-up.
std::unique_ptr<GameAnalytics> makeOstrelAnalytics(Game& game);

} // namespace kv
