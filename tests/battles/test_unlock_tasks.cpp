// The unlock tasks the quests window offers, from the player's progress.
#include "battles/rules/UnlockTasks.h"

#include <gtest/gtest.h>

using namespace kv::battle;

namespace {

// Renders a task list as one string, so a test can compare slots, prices and order in a single
// assertion. A task becomes name@slot:price, x, amount, as in "arena@2:item68x75"; tasks are
// joined by one space and an empty list gives an empty string.
std::string describe(const std::vector<UnlockTask>& tasks)
{
    std::string out;
    for (const auto& t : tasks) {
        if (!out.empty()) out += " ";
        out += t.task + "@" + std::to_string(t.slot) + ":";
        // A price with an item is told by its id; otherwise attr names what is paid, as in
        // "potion" or "diamonds".
        out += t.price.item ? "item" + std::to_string(t.price.id) : t.price.attr;
        // The cast drops a fraction, so 100.5 would read as x100 and pass unnoticed here.
        out += "x" + std::to_string(static_cast<int>(t.price.amount));
    }
    return out;
}

TEST(UnlockTasks, ProgressGivesTheRowsAndPrices)
{
    struct Case {
        const char* name;
        json login;
        bool dwarf;
        const char* expected;
    };
    // questlvlmax is one below the quest number in the case names: 9 stands for quest 10 won, 10
    // for quest 11 won, and the step between them opens expeditions.
    const Case cases[] = {
        {"new game", json::object(), false, "castle_lot@1:potionx100"},
        {"quest 10 won, castle lot still first", {{"questlvlmax", 9}}, false, "castle_lot@1:potionx100"},
        {"quest 11 won opens expeditions", {{"questlvlmax", 10}}, false, "expeditions@1:item26x10"},
        {"castle 1 unlocked: expeditions", {{"unlocks", {{"castle", true}, {"castle_site", true}}}}, false,
         "expeditions@1:item26x10"},
        {"castle 3 elf buff", {{"castle_lvl", 3}, {"castle_buff", {{"target", "elf"}}}, {"unlocks", {{"outland", true}}}},
         false, "castle_lot@1:item16x40"},
        {"castle 2 dark buff", {{"castle_lvl", 2}, {"castle_buff", {{"target", "dark"}}}, {"unlocks", {{"outland", true}}}},
         false, "castle_lot@1:item56x35"},
        {"site paid, no dwarf: build castle", {{"castle_lvl", 3}, {"unlocks", {{"outland", true}, {"castle_site", true}}}},
         false, "build_castle@1:diamondsx100"},
        {"site paid, a dwarf: dig first", {{"castle_lvl", 3}, {"unlocks", {{"outland", true}, {"castle_site", true}}}},
         true, "dig@1:teakx100"},
        {"mine dug: build castle", {{"castle_lvl", 3}, {"unlocks", {{"outland", true}, {"castle_site", true}, {"dwarf_mine", true}}}},
         true, "build_castle@1:diamondsx100"},
        {"castle 2 built: arena beside expeditions", {{"castle_lvl", 2}, {"unlocks", {{"castle", true}, {"castle_site", true}}}},
         false, "expeditions@1:item26x10 arena@2:item68x75"},
        {"all done", {{"castle_lvl", 2}, {"unlocks", {{"castle", true}, {"castle_site", true}, {"outland", true},
                                                      {"arena", true}, {"dwarf_mine", true}}}},
         true, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(unlockTasks(c.login, c.dwarf)), c.expected) << c.name;
}

TEST(UnlockTasks, ACachedRowKeepsItsSlot)
{
    const json login = {{"castle_lvl", 2}, {"unlocks", {{"castle", true}}}};
    // The two flags pick the row that is still wanted. Arena keeps slot 2 even when it is the sole
    // row, so a slot belongs to the task and is not its position in the list.
    EXPECT_EQ(describe(unlockTasks(login, false, true, false)), "arena@2:item68x75");
    EXPECT_EQ(describe(unlockTasks(login, false, false, true)), "expeditions@1:item26x10");
    EXPECT_EQ(buffItemId("holy"), 41);
    EXPECT_EQ(buffItemId("dwarf"), 1);
    // An unknown buff gives no id at all, not a default one.
    EXPECT_EQ(buffItemId("nobody"), std::nullopt);
}

} // namespace
