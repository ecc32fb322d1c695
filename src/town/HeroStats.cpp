#include "town/HeroStats.h"

#include "core/mainExtra.h"
#include "core/perkParser.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kv {

namespace {

double numOr0(const json& j, std::string_view key) { return js::num(j, key, 0); }

// Copies a catalogue value that may be absent: a number (or flag) as it is, else nothing.
void copyOptional(json& out, const json& u, const char* key)
{
    if (auto v = js::optNum(u, key)) storeNum(out[key], *v);
}

bool flagOf(const json& u, std::string_view key) { return js::flag(u, key); }

} // namespace

const std::vector<std::string>& heroBaseFields()
{
    static const std::vector<std::string> f = {
        "hpmax",     "dmg",         "dmg_type", "magic_dmg", "armor",    "resist",       "dodge",
        "reload",    "spells",      "healing",  "range",     "longreach", "class",       "block",
        "finisher",  "stun_c",      "stun_v",   "vamp",      "armorreducion", "dmg_crit_c", "dmg_crit_v",
        "poison_power", "dwarf",    "holy",     "dark",      "elf",      "hp_party",     "dmg_party",
        "armor_party", "s",         "exp"};
    return f;
}

bool isPersistentHeroField(const std::string& key)
{
    // The hero's own state: what the save keeps for it and what the other modules write on it.
    static const std::set<std::string> own = {
        "uid",       "nick",          "lvl",           "xp",           "hp",          "slots",
        "act",       "addon",         "addons",        "hair",         "hiredtime",   "sparring",
        "shooting",  "casting",       "mining",        "quest",        "questId",     "qposition",
        "zone",      "party",         "partyI",        "slave",        "dead",        "sparringready",
        "shootingready", "castingready", "miningready", "sparringtime", "shootingtime", "castingtime",
        "miningtime", derivedKeysField, "keep",        "similar"};
    return own.count(key) > 0;
}

json heroBaseStats(const json& hero, const json& u)
{
    const double lvl = js::num(hero, "lvl", 1);
    const double sparring = numOr0(hero, "sparring"), shooting = numOr0(hero, "shooting"),
                 casting = numOr0(hero, "casting"), mining = numOr0(hero, "mining");
    json b = json::object();
    storeNum(b["hpmax"], numOr0(u, "hp") + 5 * (lvl - 1) + sparring + mining);
    storeNum(b["dmg"], numOr0(u, "dmg") + sparring + mining);
    double dt = js::num(u, "dmg_type", 1);
    if (auto t = js::optText(u, "dmg_type")) {
        try {
            dt = std::stod(*t);
        } catch (...) {
            dt = 1;
        }
    }
    if (!(dt >= 1 && dt <= 3)) dt = 1;
    storeNum(b["dmg_type"], std::floor(dt));
    storeNum(b["magic_dmg"], numOr0(u, "magic_dmg") + 2 * casting);
    storeNum(b["armor"], numOr0(u, "armor"));
    storeNum(b["resist"], numOr0(u, "resist") + mining);
    storeNum(b["dodge"], numOr0(u, "dodge"));
    storeNum(b["reload"], numOr0(u, "reload"));
    if (const json* sp = js::list(u, "spells"); sp && sp->is_array()) b["spells"] = *sp;
    storeNum(b["healing"], numOr0(u, "healing"));
    const double cls = numOr0(u, "class");
    storeNum(b["range"], 2 * shooting + (cls == 2 ? 5 : 0));
    b["longreach"] = flagOf(u, "longreach");
    storeNum(b["class"], cls);
    for (const char* k : {"block", "finisher", "stun_c", "stun_v", "vamp", "armorreducion"})
        storeNum(b[k], numOr0(u, k));
    for (const char* k : {"dmg_crit_c", "dmg_crit_v", "poison_power"}) copyOptional(b, u, k);
    b["dwarf"] = flagOf(u, "dwarf");
    b["holy"] = flagOf(u, "_holy");
    b["dark"] = flagOf(u, "_dark");
    b["elf"] = flagOf(u, "elf");
    for (const char* k : {"hp_party", "dmg_party", "armor_party"}) storeNum(b[k], numOr0(u, k));
    storeNum(b["s"], numOr0(u, "s"));
    b["exp"] = 0;
    return b;
}

// ---- Slots -------------------------------------------------------------------------------------

json& ensureSlots(json& hero)
{
    json* s = js::get(hero, "slots");
    if (s && s->is_array()) return *s;
    json list = json::array();
    if (s && s->is_object()) {
        for (int k = 1; k <= heroSlotCount; ++k)
            if (const json* v = js::get(*s, std::to_string(k))) {
                while (static_cast<int>(list.size()) < k) list.push_back(nullptr);
                list[k - 1] = *v;
            }
    }
    hero["slots"] = std::move(list);
    return hero["slots"];
}

