/*
 * Turns heroes and teams into the records posted online, and turns records read from other players
 * back into bounded JSON that the battle code can use. Outgoing data goes through publicHeroCopy,
 * which arenaTeamRecord and slaveOffer build on, or through the slimmer cardEntry. Incoming data
 * goes through checkHero, which checkTeam and checkOffer call for whole heroes and checkCard for
 * one field; an empty result means the record must not be used. The rest is arithmetic on tickets,
 * ranks, experience and grants. Nothing is kept between calls: nextHeroId and grantEnslavement
 * write their counters into the login record passed in.
 */
#include "online/arenaRules.h"

#include "battles/rules/UnitCheck.h"
#include "core/Catalogues.h"
#include "online/Untrusted.h"
#include "town/CastleRules.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kv::arena {

namespace {

constexpr int64_t maxLevel = 1000;
constexpr double maxTraining = 1000;
constexpr size_t maxItems = 12;
constexpr size_t maxItemText = 64;

const char* const slotNames[3] = {"h1", "h2", "h3"};

// A missing key, a wrong type and a non-finite number all read as nothing, so each caller picks
// its own default. Numbers written as text are not converted.
std::optional<double> num(const json& j, const char* key)
{
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return std::nullopt;
    double v = it->get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// Null, empty text and "0" are neither zero nor false here, so slaveOffer keeps them.
bool zeroOrFalse(const json& v)
{
    return (v.is_boolean() && !v.get<bool>()) || (v.is_number() && v.get<double>() == 0);
}

// The fields a hero record holds (besides the derived combat figures the barrack recomputes).
const std::set<std::string>& heroFields()
{
    static const std::set<std::string> f = {
        "uid", "nick", "lvl", "hp", "slots", "addon", "addons", "hair", "hiredtime", "sparring", "shooting",
        "casting", "mining", "slave", "owner",
        // derived figures
        "hpmax", "dmg", "dmg_type", "magic_dmg", "armor", "resist", "dodge", "reload", "spells", "healing",
        "range", "dmg_crit_c", "dmg_crit_v", "vamp", "block", "finisher", "stun_c", "stun_v", "poison_power",
        "armorreducion", "shield", "hp_party", "dmg_party", "armor_party", "range_party", "partyI", "partyL",
        "exp", "s", "r", "dmgadd"};
    return f;
}

// An item record from another player: flat, numbers finite, texts cleaned and short.
std::optional<json> checkItem(const json& raw)
{
    if (!raw.is_object()) return std::nullopt;
    json out = json::object();
    for (auto it = raw.begin(); it != raw.end(); ++it) {
        const std::string& k = it.key();
        if (!untrusted::isValidId(k)) continue;
        const json& v = it.value();
        if (v.is_number()) {
            double d = v.get<double>();
            // Goes through double, so an integer 5 is stored as 5.0; a value of 3e7 is cut to 1e7
            // instead of costing the whole item.
            if (std::isfinite(d)) out[k] = std::clamp(d, -1e7, 1e7);
        } else if (v.is_boolean()) {
            out[k] = v;
        } else if (v.is_string()) {
            std::string t = untrusted::cleanText(v.get_ref<const std::string&>(), maxItemText);
            // Objects, arrays and nulls match none of the branches, which is what keeps the item
            // flat.
            if (!t.empty()) out[k] = t;
        }
    }
    // The id is tested in the cleaned copy, so the text that passes is the text that is stored. A
    // missing or numeric id rejects the whole item, while any other bad field is just left out.
    if (!out.contains("id") || !out["id"].is_string() || !untrusted::isValidId(out["id"].get<std::string>()))
        return std::nullopt;
    return out;
}

} // namespace

json publicHeroCopy(const json& hero)
{
    // Anything but an object becomes an empty object, because erasing by key throws on other JSON
    // types.
    json copy = hero.is_object() ? hero : json::object();
    for (const auto& f : exludeEtags()) copy.erase(f);
    // The tags are suffixes: every activity name is joined with every tag, and the resulting field
    // is removed if present.
    for (const auto& a : castle::activities())
        for (const auto& s : exludeAtags()) copy.erase(a + s);
    return copy;
}

json cardEntry(const json& hero)
{
    json e = json::object();
    if (hero.contains("uid")) e["uid"] = hero["uid"];
    if (hero.contains("hair")) e["hair"] = hero["hair"];
    e["lvl"] = num(hero, "lvl").value_or(1);
    for (const auto& a : castle::activities())
        if (auto v = num(hero, a.c_str()); v && *v > 0) e[a] = *v;
    return e;
}

json arenaCard(const TeamView& team)
{
    json c = json::object();
    // An unset member leaves its slot out of the card, and checkCard rejects a card that lacks a
    // slot.
    for (int i = 0; i < 3; ++i)
        if (team.h[i]) c[slotNames[i]] = cardEntry(*team.h[i]);
    c["nick"] = team.nick;
    c["clvl"] = team.clvl;
    return c;
}

json arenaTeamRecord(const TeamView& team)
{
    json c = json::object();
    for (int i = 0; i < 3; ++i)
        if (team.h[i]) c[slotNames[i]] = publicHeroCopy(*team.h[i]);
    c["nick"] = team.nick;
    c["clvl"] = team.clvl;
    return c;
}

json slaveOffer(const json& hero, const std::optional<std::string>& owner, int64_t id)
{
    json o = publicHeroCopy(hero);
    // erase returns the following iterator, so the loop steps forward only when it kept the field.
    // This pass has to come before `slave`, `owner` and `id` are written, or an id of 0 would be
    // stripped again. A hero with hp 0 loses its hp here; checkOffer puts it back.
    for (auto it = o.begin(); it != o.end();) {
        if (zeroOrFalse(it.value()))
            it = o.erase(it);
        else
            ++it;
    }
    o["slave"] = true;
    // Without this an owner copied from the hero would stay in the offer when the caller passes
    // none.
    o.erase("owner");
    if (owner) o["owner"] = *owner;
    o["id"] = id;
    return o;
}

int64_t nextHeroId(json& login)
{
    // Indexing creates a null entry when the counter is missing; null is no number, so the first
    // call returns 1 and stores 2.
    json& c = login["roosterI"];
    int64_t n = 1;
    if (c.is_number()) {
        double d = c.get<double>();
        // Below 9e15 a double still holds whole numbers exactly and the cast cannot overflow. A
        // stored 7.9 gives id 7 and leaves 8; a counter outside the range starts again at 1.
        if (std::isfinite(d) && d >= 1 && d < 9e15) n = static_cast<int64_t>(std::floor(d));
    }
    c = n + 1;
    return n;
}

std::vector<json> decodeKeyed(const std::optional<json>& answer, const std::string& keyField)
{
    std::vector<json> out;
    if (!answer || !answer->is_object()) return out;
    std::vector<std::string> keys;
    for (auto it = answer->begin(); it != answer->end(); ++it)
        if (it.value().is_object() && untrusted::isValidId(it.key())) keys.push_back(it.key());
    // The order is by bytes, so "10" comes before "9".
    std::sort(keys.begin(), keys.end());
    for (const auto& k : keys) {
        json e = (*answer)[k];
        // Overwrites a field of the same name, so the database key wins over whatever the record
        // claims about itself.
        e[keyField] = k;
        out.push_back(std::move(e));
    }
    return out;
}

// Works on a full copy of the record and repairs it in place, so a field that fails its check has
// to be erased explicitly or the raw value would stay. Only a non-object, a bad uid or an unknown
// unit rejects the hero; other faults are replaced or dropped.
std::optional<json> checkHero(const json& raw, const KnownUnit& knownUnit)
{
    if (!raw.is_object()) return std::nullopt;
    auto uid = untrusted::readId(raw, "uid");
    // An empty knownUnit skips the catalogue test, which checkCard relies on.
    if (!uid || (knownUnit && !knownUnit(*uid))) return std::nullopt;
    json h = raw;
    h["uid"] = *uid;
    if (auto nick = untrusted::readText(raw, "nick", maxNickChars))
        h["nick"] = *nick;
    else
        h.erase("nick");
    h["lvl"] = untrusted::readInt(raw, "lvl", 1, maxLevel).value_or(1);
    for (const auto& a : castle::activities()) {
        if (auto v = untrusted::readNumber(raw, a, 0, maxTraining))
            h[a] = std::floor(*v);
        else
            h.erase(a);
    }
    if (auto s = untrusted::readBool(raw, "slave")) h["slave"] = *s; else h.erase("slave");
    if (auto o = untrusted::readId(raw, "owner")) h["owner"] = *o; else h.erase("owner");
    // Keeps the first four finite numbers, clamped to 0..16777215. Unusable entries are skipped
    // and later ones move up; if none is left, the field goes.
    if (const json* hair = raw.contains("hair") ? &raw["hair"] : nullptr) {
        json kept = json::array();
        if (hair->is_array())
            for (const json& v : *hair)
                if (v.is_number() && std::isfinite(v.get<double>()) && kept.size() < 4)
                    kept.push_back(std::clamp(v.get<double>(), 0.0, 16777215.0));
        if (kept.empty()) h.erase("hair"); else h["hair"] = kept;
    }
    json slots = json::array();
    if (raw.contains("slots") && raw["slots"].is_array())
        for (const json& it : raw["slots"])
            if (slots.size() < maxItems) {
                if (auto item = checkItem(it)) slots.push_back(*item);
            }
    h["slots"] = slots;
    // Everything the engine reads: finite, within range, known spells.
    battle::checkHeroCopy(h, *uid, {});
    // Both helpers touch only numbers that are present; a missing field is not created.
    auto clampMin = [&](const char* f, double lo) {
        if (h.contains(f) && h[f].is_number() && h[f].get<double>() < lo) h[f] = lo;
    };
    auto clampMax = [&](const char* f, double hi) {
        if (h.contains(f) && h[f].is_number() && h[f].get<double>() > hi) h[f] = hi;
    };
    // Armour, resist and dodge of -100 or less would turn damage formulas upside down.
    clampMin("armor", -99);
    clampMin("resist", -99);
    clampMin("dodge", -99);
    clampMax("dodge", 100);
    clampMax("dmg_crit_c", 100);
    clampMax("stun_c", 100);
    clampMax("block", 100);
    clampMin("dmg_crit_c", 0);
    // hpmax has to be settled before hp, because it is the upper bound of the next clamp, and
    // std::clamp needs a bound that is not below 0. With hpmax 0 and hp 50, both end as 1.
    if (auto hm = num(h, "hpmax"); !hm || *hm < 1) h["hpmax"] = 1;
    if (auto hp = num(h, "hp")) h["hp"] = std::clamp(*hp, 0.0, h["hpmax"].get<double>());
    // Last sweep over whatever fields the record brought: arrays outside the four known lists,
    // nested objects and texts over 64 bytes are removed.
    for (auto it = h.begin(); it != h.end();) {
        static const std::set<std::string> lists = {"slots", "hair", "spells", "addons"};
        if (it.value().is_array() && !lists.count(it.key())) {
            it = h.erase(it);
            continue;
        }
        // The result is an array whatever type arrives: iterating a lone string yields that string
        // once, and a number leaves an empty list.
        if (it.key() == "addons") {
            json kept = json::array();
            for (const json& a : it.value())
                if (a.is_string() && a.get_ref<const std::string&>().size() <= 64 && kept.size() < 8)
                    kept.push_back(untrusted::cleanText(a.get_ref<const std::string&>(), 64));
            it.value() = kept;
        }
        if (it.value().is_object() || (it.value().is_string() && it.value().get_ref<const std::string&>().size() > 64))
            it = h.erase(it);
        else
            ++it;
    }
    return h;
}

std::optional<json> checkCard(const json& raw, const KnownUnit& knownUnit)
{
    if (!raw.is_object()) return std::nullopt;
    // Unlike checkHero this starts from an empty object, so a field not written below cannot get
    // through.
    json c = json::object();
    for (const char* s : slotNames) {
        if (!raw.contains(s) || !raw[s].is_object()) return std::nullopt;
        const json& m = raw[s];
        auto uid = untrusted::readId(m, "uid");
        if (!uid || (knownUnit && !knownUnit(*uid))) return std::nullopt;
        json e = json::object();
        e["uid"] = *uid;
        e["lvl"] = untrusted::readInt(m, "lvl", 1, maxLevel).value_or(1);
        for (const auto& a : castle::activities())
            if (auto v = untrusted::readNumber(m, a, 0, maxTraining); v && *v > 0) e[a] = std::floor(*v);
        // Borrows checkHero for its hair rules alone, on a record of two fields. The unit was
        // tested above, hence the empty KnownUnit; a missing hair is passed as null and comes back
        // erased.
        if (auto h = checkHero(json{{"uid", *uid}, {"hair", m.value("hair", json())}}, {}); h && h->contains("hair"))
            e["hair"] = (*h)["hair"];
        if (auto sl = untrusted::readBool(m, "slave"); sl && *sl) e["slave"] = true;
        c[s] = e;
    }
    c["nick"] = untrusted::readText(raw, "nick", maxNickChars).value_or("Member");
    c["clvl"] = untrusted::readInt(raw, "clvl", 1, maxLevel).value_or(1);
    // The uid is optional here, but drawOpponent passes over a card that has none.
    if (auto u = untrusted::readId(raw, "uid")) c["uid"] = *u;
    return c;
}

std::optional<json> checkTeam(const json& raw, const KnownUnit& knownUnit)
{
    if (!raw.is_object()) return std::nullopt;
    json t = json::object();
    for (const char* s : slotNames) {
        // Indexing a const object with a missing key is undefined in the JSON library, so this
        // test must come first.
        if (!raw.contains(s)) return std::nullopt;
        auto h = checkHero(raw[s], knownUnit);
        if (!h) return std::nullopt;
        t[s] = *h;
    }
    t["nick"] = untrusted::readText(raw, "nick", maxNickChars).value_or("Member");
    t["clvl"] = untrusted::readInt(raw, "clvl", 1, maxLevel).value_or(1);
    if (auto u = untrusted::readId(raw, "uid")) t["uid"] = *u;
    return t;
}

std::optional<json> checkOffer(const json& raw, const KnownUnit& knownUnit)
{
    auto sid = untrusted::readId(raw, "sid");
    if (!sid) return std::nullopt;
    // A level outside the catalogue's range would make a price no one can check.
    if (!untrusted::readInt(raw, "lvl", 1, 100)) return std::nullopt;
    json fixed = raw;
    // slaveOffer strips fields that are 0, so a missing hp stands for 0.
    if (!fixed.contains("hp")) fixed["hp"] = 0;
    auto h = checkHero(fixed, knownUnit);
    if (!h) return std::nullopt;
    (*h)["sid"] = *sid;
    (*h)["slave"] = true;
    return h;
}

// Copies by whitelist, so the offer's `sid` and `id` do not reach the hero. The "rest" state set
// here is the one teamRested asks for.
json boughtHero(const json& offer)
{
    json h = json::object();
    for (auto it = offer.begin(); it != offer.end(); ++it)
        if (heroFields().count(it.key())) h[it.key()] = it.value();
    h["slave"] = true;
    h["act"] = "rest";
    if (!h.contains("hp")) h["hp"] = 0;
    if (!h.contains("slots")) h["slots"] = json::array();
    return h;
}

// With 2 tickets, timer 1000 and now 5000, the timer steps to 2800 and 4600, giving 4 tickets, 2
// of them added. 400 seconds of the next period have passed, so 1400 are left.
Refill refillTickets(double tickets, std::optional<double> timer, double now)
{
    Refill r;
    r.tickets = tickets;
    // The first build fills the stock up to the cap; a stock already above it is kept and counts
    // as 0 added.
    if (!timer || !std::isfinite(*timer)) {
        r.timer = now;
        r.tickets = std::max(tickets, ticketCap);
        r.added = static_cast<int>(r.tickets - tickets);
        return r;
    }
    // A timer ahead of the clock is pulled back, so the wait cannot exceed one period.
    r.timer = std::min(*timer, now);
    // The comparison is strict: exactly one period after the timer no ticket is added yet, and
    // left is 0.
    while (now > r.timer + ticketPeriod && r.tickets < ticketCap) {
        r.timer += ticketPeriod;
        r.tickets += 1;
        ++r.added;
    }
    // At the cap the timer follows the clock, so time spent with a full stock earns nothing once a
    // ticket is used.
    if (r.tickets < ticketCap)
        r.left = ticketPeriod - (now - r.timer);
    else
        r.timer = now;
    return r;
}

std::string countdownText(double seconds)
{
    // Negative time shows as 00:00, fractions are cut and minutes stop at 99: 1399.6 gives 23:19.
    long s = static_cast<long>(std::max(0.0, std::floor(seconds)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld", std::min(s / 60, 99L), s % 60);
    return buf;
}

std::optional<json> drawOpponent(std::vector<json> cards, const std::string& ownId, const std::string& avoidId,
                                 const Shuffle& shuffle)
{
    std::vector<json> left;
    for (auto& c : cards) {
        // The cards must be objects with a text uid or none, since value() throws on other types.
        // The vector was passed by value, so moving cards out leaves the caller's list alone.
        std::string uid = c.value("uid", std::string());
        if (uid.empty() || uid == ownId || (!avoidId.empty() && uid == avoidId)) continue;
        left.push_back(std::move(c));
    }
    if (left.empty()) return std::nullopt;
    // With an empty shuffle the first remaining card in input order is drawn.
    if (shuffle) {
        shuffle(left);
        shuffle(left);
    }
    return left.front();
}

Rank readRank(const std::optional<json>& record)
{
    Rank r;
    if (!record || !record->is_object()) return r;
    r.rank = untrusted::readInt(*record, "rank", -1000000, 1000000).value_or(1000);
    // Read in a wide range and clamped afterwards, so a stored league of 9 becomes 6 instead of
    // falling back to 1.
    if (auto lg = untrusted::readInt(*record, "league", -1000000, 1000000))
        r.league = static_cast<int>(std::clamp<int64_t>(*lg, 1, 6));
    r.w = untrusted::readInt(*record, "w", 0, 1000000000).value_or(0);
    r.l = untrusted::readInt(*record, "l", 0, 1000000000).value_or(0);
    return r;
}

int kFactor(int league)
{
    static const int k[6] = {25, 19, 14, 10, 7, 5};
    return k[std::clamp(league, 1, 6) - 1];
}

double expectedScore(int64_t own, int64_t other)
{
    // The Elo expectation doubled, so both sides add up to 2. A side 400 points behind expects 2 /
    // 11, about 0.18, and its opponent about 1.82.
    return 2.0 / (1.0 + std::pow(10.0, static_cast<double>(other - own) / 400.0));
}

RankWrite rateSide(const Rank& own, const Rank& other, bool won)
{
    RankWrite w;
    double e = expectedScore(own.rank, other.rank);
    // At equal ranks of 1000 in league 1, a win gives 1000 + 25 * (2 - 1) = 1025 and a loss 975.
    // floor rounds down either way: losing to a rank of 1400 gives 995.45, stored as 995.
    double next = std::floor(static_cast<double>(own.rank) + kFactor(own.league) * ((won ? 2.0 : 0.0) - e));
    w.rank = static_cast<int64_t>(std::clamp(next, -1e6, 1e6));
    // Only the counter that changed is set; the other stays empty.
    if (won) w.w = own.w + 1; else w.l = own.l + 1;
    return w;
}

bool teamRested(const json* const members[3])
{
    for (int i = 0; i < 3; ++i) {
        // A missing member or an unreadable state counts as not rested, so doubt blocks the fight.
        if (!members[i] || !members[i]->is_object()) return false;
        auto it = members[i]->find("act");
        if (it == members[i]->end() || !it->is_string() || it->get<std::string>() != "rest") return false;
    }
    return true;
}

json arenaBattleRecord(const json& party, json enemy, const std::function<int64_t(int64_t, int64_t)>& draw)
{
    // enemy is the function's own copy, so filling up health does not alter the caller's record. A
    // member without a readable hpmax gets 1.
    for (const char* s : slotNames)
        if (enemy.contains(s) && enemy[s].is_object()) enemy[s]["hp"] = num(enemy[s], "hpmax").value_or(1);
    json r = json::object();
    r["party"] = party;
    r["enemy"] = std::move(enemy);
    r["state"] = "loading";
    r["p"] = 100;
    // The clamp keeps the reward in 1..3 whatever draw returns. Diamonds are drawn before honor,
    // which matters for a seeded draw.
    r["diamonds"] = std::clamp<int64_t>(draw(1, 3), 1, 3);
    r["honor"] = std::clamp<int64_t>(draw(1, 3), 1, 3);
    r["loot"] = json::array();
    return r;
}

double arenaXpGain(double xp, double expBonus)
{
    if (!std::isfinite(xp) || !std::isfinite(expBonus) || xp <= 0) return 0;
    // An xp of 10 with a 25 percent bonus gives 125 tenths, so 12.5; 3.33 without bonus gives 33.3
    // tenths, rounded up to 3.4. The tiny subtraction stops floating-point noise just above a
    // whole tenth from adding another one.
    return std::ceil(xp * (100 + std::max(-100.0, expBonus)) / 10 - 1e-9) / 10;
}

// enslavedLvl is the highest castle level already paid for. Level 4 on the first call returns 4,
// level 6 later returns 2, and a repeat returns 0, so the caller has to credit the result at once.
// If the castle level drops, the mark stays and nothing is granted twice.
double grantEnslavement(json& login)
{
    double clvl = 1;
    if (auto c = num(login, "castle_lvl"); c && *c >= 1) clvl = std::floor(*c);
    auto given = num(login, "enslavedLvl");
    double add = 0;
    if (!given)
        add = clvl;
    else if (*given < clvl)
        add = clvl - std::max(0.0, *given);
    if (!given || *given < clvl) login["enslavedLvl"] = clvl;
    return add;
}

} // namespace kv::arena
