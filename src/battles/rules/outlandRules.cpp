/*
 * Keeps the player's expeditions inside the login JSON: trips in `outlands`, boss hit points in
 * `quests`, and pet progress in `petparts` and `pets`. The fixed tables of zones() and petsData()
 * supply enemies, rewards and pet bonuses. A trip goes from sentParty through completeExpedition
 * to collectExpedition, and a ticket or diamond rush can cut the wait short. Materials and
 * counters are reached through the Services callbacks, which may be unset.
 */
#include "battles/rules/outlandRules.h"

#include "battles/rules/RulesJson.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kv::outland {

namespace {

// Loot is an object of pet name to number of parts, the shape that zonePets and collectExpedition
// iterate over. `dmgadd` is written only when above 0, so its absence means no such attribute for
// the enemy.
json zoneQuest(const char* tag, const char* ico, const char* pet, double diamonds, double hp, double dmgadd)
{
    json attrs = json::object();
    if (dmgadd > 0) attrs["dmgadd"] = dmgadd;
    return {{"tag", tag},
            {"ico", ico},
            {"loot", {{pet, giftParts}}},
            {"diamonds", diamonds},
            {"time", outland_time},
            {"enemies", json::array({{{"uid", ico}, {"base", base_unit}, {"attrs", attrs}, {"hp", hp}}})}};
}

// The texts stand in level order, since petString reads the one at level minus 1.
json pet(const char* group, std::array<const char*, 5> prms)
{
    json list = json::array();
    for (const char* p : prms) list.push_back(p);
    return {{"group", group}, {"prms", list}};
}

// A missing or wrongly typed value is replaced by an empty array, so the caller never gets null;
// whatever stood there before is lost.
json* listOf(json& login, const char* key)
{
    json* v = battle::field(login, key);
    if (!v || !v->is_array()) {
        login[key] = json::array();
        v = &login[key];
    }
    return v;
}

json* objectOf(json& login, const char* key)
{
    json* v = battle::field(login, key);
    if (!v || !v->is_object()) {
        login[key] = json::object();
        v = &login[key];
    }
    return v;
}

void stat(const Services& s, const std::string& key)
{
    if (s.addStat) s.addStat(key, 1);
}

// Without a getMat callback the balance reads as 0, so every ticket check fails.
double mat(const Services& s, const std::string& id) { return s.getMat ? s.getMat(id) : 0; }

// Unlike battle::text, this keeps a missing text apart from an empty one. The date checks below
// depend on that difference.
std::optional<std::string> text(const json& j, const char* key)
{
    const json* v = battle::field(j, key);
    if (v && v->is_string()) return v->get<std::string>();
    return std::nullopt;
}

} // namespace

// Built once on the first call and then shared, so pointers into it stay valid while the program
// runs. The quest order also sets the order of pets in zonePets and ownedPets. A quest's tag can
// differ from its enemy's id: "elf_evil" and "elf_evil_strong" share one enemy but need separate
// boss records.
const json& zones()
{
    static const json z = json::array({
        {{"tag", "halloween"},
         {"quests", json::array({zoneQuest("vampire_old", "vampire", "rabbit", 1, 8000, 0),
                                 zoneQuest("vampire_yellow", "vampire_yellow", "sheep", 2, 10000, 0),
                                 zoneQuest("vampire_violet", "vampire_violet", "fox", 3, 15000, 0),
                                 zoneQuest("vampire_red", "vampire_red", "ram", 4, 20000, 2),
                                 zoneQuest("undead_master", "mag_black", "skelet_spider", 5, 30000, 3)})}},
        {{"tag", "northpole"},
         {"quests", json::array({zoneQuest("elf_evil", "elf_evil", "reindeer", 1, 8000, 0),
                                 zoneQuest("highelf_ice", "highelf_ice", "seal", 2, 10000, 0),
                                 zoneQuest("highelf_evil", "highelf_evil", "snowman", 3, 15000, 2),
                                 zoneQuest("elf_evil_strong", "elf_evil", "gull", 4, 20000, 2),
                                 zoneQuest("highelf_ice_strong", "highelf_ice", "rabbitsanta", 5, 30000, 3),
                                 zoneQuest("highelf_evil_strong", "highelf_evil", "penguin", 6, 50000, 4)})}},
    });
    return z;
}

