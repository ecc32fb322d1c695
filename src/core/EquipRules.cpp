/*
 * Builds the list of items a hero's slot can take. equipRows filters the inventory by slot class,
 * sorts it with equipSortKey, notes which slot kinds the hero wears, then makes the rows, marking
 * wrong weapons and clashes rather than leaving them out. The rows point into the inventory and
 * the hero's slots, so they hold only until either list changes.
 */
#include "core/EquipRules.h"

#include "town/HeroStats.h"

#include <algorithm>
#include <set>

namespace kv {

int slotClass(int slot) { return std::min(slot, 5); }

std::vector<std::string> unitTypes(const json* unit, const char* key)
{
    std::vector<std::string> out;
    const json* l = unit ? js::list(*unit, key) : nullptr;
    if (!l || !l->is_array()) return out;
    for (const auto& v : *l)
        if (auto t = js::asText(v)) out.push_back(*t);
    return out;
}

namespace {
bool has(const std::vector<std::string>& l, const std::string& v) { return std::find(l.begin(), l.end(), v) != l.end(); }
const json* catalogueOf(const ItemsData& items, const json& item)
{
    if (auto id = js::optNum(item, "uid")) return items.getItem(*id);
    if (auto t = js::optText(item, "uid")) return items.getItem(*t);
    return nullptr;
}
} // namespace

// A level 3, quality 2 weapon scores 32, or 132 if the unit's weapons include its type; a
// favourite gains 10000 more. The groups stay apart while level x 10 + quality is below 100.
double equipSortKey(const json& item, const json& cat, const json* unit, int cls)
{
    const std::string rtype = js::text(cat, "rtype");
    double key = js::num(cat, "lvl") * 10 + js::num(item, "quality", 1);
    if (cls != 1 || has(unitTypes(unit, "weapons"), rtype)) key += 100;
    if (has(unitTypes(unit, "fweapons"), rtype)) key += 10000;
    return key;
}

std::vector<EquipRow> equipRows(json& inventory, json& hero, int slot, const ItemsData& items, const json* unit)
{
    const int cls = slotClass(slot);
    const auto weapons = unitTypes(unit, "weapons"), fav = unitTypes(unit, "fweapons"),
               extra = unitTypes(unit, "eweapons");
    struct Cand {
        json* item;
        const json* cat;
        double key;
    };
    std::vector<Cand> cands;
    if (inventory.is_array())
        for (auto& it : inventory) {
            if (!it.is_object()) continue;
            const json* cat = catalogueOf(items, it);
            if (!cat || js::num(*cat, "utype") != cls) continue;
            cands.push_back({&it, cat, equipSortKey(it, *cat, unit, cls)});
        }
    // Stable, so equal keys keep inventory order and the first of several identical items is the
    // one listed.
    std::stable_sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) { return a.key > b.key; });

    // The kinds worn now, and the kind of the slot's own item.
    ensureSlots(hero);
    std::set<std::string> worn;
    std::string currentKind;
    json* current = nullptr;
    for (int k = 1; k <= heroSlotCount; ++k) {
        json& slots = hero["slots"];
        // A slot that holds no object is empty and adds no kind.
        if (k > static_cast<int>(slots.size()) || !slots[k - 1].is_object()) continue;
        const json* cat = catalogueOf(items, slots[k - 1]);
        const std::string q = cat ? js::text(*cat, "qtype") : "";
        if (!q.empty()) worn.insert(q);
        if (k == slot) {
            current = &slots[k - 1];
            currentKind = q;
        }
    }
    std::vector<EquipRow> rows;
    std::set<std::pair<std::string, double>> seen;
    auto keyOf = [](const json& it) { return std::pair{js::dump(it.contains("uid") ? it["uid"] : json()), js::num(it, "quality", 1)}; };
    auto make = [&](json* it, const json* cat, bool isCurrent) {
        EquipRow r;
        r.item = it;
        r.cat = cat;
        r.current = isCurrent;
        const std::string rtype = cat ? js::text(*cat, "rtype") : "";
        r.favourite = has(fav, rtype);
        // Types in eweapons are usable here, though equipSortKey gives them no 100.
        const bool suits = cls != 1 || has(weapons, rtype) || has(extra, rtype);
        r.wrong = !r.favourite && !suits;
        const std::string q = cat ? js::text(*cat, "qtype") : "";
        // An item of the same kind as the one in this slot does not clash, since it would replace
        // it. With a quiver worn in another slot, a quiver offered here is marked.
        if (!isCurrent && !q.empty() && worn.count(q) && currentKind != q) r.clash = q;
        rows.push_back(r);
    };
    if (current) {
        // May be nullptr, as the worn item is listed even without a catalogue record.
        const json* cat = catalogueOf(items, *current);
        make(current, cat, true);
        // Entered before the candidates, so an inventory copy with the same uid and quality gets
        // no second row.
        seen.insert(keyOf(*current));
    }
    for (const auto& c : cands) {
        if (!seen.insert(keyOf(*c.item)).second) continue;
        make(c.item, c.cat, false);
    }
    return rows;
}

} // namespace kv
