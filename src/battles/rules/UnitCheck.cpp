/*
 * Repairs the combat figures of a JSON record in place before they are used in arithmetic. Both
 * entry points run the same check and differ only in their list of required fields. Required
 * figures come first, then optional ones, then the spell list; each repair raises the returned
 * count and prints a line if a printer is given.
 */
#include "battles/rules/UnitCheck.h"

#include <algorithm>

namespace kv::battle {

namespace {

constexpr double limit = 1e7;

double neutral(const std::string& f)
{
    if (f == "dmg_type") return 1;
    if (f == "healing" || f == "dmg_crit_v") return 100;
    return 0;
}

bool nonNegative(const std::string& f)
{
    return f == "hp" || f == "hpmax" || f == "reload";
}

const std::vector<std::string> requiredCatalogue = {"hp", "dmg", "dmg_type", "magic_dmg", "reload", "armor",
                                                     "resist", "dodge", "dmg_crit_c", "dmg_crit_v", "vamp", "healing"};
const std::vector<std::string> requiredHero = {"hp", "hpmax", "dmg", "dmg_type", "magic_dmg", "reload", "armor",
                                               "resist", "dodge", "dmg_crit_c", "dmg_crit_v", "vamp", "healing"};
const std::vector<std::string> optional = {"block", "finisher", "stun_c", "stun_v", "poison_power", "armorreducion",
                                           "range", "shield", "hp_party", "dmg_party", "armor_party", "range_party",
                                           "casting", "s", "r", "lvl", "dmgadd"};

int check(json& e, const std::string& name, const Print& print, const std::vector<std::string>& required)
{
    // A record that is not an object is left untouched and counts as no repair.
    if (!e.is_object()) return 0;
    int fixes = 0;
    auto say = [&](const std::string& f, const std::string& what) {
        ++fixes;
        if (print) print("unit " + name + ": " + f + " " + what);
    };
    auto clampField = [&](const std::string& f, double v) {
        double c = std::clamp(v, nonNegative(f) ? 0.0 : -limit, limit);
        // The range test alone would let 2.5 through; here it becomes 1 and is reported.
        if (f == "dmg_type") c = (c == 1 || c == 2 || c == 3) ? c : 1;
        if (c != v) say(f, "out of range, using " + numberKey(c));
        // A numeric text such as "12" is stored as a real number here, without counting as a
        // repair.
        if (c != v || !e[f].is_number()) e[f] = c;
    };
    for (const std::string& f : required) {
        auto v = number(e, f);
        if (!v) {
            say(f, "missing, using " + numberKey(neutral(f)));
            e[f] = neutral(f);
        } else {
            clampField(f, *v);
        }
    }
    for (const std::string& f : optional) {
        const json* raw = field(e, f);
        if (!raw) continue;
        // A boolean or null matches neither branch and stays in the record uncounted.
        if (auto v = asNumber(*raw)) {
            clampField(f, *v);
        } else if (!raw->is_boolean() && !raw->is_null()) {
            say(f, "unreadable, dropped");
            // `raw` points into the erased member, so it must not be read after this.
            e.erase(f);
        }
    }
    if (json* spells = field(e, "spells")) {
        json kept = json::array();
        if (spells->is_array())
            for (const json& s : *spells)
                if (s.is_string() && knownSpell(s.get<std::string>())) kept.push_back(s);
        // Known ids keep their order and repeats. However many are dropped, this counts as one
        // repair, and a value that is not an array becomes an empty one.
        if (!spells->is_array() || kept.size() != spells->size()) say("spells", "cleaned of unknown ids");
        *spells = std::move(kept);
    }
    return fixes;
}

} // namespace

bool knownSpell(const std::string& id)
{
    return id == "heal" || id == "sheal" || id == "burn" || id == "meteor" || id == "protect";
}

int checkUnitNumbers(json& entry, const std::string& unitId, const Print& print)
{
    return check(entry, unitId, print, requiredCatalogue);
}

int checkHeroCopy(json& hero, const std::string& name, const Print& print)
{
    return check(hero, name, print, requiredHero);
}

} // namespace kv::battle