// A JSON object iterates in key order, not in the order written here, which is why ownedPets sorts
// its result again through zones().
const json& petsData()
{
    static const json p = {
        {"rabbit", pet("halloween", {"s:1", "s:2", "s:3,exp:1", "s:4,exp:3", "s:5,exp:5"})},
        {"sheep", pet("halloween", {"resist:1", "resist:2", "resist:3,magic_dmg:1", "resist:4,magic_dmg:2",
                                    "resist:5,magic_dmg:3"})},
        {"fox", pet("halloween", {"dmg_crit_c:1", "dmg_crit_c:2", "dmg_crit_c:3,dmg_crit_v:5",
                                  "dmg_crit_c:4,dmg_crit_v:10", "dmg_crit_c:5,dmg_crit_v:15"})},
        {"ram", pet("halloween", {"armor:6", "armor:7", "armor:8,block:1", "armor:9,block:2", "armor:10,block:3"})},
        {"skelet_spider", pet("halloween", {"vamp:1", "vamp:2", "vamp:3,dmg:3", "vamp:4,dmg:5", "vamp:5,dmg:10"})},
        {"seal", pet("northpole", {"value_crafters:5", "value_crafters:10", "value_crafters:15,value_weaponsmith:5",
                                   "value_crafters:20,value_weaponsmith:10",
                                   "value_crafters:25,value_weaponsmith:25"})},
        {"snowman", pet("northpole", {"value_crafters:5", "value_crafters:10", "value_crafters:15,value_carpenter:5",
                                      "value_crafters:20,value_carpenter:10", "value_crafters:25,value_carpenter:25"})},
        {"reindeer", pet("northpole", {"value_crafters:5", "value_crafters:10", "value_crafters:15,value_blacksmith:5",
                                       "value_crafters:20,value_blacksmith:10",
                                       "value_crafters:25,value_blacksmith:25"})},
        {"rabbitsanta", pet("northpole", {"value_crafters:5", "value_crafters:10", "value_crafters:15,value_manager:5",
                                          "value_crafters:20,value_manager:10", "value_crafters:25,value_manager:25"})},
        {"penguin", pet("northpole", {"finisher:1", "finisher:3", "finisher:5,dmg_crit_v:3",
                                      "finisher:10,dmg_crit_v:5", "finisher:15,dmg_crit_v:15"})},
        {"gull", pet("northpole", {"dodge:1", "dodge:2", "dodge:3,s:1", "dodge:4,s:2", "dodge:5,s:3"})},
    };
    return p;
}

const json& outlandOverride()
{
    static const json o = {{"vamp", 0}, {"healing", 0}, {"regen", 0}, {"dmgadd", 1}, {"armor", 100}, {"resist", 100}};
    return o;
}

const json* findZone(const std::string& zone)
{
    for (const json& z : zones())
        if (z["tag"] == zone) return &z;
    return nullptr;
}

// Null for an unknown zone and also for a quest that belongs to another zone.
const json* findZoneQuest(const std::string& zone, const std::string& quest)
{
    const json* z = findZone(zone);
    if (!z) return nullptr;
    for (const json& q : (*z)["quests"])
        if (q["tag"] == quest) return &q;
    return nullptr;
}

bool isPet(const std::string& pet) { return petsData().contains(pet); }

std::vector<std::string> zonePets(const std::string& zone)
{
    // The order of the zone's quests, whose loot names each pet once.
    std::vector<std::string> out;
    if (const json* z = findZone(zone))
        for (const json& q : (*z)["quests"])
            for (auto it = q["loot"].begin(); it != q["loot"].end(); ++it) out.push_back(it.key());
    return out;
}

std::string ticketsId(const std::string& zone) { return "tickets_" + zone; }

void addPetParts(json& login, const std::string& pet, double amount)
{
    // The library writes NaN and infinity to JSON text as null, so letting one in would lose the
    // stored count on the next load.
    if (!isPet(pet) || !std::isfinite(amount)) return;
    json* parts = objectOf(login, "petparts");
    (*parts)[pet] = battle::number(*parts, pet, 0) + amount;
}

// Reading creates `petparts` when it is missing, which is why login is not const here.
// removePetParts relies on this when it indexes the object directly.
double getPetParts(json& login, const std::string& pet)
{
    json* parts = objectOf(login, "petparts");
    return std::max(0.0, battle::number(*parts, pet, 0));
}

bool removePetParts(json& login, const std::string& pet, double amount)
{
    if (!std::isfinite(amount) || amount < 0) return false;
    const double have = getPetParts(login, pet);
    if (amount > have) return false;
    // Taking the last part leaves an entry of 0, so the pet still counts as owned in ownedPets.
    login["petparts"][pet] = have - amount;
    return true;
}

