#pragma once
// The automatic selling rules on plain records: the managers' selling power, which records a
// rule set sells, the timed list's next automatic payment and the shop's tile grid.
#include "core/Catalogues.h"
#include "platform/io/Json.h"

#include <optional>

namespace kv::shop {

// Over the crafter records of kind "manager": how many, the percent paid for a timed-list entry
// (100 + the sum of 9 + lvl) and the selling steps per cycle (the sum of lvl).
struct ManagerPower {
    int count = 0;
    double bonus = 100;
    double speed = 0;
};
ManagerPower managersPower(const json& crafters);

// Whether either rule of `shoprules` sells the record: tier at most the tier rule, or quality at
// most the quality rule.
bool matches(const json& record, const json* entry, const json& rules);
bool anyRule(const json& rules);
// The first record of `items` (the newest) a rule sells.
std::optional<size_t> firstMatch(const json& items, const ItemsData& catalogue, const json& rules);
// The last entry of `selling` that is ready and not sold.
std::optional<size_t> lastReadyUnsold(const json& selling);
// What an automatic payment of the entry brings: ceil(cost x bonus / 100).
double bonusPay(double cost, double bonus);
// Tiles in a line of the shop: m + 1 with m = max(floor(width / d) - 1, 1).
int tilesPerLine(double width, double d);

} // namespace kv::shop
