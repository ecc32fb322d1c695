#pragma once
// The tavern's rules: its offer cycle on the wall clock, the draws of offers, and the prices of a
// hire, an unlock and a redraw. No display: the tavern window and the barrack's hire row call
// refreshTavern, the hire and the window read the prices.
#include "core/Catalogues.h"
#include "platform/io/Json.h"

#include <string>

namespace kv {

class Random;

// `tavernRefreshSeconds`: the length of one offer cycle.
inline constexpr double tavernRefreshSeconds = 1800;
// Paid redraws counted in one cycle are held at this many: far beyond play, and the price stays
// a finite whole number.
inline constexpr double tavernTryesCap = 60;

// The type can be hired for money: "merc_" + type is true in `unlocks`.
bool isHireable(const json& login, const std::string& type);
// max(100, 100 x n^2) money for the next hire with n heroes in the roster.
double hirePrice(double rosterSize);
// L^2 x 5 diamonds to unlock a type of catalogue level L.
double unlockPrice(const json* unit);
// 200 + 2^tryes x 100 money (tryes held in 0..tavernTryesCap).
double redrawPrice(double tryes);
// `tryes` of a tavern record as the price reads it (missing or broken: 0).
double tavernTryes(const json& tavern);

// Makes sure the tavern record and its cycle exist, starts a new cycle when the old one ended and
// draws new offers when they are due. True when the caller should request a save.
bool refreshTavern(json& login, double now, const HeroLists& heroes, Random& random);

} // namespace kv
