#pragma once
// The per-device settings record `settings` of `kavor`, kept in "settings.json" (owner-only: it
// holds the cloud-save credentials).
#include "core/SaveRecord.h"

#include <optional>

namespace kv {

class Game;

class mainSettings {
public:
    static constexpr const char* fileName = "settings.json";

    explicit mainSettings(Game& game) : game_(game) {}

    // Fills `settings` of `kavor` from the file, with the defaults for what it lacks.
    void load();
    // Writes the record now; on failure the write stays pending.
    bool save();
    // Called by the tick: a pending write is tried again, at most once a second.
    void retryPending();
    bool pending() const { return pending_; }
    const DocGuard& broken() const { return broken_; }

private:
    Game& game_;
    bool pending_ = false;
    std::optional<double> lastFailTimer_;
    DocGuard broken_;
};

} // namespace kv
