/*
 * Reaches a unit's hit points through a record and sets its other figures by field name. HpRecord
 * asks its finder for the record at each use and keeps a second copy of the figures to fall back
 * on. setField and addField look names up in one shared table of member pointers, after handling
 * the fields that are not plain doubles.
 */
#include "battles/rules/BattleUnit.h"

#include <utility>

namespace kv::battle {

HpRecord HpRecord::own(double hp, double hpmax)
{
    HpRecord r;
    // The figures sit behind a shared pointer, so a copied unit shares its hit points with the one
    // it was copied from.
    r.own_ = std::make_shared<json>(json{{"hp", hp}, {"hpmax", hpmax}});
    return r;
}

HpRecord HpRecord::found(std::function<json*()> finder)
{
    HpRecord r;
    r.finder_ = std::move(finder);
    // Filled at once, so that hp and hpmax have figures to give even if the record vanishes before
    // the first setHp.
    r.own_ = std::make_shared<json>(json::object());
    if (json* rec = r.finder_ ? r.finder_() : nullptr) {
        (*r.own_)["hp"] = number(*rec, "hp", 0);
        (*r.own_)["hpmax"] = number(*rec, "hpmax", 0);
    }
    return r;
}

json& HpRecord::rec()
{
    if (finder_)
        if (json* r = finder_(); r && r->is_object()) return *r;
    // No record (a hero sold mid-fight): the figures last written or seen at the start.
    return *own_;
}

namespace {

using NumMember = double BattleUnit::*;
// Plain double figures belong here, and a new one needs a row to be reachable by name. Flags,
// `dmg_type` and the optional `dmgadd` have other types and are handled by setField itself.
const std::vector<std::pair<const char*, NumMember>>& numbers()
{
    static const std::vector<std::pair<const char*, NumMember>> t = {
        {"position", &BattleUnit::position}, {"lvl", &BattleUnit::lvl},
        {"dmg", &BattleUnit::dmg}, {"magic_dmg", &BattleUnit::magic_dmg},
        {"shield", &BattleUnit::shield}, {"reload", &BattleUnit::reload},
        {"reloadmax", &BattleUnit::reloadmax}, {"armor", &BattleUnit::armor},
        {"resist", &BattleUnit::resist}, {"dodge", &BattleUnit::dodge},
        {"block", &BattleUnit::block}, {"dmg_crit_c", &BattleUnit::dmg_crit_c},
        {"dmg_crit_v", &BattleUnit::dmg_crit_v}, {"vamp", &BattleUnit::vamp},
        {"healing", &BattleUnit::healing}, {"armorreducion", &BattleUnit::armorreducion},
        {"range", &BattleUnit::range}, {"stun_c", &BattleUnit::stun_c},
        {"stun_v", &BattleUnit::stun_v}, {"stunned", &BattleUnit::stunned},
        {"poison_power", &BattleUnit::poison_power}, {"poisoned", &BattleUnit::poisoned},
        {"finisher", &BattleUnit::finisher}, {"spell_power", &BattleUnit::spell_power},
        {"hp_party", &BattleUnit::hp_party}, {"dmg_party", &BattleUnit::dmg_party},
        {"armor_party", &BattleUnit::armor_party}, {"range_party", &BattleUnit::range_party},
        {"regen", &BattleUnit::regen},
    };
    return t;
}

} // namespace

bool BattleUnit::setField(const std::string& name, const json& value)
{
    if (name == "holy" || name == "undead" || name == "longreach" || name == "melee") {
        // A flag takes a boolean or a number, where 0 is false; a value with no number in it also
        // counts as false.
        bool b = value.is_boolean() ? value.get<bool>() : asNumber(value).value_or(0) != 0;
        (name == "holy" ? holy : name == "undead" ? undead : name == "longreach" ? longreach : melee) = b;
        return true;
    }
    if (name == "nick") {
        if (value.is_string()) nick = value.get<std::string>();
        return true;
    }
    if (name == "spells") {
        // The list is replaced, not extended, and a value that is no array leaves the unit without
        // spells.
        spells.clear();
        if (value.is_array())
            for (const json& s : value)
                if (s.is_string()) spells.push_back(s.get<std::string>());
        return true;
    }
    auto v = asNumber(value);
    if (name == "dmg_type") {
        // Other numbers, such as 4 or 1.5, leave the type as it was, yet the result is still true:
        // it tells that the name is known, not that the value was taken.
        if (v && (*v == 1 || *v == 2 || *v == 3)) dmg_type = static_cast<int>(*v);
        return true;
    }
    if (name == "dmgadd") {
        if (v) dmgadd = *v;
        return true;
    }
    for (const auto& [n, m] : numbers())
        if (name == n) {
            if (v) this->*m = *v;
            return true;
        }
    return false;
}

bool BattleUnit::addField(const std::string& name, double amount)
{
    if (name == "dmgadd") {
        // An unset bonus counts as 0, so adding 5 and then 3 gives 8.
        dmgadd = dmgadd.value_or(0) + amount;
        return true;
    }
    for (const auto& [n, m] : numbers())
        if (name == n) {
            this->*m += amount;
            return true;
        }
    return false;
}

} // namespace kv::battle

namespace kv::battle {

void HpRecord::setHp(double v)
{
    rec()["hp"] = v;
    // Keeps the fallback in step with the found record, so a hero whose record goes missing fights
    // on with the hit points of the last write.
    if (finder_) (*own_)["hp"] = v;
}

void HpRecord::setHpmax(double v)
{
    rec()["hpmax"] = v;
    if (finder_) (*own_)["hpmax"] = v;
}

} // namespace kv::battle
