#pragma once
// The read-only catalogues every module consults: materials, units, items, crafter kinds, hero
// lists, quality colours and the experience curve. Built once at start-up, never saved.
#include "platform/io/Json.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv {

using PrintFn = std::function<void(const std::string&)>;

struct MatInfo {
    int utype = 0; // kind, 1 to 4
    int lvl = 0;   // level, 1 to 5
};

// Material id -> kind and level; `order` is the catalogue order the top bar follows.
struct MatsData {
    std::vector<std::string> order;
    std::map<std::string, MatInfo, std::less<>> byId;
    const MatInfo* get(std::string_view id) const;
    bool has(std::string_view id) const { return get(id) != nullptr; }
};
MatsData buildMatsData();

// Unit id -> unit record, with each `weapons` text split into a list of item types.
class UnitsData {
public:
    // Loads the unit file's text; a text that is not an object gives an empty catalogue.
    bool load(const std::string& text, const PrintFn& print = {});
    const json* get(const std::string& id) const { return js::object(records, id); }
    json* get(const std::string& id) { return js::object(records, id); }
    json records = json::object();
};

// Item id (as text) -> item record, with `cost` and `qtype` added at load.
class ItemsData {
public:
    bool load(const std::string& text, const MatsData& mats, const PrintFn& print = {});
    // By id given as a number or as text; nullptr when there is none.
    const json* getItem(double id) const;
    const json* getItem(const std::string& id) const;
    // An item whose `tag`, made into a text key by get_name_id, equals tag (one of them when
    // several do).
    const json* getItemByTag(const std::string& tag) const;
    json records = json::object();

    // Sale cost of a recipe: floor(sum((utype + lvl - 1) * count * 10) * 0.8 / 5) * 5.
    static double costOf(const json& mats, const MatsData& matsData, const PrintFn& print = {});
    // "secondhand", "quiver" or empty.
    static std::string qtypeOf(const std::string& rtype);

private:
    std::map<std::string, std::string> byTagKey_;
};

struct CrafterKind {
    std::string tag;
    int lvl = 0;                     // unlock price 5 x lvl diamonds
    std::vector<std::string> rtypes; // item types it makes
    bool merge = false, quality = false, value = false;
    std::vector<int> items;          // catalogue ids it makes, ascending
};
std::vector<CrafterKind> buildCraftersList(const ItemsData& items);

// Hero lists by pack: "default", "dwarfs", "unholy", "empire".
using HeroLists = std::map<std::string, std::vector<std::string>>;
HeroLists buildHeroes();

struct Colour {
    double r = 1, g = 1, b = 1; // 0 to 1
};
// Quality 0 to 7 -> colour; other qualities read as quality 1's white.
class QualityLib {
public:
    QualityLib();
    Colour get(double quality) const;
private:
    std::array<Colour, 8> colours_;
};

// Experience at which level lvl is reached: floor(5 + (lvl - 1)^1.3 * 15).
double getXpMaxByLvl(double lvl);

// Hero fields left out of the public copy, and the castle suffixes removed after each activity.
const std::vector<std::string>& exludeEtags();
const std::vector<std::string>& exludeAtags();

// The item potion: adding it raises the counter "potion" instead of making a record.
inline constexpr int potionItemId = 410;

} // namespace kv
