/*
 * Builds the offer table once, on the first call, and tells valid bank page names from others.
 */
#include "town/bankOffers.h"

namespace kv::bank {

const std::vector<Offer>& offers()
{
    static const std::vector<Offer> list = {
        {20, 1000}, {100, 6000}, {250, 15000}, {350, 25000}, {500, 40000}, {1100, 100000},
    };
    return list;
}

bool isPage(const std::string& mat)
{
    return mat.empty() || mat == "money" || mat == "tickets_arena";
}

} // namespace kv::bank
