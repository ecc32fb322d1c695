/*
 * Works on two JSON records: statistics and crafters live in the save `login`, per-orientation
 * options in `settings`. Setting an option changes memory only; settingsSave() passes the write to
 * the settings store.
 */
#include "core/Kavor.h"

#include "core/Game.h"
#include "core/mainExtra.h"

#include <cmath>

namespace kv {

void Kavor::addStat(const std::string& key, double n)
{
    // NaN or infinity is refused before the map is touched, since one such amount would spoil the
    // running total for good.
    if (!std::isfinite(n)) {
        game_.print("addStat(" + key + "): refused amount " + js::numberText(n));
        return;
    }
    json& stats = js::ensureObject(game_.login, "stats");
    ostrel::addVal(stats, key, n);
}

std::optional<double> Kavor::getStat(const std::string& key)
{
    // Reading also creates the `stats` map when it is missing.
    return js::optNum(js::ensureObject(game_.login, "stats"), key);
}

std::string Kavor::modeKey(const std::string& key) const
{
    return key + (game_.layout.scrOneMode ? "true" : "false");
}

void Kavor::settingsSet(const std::string& key, const json& value)
{
    if (!settings.is_object()) settings = json::object();
    settings[modeKey(key)] = value;
}

std::optional<double> Kavor::settingsGet(const std::string& key) const
{
    const json* v = js::get(settings, modeKey(key));
    if (!v) return std::nullopt;
    if (auto n = js::asNum(*v)) return n;
    if (auto t = js::asText(*v)) {
        // Numeric texts read as their number, as the options once stored them.
        const char* s = t->c_str();
        while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') ++s;
        char* end = nullptr;
        double d = std::strtod(s, &end);
        // No digits were read, as with an empty text. Trailing blanks are allowed but nothing
        // else: " 12 " gives 12, "12px" gives nothing.
        if (end == s) return std::nullopt;
        while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
        if (*end == '\0' && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

bool Kavor::settingsSave()
{
    return game_.settingsStore().save();
}

const CrafterKind* Kavor::getCrafterByTag(const std::string& tag) const
{
    for (const auto& k : craftersList)
        if (k.tag == tag) return &k;
    return nullptr;
}

int Kavor::getCraftersCount(const std::string& tag) const
{
    const json* list = js::list(game_.login, "crafters");
    if (!list) return 0;
    int n = 0;
    for (const auto& c : *list)
        if (js::text(c, "tag") == tag) ++n;
    return n;
}

void Kavor::refreshServerTime()
{
    game_.serverTime().refresh();
}

} // namespace kv
