/*
 * Carries the arena's teams, ranks and hero trade to and from the database. Functions check ids
 * before putting them into a reference or query, then send through Firebase and return at once;
 * results arrive later in done. Records read for play pass through decodeKeyed or record and then
 * a check function, and those that fail are left out. A write that needs the server's time takes
 * two steps, the record first and its stamp from the answer's callback.
 */
#include "online/arenaOnline.h"

#include "online/Untrusted.h"

#include <cmath>
#include <cstdint>

namespace kv::arena {

namespace {

const char* const slotNames[3] = {"h1", "h2", "h3"};

// The id goes between the quotes unescaped, so callers pass only ids that isValidId accepts.
std::string ownerQuery(const std::string& id)
{
    return "?orderBy=\"owner\"&equalTo=\"" + id + "\"&limitToLast=20";
}

} // namespace

// All checks run before the first change, so a refused team leaves the save record and the heroes
// untouched. After that, the heroes behind members may gain an id, and the same id is stored in
// the matching slot of login.
bool uploadTeam(Firebase& db, Player& p, json* members[3], const std::string& nick, double clvl)
{
    if (!p.login || !untrusted::isValidId(p.onlineId)) return false;
    for (int i = 0; i < 3; ++i)
        if (!members[i] || !members[i]->is_object() || members[i]->value("dead", false)) return false;
    json& login = *p.login;
    if (!login.contains("roosterI")) login["roosterI"] = 1;
    if (!login.contains("arena") || !login["arena"].is_object()) login["arena"] = json::object();
    TeamView team;
    team.nick = nick;
    team.clvl = clvl;
    for (int i = 0; i < 3; ++i) {
        json& m = *members[i];
        if (!m.contains("id") || !m["id"].is_number()) m["id"] = nextHeroId(login);
        login["arena"][slotNames[i]] = m["id"];
        team.h[i] = &m;
    }
    // The stamp waits for the answer because a PUT replaces the whole node and would wipe a time
    // written earlier. fetchOpponent orders cards by this field.
    auto stamp = [](FirebaseAnswer& a) {
        if (!a.failed) a.timestamp();
    };
    db.put("players/" + p.onlineId, arenaCard(team).dump(), "", stamp);
    db.put("teams/" + p.onlineId, arenaTeamRecord(team).dump(), "", stamp);
    return true;
}

// The lambda copies known, shuffle and the ids, so they need not outlive this call; db must stay
// owned until the answer comes.
void fetchOpponent(Firebase& db, const std::string& ownId, const std::string& avoidId, const KnownUnit& known,
                   const Shuffle& shuffle, std::function<void(std::optional<json>, bool)> done)
{
    db.get("players", "?orderBy=\"timestamp\"&limitToLast=10", [=](FirebaseAnswer& a) {
        if (a.failed) return done(std::nullopt, true);
        // Newest first would favour nothing: the draw shuffles, so key order is the base order.
        std::vector<json> cards;
        for (auto& raw : decodeKeyed(a.record(), "uid")) {
            // Copied before the check, since the card that checkCard returns gets its uid set
            // again from here.
            std::string uid = raw["uid"];
            if (auto c = checkCard(raw, known)) {
                (*c)["uid"] = uid;
                cards.push_back(std::move(*c));
            }
            if (cards.size() >= 10) break;
        }
        done(drawOpponent(std::move(cards), ownId, avoidId, shuffle), false);
    });
}

// An id that is not valid calls done at once, before this function returns, and with failed false
// because no network was involved.
void fetchCard(Firebase& db, const std::string& uid, const KnownUnit& known,
               std::function<void(std::optional<json>, bool)> done)
{
    if (!untrusted::isValidId(uid)) return done(std::nullopt, false);
    db.get("players/" + uid, "", [=](FirebaseAnswer& a) {
        if (a.failed) return done(std::nullopt, true);
        auto rec = a.record();
        std::optional<json> card = rec ? checkCard(*rec, known) : std::nullopt;
        if (card) (*card)["uid"] = uid;
        done(card, false);
    });
}

// Unlike fetchCard, done cannot tell a network failure from a missing or unusable team.
void fetchTeam(Firebase& db, const std::string& uid, const KnownUnit& known, std::function<void(std::optional<json>)> done)
{
    if (!untrusted::isValidId(uid)) return done(std::nullopt);
    db.get("teams/" + uid, "", [=](FirebaseAnswer& a) {
        if (a.failed) return done(std::nullopt);
        auto rec = a.record();
        std::optional<json> team = rec ? checkTeam(*rec, known) : std::nullopt;
        if (team) (*team)["uid"] = uid;
        done(team);
    });
}

void updateRank(Firebase& db, const std::string& partyId, const std::string& enemyId, bool partyWon,
                std::function<void(bool)> done)
{
    if (!untrusted::isValidId(partyId) || !untrusted::isValidId(enemyId)) {
        if (done) done(false);
        return;
    }
    // Shared by both answers, which may come in either order: the first stores its side and
    // leaves, the second finds both sides filled and does the rating.
    struct State {
        std::optional<Rank> side[2];
        bool broken = false;
    };
    auto st = std::make_shared<State>();
    // Held by the callbacks, so the client lives until both reads are answered and the writes can
    // go out.
    auto fb = db.shared_from_this();
    const std::string ids[2] = {partyId, enemyId};
    for (int i = 0; i < 2; ++i) {
        db.get("ranks/" + ids[i], "", [=](FirebaseAnswer& a) {
            if (a.failed) {
                st->broken = true;
                if (done) done(false);
                return;
            }
            st->side[i] = readRank(a.record());
            if (!st->side[0] || !st->side[1] || st->broken) return;
            for (int s = 0; s < 2; ++s) {
                // With partyWon false, side 0 gives false and side 1 gives true, so exactly one
                // side wins.
                bool won = (s == 0) == partyWon;
                // Both sides are rated from the ranks as read; using a new rank for the second
                // side would make the result depend on the order.
                RankWrite w = rateSide(*st->side[s], *st->side[1 - s], won);
                const std::string base = "ranks/" + (s == 0 ? partyId : enemyId);
                fb->put(base + "/rank", json(w.rank).dump());
                if (w.w) fb->put(base + "/w", json(*w.w).dump());
                if (w.l) fb->put(base + "/l", json(*w.l).dump());
            }
            // Comes once the writes are handed over, without waiting for their answers.
            if (done) done(true);
        });
    }
}

// p.login must be set. In done, an offer id means sold, nothing means the hero goes back to the
// caller, and an empty text means the outcome is unknown and the hero counts as sold.
void postOffer(Firebase& db, Player& p, const json& hero,
               std::function<void(std::optional<std::string>, const json&)> done)
{
    json& login = *p.login;
    if (!login.contains("roosterI")) login["roosterI"] = 1;
    std::optional<std::string> owner;
    // Without a valid online id the offer is posted ownerless, and a lost answer cannot be looked
    // up later.
    if (untrusted::isValidId(p.onlineId)) owner = p.onlineId;
    json offer = slaveOffer(hero, owner, nextHeroId(login));
    auto fb = db.shared_from_this();
    // The local id is the only mark to recognise the offer by if the answer with the push id is
    // lost.
    const int64_t id = offer["id"];
    db.post("slaves", offer.dump(), "", [=](FirebaseAnswer& a) {
        if (!a.failed) {
            auto sid = a.pushId();
            if (sid) a.timestamp("timestamp", true);
            return done(sid, offer);
        }
        // A server that answered with an error stored nothing; without an answer it may have.
        if (a.status >= 400 || !owner) return done(std::nullopt, offer);
        // The offer may have arrived although the answer did not: look before giving back.
        fb->get("slaves", ownerQuery(*owner), [=](FirebaseAnswer& b) {
            std::optional<std::string> found;
            if (!b.failed)
                for (auto& o : decodeKeyed(b.record(), "sid"))
                    if (untrusted::readInt(o, "id", 0, INT64_MAX) == id) found = o["sid"].get<std::string>();
            if (b.failed) {
                // Unknown either way: keep it marked sold so the hero never exists twice.
                return done(std::string(), offer);
            }
            done(found, offer);
        });
    });
}

void fetchOffers(Firebase& db, const KnownUnit& known, std::function<void(std::vector<json>, bool)> done)
{
    // Push ids sort by creation time, so the last twenty keys are the newest offers.
    db.get("slaves", "?orderBy=\"$key\"&limitToLast=20", [=](FirebaseAnswer& a) {
        if (a.failed) return done({}, true);
        std::vector<json> offers;
        for (auto& raw : decodeKeyed(a.record(), "sid")) {
            raw.erase("timestamp");
            if (auto o = checkOffer(raw, known)) offers.push_back(std::move(*o));
        }
        done(std::move(offers), false);
    });
}

// Returns true once both requests are handed over; neither outcome is awaited. Without a valid sid
// nothing is sent.
bool sendPurchase(Firebase& db, const json& offer)
{
    auto sid = untrusted::readId(offer, "sid");
    if (!sid) return false;
    db.remove("slaves/" + *sid);
    json sale = json::object();
    if (auto o = untrusted::readId(offer, "owner")) sale["owner"] = *o;
    sale["sid"] = *sid;
    // A level that is missing, fractional or outside 1 to 1000 is recorded as 1, so 1500 becomes
    // 1.
    sale["lvl"] = untrusted::readInt(offer, "lvl", 1, 1000).value_or(1);
    db.post("sales", sale.dump());
    return true;
}

void countOwn(Firebase& db, const std::string& ownerId, const std::string& node, std::function<void(std::optional<size_t>)> done)
{
    if (!untrusted::isValidId(ownerId)) return done(std::nullopt);
    db.get(node, ownerQuery(ownerId), [=](FirebaseAnswer& a) {
        if (a.failed) return done(std::nullopt);
        // Sale records already hold a sid, that of the sold offer, so their own entry name goes
        // under "key" instead.
        done(std::min<size_t>(20, decodeKeyed(a.record(), node == "sales" ? "key" : "sid").size()));
    });
}

bool dumpDatabase(Firebase& db, Files& files, const std::string& yyyymmdd, std::function<void(bool)> done)
{
    // Eight digits and nothing else, so the text cannot bring a path separator into the file name.
    if (yyyymmdd.size() != 8 || yyyymmdd.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::string name = "kv-arena." + yyyymmdd + ".json";
    if (files.docExists(name)) return false;
    // Only the pointer is captured, so files must outlive the request.
    Files* f = &files;
    // The empty reference asks for the root, and the body is written as received, without
    // decoding.
    db.get("", "", [f, name, done](FirebaseAnswer& a) {
        bool saved = !a.failed && f->writeDoc(name, a.body);
        if (done) done(saved);
    });
    return true;
}

} // namespace kv::arena