const json* slotItem(const json& hero, int k)
{
    const json* s = js::list(hero, "slots");
    if (!s || !s->is_array() || k < 1 || k > static_cast<int>(s->size())) return nullptr;
    const json& v = (*s)[k - 1];
    return v.is_object() ? &v : nullptr;
}

void setSlot(json& hero, int k, json item)
{
    if (k < 1 || k > heroSlotCount) return;
    json& s = ensureSlots(hero);
    while (static_cast<int>(s.size()) < k) s.push_back(nullptr);
    s[k - 1] = std::move(item);
}

int dressedSlots(const json& hero)
{
    int n = 0;
    for (int k = 1; k <= heroSlotCount; ++k) n += slotItem(hero, k) != nullptr;
    return n;
}

// ---- The pass ----------------------------------------------------------------------------------

bool calcHeroStats(json& hero, const HeroStatsInputs& in)
{
    if (!hero.is_object() || !in.units) return false;
    const json* u = in.units->get(js::text(hero, "uid"));
    // A type this version does not know: the record keeps what an earlier pass gave it.
    if (!u || !u->is_object()) return false;
    const Printer print = in.print ? Printer(in.print) : Printer();

    // 1. The base table; fields strings made last time are forgotten.
    std::set<std::string> previous;
    if (const json* d = js::list(hero, derivedKeysField); d && d->is_array())
        for (const auto& k : *d)
            if (auto t = js::asText(k)) previous.insert(*t);
    for (const auto& k : previous)
        if (!isPersistentHeroField(k)) hero.erase(k);
    json stats = heroBaseStats(hero, *u);

    // 2. Bare item ids in the slots go back to the inventory (when the catalogue knows them).
    json& slots = ensureSlots(hero);
    for (size_t i = 0; i < slots.size() && i < heroSlotCount; ++i) {
        if (!slots[i].is_number()) continue;
        double id = slots[i].get<double>();
        if (!std::isfinite(id) || id != std::floor(id) || !in.items || !in.items->getItem(id)) continue;
        slots[i] = nullptr;
        if (in.giveItem) in.giveItem(static_cast<int>(id));
    }

    // 3. The strings, in order.
    for (int k = 1; k <= heroSlotCount; ++k) {
        const json* item = slotItem(hero, k);
        if (!item || !in.items) continue;
        const json* rec = nullptr;
        if (auto id = js::optNum(*item, "uid")) rec = in.items->getItem(*id);
        else if (auto t = js::optText(*item, "uid")) rec = in.items->getItem(*t);
        if (!rec) continue;
        if (const json* p = js::get(*rec, "prms")) proccedItem(stats, *p, js::num(*item, "quality", 1), print);
    }
    const json* addon = js::get(hero, "addon");
    if ((!addon || !addon->is_string()) && in.random) {
        if (auto a = drawAddon(u, *in.random)) hero["addon"] = *a;
    }
    if (const json* a = js::get(hero, "addon")) proccedItem(stats, *a, 1, print);
    if (const json* list = js::list(hero, "addons"); list && list->is_array())
        for (const auto& s : *list) proccedItem(stats, s, 1, print);
    if (in.login) {
        const json* unlocks = js::object(*in.login, "unlocks");
        const json* buff = js::object(*in.login, "castle_buff");
        if (unlocks && js::truthy(*unlocks, "castle") && buff) {
            std::string target = js::text(*buff, "target");
            if (isPlainName(target) && js::flag(stats, target))
                if (const json* a = js::get(*buff, "addon")) proccedItem(stats, *a, 1, print);
        }
    }
    for (const auto& s : in.petStrings) proccedItem(stats, std::string_view(s), 1, print);
    if (in.login)
        if (const json* ads = js::get(*in.login, "adstopprms")) proccedItem(stats, *ads, 1, print);
    if (const json* first = slotItem(hero, 1); first && in.items) {
        const json* rec = nullptr;
        if (auto id = js::optNum(*first, "uid")) rec = in.items->getItem(*id);
        if (rec) {
            std::string rtype = js::text(*rec, "rtype");
            const json* fw = js::list(*u, "fweapons");
            if (!rtype.empty() && fw && fw->is_array() &&
                std::find(fw->begin(), fw->end(), json(rtype)) != fw->end())
                proccedItem(stats, std::string_view(favoriteBonus), 1, print);
        }
    }

    // 4. Back onto the hero: the base fields always, made fields unless they would overwrite
    // something of the hero's own.
    const auto& base = heroBaseFields();
    for (const auto& k : base) {
        if (const json* v = js::get(stats, k)) hero[k] = *v;
        else hero.erase(k);
    }
    json made = json::array();
    for (auto it = stats.begin(); it != stats.end(); ++it) {
        const std::string& k = it.key();
        if (std::find(base.begin(), base.end(), k) != base.end()) continue;
        if (isPersistentHeroField(k) || (js::has(hero, k) && !previous.count(k))) {
            if (print) print("hero parameter " + k + " left alone: the hero's own field");
            continue;
        }
        hero[k] = it.value();
        made.push_back(k);
    }
    if (made.empty()) hero.erase(derivedKeysField);
    else hero[derivedKeysField] = std::move(made);
    return true;
}

