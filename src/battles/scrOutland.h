#pragma once
// The outland mode's side of the game: its catalogues and pet operations on `kavor`, and the
// services its rules take from a Game.
#include "battles/rules/outlandRules.h"

namespace kv {

class Game;

// As the module loads: `petsData`, `getPetLvl`, `clearRunningExpeditions` and `addOutlandBar` on
// `kavor`, and the outland window.
void attachOutland(Game& game);
// The rules' services over this game: its statistics and materials.
outland::Services outlandServices(Game& game);
// A pet's level changed: the level is stored and every crafter's bonus recomputed.
void outlandAddPetLvl(Game& game, const std::string& pet);
// Spends a pet's need of parts and raises it; false when the parts fall short or at the top.
bool outlandUpgradePet(Game& game, const std::string& pet);

} // namespace kv
