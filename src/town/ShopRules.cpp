/*
 * Decides from plain records what the shop sells by rule and what that brings, without changing
 * any of them. The rule checks go through matches, which joins the tier and quality limits with
 * "or".
 */
#include "town/ShopRules.h"

#include "town/CraftingRules.h"

#include <algorithm>
#include <cmath>

namespace kv::shop {

// Managers of level 1 and 3 give count 2, bonus 100 + 10 + 12 = 122 and speed 4. Anything that is
// no list gives the defaults.
ManagerPower managersPower(const json& crafters)
{
    ManagerPower p;
    if (!crafters.is_array()) return p;
    double sum = 0;
    for (const auto& c : crafters) {
        if (!c.is_object() || js::text(c, "tag") != "manager") continue;
        const double lvl = js::num(c, "lvl", 1);
        ++p.count;
        sum += 9 + lvl;
        p.speed += lvl;
    }
    p.bonus = 100 + sum;
    return p;
}

bool anyRule(const json& rules)
{
    return js::optNum(rules, "tier").has_value() || js::optNum(rules, "quality").has_value();
}

bool matches(const json& record, const json* entry, const json& rules)
{
    if (!record.is_object()) return false;
    // Without a catalogue entry the tier rule is passed over and quality alone decides.
    if (auto tier = js::optNum(rules, "tier"); tier && entry && js::num(*entry, "lvl") <= *tier) return true;
    // A record without a quality counts as 1.
    if (auto q = js::optNum(rules, "quality"); q && js::num(record, "quality", 1) <= *q) return true;
    return false;
}

std::optional<size_t> firstMatch(const json& items, const ItemsData& catalogue, const json& rules)
{
    if (!items.is_array()) return std::nullopt;
    for (size_t i = 0; i < items.size(); ++i) {
        const json& it = items[i];
        const json* entry = it.is_object() ? catalogue.getItem(js::num(it, "uid")) : nullptr;
        if (matches(it, entry, rules)) return i;
    }
    return std::nullopt;
}

std::optional<size_t> lastReadyUnsold(const json& selling)
{
    if (!selling.is_array()) return std::nullopt;
    // The test comes before the decrement, so the unsigned index stops at 0 instead of wrapping
    // round.
    for (size_t i = selling.size(); i-- > 0;) {
        const json& e = selling[i];
        if (e.is_object() && js::flag(e, "ready") && !js::flag(e, "sold")) return i;
    }
    return std::nullopt;
}

// A cost of 50 at bonus 122 pays 61.
double bonusPay(double cost, double bonus)
{
    return crafting::ceilExact(cost * bonus / 100);
}

int tilesPerLine(double width, double d)
{
    // Written as a negated test so that a NaN size is caught too. Width 350 with d = 100 gives 3
    // tiles, and the result is never below 2.
    if (!(d > 0) || !std::isfinite(width)) return 2;
    return std::max(static_cast<int>(std::floor(width / d)) - 1, 1) + 1;
}

} // namespace kv::shop
