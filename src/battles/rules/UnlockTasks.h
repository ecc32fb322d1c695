#pragma once
// Which unlock tasks the quests window offers and at what price, from the player's progress.
#include "battles/rules/RulesJson.h"

#include <optional>
#include <string>
#include <vector>

namespace kv::battle {

struct PriceEntry {
    bool item = false; // an item entry (id, count), else a material entry (attr, val)
    int id = 0;
    std::string attr;
    double amount = 0;
};

struct UnlockTask {
    std::string task;  // "expeditions", "castle_lot", "dig", "arena", "build_castle"
    int slot = 1;      // 1: temp1, 2: temp2
    std::string titleKey;
    std::string icon;
    PriceEntry price;
};

// The item id a castle buff aimed at that kind of hero asks for; none for an unknown kind.
std::optional<int> buffItemId(const std::string& target);

// The tasks for free slots, in the order they are tested. temp1Taken / temp2Taken: a cached row
// holds that slot. hasDwarf: a hero of the roster has the `dwarf` flag.
std::vector<UnlockTask> unlockTasks(const json& login, bool hasDwarf, bool temp1Taken = false,
                                    bool temp2Taken = false);

} // namespace kv::battle
