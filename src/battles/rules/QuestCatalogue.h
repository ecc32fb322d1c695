#pragma once
// The forty quests of the game, built into the program, and their save records in `quests` of
// the save record: whole-number keys "1" to "40" hold the quests, text keys the outland bosses.
#include "battles/rules/RulesJson.h"

#include <optional>
#include <string>
#include <vector>

namespace kv::battle {

inline constexpr int questCount = 40;

// The catalogue in quest order: {tag, lvl, time, pface, mats, boss (bosses only)}.
const std::vector<json>& questCatalogue();

// Makes `quests` of login an object when it is missing, turns a list of records into keys
// "1", "2"... and gives every quest without a record one holding only p = 0. Boss entries under
// text keys stay beside them.
void linkQuestSaves(json& login);

// The save record of quest i (1 to 40) in login's current `quests`, or nullptr.
json* questSaveRecord(json& login, int i);

// Index (0 to 39) of the quest with that tag.
std::optional<size_t> questIndexByTag(const std::vector<json>& quests, const std::string& tag);

// True when the quest whose `lvl` is the level is a boss quest.
bool isBossLevel(const std::vector<json>& quests, double lvl);

} // namespace kv::battle
