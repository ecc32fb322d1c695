/*
 * Builds the lookup tables for materials, units, items, crafters, heroes, quality colours and
 * experience. The unit and item loaders parse JSON text and normalise the records in place, so
 * later readers find the same shape in each object record. Order matters: the material table comes
 * first because loading items prices recipes with it, and the crafter list is then drawn from the
 * loaded items.
 */
#include "core/Catalogues.h"

#include "core/mainExtra.h"
#include "toolkit/ostrelLang.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kv {

const MatInfo* MatsData::get(std::string_view id) const
{
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : &it->second;
}

MatsData buildMatsData()
{
    static const char* const kinds[5][5] = {
        {"pine", "teak", "hickory", "oak", "redwood"},
        {"copper", "iron", "steel", "adamantin", "mithril"},
        {"cotton", "rope", "linen", "flax", "silk"},
        {"fire", "water", "earth", "air", "energy"},
        {"lotus", "austras", "barnacle", "raskovnik", "yggdrasil"},
    };
    // The herbs of the fifth row count as wood of the same level.
    static const int utypes[5] = {1, 2, 3, 4, 1};
    MatsData m;
    for (int k = 0; k < 5; ++k) {
        for (int l = 0; l < 5; ++l) {
            m.order.emplace_back(kinds[k][l]);
            // The row gives the type and the column the level: "silk" becomes type 3, level 5,
            // while "yggdrasil" becomes type 1, level 5, the same pair as "redwood".
            m.byId[kinds[k][l]] = MatInfo{utypes[k], l + 1};
        }
    }
    return m;
}

bool UnitsData::load(const std::string& text, const PrintFn& print)
{
    auto parsed = js::parse(text);
    if (!parsed || !parsed->is_object()) {
        if (print) print("units catalogue does not decode");
        // A failed load drops earlier records too, leaving an empty object that can still be
        // iterated.
        records = json::object();
        return false;
    }
    records = std::move(*parsed);
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (!it->is_object()) continue;
        // The comma-separated text is replaced by an array; a unit without that text gets an empty
        // one.
        json list = json::array();
        if (auto w = js::optText(*it, "weapons"))
            for (auto& t : string_split(*w, ",")) list.push_back(t);
        else if (print)
            print("unit " + it.key() + " has no weapons");
        (*it)["weapons"] = std::move(list);
    }
    return true;
}

namespace {

std::string idText(double id)
{
    return js::numberText(id);
}

} // namespace

// Sums type plus level minus one, times count, times ten, then takes 80% rounded down to a
// multiple of 5. Three iron (type 2, level 2) give 3 * 3 * 10 = 90, then 72, so the cost is 70. An
// unknown material or unreadable count adds nothing, and an empty recipe costs 0.
double ItemsData::costOf(const json& mats, const MatsData& matsData, const PrintFn& print)
{
    double s = 0;
    if (mats.is_object()) {
        for (auto it = mats.begin(); it != mats.end(); ++it) {
            const MatInfo* m = matsData.get(it.key());
            auto count = js::asNum(*it);
            if (!m || !count) {
                if (print) print("recipe names an unknown material or count: " + it.key());
                continue;
            }
            s += (m->utype + m->lvl - 1) * *count * 10;
        }
    }
    return std::floor(s * 0.8 / 5) * 5;
}

std::string ItemsData::qtypeOf(const std::string& rtype)
{
    static const std::set<std::string> second = {"daxe", "hammer", "bow", "staff",
                                                 "scythe", "spear", "shield", "book"};
    if (second.count(rtype)) return "secondhand";
    if (rtype == "quiver") return "quiver";
    return "";
}

bool ItemsData::load(const std::string& text, const MatsData& mats, const PrintFn& print)
{
    // Cleared before parsing, so a failed load leaves no tag pointing at a record that is gone.
    byTagKey_.clear();
    auto parsed = js::parse(text);
    if (!parsed || !parsed->is_object()) {
        if (print) print("items catalogue does not decode");
        records = json::object();
        return false;
    }
    records = std::move(*parsed);
    for (auto it = records.begin(); it != records.end(); ++it) {
        json& rec = *it;
        if (!rec.is_object()) continue;
        if (!js::object(rec, "mats")) {
            if (print) print("item " + it.key() + " has no mats");
            rec["mats"] = json::object();
        }
        storeNum(rec, "cost", costOf(rec["mats"], mats, print));
        std::string q = qtypeOf(js::text(rec, "rtype"));
        // Written only when the type maps to a slot; otherwise a qtype from the source text stays.
        if (!q.empty()) rec["qtype"] = q;
        // The key is the converted tag, not the raw text, so getItemByTag, which searches for its
        // argument unchanged, needs a tag already in get_name_id form.
        if (auto tag = js::optText(rec, "tag")) byTagKey_.emplace(get_name_id(*tag), it.key());
    }
    return true;
}

const json* ItemsData::getItem(double id) const
{
    if (!std::isfinite(id)) return nullptr;
    return js::object(records, idText(id));
}