// A stored fraction is cut down and the result held between 0 and maxPetLvl, so a stored 2.7 reads
// as level 2. Other code can use the level as an index only because of this.
double getPetLvl(json& login, const std::string& pet)
{
    json* pets = objectOf(login, "pets");
    const double lvl = std::floor(battle::number(*pets, pet, 0));
    return std::clamp(lvl, 0.0, static_cast<double>(maxPetLvl));
}

void addPetLvl(json& login, const std::string& pet)
{
    if (!isPet(pet)) return;
    const double lvl = getPetLvl(login, pet);
    // getPetLvl has just made sure that `pets` is an object. At the top level the value stays
    // where it is.
    login["pets"][pet] = std::min(lvl + 1, static_cast<double>(maxPetLvl));
}

std::optional<double> partsNeed(double lvl)
{
    // Written as a negated comparison so that NaN is refused too, before the cast to an index.
    // Entry 0 of parts_need is the price of going from level 0 to level 1.
    if (!(lvl >= 0) || lvl >= maxPetLvl) return std::nullopt;
    return parts_need[static_cast<size_t>(lvl)];
}

// Level 0 has no text. The rabbit at level 3 reads place 2 of its list and gives "s:3,exp:1".
std::optional<std::string> petString(const std::string& pet, double lvl)
{
    if (!isPet(pet) || !(lvl >= 1) || lvl > maxPetLvl) return std::nullopt;
    return petsData()[pet]["prms"][static_cast<size_t>(lvl) - 1].get<std::string>();
}

std::vector<std::string> ownedPets(const json& login)
{
    std::vector<std::string> out;
    const json* parts = battle::field(login, "petparts");
    if (!parts || !parts->is_object()) return out;
    // Having the key in `petparts` is enough to own a pet, even with 0 parts. Going through the
    // catalogue leaves out unknown keys.
    for (auto it = petsData().begin(); it != petsData().end(); ++it)
        if (parts->contains(it.key())) out.push_back(it.key());
    // Catalogue order: zone by zone, each zone's pets in the order of its quests.
    std::vector<std::string> ordered;
    for (const json& z : zones())
        for (const std::string& p : zonePets(z["tag"].get<std::string>()))
            if (std::find(out.begin(), out.end(), p) != out.end()) ordered.push_back(p);
    return ordered;
}

PetRow petRow(json& login, const std::string& pet)
{
    PetRow r;
    r.lvl = getPetLvl(login, pet);
    r.parts = getPetParts(login, pet);
    // Empty at the top level, which also makes canUpgrade false.
    r.need = partsNeed(r.lvl);
    r.canUpgrade = r.need && r.parts >= *r.need;
    return r;
}

bool upgradePet(json& login, const std::string& pet)
{
    const PetRow r = petRow(login, pet);
    // The parts are taken before the level rises, and a refusal changes neither. Parts beyond the
    // need stay for the next level.
    if (!r.canUpgrade || !removePetParts(login, pet, *r.need)) return false;
    addPetLvl(login, pet);
    return true;
}

// Finds the boss record under the trip's `oid`, or creates it with every enemy at full hit points.
// An existing record is returned as it stands, so its hit points carry over between trips until
// zoneReset erases it. Gives null without an `oid`, for an unknown zone quest, or when `quests` is
// not an object.
json* getOutlandEntry(json& login, const json& rec)
{
    const auto oid = text(rec, "oid");
    if (!oid) return nullptr;
    json* quests = battle::field(login, "quests");
    if (!quests || !quests->is_object()) return nullptr;
    if (json* e = battle::field(*quests, *oid); e && e->is_object()) return e;
    const json* q = findZoneQuest(text(rec, "zone").value_or(""), text(rec, "quest").value_or(""));
    if (!q) return nullptr;
    json enemies = json::array();
    for (const json& en : (*q)["enemies"]) enemies.push_back({{"hp", en["hp"]}, {"hpmax", en["hp"]}});
    (*quests)[*oid] = {{"tryes", 0}, {"enemies", enemies}};
    return &(*quests)[*oid];
}

const json* bossEntry(const json& login, const std::string& zone, const std::string& quest)
{
    const json* quests = battle::field(login, "quests");
    // The key must be built just as sentParty builds `oid`, for example "halloweenvampire_old".
    // Unlike getOutlandEntry, this never creates a record.
    const json* e = quests ? battle::field(*quests, zone + quest) : nullptr;
    return e && e->is_object() ? e : nullptr;
}

