#pragma once
// The game table `kavor`: shared state and operations that every module reaches through the
// Game (the settings record, the material and crafter catalogues, the statistics, the start-up
// steps of `loadingArr`). Modules that attach an operation here set the std::function member;
// until they do, the operation does nothing.
#include "core/Catalogues.h"
#include "platform/io/Json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
class Firebase;
class ExpeditionRow;
class Group;

class Kavor {
public:
    explicit Kavor(Game& game) : game_(game) {}

    // The per-device settings record kept in "settings.json".
    json settings = json::object();
    MatsData matsData;
    std::vector<CrafterKind> craftersList;
    // Steps modules append while they load; startGame runs them in order, once.
    std::vector<std::function<void()>> loadingArr;
    // Extra top space for a notch, in units of `scale`.
    double topOffset = 0;

    // Statistics map `stats` of `login`.
    void addStat(const std::string& key, double n = 1);
    std::optional<double> getStat(const std::string& key);

    // Per-orientation settings: the value lives under key + "true" (one-window mode) or
    // key + "false" (multi-column mode). settingsGet reads numbers and numeric texts only.
    void settingsSet(const std::string& key, const json& value);
    std::optional<double> settingsGet(const std::string& key) const;
    // Writes "settings.json" now. A failed write stays pending and the tick tries again.
    bool settingsSave();

    const CrafterKind* getCrafterByTag(const std::string& tag) const;
    int getCraftersCount(const std::string& tag) const;

    // Asks the web server for the date, at most once per 100 wall-clock seconds.
    void refreshServerTime();

    // The arena's ticket cap; the bank refills the tickets to it.
    double arena_tickets_max = 5;

    // Attached by later modules; empty until then.
    std::function<void()> calcPets;                            // crafter bonuses from pets
    std::function<double(const std::string&)> getPetLvl;       // a pet kind's level, 0 to 5
    // The pet catalogue: pet id -> {group, prms: five bonus strings}; filled by the pets module.
    json petsData = json::object();
    std::function<void()> updateNotifications;                 // shop badge to the front
    std::function<void(const std::string&)> reportBug;         // error report, fire and forget
    // The hero picker `heropickermc`: opened with picker rules ("not_in_quest"); a tap on a hero
    // calls perform with that hero and closes it.
    std::function<void(std::function<void(const json& hero)> perform, std::vector<std::string> rules)>
        openHeroPicker;
    // The confirmation window `confirmationmc` filled in its pay kind (`refreshEx`): the hero,
    // the price list and the action on payment; then `addExtraConfirmation` of a text key.
    std::function<void(const json& hero, const json& price, std::function<void()> onPay)> confirmationRefreshEx;
    std::function<void(const std::string& key)> addExtraConfirmation;
    // `removeHeroFromRooster` of `mainGroup`.
    std::function<void(const json& hero)> removeHeroFromRooster;
    // `showRateMeWndEx` of `mainGroup`: the rating box.
    std::function<void()> showRateMeWndEx;
    // The quests window drops its two unlock-task rows (`temp1`, `temp2`) so that its next build
    // makes them in the current language.
    std::function<void()> dropQuestTempRows;
    // The prestige reset ends every running quest trip without paying (clears `stime`, `ftime`,
    // `loot`, `party_speed`); attached by the quests window.
    std::function<void()> clearRunningQuests;
    // Ends the running expeditions without paying (the prestige reset); set by the outland.
    std::function<void()> clearRunningExpeditions;
    // `addOutlandBar`: makes the row of the outland save record with this `id` inside the quests
    // window's list; set by the outland.
    std::function<std::unique_ptr<ExpeditionRow>(const std::shared_ptr<Group>& list, const std::string& id)>
        addOutlandBar;
    // Database clients shared by the online modules (online/Firebase.h); the first module that
    // needs one makes it, the others reuse it.
    std::shared_ptr<Firebase> arenadb;  // arena and slave market
    std::shared_ptr<Firebase> scores;   // guild scores

private:
    std::string modeKey(const std::string& key) const;
    Game& game_;
};

} // namespace kv
