#pragma once
// The rules of a quest trip that the quest row applies: the loot drawn at the end of a battle,
// the experience and its display, the rush price, the super quest draw, the loot preview, and
// the parties rebuilt from the hero records.
#include "battles/rules/RulesJson.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv::battle {

using Uniform = std::function<double()>; // uniform in [0, 1)

// The loot of a finished battle: entries of the drop list drawn uniformly (repeats weigh the
// draw); at least imin + 1 entries unless imax stops first, then each further one with chance 1/2.
std::vector<std::string> lootDraw(const std::vector<std::string>& dropList, int heroes, bool win,
                                  bool superQuest, const Uniform& random);

// Base experience per hero: (1 - (n - 1) / 10) x sqrt(lvl + 1), tripled for a won super quest,
// 0 after a defeat.
double baseXp(int heroes, double questLvl, bool win, bool superQuest);
// X rounded up to one decimal on its exact tenths (2.4 stays 2.4, whatever the binary value).
double ceilTenths(double x);
// "+2.4", "+3" for the experience text.
std::string xpText(double x);
// What a hero gains of the base experience: above the level cap (quest lvl + 1 + castle level)
// only cap / level of it, raised by the hero's `exp` bonus in percent.
double xpGain(double heroLvl, double questLvl, double castleLvl, double xp, double expBonus);

// Diamonds for a rush: one for every full 20 s of nominal time left, never below 0.
int64_t rushPrice(int64_t ftime, int64_t now);
// Whole seconds left of the nominal trip time, never below 0.
int64_t secondsLeft(int64_t ftime, int64_t now);

// Up to 10 quests drawn uniformly; the first that qualifies becomes the super quest.
std::optional<size_t> drawSuperQuest(size_t questCount, const std::function<bool(size_t)>& qualifies,
                                     const Uniform& random);

struct LootPreviewEntry {
    std::string id;
    int share = 0;      // percent of the drop list, rounded down
    int revealAt = 0;   // kills of the enemy from which the drop is shown
    bool revealed = false;
};
// One entry per distinct material, in the order of each one's first entry (place k reveals at
// 5 x k kills).
std::vector<LootPreviewEntry> lootPreview(const std::vector<std::string>& dropList, double kills);

// The party of a running trip: the roster places of heroes whose `act` is "quest" and whose
// `quest` is the tag, ordered by `qposition` (a hero without one takes its place in the roster).
std::vector<size_t> questParty(const json& rooster, const std::string& tag);
// The members of a named party that join a start: the resting heroes of that `party`, highest
// `partyI` (1 when missing) first, so that the highest stands at the front.
std::vector<size_t> namedPartyJoiners(const json& rooster, const std::string& party);

} // namespace kv::battle
