#pragma once
// The bank's prices: money bought with diamonds at rates that improve with the amount, the
// arena tickets refill, and the rate at which a money shortfall is paid in diamonds.
#include <string>
#include <vector>

namespace kv::bank {

struct Offer {
    double diamonds;
    double money;
};

// The money page's offers, top to bottom.
const std::vector<Offer>& offers();
// 50 money per diamond.
inline constexpr double goldPerDiamond = 50;
// Refilling the arena tickets to their cap costs 50 diamonds.
inline constexpr double ticketsPrice = 50;
// The pages the bank can open on: "money" (also for an empty name) and "tickets_arena".
bool isPage(const std::string& mat);

} // namespace kv::bank
