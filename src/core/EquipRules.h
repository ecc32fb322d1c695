#pragma once
// What the equip window lists for one slot of one hero, and in which order: no display. Slot k
// takes items of class min(k, 5); favourites first, then items the type can use, then by tier and
// quality; a hero wears at most one item of each slot kind ("secondhand", "quiver").
#include "core/Catalogues.h"
#include "platform/io/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace kv {

// The item class a slot takes (slot 1 the weapon; slots 5 and 6 share class 5).
int slotClass(int slot);

// A list of the unit record ("weapons", "fweapons", "eweapons"), empty when missing.
std::vector<std::string> unitTypes(const json* unit, const char* key);

// One row of the equip window.
struct EquipRow {
    json* item = nullptr;       // the record: in `items` of `login`, or in the hero's slot
    const json* cat = nullptr;  // its catalogue record
    bool current = false;       // the item the slot holds now
    bool favourite = false;     // rtype among the type's favourites
    bool wrong = false;         // a weapon the type cannot use
    std::string clash;          // the slot kind it clashes on ("" for none)
};

// The sort key: tier x 10 + quality, + 100 when it suits (a weapon of `weapons`, or any item of a
// class other than 1), + 10 000 for a favourite.
double equipSortKey(const json& item, const json& cat, const json* unit, int cls);

// The rows for slot s of the hero from the inventory (in list order), current item first, one row
// per type and quality.
std::vector<EquipRow> equipRows(json& inventory, json& hero, int slot, const ItemsData& items, const json* unit);

} // namespace kv
