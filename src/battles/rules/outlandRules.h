#pragma once
// The outland mode's catalogues and the operations on its save fields: pet parts and levels, the
// shared boss entries, sending a party, the daily tickets and gift, the zone reset and the
// numbers of an expedition (rush price, experience). Plain records in, plain records out: the
// window and the expedition row call these with the game's services.
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv::outland {

using json = nlohmann::json;

inline constexpr double outland_time = 28800;
inline constexpr const char* base_unit = "vampire";
inline constexpr std::array<double, 5> parts_need{10, 20, 50, 100, 150};
inline constexpr double dailyTickets = 4;
inline constexpr double giftParts = 2;
inline constexpr int64_t maxExpeditionId = 99999;
inline constexpr int maxPetLvl = 5;

// "halloween" then "northpole", each with its zone quests in order.
const json& zones();
// Pet id -> {group, prms: five bonus strings}.
const json& petsData();
// The fields forced on every boss unit after its stats.
const json& outlandOverride();

const json* findZone(const std::string& zone);
const json* findZoneQuest(const std::string& zone, const std::string& quest);
bool isPet(const std::string& pet);
// The pets of one zone, in catalogue order.
std::vector<std::string> zonePets(const std::string& zone);

// What the operations need from the game.
struct Services {
    std::function<void(const std::string& key, double n)> addStat;
    std::function<double(const std::string& mat)> getMat;
    std::function<void(const std::string& mat, double n)> addMat;
    std::function<bool(const std::string& mat, double n)> removeMat;
};

std::string ticketsId(const std::string& zone);

// Pet parts and levels in `petparts` and `pets` of the save record. Unknown pet ids are refused.
void addPetParts(json& login, const std::string& pet, double amount = 1);
double getPetParts(json& login, const std::string& pet);
bool removePetParts(json& login, const std::string& pet, double amount);
// 0 to 5; a level in the save outside that range, or not a whole number, reads as its nearest.
double getPetLvl(json& login, const std::string& pet);
void addPetLvl(json& login, const std::string& pet);
// Parts needed for the next level; nothing at the top level.
std::optional<double> partsNeed(double lvl);
// The bonus string of a level 1 to 5, nothing otherwise.
std::optional<std::string> petString(const std::string& pet, double lvl);
// The pets with a key in `petparts` known to the catalogue, in catalogue order.
std::vector<std::string> ownedPets(const json& login);

struct PetRow {
    double lvl = 0;
    double parts = 0;
    std::optional<double> need; // none at level 5
    bool canUpgrade = false;
};
PetRow petRow(json& login, const std::string& pet);
// Spends the need and raises the level; false, changing nothing, when the parts fall short.
bool upgradePet(json& login, const std::string& pet);

// The boss entry of an outland save record (by `oid`), made at full hit points when missing.
json* getOutlandEntry(json& login, const json& rec);
// The boss entry of a zone quest, when it has one (never made).
const json* bossEntry(const json& login, const std::string& zone, const std::string& quest);
struct BossHp {
    double remaining = 0; // negative hp counts as 0
    double max = 0;
    bool dead() const { return remaining <= 0; }
    double share() const { return max > 0 ? remaining / max : 0; }
};
BossHp bossHp(const json& entry);

// The id of the next expedition: after 99999 comes 1; ids still listed in `outlands` are skipped.
int64_t nextExpeditionId(json& login);
// Sends a party (up to three roster records, in order; null entries skipped) against a zone
// quest; returns the new record in `outlands`. now: wall-clock seconds.
json& sentParty(json& login, const std::vector<json*>& party, const json& zoneQuest, const json& zone, int64_t now,
                const Services& s);
json* getSaveObj(json& login, int64_t id);

// The daily refill of a zone's tickets; true when the tickets were raised.
bool applyDailyTickets(json& login, const std::string& zone, const Services& s);
bool giftDue(const json& login, const std::string& zone);
// Takes the zone's gift for one of its pets; false when not due or the pet is not of the zone.
bool takeGift(json& login, const std::string& zone, const std::string& pet, const Services& s);

enum class ResetResult { Refused, NoTicket, Done };
ResetResult zoneReset(json& login, const std::string& zone, const Services& s);
bool anyBossDead(const json& login, const std::string& zone);

// The bottom-menu badge: tickets held plus one per zone whose gift is due.
double badgeCount(const json& login, const Services& s);

// The prestige reset: running expeditions end without paying, their heroes go back to rest.
void dropExpeditions(json& login);

// Diamonds for a rush: one per 20 seconds left.
double rushPrice(double ftime, double now);
// Experience per hero of a won expedition: ceil(sqrt(lvl + 1) * 100) / 10, at least 1.
double expeditionXp(double lvl);
// A hero's share, raised by its percent bonus and rounded up to one decimal.
double heroXp(double xp, double expBonus);
// Seconds left as shown: never below 0.
double timeLeft(double ftime, double now);

// The heroes of an expedition in the roster (act "outland", or also "done" when asked, and its
// id), by ascending `qposition`.
std::vector<json*> expeditionParty(json& login, const json& rec, bool alsoDone = false);
// The walk skipped with one ticket of the zone; false, changing nothing, without a ticket.
bool ticketRush(json& rec, const Services& s);
// The walk skipped for diamonds at the price of the moment; false when the diamonds fall short.
bool diamondRush(json& rec, double now, const Services& s);
// The fight is over: heroes "done", the experience fixed (0 after a loss), the win counted.
void completeExpedition(json& rec, bool win, const std::vector<json*>& party, const Services& s);
// The tap on an ended expedition: loot after a win, experience to the party, heroes back to
// rest, the record marked `dead`. False, changing nothing, before the end.
bool collectExpedition(json& login, json& rec, const std::vector<json*>& party, const Services& s);

} // namespace kv::outland