bool checkLevel(json& hero, bool force)
{
    if (!hero.is_object()) return false;
    const double lvl = js::num(hero, "lvl", 1), xp = js::num(hero, "xp", 0);
    if (xp < getXpMaxByLvl(lvl + 1)) return false;
    if (!force && js::text(hero, "act") != "rest") return false;
    storeNum(hero["lvl"], lvl + 1);
    if (auto hpmax = js::optNum(hero, "hpmax")) storeNum(hero["hp"], *hpmax);
    storeNum(hero["xp"], getXpMaxByLvl(lvl + 1));
    return true;
}

bool clampHp(json& hero)
{
    auto hp = js::optNum(hero, "hp");
    auto hpmax = js::optNum(hero, "hpmax");
    if (!hp || !hpmax) return false;
    double v = std::ceil(std::min(*hp, *hpmax));
    storeNum(hero["hp"], std::max(0.0, v));
    return true;
}

void sortRooster(json& rooster, const std::string& mode)
{
    if (!rooster.is_array()) return;
    std::vector<json> v(std::make_move_iterator(rooster.begin()), std::make_move_iterator(rooster.end()));
    auto cmp = [&](const json& a, const json& b) {
        if (mode == "lvl") return js::num(a, "lvl") > js::num(b, "lvl");
        if (mode == "abc") return js::text(a, "nick") < js::text(b, "nick");
        if (mode == "class") return js::text(a, "uid") < js::text(b, "uid");
        return js::num(a, "hiredtime") > js::num(b, "hiredtime");
    };
    std::stable_sort(v.begin(), v.end(), cmp);
    for (size_t i = 0; i < v.size(); ++i) rooster[i] = std::move(v[i]);
}

std::string nextSortMode(const std::string& mode)
{
    if (mode == "time") return "lvl";
    if (mode == "lvl") return "class";
    if (mode == "class") return "abc";
    return "time";
}

namespace {
std::string xpText(double xp, double lvl)
{
    double a = std::floor(xp), b = getXpMaxByLvl(lvl + 1);
    if (lvl > 1) {
        a -= getXpMaxByLvl(lvl);
        b -= getXpMaxByLvl(lvl);
    }
    return js::numberText(a) + "/" + js::numberText(b);
}
} // namespace

XpGauge barrackXpGauge(const json& hero)
{
    const double lvl = js::num(hero, "lvl", 1), xp = js::num(hero, "xp", 0);
    const double lo = getXpMaxByLvl(lvl), hi = getXpMaxByLvl(lvl + 1);
    XpGauge g;
    g.share = hi > lo ? std::clamp((xp - lo) / (hi - lo), 0.0, 1.0) : 1;
    g.text = xpText(xp, lvl);
    return g;
}

XpGauge pickerXpGauge(const json& hero)
{
    const double lvl = js::num(hero, "lvl", 1), xp = js::num(hero, "xp", 0);
    const double hi = getXpMaxByLvl(lvl + 1);
    XpGauge g;
    g.share = hi > 0 ? std::clamp(xp / hi, 0.0, 1.0) : 1;
    g.text = xpText(xp, lvl);
    return g;
}

bool levelUpReady(const json& hero)
{
    return js::num(hero, "xp", 0) >= getXpMaxByLvl(js::num(hero, "lvl", 1) + 1);
}

json drawHair(Random& random, double hueRange)
{
    const double r = random.uniform();
    const double k = static_cast<double>(random.range(2, 20));
    json hue = {{"prm1", "hue"}, {"prm2", "angle"}, {"val", 0}};
    storeNum(hue["val"], (r - 0.5) * hueRange);
    json sat = {{"prm1", "saturate"}, {"prm2", "intensity"}, {"val", 0}};
    storeNum(sat["val"], k / 10);
    return json::array({hue, sat});
}

std::optional<std::string> drawAddon(const json* unit, Random& random)
{
    if (!unit) return std::nullopt;
    const json* list = js::list(*unit, "addons");
    if (!list || !list->is_array() || list->empty()) return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& a : *list)
        if (auto t = js::asText(a)) texts.push_back(*t);
    if (texts.empty()) return std::nullopt;
    return texts[static_cast<size_t>(random.range(0, static_cast<long long>(texts.size()) - 1))];
}

} // namespace kv
