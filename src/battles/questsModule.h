#pragma once
// The game's side of quests and battles: the quest catalogue and its save records, the checks of
// the unit catalogue, and the services and record finders the battle engine takes from a Game.
#include "battles/rules/BattleEngine.h"

#include <functional>

namespace kv {

class Game;
using json = nlohmann::json;

// Start-up, with the catalogues: the forty quests into Game::quests, and every unit's combat
// numbers checked (a missing one gets its neutral value and one console line).
void loadQuestCatalogue(Game& game);
// Start-up, as the quests module loads: a save record for every quest.
void linkQuestSaves(Game& game);

// The battle log of this run (made on first use).
battle::BattleLogs& battleLogs(Game& game);

// The engine's services over this game: its save record, random source, texts, art and log.
battle::BattleServices battleServices(Game& game, std::function<json*()> save, battle::BattleEvents* events = nullptr);

// The save record of quest i (0 to 39) in the save record of the moment.
std::function<json*()> questSaveFinder(Game& game, size_t questIndex);
// A hero of the roster found anew at every use: by its `id`, else by its hire time and type, so
// a re-sorted or grown roster still leads to the same hero.
std::function<json*()> heroFinder(Game& game, const json& hero);

} // namespace kv