BossHp bossHp(const json& entry)
{
    BossHp b;
    const json* enemies = battle::field(entry, "enemies");
    if (!enemies || !enemies->is_array()) return b;
    for (const json& e : *enemies) {
        // Each enemy is held at 0 on its own, so one with negative hit points cannot lower the sum
        // of the others.
        b.remaining += std::max(0.0, battle::number(e, "hp", 0));
        b.max += std::max(0.0, battle::number(e, "hpmax", 0));
    }
    return b;
}

// The pointer leads into the `outlands` array, so adding or removing a trip can invalidate it.
json* getSaveObj(json& login, int64_t id)
{
    json* outlands = battle::field(login, "outlands");
    if (!outlands || !outlands->is_array()) return nullptr;
    for (json& r : *outlands)
        if (auto v = battle::number(r, "id"); v && static_cast<int64_t>(*v) == id) return &r;
    return nullptr;
}

// Ids run from 1 to maxExpeditionId and then start again at 1, skipping those of listed trips.
// With 4 as the last id and 5 still listed, the result is 6.
int64_t nextExpeditionId(json& login)
{
    std::set<int64_t> used;
    if (const json* outlands = battle::field(login, "outlands"); outlands && outlands->is_array())
        for (const json& r : *outlands)
            if (auto v = battle::number(r, "id")) used.insert(static_cast<int64_t>(*v));
    auto last = battle::number(login, "outlandsI");
    // A missing, negative or too large counter restarts at 0, so 1 is tried first.
    int64_t id = last && *last >= 0 && *last <= maxExpeditionId ? static_cast<int64_t>(*last) : 0;
    // At most one lap: with every id listed the plain next id is taken.
    for (int64_t n = 0; n < maxExpeditionId; ++n) {
        id = id + 1 > maxExpeditionId ? 1 : id + 1;
        if (!used.count(id)) break;
    }
    login["outlandsI"] = id;
    return id;
}

json& sentParty(json& login, const std::vector<json*>& party, const json& zoneQuest, const json& zone, int64_t now, const Services& s)
{
    // Both containers are prepared first because getOutlandEntry does not create `quests`. This
    // pointer survives the keys added to login later on, since the library keeps object members in
    // a std::map by default.
    json* outlands = listOf(login, "outlands");
    objectOf(login, "quests");
    const int64_t id = nextExpeditionId(login);
    const std::string qtag = text(zoneQuest, "tag").value_or("");
    const std::string ztag = text(zone, "tag").value_or("");
    const double time = battle::number(zoneQuest, "time", outland_time);
    json rec = {{"quest", qtag},
                {"zone", ztag},
                {"id", id},
                {"oid", ztag + qtag},
                {"log", json::array()},
                {"state", "walking"},
                {"lvl", 1},
                {"p", 0},
                {"time", time},
                {"stime", now},
                {"ftime", static_cast<double>(now) + time}};
    stat(s, ztag + "_sent");
    // The try is counted when the party leaves, whatever the outcome. For a first trip this call
    // also creates the boss record, which needs `oid`, `zone` and `quest` already set in rec.
    if (json* entry = getOutlandEntry(login, rec)) (*entry)["tryes"] = battle::number(*entry, "tryes", 0) + 1;
    // Counts only the heroes really placed, so a null entry leaves no gap in the positions.
    int placed = 0;
    for (json* hero : party) {
        if (!hero || !hero->is_object()) continue;
        (*hero)["act"] = "outland";
        (*hero)["quest"] = qtag;
        (*hero)["zone"] = ztag;
        (*hero)["questId"] = id;
        (*hero)["qposition"] = placed++;
    }
    // The returned reference holds only until `outlands` changes in size.
    outlands->push_back(std::move(rec));
    return outlands->back();
}

bool applyDailyTickets(json& login, const std::string& zone, const Services& s)
{
    const auto day = text(login, "ordinalDate");
    // No server day yet: the refill waits for it.
    if (!day) return false;
    const std::string key = ticketsId(zone) + "_date";
    if (text(login, key.c_str()) == day) return false;
    // The day is noted even when no refill is needed, so tickets spent later that day are not
    // replaced before the next one.
    login[key] = *day;
    const double have = mat(s, ticketsId(zone));
    if (have >= dailyTickets) return false;
    // Tops the balance up to dailyTickets instead of adding that many.
    if (s.addMat) s.addMat(ticketsId(zone), dailyTickets - have);
    return true;
}

