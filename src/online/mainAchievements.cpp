/*
 * Holds the achievement table and the rules that turn a value from the save, a party or the item
 * catalogue into achievement numbers. Most rules hand their value and a list of thresholds to
 * reached(), while group() and victim() compare directly. The numbers in the rules are the first
 * column of the table, so a row and its rule have to be changed together. No rule keeps state or
 * knows what was earned before: the same input gives the same numbers again.
 */
#include "online/mainAchievements.h"

#include <utility>

namespace kv {

namespace {

// One key yields the three service ids: "kills1" becomes "kv.kills1", "kv_ach_kills1" and
// "ACH_KILLS1". Changing a key therefore changes the achievement's id on all three services at
// once.
AchievementRow row(int n, const std::string& key, const std::string& title, const std::string& description)
{
    // The mobile store's id follows the game's own "kv." scheme; the phone service and the
    // desktop store are configured with the same key in their own spelling.
    std::string upper;
    // Only the letters a to z change, whatever the locale; digits pass through as they are.
    for (char c : key) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return {n, "kv." + key, "kv_ach_" + key, "ACH_" + upper, title, description};
}

// The achievements of the thresholds that value reaches: value >= t (or > t when strict).
std::vector<int> reached(double value, std::initializer_list<std::pair<double, int>> steps, bool strict)
{
    // Collects each step passed, not just the highest, so a value that jumps over a threshold
    // still earns the lower ones. The answer keeps the order in which the steps are written.
    std::vector<int> out;
    for (const auto& [t, n] : steps)
        if (strict ? value > t : value >= t) out.push_back(n);
    return out;
}

} // namespace

const std::vector<AchievementRow>& achievementCatalogue()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<AchievementRow> rows = {
        row(1, "kills1", "First Blood", "Dont be a Batman - do it!"),
        row(2, "kills2", "Killer", "Kill 50 enemies"),
        row(3, "kills3", "Spartanian", "Kill 300 enemies"),
        row(4, "kills4", "Vegeta", "Kill over 9000 enemies"),
        row(5, "castle", "King", "Establish a Castle"),
        row(6, "mine", "Great Dwarf", "Find Dwarf Mine"),
        row(7, "holy", "Paladin", "Form a holy party"),
        row(8, "dark", "Fallen", "Form a dark party"),
        row(9, "dwarfs", "Explorer", "Form a dwarf party"),
        row(10, "heroes1", "One Man Army", "Hire first Hero"),
        row(11, "heroes2", "Triad", "Hire 3 Heroes"),
        row(12, "heroes3", "Horde", "Hire 10 Heroes"),
        row(13, "lvlup1", "Junior", "Level up any Hero 5 times"),
        row(14, "lvlup2", "Senior", "Level up any Hero 10 times"),
        row(15, "lvlup3", "Veteran", "Level up any Hero 20 times"),
        row(16, "mentor1", "Novice", "Reach 1 level of training"),
        row(17, "mentor2", "Adept", "Reach 5 level of training"),
        row(18, "mentor3", "Master", "Reach 10 level of training"),
        row(19, "mentor4", "GM", "Reach 20 level of training"),
        row(20, "sacrifice1", "Ram Altar", "Sacrifice a Ram"),
        row(21, "sacrifice2", "Sheep Altar", "Sacrifice a Sheep"),
        row(22, "sacrifice3", "Rabbit Altar", "Sacrifice a Rabbit"),
        row(23, "sacrifice4", "Fox Altar", "Sacrifice a Fox"),
        row(24, "craft1", "Crafter I", "Craft item level 1"),
        row(25, "craft2", "Crafter II", "Craft item level 2"),
        row(26, "craft3", "Crafter III", "Craft item level 3"),
        row(27, "craft4", "Crafter IV", "Craft item level 4"),
        row(28, "quality2", "Grinder I", "Get item quality 2"),
        row(29, "quality3", "Grinder II", "Get item quality 3"),
        row(30, "quality4", "Grinder III", "Get item quality 4"),
        row(31, "quality5", "Grinder IV", "Get item quality 5"),
        row(32, "equip", "Fully Armored", "Fully equip a Hero"),
        row(33, "act1", "Conquer I", "Finish Act 1: Undeads Swamps"),
        row(34, "act2", "Conquer II", "Finish Act 2: Greenscins Hills"),
        row(35, "act3", "Conquer III", "Finish Act 3: Egypt Plains"),
        row(36, "act4", "Conquer IV", "Finish Act 4: Fantasy Mountains"),
    };
    return rows;
}

