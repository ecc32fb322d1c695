#pragma once
// The prestige on the plain save record: the keep slots and their honor prices, and the reset
// that trades the town for the next castle level.
#include "core/Catalogues.h"
#include "platform/io/Json.h"

#include <string>
#include <vector>

namespace kv::prestige {

// Honor for the keep slot "arenaprestige" + n: 2 x 20^n (40, 800, 16000).
double honorPrice(int n);
// The keep slots the window lists, in order: "hero1", the bought honor slots, "hero2", "hero3";
// `offer` is the first honor slot not bought yet (0 when none is listed: no arena or all bought).
struct Slots {
    std::vector<std::string> keys;
    int offer = 0;
};
Slots slots(const json& login);
// Every slot the reset empties, in the order it brings the heroes back.
const std::vector<std::string>& resetOrder();

// Whether the record is one of the roster's own hero records (by identity).
bool inRoster(const json& login, const json* hero);

// The reset. questTags: the tags of the quest catalogue. Brings back the heroes of the keep
// slots (copies given in slot order) at level 1 without equipment. Returns the uids kept.
std::vector<std::string> reset(json& login, const std::vector<std::string>& questTags, const MatsData& mats,
                               const std::vector<json>& kept);
// Ends running quests without paying into the new town: their start, finish, loot and party
// pace go; outland boss records (keys that are not quest numbers) stay.
void endQuests(json& login);

} // namespace kv::prestige
