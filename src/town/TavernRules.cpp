/*
 * Keeps the tavern's offer list in the save record and prices what is bought there. refreshTavern
 * does the whole upkeep in one call: it repairs the record, ends a cycle that has run out, tops up
 * a short list and redraws when the `force` flag is set. The draws go through small helpers that
 * fall back to a fixed type when a hero list is missing or empty, so an offer always has a type.
 */
#include "town/TavernRules.h"

#include "core/mainExtra.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

const std::vector<std::string>& listOrder()
{
    static const std::vector<std::string> order = {"default", "dwarfs", "empire", "unholy"};
    return order;
}

// An unknown name gives a reference to one shared empty list, so the caller needs no null check.
const std::vector<std::string>& heroList(const HeroLists& heroes, const std::string& name)
{
    static const std::vector<std::string> none;
    auto it = heroes.find(name);
    return it == heroes.end() ? none : it->second;
}

std::string drawFrom(const std::vector<std::string>& list, Random& random)
{
    if (list.empty()) return "warrior";
    return list[static_cast<size_t>(random.range(0, static_cast<long long>(list.size()) - 1))];
}

std::string drawFromRandomList(const HeroLists& heroes, Random& random)
{
    const auto& order = listOrder();
    // The list is drawn first and the type second, so a type in a short list comes up more often
    // than one in a long list.
    const std::string& name = order[static_cast<size_t>(random.range(0, static_cast<long long>(order.size()) - 1))];
    return drawFrom(heroList(heroes, name), random);
}

json offer(const std::string& uid) { return json{{"uid", uid}}; }

void addPackOffers(json& list, const HeroLists& heroes, Random& random)
{
    for (const char* pack : {"dwarfs", "unholy", "empire"}) list.push_back(offer(drawFrom(heroList(heroes, pack), random)));
}

} // namespace

bool isHireable(const json& login, const std::string& type)
{
    const json* unlocks = js::object(login, "unlocks");
    return unlocks && js::flag(*unlocks, "merc_" + type);
}

double hirePrice(double rosterSize)
{
    // A broken roster size counts as 0. Rosters of 0 and 1 both cost 100, a roster of 3 costs 900.
    if (!std::isfinite(rosterSize) || rosterSize < 0) rosterSize = 0;
    return std::max(100.0, 100 * rosterSize * rosterSize);
}

double unlockPrice(const json* unit)
{
    double l = unit ? js::num(*unit, "lvl", 0) : 0;
    if (!std::isfinite(l) || l < 0) l = 0;
    return l * l * 5;
}

double tavernTryes(const json& tavern)
{
    double t = js::num(tavern, "tryes", 0);
    if (!std::isfinite(t) || t < 0) return 0;
    return std::min(std::floor(t), tavernTryesCap);
}

double redrawPrice(double tryes)
{
    // Bounds the count again, since the argument need not come from tavernTryes. 0 tries cost 300,
    // 1 costs 400, 3 cost 1000.
    if (!std::isfinite(tryes) || tryes < 0) tryes = 0;
    tryes = std::min(std::floor(tryes), tavernTryesCap);
    return 200 + std::pow(2.0, tryes) * 100;
}

bool refreshTavern(json& login, double now, const HeroLists& heroes, Random& random)
{
    json* tavern = js::object(login, "tavern");
    // 1. A new record: the two first default types, one second of life.
    if (!tavern) {
        const auto& def = heroList(heroes, "default");
        json list = json::array();
        list.push_back(offer(def.size() > 0 ? def[0] : "warrior"));
        list.push_back(offer(def.size() > 1 ? def[1] : "highelf"));
        login["tavern"] = {{"list", list}, {"tryes", 0}, {"time", 0}};
        storeNum(login["tavern"]["time"], now);
        tavern = &login["tavern"];
    }
    json& t = *tavern;
    if (!js::list(t, "list") || !t["list"].is_array()) t["list"] = json::array();
    // A broken counter from a save is held in bounds.
    storeNum(t["tryes"], tavernTryes(t));
    // 2. After a hire: the cycle ends with this second.
    if (!js::optNum(t, "time")) {
        // The test in step 3 is strict, so the new cycle starts once the clock has moved past this
        // stamp.
        storeNum(t["time"], now);
        t["tryes"] = 0;
    }
    // 3. The cycle ran out (the time the program was closed counts).
    if (now > js::num(t, "time")) {
        t["tryes"] = 0;
        storeNum(t["time"], now + tavernRefreshSeconds);
        // The flag lives in the record, so step 5 also obeys one that was set before this call.
        t["force"] = true;
    }
    json& list = t["list"];
    // 4. Too few offers: topped up.
    if (list.size() < 3) {
        while (list.size() < 3) list.push_back(offer(drawFromRandomList(heroes, random)));
        // The two offers of a new record become three by one random draw and six with the three
        // packs.
        addPackOffers(list, heroes, random);
    }
    // 5. New offers.
    if (!js::flag(t, "force") && !list.empty()) return false;
    t.erase("force");
    // A redraw also gives six offers: one default type, two from random lists, one from each pack.
    list = json::array();
    list.push_back(offer(drawFrom(heroList(heroes, "default"), random)));
    std::vector<std::string> taken;
    // Counted over both places together. Lists that yield only one type would otherwise loop
    // forever; at 1000 draws a repeated type is accepted.
    int draws = 0;
    for (int place = 0; place < 2; ++place) {
        std::string uid;
        do {
            uid = drawFromRandomList(heroes, random);
            ++draws;
        } while (std::find(taken.begin(), taken.end(), uid) != taken.end() && draws < 1000);
        taken.push_back(uid);
        list.push_back(offer(uid));
    }
    addPackOffers(list, heroes, random);
    // When the player can hire none of the six, the first offer is swapped for a type he can hire.
    // If no listed type is unlocked, the offers stay as drawn.
    bool any = false;
    for (const auto& o : list) any = any || isHireable(login, js::text(o, "uid"));
    if (!any) {
        std::vector<std::string> hireable;
        for (const auto& name : listOrder())
            for (const auto& uid : heroList(heroes, name))
                if (isHireable(login, uid)) hireable.push_back(uid);
        if (!hireable.empty()) list[0] = offer(drawFrom(hireable, random));
    }
    return true;
}

} // namespace kv
