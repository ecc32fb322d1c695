#pragma once
// The two consume perks of the hero sheet, without display: the dwarrior's perk taken from an
// item's parameters (at most three kept), the black mage's meal of another hero, their price, and
// the sheet's slot-1 hint of weapon kinds.
#include "core/Catalogues.h"
#include "platform/io/Json.h"

#include <functional>
#include <string>
#include <vector>

namespace kv {

// (number of consumed perks)^2 diamonds.
double consumePrice(const json& hero);
// The perks an item's parameters at that quality can give: one-entry strings, one per field that
// is not 0 ("hp" shows as hpmax, reload as its step).
std::vector<std::string> consumeCandidates(const json& prms, double quality);
// Appends the perk to `addons`, dropping the oldest beyond three.
inline constexpr size_t dwarriorPerkCap = 3;
void addDwarriorPerk(json& hero, const std::string& perk);
// The black mage's meal: xp grows by the root of the target's, the target's items go out through
// giveItem (each record as it was), its perk joins the consumer's, the target is marked dead and
// leaves its party. The caller removes it from the roster.
void consumeHero(json& consumer, json& target, const std::function<void(const json& item)>& giveItem);
// The slot-1 hint: weapon kinds, then extra kinds (a repeated kind keeps its later place);
// favourites first (in list order) as text + " ❤", the others as their ids, joined by ", ".
std::string weaponHint(const json* unit, const std::function<std::string(const std::string&)>& tr);

} // namespace kv
