#pragma once
// The enemy's figures on the quest-end card: the catalogue values as the battle scales them at
// the castle level, with the short "1k" form of large numbers.
#include "battles/rules/RulesJson.h"

#include <string>
#include <vector>

namespace kv::battle {

struct EndFigure {
    std::string key;
    double value = 0;     // as the battle gives it
    double catalogue = 0; // before scaling (equal for unscaled figures)
    std::string text;     // value shown
};

// "1k" from 1000 on (floor of thousands), else the number.
std::string shortFigure(double v);
// kills, time, hp, dmg, armor, resist, dodge, shield, in that order.
std::vector<EndFigure> questEndFigures(const json& entry, double castleLvl, bool boss, double kills, double time);

} // namespace kv::battle