namespace achievementRules {

double killTotal(const json& login)
{
    // A save without the `kills` object counts as no kills.
    const json* kills = js::object(login, "kills");
    if (!kills) return 0;
    double total = 0;
    // The loop runs over the values of the object, not its keys; an entry that does not read as a
    // number adds nothing.
    for (const auto& v : *kills)
        if (auto n = js::asNum(v)) total += *n;
    return total;
}

std::vector<int> kills(double total)
{
    // "Kill 50 enemies" needs the 51st: each threshold must be passed, not met.
    return reached(total, {{0, 1}, {50, 2}, {300, 3}, {9000, 4}}, true);
}

std::vector<int> group(const json& counts)
{
    // The three counts are judged separately, so a party with 3 holy and 3 dark members earns both
    // 7 and 8. A count of exactly 2 earns nothing.
    std::vector<int> out;
    if (js::num(counts, "holy") > 2) out.push_back(7);
    if (js::num(counts, "dark") > 2) out.push_back(8);
    if (js::num(counts, "dwarf") > 2) out.push_back(9);
    return out;
}

std::vector<int> heroes(const json& login)
{
    const json* rooster = js::list(login, "rooster");
    if (!rooster || !rooster->is_array()) return {};
    double count = 0;
    // Entries that are not objects are passed over, so they do not count as hired heroes.
    for (const auto& hero : *rooster)
        if (hero.is_object()) ++count;
    return reached(count, {{1, 10}, {3, 11}, {10, 12}}, false);
}

// Level 12 passes 5 and 10 and gives 13 and 14; level 20 gives all three.
std::vector<int> heroLvls(double level) { return reached(level, {{5, 13}, {10, 14}, {20, 15}}, false); }

std::vector<int> heroTraining(double level)
{
    return reached(level, {{1, 16}, {5, 17}, {10, 18}, {20, 19}}, false);
}

std::vector<int> victim(const std::string& unitId)
{
    // The id must match exactly, capitals included, so the answer holds one number at most.
    static const std::pair<const char*, int> victims[] = {{"ram", 20}, {"sheep", 21}, {"rabbit", 22}, {"fox", 23}};
    for (const auto& [id, n] : victims)
        if (unitId == id) return {n};
    return {};
}

std::vector<int> itemLvl(const ItemsData& items, int itemId)
{
    const json* item = items.getItem(static_cast<double>(itemId));
    if (!item) return {};
    // An entry without a readable `lvl` earns nothing, just like a missing item. A `lvl` of 3
    // earns 24, 25 and 26.
    auto lvl = js::optNum(*item, "lvl");
    if (!lvl) return {};
    return reached(*lvl, {{1, 24}, {2, 25}, {3, 26}, {4, 27}}, false);
}

std::vector<int> itemQuality(double quality)
{
    // The steps begin at 2, so an item of quality 1 earns nothing.
    return reached(quality, {{2, 28}, {3, 29}, {4, 30}, {5, 31}}, false);
}

std::vector<int> heroDress(int equippedSlots) { return reached(equippedSlots, {{6, 32}}, false); }

std::vector<int> questLvl(std::optional<double> lvl)
{
    // No level means no achievement. Level 19 earns 33 and 34, level 8 earns none.
    if (!lvl) return {};
    return reached(*lvl, {{9, 33}, {19, 34}, {29, 35}, {39, 36}}, false);
}

} // namespace achievementRules
} // namespace kv
