#pragma once
// The gate in front of the automatic rating prompt: the prompt's version, the player's level,
// the server date and the spacing of checks, kept in four fields of the per-device settings.
#include "platform/io/Json.h"

#include <optional>
#include <string>

namespace kv {

struct RateParams {
    std::string rate_app_version = "0.877"; // the version in which the prompt may appear
    double window_close_respawn = 3;       // days between two checks
    double window_version_respawn = 3;     // the same while this version is not rated
    double min_player_level_show = 5;
    double rate_app_in_year = 3;           // checks a year after which "ios" stops asking
};

struct RateCheck {
    bool ready = false;   // the window should open
    bool counted = false; // the check reached the counters (the settings changed)
};

// Runs one check over `settings` (the fields `ratemeVersion`, `ratemeTimer`, `ratemeYear`,
// `ratemeTimes`). record: the quest shown, or null for none; ordinalDate: "year-day" of the
// server, or nothing. A date that does not read as two numbers stops the check.
RateCheck rateMeGate(json& settings, const json* record, const std::optional<std::string>& ordinalDate,
                     const std::string& optionsVersion, const std::string& optionsBuild, bool hasStoreLink,
                     const RateParams& params = {});

// The store link of a build: the build's store page on "ios", "android" and "win32" with the
// desktop store; nothing on other builds or when the page is not set.
std::optional<std::string> rateUrl(const std::string& optionsBuild, bool options_steam, const std::string& storePage);

} // namespace kv
