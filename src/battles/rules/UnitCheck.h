#pragma once
// Checks the combat numbers of a unit catalogue entry or of a hero that came from another player,
// so the engine's arithmetic never meets a missing, infinite or absurd value.
#include "battles/rules/RulesJson.h"

#include <functional>
#include <string>

namespace kv::battle {

using Print = std::function<void(const std::string&)>;

// The figures the engine uses without a default: a missing or unreadable one gets dmg_type 1,
// healing and dmg_crit_v 100, anything else 0, with one console line naming the unit and field.
// Optional figures that are present but unreadable are dropped (the engine's default then
// holds). Numbers are kept within +-1e7, dmg_type within 1 to 3, hp, reload and hpmax at 0 or
// more; spells keep only the five known ids. Returns the number of repairs.
int checkUnitNumbers(json& entry, const std::string& unitId, const Print& print);

// The same checks for a hero copy from another player, over its derived stats (hpmax and hp
// instead of the catalogue hp).
int checkHeroCopy(json& hero, const std::string& name, const Print& print);

bool knownSpell(const std::string& id);

} // namespace kv::battle