bool giftDue(const json& login, const std::string& zone)
{
    const auto day = text(login, "ordinalDate");
    // Without a server day no gift is due. A zone whose gift was never taken has no date, which
    // differs from any day, so its first gift is due at once.
    return day && text(login, (ticketsId(zone) + "_gift").c_str()) != day;
}

bool takeGift(json& login, const std::string& zone, const std::string& pet, const Services& s)
{
    // Every test comes before the first write. isPet must precede the group lookup, because
    // indexing a const JSON object with a missing key is undefined.
    if (!giftDue(login, zone) || !isPet(pet) || petsData()[pet]["group"] != zone) return false;
    addPetParts(login, pet, giftParts);
    // Noting the day makes giftDue false until the server day changes. The dereference holds
    // because giftDue has already found `ordinalDate` to be a text.
    login[ticketsId(zone) + "_gift"] = *text(login, "ordinalDate");
    stat(s, zone + "_gift");
    return true;
}

bool anyBossDead(const json& login, const std::string& zone)
{
    const json* z = findZone(zone);
    if (!z) return false;
    for (const json& q : (*z)["quests"])
        if (const json* e = bossEntry(login, zone, q["tag"].get<std::string>()); e && bossHp(*e).dead()) return true;
    return false;
}

ResetResult zoneReset(json& login, const std::string& zone, const Services& s)
{
    json* outlands = listOf(login, "outlands");
    json* quests = objectOf(login, "quests");
    // Comes before the ticket is touched, so a refusal costs nothing. Trips still listed would
    // refer to boss records that the loop below erases.
    if (!outlands->empty()) return ResetResult::Refused;
    if (mat(s, ticketsId(zone)) < 1 || !s.removeMat || !s.removeMat(ticketsId(zone), 1)) return ResetResult::NoTicket;
    stat(s, ticketsId(zone) + "_reset");
    // Only the records go; getOutlandEntry builds them anew at full hit points when the next party
    // leaves.
    for (const json& z : zones())
        for (const json& q : z["quests"]) quests->erase(z["tag"].get<std::string>() + q["tag"].get<std::string>());
    return ResetResult::Done;
}

double badgeCount(const json& login, const Services& s)
{
    double n = 0;
    for (const json& z : zones()) {
        const std::string tag = z["tag"].get<std::string>();
        n += std::max(0.0, mat(s, ticketsId(tag)));
        // Two tickets in one zone and a gift due in both zones give a badge of 4.
        if (giftDue(login, tag)) n += 1;
    }
    return n;
}

void dropExpeditions(json& login)
{
    // The ids must be gathered before the list is emptied, because heroes are tied to their trip
    // only by `questId`.
    std::set<int64_t> ids;
    if (json* outlands = battle::field(login, "outlands"); outlands && outlands->is_array()) {
        for (const json& r : *outlands)
            if (auto v = battle::number(r, "id")) ids.insert(static_cast<int64_t>(*v));
        *outlands = json::array();
    }
    if (json* rooster = battle::field(login, "rooster"); rooster && rooster->is_array())
        for (json& h : *rooster) {
            if (!h.is_object()) continue;
            const auto act = text(h, "act");
            const auto qid = battle::number(h, "questId");
            // A hero done with a town quest carries no zone.
            if ((act != "outland" && !(act == "done" && battle::field(h, "zone"))) || !qid ||
                !ids.count(static_cast<int64_t>(*qid)))
                continue;
            // Reached only by heroes of a dropped trip, whether under way or done and not yet
            // collected. Their trip fields are erased so that a later trip with the same id cannot
            // claim them.
            h["act"] = "rest";
            for (const char* k : {"quest", "zone", "questId", "qposition"}) h.erase(k);
        }
}

// With 59 seconds left the price is 2; below 20 seconds, or once the time has passed, it is 0.
double rushPrice(double ftime, double now) { return std::max(std::floor((ftime - now) / 20), 0.0); }

namespace {
// Rounding up that ignores the last bits of binary error, so an exact tenth stays itself.
double ceilTenths(double v) { return std::ceil(std::round(v * 1e6) / 1e6); }
} // namespace

