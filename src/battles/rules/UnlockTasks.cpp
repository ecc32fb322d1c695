/*
 * Decides from the player's login record which unlock tasks to offer, at most one for each of the
 * two slots. Slot 1 runs through an else-if chain where the first condition that holds wins, so
 * the order of the branches is the priority; slot 2 is tested on its own.
 */
#include "battles/rules/UnlockTasks.h"

namespace kv::battle {

std::optional<int> buffItemId(const std::string& target)
{
    if (target == "dark") return 56;
    if (target == "elf") return 16;
    if (target == "dwarf") return 1;
    if (target == "holy") return 41;
    return std::nullopt;
}

std::vector<UnlockTask> unlockTasks(const json& login, bool hasDwarf, bool temp1Taken, bool temp2Taken)
{
    std::vector<UnlockTask> out;
    const json* unlocks = field(login, "unlocks");
    // A login without `unlocks` reads as nothing unlocked.
    auto on = [&](const char* k) { return unlocks && isTrue(*unlocks, k); };
    const double castleLvl = number(login, "castle_lvl", 1);
    const double questlvlmax = number(login, "questlvlmax", 0);
    auto item = [](int id, double n) { return PriceEntry{true, id, "", n}; };
    auto mat = [](const std::string& a, double n) { return PriceEntry{false, 0, a, n}; };
    if (!temp1Taken) {
        // While this holds, it hides the later slot 1 tasks until `outland` is unlocked.
        if ((on("castle") || questlvlmax > 9) && !on("outland")) {
            out.push_back({"expeditions", 1, "unlock_expeditions", "image/buildingsIco/elf_dead.png", item(26, 10)});
        } else if (!on("castle") && !on("castle_site")) {
            PriceEntry price = mat("potion", 100);
            const json* buff = field(login, "castle_buff");
            // A buff with a known target replaces the 100 potions: at castle level 3, "elf" asks
            // for 40 of item 16.
            if (buff && buff->is_object())
                if (auto id = buffItemId(text(*buff, "target"))) price = item(*id, 25 + 5 * castleLvl);
            out.push_back({"castle_lot", 1, "find_castle_lot", "image/buildingsIco/explore.png", price});
        } else if (!on("dwarf_mine") && hasDwarf) {
            out.push_back({"dig", 1, "dig", "image/buildingsIco/mine.png", mat("teak", 100)});
        } else if (on("castle_site") && !on("castle")) {
            // With a dwarf in the roster, the dig comes ahead of this. At castle level 3 the price
            // is 100 diamonds.
            out.push_back({"build_castle", 1, "build_castle", "image/buildingsIco/castle.png",
                           mat("diamonds", 50 * (castleLvl - 1))});
        }
    }
    if (!temp2Taken && on("castle") && !on("arena") && castleLvl > 1)
        out.push_back({"arena", 2, "build_arena", "image/buildingsIco/arena.png", item(68, 75)});
    return out;
}

} // namespace kv::battle
