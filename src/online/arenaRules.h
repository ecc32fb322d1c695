#pragma once
// The arena's and the slave market's computations, without any window: the public copy of a
// hero, the records the arena database holds, the checks every record from another player passes,
// the ticket refill, the opponent draw, the rating update and the market's prices and grants.
#include "platform/io/Json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv::arena {

// A field-by-field copy of the hero without its private fields. Works on a copy: the live
// record is never touched.
json publicHeroCopy(const json& hero);

// A member's entry on the arena card: `uid`, `hair` when present, `lvl`, and the training
// levels above 0.
json cardEntry(const json& hero);

// The team's three members in slot order ("h1" to "h3"); all three must be set.
struct TeamView {
    const json* h[3] = {nullptr, nullptr, nullptr};
    std::string nick;
    double clvl = 1;
};
json arenaCard(const TeamView& team);
json arenaTeamRecord(const TeamView& team);

// The offer posted for a slave: the public copy without fields that are 0 or false, with
// `slave`, `owner` (when the seller has an online id) and the fresh local id.
json slaveOffer(const json& hero, const std::optional<std::string>& owner, int64_t id);

// A fresh local hero id from `roosterI` of the save record (created as 1).
int64_t nextHeroId(json& login);

// A query answer (an object keyed by child key) as a list sorted by key; each element is an
// object and gets its key under keyField. Keys that fail the id check and non-objects are left
// out.
std::vector<json> decodeKeyed(const std::optional<json>& answer, const std::string& keyField);

// Checks of records from other players. knownUnit answers whether a hero type is in the local
// unit catalogue. A hero that cannot be used reads as nothing.
using KnownUnit = std::function<bool(const std::string&)>;
constexpr size_t maxNickChars = 24;
std::optional<json> checkHero(const json& raw, const KnownUnit& knownUnit);
// A card of the opponent list; members need `uid` and `lvl`.
std::optional<json> checkCard(const json& raw, const KnownUnit& knownUnit);
// An opponent's team: all three members must be usable.
std::optional<json> checkTeam(const json& raw, const KnownUnit& knownUnit);
// An offer on sale, with its `sid` (checked id) and a level the price can be made of.
std::optional<json> checkOffer(const json& raw, const KnownUnit& knownUnit);

// What a bought slave keeps: the hero-record fields only, items checked, and it rests.
json boughtHero(const json& offer);

// Tickets.
constexpr double ticketPeriod = 1800;
constexpr double ticketCap = 5;
struct Refill {
    double tickets = 0;
    double timer = 0;
    int added = 0;
    // Seconds to the next ticket while below the cap; nothing at the cap.
    std::optional<double> left;
};
// The refill of a build of the arena window: timer absent on the first build ever.
Refill refillTickets(double tickets, std::optional<double> timer, double now);
// "mm:ss", two digits each.
std::string countdownText(double seconds);

// The opponent draw: drops the own card and the skipped one, shuffles twice with the given
// shuffle and gives the first card left.
using Shuffle = std::function<void(std::vector<json>&)>;
std::optional<json> drawOpponent(std::vector<json> cards, const std::string& ownId, const std::string& avoidId,
                                 const Shuffle& shuffle);

// Rating.
struct Rank {
    int64_t rank = 1000;
    int league = 1;
    int64_t w = 0;
    int64_t l = 0;
};
// A rank record as read (nothing or unreadable fields take the defaults; league kept in 1..6).
Rank readRank(const std::optional<json>& record);
int kFactor(int league);
// Expected score on the 0..2 scale: 1 at equal ranks.
double expectedScore(int64_t own, int64_t other);
struct RankWrite {
    int64_t rank = 0;
    std::optional<int64_t> w, l;
};
RankWrite rateSide(const Rank& own, const Rank& other, bool won);

// The fight. A fight starts only when every member rests.
bool teamRested(const json* const members[3]);
// The arena battle record: the team, the opponent's checked team at full health, progress
// complete, and the win's diamonds and honor (each drawn from 1 to 3 by draw(lo, hi)).
json arenaBattleRecord(const json& party, json enemy, const std::function<int64_t(int64_t, int64_t)>& draw);
// Experience a member gains when the fight is collected: xp per hero raised by its bonus in
// percent, rounded up to tenths.
double arenaXpGain(double xp, double expBonus);

// Slave market.
inline int64_t offerPrice(int64_t lvl) { return lvl * lvl + 10; }
// Enslavement tickets due for the castle level; updates enslavedLvl.
double grantEnslavement(json& login);

} // namespace kv::arena
