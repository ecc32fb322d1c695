/*
 * Works out which hero slots survive a prestige and rewrites the save record in place when the
 * town is traded for the next level. The heroes to keep come in as copies, because reset empties
 * the roster before it appends them again. The order inside reset matters: the old castle is filed
 * under its level before the level rises, and the purse is counted from the new level. endQuests
 * runs at the end, so no quest party carries a finish time or loot into the new town.
 */
#include "town/PrestigeRules.h"

#include "core/mainExtra.h"

#include <cctype>
#include <cmath>

namespace kv::prestige {

double honorPrice(int n)
{
    return 2 * std::pow(20.0, n);
}

// Honor slots count strictly in order: the walk stops at the first missing flag, so a later flag
// without the earlier one is not listed. With only "arenaprestige1" set, the keys are hero1,
// arenaprestige1, hero2, hero3 and `offer` is 2.
Slots slots(const json& login)
{
    Slots s;
    s.keys.push_back("hero1");
    const json* unlocks = js::object(login, "unlocks");
    if (unlocks && js::flag(*unlocks, "arena")) {
        for (int n = 1; n <= 3; ++n) {
            const std::string key = "arenaprestige" + std::to_string(n);
            if (!js::flag(*unlocks, key)) {
                s.offer = n;
                break;
            }
            s.keys.push_back(key);
        }
    }
    s.keys.push_back("hero2");
    s.keys.push_back("hero3");
    return s;
}

const std::vector<std::string>& resetOrder()
{
    static const std::vector<std::string> order = {"hero1", "hero2", "hero3", "arenaprestige1", "arenaprestige2",
                                                   "arenaprestige3"};
    return order;
}

bool inRoster(const json& login, const json* hero)
{
    const json* rooster = js::list(login, "rooster");
    if (!rooster || !hero) return false;
    // Compares addresses, not contents: a copy with equal fields is not found.
    for (const auto& h : *rooster)
        if (&h == hero) return true;
    return false;
}

void endQuests(json& login)
{
    json* quests = js::get(login, "quests");
    if (!quests || !(quests->is_object() || quests->is_array())) return;
    auto clear = [](json& q) {
        if (!q.is_object()) return;
        for (const char* k : {"stime", "ftime", "loot", "party_speed"}) q.erase(k);
    };
    if (quests->is_array()) {
        for (auto& q : *quests) clear(q);
        return;
    }
    // In a keyed record only keys made of digits alone are cleared, so "12" loses its run and a
    // key with a letter in it is left alone. The erasing happens inside the entry, which keeps the
    // iterator valid.
    for (auto it = quests->begin(); it != quests->end(); ++it) {
        const std::string& k = it.key();
        bool number = !k.empty();
        for (char c : k) number = number && std::isdigit(static_cast<unsigned char>(c));
        if (number) clear(*it);
    }
}

std::vector<std::string> reset(json& login, const std::vector<std::string>& questTags, const MatsData& mats,
                               const std::vector<json>& kept)
{
    // 1. and 2. The castle of this level goes onto the map; the level rises.
    json& castles = js::ensureObject(login, "castles");
    const double lvl = js::num(login, "castle_lvl", 1);
    const std::string lvlKey = js::numberText(lvl);
    // Level 1 leaves no castle behind, and an entry already stored under that number is removed.
    // Above it, a missing buff leaves the stored entry as it was.
    if (lvl <= 1) castles.erase(lvlKey);
    else if (const json* buff = js::object(login, "castle_buff")) castles[lvlKey] = *buff;
    // Leaving level 1 gives next = 2 and a purse of 250 + 500 = 750.
    const double next = lvl + 1;
    login["castle_lvl"] = next;
    login.erase("castle_buff");
    // 3. The starting purse.
    storeNum(login["money"], 250 + 250 * next);
    login["moneyTotal"] = login["money"];
    // 4.
    login["potion"] = 0;
    login["crafted"] = 0;
    login["questlvlmax"] = 0;
    // 5. and 6. Quests locked but the first; the castle, its site and the mine locked.
    json& unlocks = js::ensureObject(login, "unlocks");
    for (const auto& tag : questTags) unlocks.erase("quests_" + tag);
    login["kills"] = json::object();
    // Has to follow the loop over the tags, which would otherwise lock the first quest again.
    unlocks["quests_Quest 1"] = true;
    for (const char* k : {"castle_site", "castle", "dwarf_mine", "prestige"}) unlocks.erase(k);
    // 7. The town's holdings.
    for (const char* k : {"crafters", "rooster", "items"}) {
        // A missing key is created as null here and becomes an empty list like any other value
        // that is no list.
        json& l = login[k];
        if (l.is_array()) l.clear();
        else l = json::array();
    }
    for (const auto& id : mats.order) login[id] = 0;
    login.erase("tavern");
    // What the mine dug and nobody collected goes with the rest.
    login["castle_mined"] = json::array();
    // 9. The kept heroes come back as beginners.
    std::vector<std::string> uids;
    json& rooster = login["rooster"];
    for (json hero : kept) {
        if (!hero.is_object()) continue;
        hero["xp"] = 0;
        hero["lvl"] = 1;
        hero["slots"] = json::array();
        hero["act"] = "rest";
        hero.erase("quest");
        uids.push_back(js::text(hero, "uid"));
        rooster.push_back(std::move(hero));
    }
    if (json* stuff = js::object(login, "prestige_stuff"))
        for (const auto& k : resetOrder()) stuff->erase(k);
    // 10. The selling rules.
    if (json* rules = js::object(login, "shoprules")) {
        // Without these two numbers shop::anyRule is false and shop::matches sells nothing.
        rules->erase("tier");
        rules->erase("quality");
    }
    // Parties that left with the town end without paying into the new one.
    endQuests(login);
    return uids;
}

} // namespace kv::prestige
