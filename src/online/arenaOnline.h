#pragma once
// The arena's and the slave market's requests to the arena database: what the windows send and
// how they read the answers. Every record from another player passes the checks of arenaRules
// before a callback sees it. Nothing here draws.
#include "online/arenaRules.h"
#include "online/Firebase.h"
#include "platform/io/Files.h"

#include <memory>

namespace kv::arena {

struct Player {
    json* login = nullptr;  // the player's save record
    std::string onlineId;   // empty without one
};

// Uploads the team (three members, none `dead`) under the player's online id: gives members
// without one a local id, remembers the slots in `arena` of `login`, writes card and team and
// stamps both. False when nothing was sent.
bool uploadTeam(Firebase& db, Player& p, json* members[3], const std::string& nick, double clvl);

// Reads the ten latest cards and draws one (own card and the skipped id dropped). done gets the
// card with `uid`, or nothing; failed is true on a network failure.
void fetchOpponent(Firebase& db, const std::string& ownId, const std::string& avoidId, const KnownUnit& known,
                   const Shuffle& shuffle, std::function<void(std::optional<json> card, bool failed)> done);
// Reads one kept opponent's card; nothing when it vanished or does not pass the checks.
void fetchCard(Firebase& db, const std::string& uid, const KnownUnit& known,
               std::function<void(std::optional<json> card, bool failed)> done);
// Reads the team to fight; nothing when it is missing, incomplete or unusable.
void fetchTeam(Firebase& db, const std::string& uid, const KnownUnit& known,
               std::function<void(std::optional<json> team)> done);

// Reads both rank records and, once both answered, writes each side's new rank and its w or l.
// Nothing is written when either side has no online id or a read failed.
void updateRank(Firebase& db, const std::string& partyId, const std::string& enemyId, bool partyWon,
                std::function<void(bool written)> done = {});

// Slave market.
// Posts the offer made from a copy of the hero. The hero stays with the caller until done tells
// the outcome: sold (the offer id) or given back. After a time-out the own offers are asked for
// first, and the hero counts as sold when an offer with its id is there.
void postOffer(Firebase& db, Player& p, const json& hero,
               std::function<void(std::optional<std::string> sid, const json& sent)> done);
// The last twenty offers, checked; failed on a network failure.
void fetchOffers(Firebase& db, const KnownUnit& known, std::function<void(std::vector<json> offers, bool failed)> done);
// Sends the deletion of the offer and the sale record; the caller has taken the price.
bool sendPurchase(Firebase& db, const json& offer);
// Counts of the player's sale records and of its offers still on sale (at most 20 each).
void countOwn(Firebase& db, const std::string& ownerId, const std::string& node, std::function<void(std::optional<size_t>)> done);

// Developer builds: the whole arena database written once a day to "kv-arena." + YYYYMMDD +
// ".json" in the documents folder; nothing is asked for when that file exists. False when no
// request went out.
bool dumpDatabase(Firebase& db, Files& files, const std::string& yyyymmdd, std::function<void(bool saved)> done = {});

} // namespace kv::arena
