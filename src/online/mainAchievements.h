#pragma once
// The game's 36 achievements and the rules that earn them: which achievement numbers a value
// reaches. Plain data and computations over the save record and the item catalogue; the
// achievement service (ostrelAchievements) turns the numbers into unlocks at the game's events.
#include "core/Catalogues.h"
#include "platform/io/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace kv {

// One achievement: its number, the id each platform service knows it by, and the title and
// description those services list (the game itself shows only the icon).
struct AchievementRow {
    int n;
    std::string iosId;
    std::string androidId;
    std::string desktopId;
    std::string title;
    std::string description;
};

// Rows 1 to 36 in number order.
const std::vector<AchievementRow>& achievementCatalogue();

// The icon folder, fallback icon and popup size the game's service is made with.
inline constexpr const char* kAchievementIcons = "image/achs/";
inline constexpr const char* kAchievementFallbackIcon = "image/achs/_noico.png";
inline constexpr double kAchievementPopupSize = 72;

// Each rule answers the achievements the value reaches, lowest threshold first. The service
// ignores those already earned, so a rule may run at every event.
namespace achievementRules {

// The quests won against every enemy added up (`kills` of the save; 0 when missing).
double killTotal(const json& login);
std::vector<int> kills(double total);
// Counts `holy`, `dark` and `dwarf` of a party.
std::vector<int> group(const json& counts);
// The hero records of `rooster` of the save.
std::vector<int> heroes(const json& login);
std::vector<int> heroLvls(double level);
std::vector<int> heroTraining(double level);
std::vector<int> victim(const std::string& unitId);
// The catalogue entry's `lvl`; an item the catalogue lacks earns nothing.
std::vector<int> itemLvl(const ItemsData& items, int itemId);
std::vector<int> itemQuality(double quality);
std::vector<int> heroDress(int equippedSlots);
std::vector<int> questLvl(std::optional<double> lvl);

} // namespace achievementRules
} // namespace kv
