/*
 * Changes hero records directly for the two ways of consuming a perk. One path turns an item's
 * parameters into candidate strings, which addDwarriorPerk can store; the other, consumeHero,
 * strips a target hero and passes its gains to the consumer. Both append to `addons`, and
 * consumePrice grows with the length of that list. weaponHint stands apart and only builds text.
 */
#include "town/ConsumeRules.h"

#include "core/EquipRules.h"
#include "core/mainExtra.h"
#include "core/perkParser.h"
#include "town/HeroStats.h"

#include <algorithm>
#include <cmath>

namespace kv {

double consumePrice(const json& hero)
{
    const json* a = js::list(hero, "addons");
    const double n = a && a->is_array() ? static_cast<double>(a->size()) : 0;
    return n * n;
}

std::vector<std::string> consumeCandidates(const json& prms, double quality)
{
    std::vector<std::string> out;
    // `reload` starts at 0, so an item that leaves it untouched is dropped by the nonzero test
    // below.
    json scratch = {{"reload", 0}};
    proccedItem(scratch, prms, quality);
    for (auto it = scratch.begin(); it != scratch.end(); ++it) {
        const json& v = it.value();
        const bool nonZero = (v.is_boolean() && v.get<bool>()) || (v.is_number() && v.get<double>() != 0);
        if (!nonZero) continue;
        std::string s = encodeItemToStr(json{{it.key(), v}});
        if (!s.empty()) out.push_back(s);
    }
    return out;
}

void addDwarriorPerk(json& hero, const std::string& perk)
{
    json& list = js::ensureList(hero, "addons");
    list.push_back(perk);
    while (list.size() > dwarriorPerkCap) list.erase(list.begin());
}

void consumeHero(json& consumer, json& target, const std::function<void(const json& item)>& giveItem)
{
    // Clamped so that a negative xp cannot make the root NaN; a target with 400 xp adds 20.
    const double xp = std::max(0.0, js::num(target, "xp"));
    storeNum(consumer["xp"], js::num(consumer, "xp") + std::sqrt(xp));
    json& slots = ensureSlots(target);
    for (auto& s : slots) {
        if (!s.is_object()) continue;
        // The record goes out before its slot is nulled, because giveItem receives a reference
        // into that very slot.
        if (giveItem) giveItem(s);
        s = nullptr;
    }
    if (const json* a = js::get(target, "addon"); a && a->is_string() && !a->get<std::string>().empty())
        js::ensureList(consumer, "addons").push_back(*a);
    target["dead"] = true;
    target.erase("party");
}

std::string weaponHint(const json* unit, const std::function<std::string(const std::string&)>& tr)
{
    std::vector<std::string> kinds;
    for (const char* key : {"weapons", "eweapons"})
        for (const auto& k : unitTypes(unit, key)) {
            // Erasing the earlier entry first moves a repeated kind to its later place: a, b, then
            // a again gives b, a.
            kinds.erase(std::remove(kinds.begin(), kinds.end(), k), kinds.end());
            kinds.push_back(k);
        }
    const auto fav = unitTypes(unit, "fweapons");
    std::vector<std::string> entries;
    for (const auto& f : fav)
        if (std::find(kinds.begin(), kinds.end(), f) != kinds.end()) entries.push_back(tr(f) + " \u2764");
    for (const auto& k : kinds)
        if (std::find(fav.begin(), fav.end(), k) == fav.end()) entries.push_back(k);
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) out += (i ? ", " : "") + entries[i];
    return out;
}

} // namespace kv
