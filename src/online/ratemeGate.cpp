#include "online/ratemeGate.h"

#include <cmath>
#include <cstdlib>

namespace kv {

namespace {

// A whole decimal number, nothing for anything else (empty, signs, spaces, fractions).
std::optional<double> wholeNumber(const std::string& s)
{
    if (s.empty() || s.size() > 9) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    return std::strtod(s.c_str(), nullptr);
}

} // namespace

RateCheck rateMeGate(json& settings, const json* record, const std::optional<std::string>& ordinalDate,
                     const std::string& optionsVersion, const std::string& optionsBuild, bool hasStoreLink,
                     const RateParams& params)
{
    RateCheck out;
    if (record && js::num(*record, "lvl") < params.min_player_level_show) return out;
    if (!ordinalDate || !hasStoreLink) return out;
    auto dash = ordinalDate->find('-');
    if (dash == std::string::npos) return out;
    auto year = wholeNumber(ordinalDate->substr(0, dash));
    auto day = wholeNumber(ordinalDate->substr(dash + 1));
    if (!year || !day) return out;
    if (!settings.is_object()) settings = json::object();

    bool ready = params.rate_app_version == optionsVersion;
    if (js::text(settings, "ratemeVersion") == optionsVersion) ready = false;
    if (auto timer = js::optNum(settings, "ratemeTimer")) {
        // Negative across a new year, which also waits.
        if (*day - *timer < params.window_close_respawn) ready = false;
    }
    settings["ratemeTimer"] = static_cast<long long>(*day);
    if (js::optNum(settings, "ratemeYear") != year) {
        settings["ratemeYear"] = static_cast<long long>(*year);
        settings["ratemeTimes"] = 0;
    }
    settings["ratemeTimes"] = static_cast<long long>(std::floor(js::num(settings, "ratemeTimes"))) + 1;
    if (optionsBuild == "ios" && js::num(settings, "ratemeTimes") > params.rate_app_in_year) ready = false;
    out.counted = true;
    out.ready = ready;
    return out;
}

std::optional<std::string> rateUrl(const std::string& optionsBuild, bool options_steam, const std::string& storePage)
{
    bool linked = optionsBuild == "ios" || optionsBuild == "android" || (optionsBuild == "win32" && options_steam);
    if (!linked || storePage.empty()) return std::nullopt;
    return storePage;
}

} // namespace kv