double expeditionXp(double lvl)
{
    if (!(lvl >= 0)) lvl = 0;
    // The local ceilTenths rounds up to a whole number, so it is given ten times the result. Level
    // 1 gives 141.42, then 142, then 14.2.
    return std::max(ceilTenths(std::sqrt(lvl + 1) * 100) / 10, 1.0);
}

double heroXp(double xp, double expBonus)
{
    if (!std::isfinite(expBonus)) expBonus = 0;
    // The same scaling by ten: 14.2 with a bonus of 10 gives 156.2, then 157, then 15.7.
    return ceilTenths(xp * (100 + expBonus) / 10) / 10;
}

double timeLeft(double ftime, double now) { return std::max(ftime - now, 0.0); }

// Returns pointers into `rooster` in the order sentParty placed the heroes; they hold until the
// roster changes in size. With alsoDone, heroes waiting for collection are included, and the zone
// must match as well, since a hero done with a town quest has none.
std::vector<json*> expeditionParty(json& login, const json& rec, bool alsoDone)
{
    std::vector<json*> out;
    const auto id = battle::number(rec, "id");
    json* rooster = battle::field(login, "rooster");
    if (!id || !rooster || !rooster->is_array()) return out;
    for (json& h : *rooster)
        if (h.is_object() && battle::number(h, "questId") == id &&
            (text(h, "act") == "outland" || (alsoDone && text(h, "act") == "done" && text(h, "zone") == text(rec, "zone"))))
            out.push_back(&h);
    std::stable_sort(out.begin(), out.end(), [](const json* a, const json* b) {
        return battle::number(*a, "qposition", 0) < battle::number(*b, "qposition", 0);
    });
    return out;
}

bool ticketRush(json& rec, const Services& s)
{
    const std::string id = ticketsId(text(rec, "zone").value_or(""));
    // The balance is tested first, and the record changes only after removeMat reports success.
    if (mat(s, id) < 1 || !s.removeMat || !s.removeMat(id, 1)) return false;
    rec["p"] = 100;
    rec["ftime"] = 0;
    return true;
}

bool diamondRush(json& rec, double now, const Services& s)
{
    // A record without `ftime` counts as due now and costs nothing.
    const double price = rushPrice(battle::number(rec, "ftime", now), now);
    if (price > mat(s, "diamonds")) return false;
    // A price of 0 goes through without calling removeMat, so the callback is needed only when
    // there is something to pay.
    if (price > 0 && (!s.removeMat || !s.removeMat("diamonds", price))) return false;
    rec["p"] = 100;
    rec["ftime"] = now - 100000000000.0;
    rec["rushed"] = price;
    return true;
}

void completeExpedition(json& rec, bool win, const std::vector<json*>& party, const Services& s)
{
    rec["loot"] = json::array();
    rec["state"] = "end";
    rec["win"] = win;
    if (win) stat(s, text(rec, "zone").value_or("") + "_win");
    // Heroes keep `questId` and `zone` while "done", so expeditionParty can still find them for
    // collectExpedition.
    for (json* h : party)
        if (h) (*h)["act"] = "done";
    // Experience is fixed here and stored, so collecting pays this amount even if `lvl` changes
    // later.
    rec["xp"] = win ? expeditionXp(battle::number(rec, "lvl", 1)) : 0.0;
}

bool collectExpedition(json& login, json& rec, const std::vector<json*>& party, const Services& s)
{
    if (text(rec, "state") != "end") return false;
    // Rewards come from the zone table, because completeExpedition leaves the record's own `loot`
    // empty. A defeat skips them but still frees the heroes below.
    if (battle::isTrue(rec, "win"))
        if (const json* q = findZoneQuest(text(rec, "zone").value_or(""), text(rec, "quest").value_or(""))) {
            for (auto it = (*q)["loot"].begin(); it != (*q)["loot"].end(); ++it)
                addPetParts(login, it.key(), it.value().get<double>());
            if (s.addMat) s.addMat("diamonds", (*q)["diamonds"].get<double>());
        }
    const double xp = battle::number(rec, "xp", 0);
    // The experience is not split: each hero gets the full amount, raised by that hero's own `exp`
    // bonus.
    for (json* h : party) {
        if (!h) continue;
        (*h)["xp"] = battle::number(*h, "xp", 0) + heroXp(xp, battle::number(*h, "exp", 0));
        (*h)["act"] = "rest";
    }
    // Only marks the record; it stays in `outlands`, and zoneReset refuses until that list is
    // empty.
    rec["dead"] = true;
    return true;
}

} // namespace kv::outland