const json* ItemsData::getItem(const std::string& id) const
{
    if (const json* r = js::object(records, id)) return r;
    // "7.0" or " 7" name the same item as 7.
    char* end = nullptr;
    // Reached only when the exact key is absent. Leading blanks are skipped by strtod, but
    // anything left after the number, as in "7x", rejects the id.
    double v = std::strtod(id.c_str(), &end);
    if (end == id.c_str() || *end != '\0') return nullptr;
    return getItem(v);
}

const json* ItemsData::getItemByTag(const std::string& tag) const
{
    auto it = byTagKey_.find(tag);
    return it == byTagKey_.end() ? nullptr : js::object(records, it->second);
}

// Needs loaded items, since it matches their rtype. An item can land under several crafters:
// "potion" is listed for both druid and enchanter. The manager has no types and so gets no items.
std::vector<CrafterKind> buildCraftersList(const ItemsData& items)
{
    std::vector<CrafterKind> list = {
        {"druid", 0, {"potion"}, true, false, false, {}},
        {"weaponsmith", 1, {"sword", "hammer", "scythe", "axe", "daxe"}, false, false, false, {}},
        {"blacksmith", 1, {"armor", "helm", "shield", "boots"}, false, false, false, {}},
        {"carpenter", 1, {"spear", "bow", "staff", "sandals"}, false, false, false, {}},
        {"tailor", 2, {"robe", "cap", "cape", "shoes", "quiver"}, false, false, false, {}},
        {"jewelry", 3, {"diadem", "ring", "amulet"}, false, false, false, {}},
        {"tinkerer", 3, {"crossbow", "bomb", "musket", "blunder"}, false, false, false, {}},
        {"enchanter", 4, {"potion"}, false, true, false, {}},
        {"manager", 4, {}, true, false, true, {}},
    };
    for (auto& kind : list) {
        for (auto it = items.records.begin(); it != items.records.end(); ++it) {
            const json& rec = *it;
            const json* mats = js::object(rec, "mats");
            // Items without a recipe are left out, including those given an empty one by the
            // loader.
            if (!mats || mats->empty()) continue;
            std::string rtype = js::text(rec, "rtype");
            if (std::find(kind.rtypes.begin(), kind.rtypes.end(), rtype) == kind.rtypes.end())
                continue;
            char* end = nullptr;
            long v = std::strtol(it.key().c_str(), &end, 10);
            if (end != it.key().c_str() && *end == '\0') kind.items.push_back(static_cast<int>(v));
        }
        // Keys are text, so sorting the converted ids puts 2 before 10.
        std::sort(kind.items.begin(), kind.items.end());
    }
    return list;
}

// Groups may overlap: "dwarriorshadow" is in both "default" and "unholy", so a hero name does not
// identify one group.
HeroLists buildHeroes()
{
    return {
        {"default", {"warrior", "highelf", "paladin", "dwarriorshadow", "bastard", "archer",
                     "knightarcher", "elf", "mag_blue", "mag_red", "genie"}},
        {"dwarfs", {"gnom", "gnome_axe", "gnome_mage", "gnome_range", "gnome_rifle",
                    "gnome_sekira", "bigsmith"}},
        {"unholy", {"dwarrior", "dwarriorshadow", "mingmage", "mag_black"}},
        {"empire", {"warrior_mace", "succubus", "mag_white", "warrior_defender"}},
    };
}

QualityLib::QualityLib()
{
    const double c[8][3] = {{127.5, 127.5, 127.5}, {255, 255, 255}, {74, 181, 249},
                            {135, 249, 74},        {255, 168, 0},   {225, 86, 255},
                            {236, 86, 86},         {250, 230, 12}};
    for (int q = 0; q < 8; ++q) colours_[q] = Colour{c[q][0] / 255, c[q][1] / 255, c[q][2] / 255};
}

Colour QualityLib::get(double quality) const
{
    // Anything but a whole number from 0 to 7 gets white, entry 1. The test must precede the cast,
    // which is undefined for NaN or out-of-range values.
    if (!std::isfinite(quality) || quality < 0 || quality > 7 || quality != std::floor(quality))
        return colours_[1];
    return colours_[static_cast<size_t>(quality)];
}

// Level 1 needs 5, level 2 needs 5 + 15 = 20, and level 3 needs 41, rounded down from about 41.9.
double getXpMaxByLvl(double lvl)
{
    double base = lvl - 1;
    // A fractional power of a negative base has no value; level 0 and below need 5.
    if (base < 0) base = 0;
    return std::floor(5 + std::pow(base, 1.3) * 15);
}

const std::vector<std::string>& exludeEtags()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const std::vector<std::string> v = {"act",     "mined", "qposition", "quest", "questId",
                                               "xp",      "zone",  "id",        "party"};
    return v;
}

const std::vector<std::string>& exludeAtags()
{
    static const std::vector<std::string> v = {"date", "ready", "time"};
    return v;
}

} // namespace kv
