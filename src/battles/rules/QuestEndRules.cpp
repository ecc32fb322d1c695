/*
 * Works out the figures shown for a quest's end: each pairs a value scaled by castle level with
 * its unscaled catalogue figure and a short text.
 */
#include "battles/rules/QuestEndRules.h"

#include <cmath>

namespace kv::battle {

std::string shortFigure(double v)
{
    auto whole = [](double x) {
        const double f = std::floor(x);
        return std::to_string(static_cast<long long>(f));
    };
    // Thousands are cut, not rounded: 1999 gives "1k".
    return v > 999 ? whole(v / 1000) + "k" : whole(v);
}

std::vector<EndFigure> questEndFigures(const json& entry, double castleLvl, bool boss, double kills, double time)
{
    // Castle level 1 adds nothing. At level 6, e is 5, so hp 100 becomes 225, dmg 10 becomes 25
    // and armor 10 becomes 70.
    const double e = castleLvl - 1;
    auto n = [&](const char* k) { return number(entry, k, 0); };
    std::vector<EndFigure> out;
    auto add = [&](const char* key, double value, double cat) { out.push_back({key, value, cat, shortFigure(value)}); };
    add("kills", kills, kills);
    add("time", time, time);
    add("hp", std::floor(n("hp") * (1 + e / 4)), n("hp"));
    add("dmg", std::floor(n("dmg") * (1 + e / 5) + e), n("dmg"));
    add("armor", std::floor(n("armor") * (1 + e / 5) + 10 * e), n("armor"));
    add("resist", std::floor(n("resist") * (1 + e / 5) + 10 * e), n("resist"));
    add("dodge", n("dodge"), n("dodge"));
    // Bosses get a shield from castle level 6 and a second at 7, where other enemies get their
    // first.
    const double shield = (boss && e >= 5 ? 1 : 0) + (e >= 6 ? 1 : 0);
    add("shield", shield, shield);
    return out;
}

} // namespace kv::battle
