/*
 * Works out a hero's stats from its unit record, level, training, worn items and bonus strings,
 * and writes them onto the hero's json; levelling, hp limits, roster order and xp gauges sit
 * beside it. A HeroStatsPass reads the bonuses shared by the roster once, then run() adds
 * everything up by field number and writes the result back. HeroStatsCache holds the compiled
 * strings, units and items, and the pass keeps pointers into it, so its entries must stay in place
 * while a pass lives. The hero also stores which extra fields were made, so that the next run can
 * remove those no longer produced.
 */
#include "town/HeroStats.h"

#include "core/mainExtra.h"
#include "core/perkParser.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <unordered_map>

namespace kv {

// The order is a contract with the Base enum below: a name's position here is its field number. A
// field inserted in one and not in the other shifts every stat after it.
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

// Guards these names in both directions: run() neither writes a bonus over them nor erases them
// when it clears fields made earlier. A new field that belongs to the hero must be added here to
// get that protection.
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

// ---- Slots -------------------------------------------------------------------------------------

json& ensureSlots(json& hero)
{
    // Slots may also arrive as an object keyed from "1". With {"1": a, "3": b} the result is [a,
    // null, b], so slot k always sits at index k - 1. Any other value is replaced by an empty
    // array.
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
    // The new list is complete before this assignment, because it destroys the old value that s
    // points to.
    hero["slots"] = std::move(list);
    return hero["slots"];
}

// Slots count from 1. The result is null for an empty slot, a slot past the end of a short array,
// and a slot holding a bare item id, since only objects count as worn items.
const json* slotItem(const json& hero, int k)
{
    const json* s = js::list(hero, "slots");
    if (!s || !s->is_array() || k < 1 || k > static_cast<int>(s->size())) return nullptr;
    const json& v = (*s)[k - 1];
    return v.is_object() ? &v : nullptr;
}

void setSlot(json& hero, int k, json item)
{
    // A slot number out of range is ignored and the item is dropped. Within range, a short array
    // is padded with nulls, so setting slot 4 of an empty hero gives three nulls and the item.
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
//
// The pass runs for every hero after every change to any hero, so its strings are read once into
// steps on numbered fields, catalogue entries are looked up once, and the hero record is written
// only where a value changed. What each step does is what applying the string to a record does
// (proccedItem): every entry is tried on an empty record when it is first read, and the step is
// taken from what that did.

namespace {

// The kind decides how a field takes bonuses and how it is written back. Number is always written,
// Optional only when the unit or a bonus gave it a value, Flag as a boolean, List is the spells,
// and Made is any field outside the base table that a string brought in.
enum class FieldKind : uint8_t { Number, Optional, Flag, List, Made };

// One parsed string entry. The number is kept unscaled, so that one compiled string serves items
// of every quality; Acc::apply does the scaling.
struct Step {
    enum Kind : uint8_t { Add, Hp, Reload, SetFlag, Spell } kind = Add;
    int field = -1;
    double v = 0;
    std::string spell;
};

// Base fields by index, in heroBaseFields() order.
enum Base : int {
    fHpmax, fDmg, fDmgType, fMagic, fArmor, fResist, fDodge, fReload, fSpells, fHealing, fRange, fLongreach,
    fClass, fBlock, fFinisher, fStunC, fStunV, fVamp, fArmorRed, fCritC, fCritV, fPoison, fDwarf, fHoly, fDark,
    fElf, fHpParty, fDmgParty, fArmorParty, fS, fExp, kBaseCount
};

FieldKind baseKind(int i)
{
    switch (i) {
    case fSpells: return FieldKind::List;
    case fLongreach: case fDwarf: case fHoly: case fDark: case fElf: return FieldKind::Flag;
    case fCritC: case fCritV: case fPoison: return FieldKind::Optional;
    default: return FieldKind::Number;
    }
}

double strtodOf(std::string_view t)
{
    // strtod needs a terminated string, which a view does not promise, hence the copy. Text that
    // does not begin with a number gives 0.
    std::string s(t);
    return std::strtod(s.c_str(), nullptr);
}

} // namespace

// Keeps everything that is costly to look up or parse. Callers hold pointers and references to the
// entries; unordered_map keeps its elements in place when it grows, and nothing here erases any,
// so those stay good while the cache lives.
class HeroStatsCache {
public:
    HeroStatsCache()
    {
        // Must come before any other name is interned: the base fields then take numbers 0 to
        // kBaseCount - 1 and match the Base enum, and every later name is treated as Made.
        for (const auto& f : heroBaseFields()) intern(f);
    }

    // Returns the field's number, giving a new name the next free one. The three vectors grow
    // together and share that index.
    int intern(const std::string& name)
    {
        auto it = index_.find(name);
        if (it != index_.end()) return it->second;
        int i = static_cast<int>(names_.size());
        names_.push_back(name);
        kinds_.push_back(i < kBaseCount ? baseKind(i) : FieldKind::Made);
        persistent_.push_back(isPersistentHeroField(name));
        index_.emplace(name, i);
        return i;
    }
    const std::string& name(int i) const { return names_[static_cast<size_t>(i)]; }
    FieldKind kind(int i) const { return kinds_[static_cast<size_t>(i)]; }
    bool persistent(int i) const { return persistent_[static_cast<size_t>(i)]; }
    int size() const { return static_cast<int>(names_.size()); }
    std::optional<int> find(const std::string& name) const
    {
        auto it = index_.find(name);
        if (it == index_.end()) return std::nullopt;
        return it->second;
    }

    const std::vector<Step>& steps(const std::string& str)
    {
        auto it = steps_.find(str);
        if (it != steps_.end()) return it->second;
        // compile() may intern new field names, so the cache's size() can grow in the middle of a
        // pass; Acc::fit allows for that.
        return steps_.emplace(str, compile(str)).first->second;
    }
    // A value that is not a string gives a shared empty list, so callers can apply it without a
    // check.
    const std::vector<Step>& steps(const json& str)
    {
        static const std::vector<Step> none;
        return str.is_string() ? steps(str.get_ref<const std::string&>()) : none;
    }

    struct Unit {
        std::array<double, kBaseCount> base{};
        std::array<bool, kBaseCount> has{};
        json spells;
        std::vector<std::string> fweapons;
        const json* unit = nullptr;
    };
    // Returns the unit's starting stats, or null for an unknown uid. The cached copy is used only
    // while the catalogue still returns the same record address; otherwise the entry is rebuilt in
    // place.
    const Unit* unit(const UnitsData& units, const std::string& uid)
    {
        const json* u = units.get(uid);
        if (!u || !u->is_object()) return nullptr;
        auto it = units_.find(uid);
        if (it != units_.end() && it->second.unit == u) return &it->second;
        Unit c;
        c.unit = u;
        auto num = [&](int f, const char* key) { c.base[f] = js::num(*u, key, 0); c.has[f] = true; };
        num(fHpmax, "hp");
        num(fDmg, "dmg");
        double dt = js::num(*u, "dmg_type", 1);
        if (auto t = js::optText(*u, "dmg_type")) dt = strtodOf(*t);
        // Written as a negated range so that NaN fails it too. The test comes before the floor:
        // 2.7 becomes 2, while 3.5 is out of range and becomes 1.
        if (!(dt >= 1 && dt <= 3)) dt = 1;
        c.base[fDmgType] = std::floor(dt);
        c.has[fDmgType] = true;
        num(fMagic, "magic_dmg");
        num(fArmor, "armor");
        num(fResist, "resist");
        num(fDodge, "dodge");
        num(fReload, "reload");
        num(fHealing, "healing");
        num(fClass, "class");
        num(fBlock, "block");
        num(fFinisher, "finisher");
        num(fStunC, "stun_c");
        num(fStunV, "stun_v");
        num(fVamp, "vamp");
        num(fArmorRed, "armorreducion");
        num(fHpParty, "hp_party");
        num(fDmgParty, "dmg_party");
        num(fArmorParty, "armor_party");
        num(fS, "s");
        // These two take nothing from the unit table. They are marked present here and run()
        // computes their starting values for each hero.
        c.has[fExp] = c.has[fRange] = true;
        // Marked present only when the unit has the number, so a hero without any such bonus gets
        // no field at all instead of a zero.
        for (auto [f, key] : {std::pair{fCritC, "dmg_crit_c"}, {fCritV, "dmg_crit_v"}, {fPoison, "poison_power"}})
            if (auto v = js::optNum(*u, key)) {
                c.base[f] = *v;
                c.has[f] = true;
            }
        // Flags are held as 0 or 1 beside the numbers and become booleans again on writing. Two of
        // them have an underscore in the unit record but none in the hero field.
        for (auto [f, key] : {std::pair{fLongreach, "longreach"}, {fDwarf, "dwarf"}, {fHoly, "_holy"},
                              {fDark, "_dark"}, {fElf, "elf"}}) {
            c.base[f] = js::flag(*u, key) ? 1 : 0;
            c.has[f] = true;
        }
        // Without a list, spells stays null, which later means "no spells field" unless a string
        // adds a spell.
        if (const json* sp = js::list(*u, "spells"); sp && sp->is_array()) c.spells = *sp;
        if (const json* fw = js::list(*u, "fweapons"); fw && fw->is_array())
            for (const auto& w : *fw)
                if (auto t = js::asText(w)) c.fweapons.push_back(*t);
        return &(units_[uid] = std::move(c));
    }

    struct Item {
        const std::vector<Step>* steps = nullptr;
        std::string rtype;
    };
    // Returns the item's steps and rtype, or null when the catalogue has no such item or the uid
    // is neither number nor text.
    const Item* item(const ItemsData& items, const json& uid)
    {
        if (uid.is_number()) {
            // Ids are numbers in every record the game makes: looked up by value once.
            const double id = uid.get<double>();
            auto hit = byId_.find(id);
            // The entry remembers which catalogue it came from, so a lookup with another one is
            // done afresh. Ids that were not found are remembered as null as well.
            if (hit != byId_.end() && hit->second.first == &items) return hit->second.second;
            const Item* c = item(items, items.getItem(id));
            byId_[id] = {&items, c};
            return c;
        }
        if (uid.is_string()) return item(items, items.getItem(uid.get_ref<const std::string&>()));
        return nullptr;
    }
    // Keyed by the record's address, so the catalogue must keep its records in place and unchanged
    // while this cache is in use.
    const Item* item(const ItemsData& items, const json* rec)
    {
        if (!rec) return nullptr;
        auto it = items_.find(rec);
        if (it != items_.end()) return &it->second;
        Item c;
        if (const json* p = js::get(*rec, "prms")) c.steps = &steps(*p);
        c.rtype = js::text(*rec, "rtype");
        return &(items_[rec] = std::move(c));
    }

private:
    // Each entry on its own, tried on an empty record: the field it touched tells the step.
    std::vector<Step> compile(const std::string& str)
    {
        std::vector<Step> out;
        for (const auto& e : splitPerkString(str)) {
            const std::string entry = e.value ? e.key + ":" + *e.value : e.key;
            json probe = json::object();
            proccedItem(probe, std::string_view(entry), 1);
            // An entry that touched no field, or more than one, cannot be expressed as a single
            // step and is left out.
            if (probe.size() != 1) continue;
            const std::string field = probe.begin().key();
            const json& v = probe.begin().value();
            Step st;
            st.field = intern(field);
            // The order of these tests matters: named entries with their own arithmetic must be
            // caught before the last branch, which treats the value as a plain number to add.
            if (e.key == "spell") {
                st.kind = Step::Spell;
                st.spell = *e.value;
            } else if (v.is_boolean()) {
                st.kind = Step::SetFlag;
            } else if (e.key == "hp") {
                st.kind = Step::Hp;
                st.v = strtodOf(*e.value);
            } else if (e.key == "reload") {
                st.kind = Step::Reload;
                st.v = strtodOf(*e.value);
            } else if (e.key == "troops" || e.key == "aura") {
                // The number follows the semicolon: "x;5" gives 5. With no semicolon, find returns
                // npos, npos + 1 wraps to 0, and the whole value is parsed.
                st.v = strtodOf(e.value->substr(e.value->find(';') + 1));
            } else {
                st.v = strtodOf(*e.value);
            }
            out.push_back(std::move(st));
        }
        return out;
    }

    std::vector<std::string> names_;
    std::vector<FieldKind> kinds_;
    std::vector<bool> persistent_;
    std::unordered_map<std::string, int> index_;
    std::unordered_map<std::string, std::vector<Step>> steps_;
    std::unordered_map<std::string, Unit> units_;
    std::unordered_map<const json*, Item> items_;
    std::unordered_map<double, std::pair<const ItemsData*, const Item*>> byId_;
};

std::shared_ptr<HeroStatsCache> makeHeroStatsCache() { return std::make_shared<HeroStatsCache>(); }

namespace {

// The derived stats of one pass, by field index.
struct Acc {
    std::vector<double> v;
    std::vector<uint8_t> has;
    std::vector<int> made; // indices of made fields, in the order they were made
    json spells;
    bool spellsTouched = false;

    // Strings read for the first time during a pass may name fields the pass has not seen yet.
    void fit(int f)
    {
        if (static_cast<size_t>(f) >= v.size()) {
            v.resize(static_cast<size_t>(f) + 1, 0);
            has.resize(static_cast<size_t>(f) + 1, 0);
        }
    }
    // Adds n to a field that holds a number, starting from 0 if it had no value yet. Flags and
    // lists are left as they are.
    void add(HeroStatsCache& c, int f, double n)
    {
        fit(f);
        const FieldKind k = c.kind(f);
        if (k == FieldKind::Flag || k == FieldKind::List) return; // no number to add to
        if (!has[static_cast<size_t>(f)]) {
            has[static_cast<size_t>(f)] = 1;
            v[static_cast<size_t>(f)] = 0;
            if (k == FieldKind::Made) made.push_back(f);
        }
        double sum = v[static_cast<size_t>(f)] + n;
        // A sum that overflows or is not a number is thrown away and the previous total stays, so
        // one bad value cannot spoil the stat.
        if (std::isfinite(sum)) v[static_cast<size_t>(f)] = sum;
    }
    void apply(HeroStatsCache& c, const std::vector<Step>& steps, double quality)
    {
        for (const auto& st : steps) {
            switch (st.kind) {
            case Step::Add: add(c, st.field, scaledValue(st.v, quality)); break;
            // An "hp" bonus raises the maximum; the hero's current hp is not touched by the pass.
            case Step::Hp: add(c, fHpmax, scaledValue(st.v, quality)); break;
            // The sign turns and quality plays no part: "reload:3" lowers the reload stat by 30 on
            // an item of any quality.
            case Step::Reload: add(c, fReload, -10 * st.v); break;
            case Step::SetFlag:
                fit(st.field);
                if (c.kind(st.field) == FieldKind::Flag) v[static_cast<size_t>(st.field)] = 1;
                else if (c.kind(st.field) == FieldKind::Made && !has[static_cast<size_t>(st.field)]) {
                    has[static_cast<size_t>(st.field)] = 1;
                    v[static_cast<size_t>(st.field)] = 1;
                    made.push_back(st.field);
                }
                break;
            case Step::Spell:
                if (!spells.is_array()) spells = json::array();
                // A spell the unit or an earlier string already gave is not listed twice.
                if (std::find(spells.begin(), spells.end(), json(st.spell)) == spells.end()) spells.push_back(st.spell);
                spellsTouched = true;
                break;
            }
        }
    }
};

// Writes a number into the hero only when it differs.
void putNum(json& hero, const std::string& key, double v)
{
    auto it = hero.find(key);
    if (it != hero.end() && it->is_number() && it->get<double>() == v) return;
    storeNum(hero[key], v);
}


} // namespace

struct HeroStatsPass::Impl {
    explicit Impl(const HeroStatsInputs& i) : in(i) {}
    // Held by reference, so the inputs must outlive the pass. The step pointers below lead into
    // the cache that these inputs share.
    const HeroStatsInputs& in;
    Acc acc;
    const std::vector<Step>* buff = nullptr;
    int buffTarget = -1;
    std::vector<const std::vector<Step>*> pets;
    const std::vector<Step>* ads = nullptr;
    const std::vector<Step>* favourite = nullptr;
};

// Collects the bonuses that are the same for every hero, so a roster is best handled by one pass
// and many run() calls.
HeroStatsPass::HeroStatsPass(const HeroStatsInputs& in) : impl_(std::make_unique<Impl>(in))
{
    // The new cache is stored back into the inputs, so later passes built from the same inputs
    // find the strings already compiled.
    if (!in.cache) in.cache = std::make_shared<HeroStatsCache>();
    HeroStatsCache& c = *in.cache;
    // What the save record adds is read once for the whole roster.
    if (in.login) {
        const json* unlocks = js::object(*in.login, "unlocks");
        const json* buff = js::object(*in.login, "castle_buff");
        if (unlocks && js::truthy(*unlocks, "castle") && buff) {
            // Uses find, not intern, so an unknown target creates no field. The buff is taken only
            // when the target is a base flag such as "elf", since run() tests that flag to choose
            // who receives it.
            auto target = c.find(js::text(*buff, "target"));
            const json* a = js::get(*buff, "addon");
            if (target && c.kind(*target) == FieldKind::Flag && a) {
                impl_->buffTarget = *target;
                impl_->buff = &c.steps(*a);
            }
        }
        if (const json* ads = js::get(*in.login, "adstopprms"); ads && ads->is_string()) impl_->ads = &c.steps(*ads);
    }
    for (const auto& str : in.petStrings) impl_->pets.push_back(&c.steps(str));
    impl_->favourite = &c.steps(std::string(favoriteBonus));
}

HeroStatsPass::~HeroStatsPass() = default;

// Sets up a whole pass for a single hero. Over a roster that repeats the shared setup each time,
// which HeroStatsPass avoids.
bool calcHeroStats(json& hero, const HeroStatsInputs& in) { return HeroStatsPass(in).run(hero); }

// Returns false with the hero untouched when it is not an object, there is no unit catalogue or
// its unit is unknown. The numbered stages must keep their order, since later ones test values
// that earlier ones set.
bool HeroStatsPass::run(json& hero)
{
    const HeroStatsInputs& in = impl_->in;
    if (!hero.is_object() || !in.units) return false;
    HeroStatsCache& c = *in.cache;
    const HeroStatsCache::Unit* unit = c.unit(*in.units, js::text(hero, "uid"));
    // A type this version does not know: the record keeps what an earlier pass gave it.
    if (!unit) return false;
    const json& u = *unit->unit;

    // 1. The base table.
    Acc& acc = impl_->acc;
    acc.made.clear();
    acc.spellsTouched = false;
    // Starting from zero for each hero keeps the previous hero's bonuses out. The size covers the
    // fields known now; add() and apply() extend it if a string brings in more.
    acc.v.assign(static_cast<size_t>(c.size()), 0);
    acc.has.assign(static_cast<size_t>(c.size()), 0);
    for (int f = 0; f < kBaseCount; ++f) {
        acc.v[static_cast<size_t>(f)] = unit->base[static_cast<size_t>(f)];
        acc.has[static_cast<size_t>(f)] = unit->has[static_cast<size_t>(f)];
    }
    const double lvl = js::num(hero, "lvl", 1);
    const double sparring = js::num(hero, "sparring"), shooting = js::num(hero, "shooting"),
                 casting = js::num(hero, "casting"), mining = js::num(hero, "mining");
    // At level 5 with sparring 3 and mining 2 this adds 5 * 4 + 3 + 2 = 25 to the unit's hp. Level
    // 1 adds nothing for the level.
    acc.v[fHpmax] += 5 * (lvl - 1) + sparring + mining;
    acc.v[fDmg] += sparring + mining;
    acc.v[fMagic] += 2 * casting;
    acc.v[fResist] += mining;
    // Assigned, not added. Shooting 4 gives 8, and class 2 gets 5 more, making 13. It reads the
    // class from the unit table, before any string has been applied.
    acc.v[fRange] = 2 * shooting + (acc.v[fClass] == 2 ? 5 : 0);
    acc.v[fExp] = 0;
    acc.spells = unit->spells;

    // 2. Bare item ids in the slots go back to the inventory (when the catalogue knows them).
    json& slots = ensureSlots(hero);
    for (size_t i = 0; i < slots.size() && i < heroSlotCount; ++i) {
        if (!slots[i].is_number()) continue;
        double id = slots[i].get<double>();
        // An id stays in its slot when it is not a whole number or the catalogue lacks it. It then
        // gives no bonus either, because the next loop takes only objects.
        if (!std::isfinite(id) || id != std::floor(id) || !in.items || !in.items->getItem(id)) continue;
        slots[i] = nullptr;
        if (in.giveItem) in.giveItem(static_cast<int>(id));
    }

    // 3. The strings, in order.
    std::string firstRtype;
    for (size_t i = 0; i < slots.size() && i < heroSlotCount && in.items; ++i) {
        const json& item = slots[i];
        if (!item.is_object()) continue;
        const json* uid = js::get(item, "uid");
        const HeroStatsCache::Item* rec = uid ? c.item(*in.items, *uid) : nullptr;
        if (!rec) continue;
        // Only the first slot's item counts for the favourite weapon bonus further down.
        if (i == 0) firstRtype = rec->rtype;
        if (rec->steps) acc.apply(c, *rec->steps, js::num(item, "quality", 1));
    }
    const json* addon = js::get(hero, "addon");
    // The drawn addon is stored on the hero, so later passes reuse it and the stats do not change
    // from pass to pass. With no random source nothing is drawn.
    if ((!addon || !addon->is_string()) && in.random)
        if (auto a = drawAddon(&u, *in.random)) hero["addon"] = *a;
    // Looked up again because the lines above may just have written it.
    if (const json* a = js::get(hero, "addon")) acc.apply(c, c.steps(*a), 1);
    if (const json* list = js::list(hero, "addons"); list && list->is_array())
        for (const auto& str : *list) acc.apply(c, c.steps(str), 1);
    // Tested after items and addons, so a flag they set earns the castle buff too. Pet strings
    // come afterwards, and a flag from them does not.
    if (impl_->buff && acc.v[static_cast<size_t>(impl_->buffTarget)] != 0) acc.apply(c, *impl_->buff, 1);
    for (const auto* st : impl_->pets) acc.apply(c, *st, 1);
    if (impl_->ads) acc.apply(c, *impl_->ads, 1);
    if (!firstRtype.empty() &&
        std::find(unit->fweapons.begin(), unit->fweapons.end(), firstRtype) != unit->fweapons.end())
        acc.apply(c, *impl_->favourite, 1);

    // 4. Back onto the hero: the base fields always, made fields unless they would overwrite
    // something of the hero's own.
    // One walk over the record's keys (kept in order) and the base fields in name order.
    const auto& base = heroBaseFields();
    // Base field numbers sorted by name, built once. The walk below needs this order because it
    // moves through two sorted sequences side by side.
    static const std::vector<int> byName = [] {
        std::vector<int> order(kBaseCount);
        for (int i = 0; i < kBaseCount; ++i) order[static_cast<size_t>(i)] = i;
        const auto& names = heroBaseFields();
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return names[static_cast<size_t>(a)] < names[static_cast<size_t>(b)];
        });
        return order;
    }();
    // Additions and removals wait until the walk is over: erasing the entry under the iterator
    // would invalidate it.
    std::vector<int> missing, drop;
    auto it = hero.begin();
    for (int f : byName) {
        // The iterator only moves forward, so the whole record is crossed once and not searched
        // anew for each field.
        const std::string& k = base[static_cast<size_t>(f)];
        while (it != hero.end() && it.key() < k) ++it;
        json* slot = it != hero.end() && it.key() == k ? &it.value() : nullptr;
        const double v = acc.v[static_cast<size_t>(f)];
        switch (baseKind(f)) {
        case FieldKind::Optional:
            // A value left by an earlier pass goes away here once nothing provides it any more.
            if (!acc.has[static_cast<size_t>(f)]) {
                if (slot) drop.push_back(f);
                break;
            }
            [[fallthrough]];
        case FieldKind::Number:
            if (!slot) missing.push_back(f);
            else if (!(slot->is_number() && slot->get<double>() == v)) storeNum(*slot, v);
            break;
        case FieldKind::Flag:
            if (!slot) missing.push_back(f);
            else if (!(slot->is_boolean() && slot->get<bool>() == (v != 0))) *slot = v != 0;
            break;
        case FieldKind::List:
            // Null means that neither the unit nor a string gave any spells, and an old list is
            // then removed. An empty array is still a list and is written.
            if (!acc.spells.is_array()) {
                if (slot) drop.push_back(f);
            } else if (!slot) missing.push_back(f);
            else if (*slot != acc.spells) *slot = acc.spells;
            break;
        case FieldKind::Made: break;
        }
    }
    for (int f : drop) hero.erase(base[static_cast<size_t>(f)]);
    for (int f : missing) {
        const std::string& k = base[static_cast<size_t>(f)];
        if (baseKind(f) == FieldKind::Flag) hero[k] = acc.v[static_cast<size_t>(f)] != 0;
        else if (baseKind(f) == FieldKind::List) hero[k] = acc.spells;
        else storeNum(hero[k], acc.v[static_cast<size_t>(f)]);
    }
    // Read before the new list replaces it: it is the only record of which extra fields came from
    // a pass and which the hero had by itself.
    const json* prev = js::list(hero, derivedKeysField);
    auto wasMade = [&](const std::string& k) {
        if (!prev || !prev->is_array()) return false;
        return std::find(prev->begin(), prev->end(), json(k)) != prev->end();
    };
    json made = json::array();
    for (int f : acc.made) {
        const std::string& k = c.name(f);
        // A field already on the hero may be overwritten only if the last pass made it. Otherwise
        // it is the hero's own, and it stays out of the new list so that no later pass erases it.
        if (c.persistent(f) || (js::has(hero, k) && !wasMade(k))) {
            if (in.print) in.print("hero parameter " + k + " left alone: the hero's own field");
            continue;
        }
        putNum(hero, k, acc.v[static_cast<size_t>(f)]);
        made.push_back(k);
    }
    // Fields made last time and not this time go.
    if (prev && prev->is_array()) {
        std::vector<std::string> gone;
        for (const auto& k : *prev)
            if (auto t = js::asText(k); t && !isPersistentHeroField(*t) &&
                                        std::find(made.begin(), made.end(), json(*t)) == made.end())
                gone.push_back(*t);
        for (const auto& k : gone) hero.erase(k);
    }
    // A hero with no made fields carries no list at all, and an unchanged list is not written
    // again.
    if (made.empty()) hero.erase(derivedKeysField);
    else if (!(js::get(hero, derivedKeysField) && hero[derivedKeysField] == made)) hero[derivedKeysField] = std::move(made);
    return true;
}

// Raises the hero by at most one level per call and tells whether it did. force lifts only the
// demand that the hero is resting; the xp must be there in any case.
bool checkLevel(json& hero, bool force)
{
    if (!hero.is_object()) return false;
    const double lvl = js::num(hero, "lvl", 1), xp = js::num(hero, "xp", 0);
    if (xp < getXpMaxByLvl(lvl + 1)) return false;
    if (!force && js::text(hero, "act") != "rest") return false;
    storeNum(hero["lvl"], lvl + 1);
    // Fills hp up to the maximum stored by the last pass. The new level's own share of hpmax comes
    // in only when a pass runs again.
    if (auto hpmax = js::optNum(hero, "hpmax")) storeNum(hero["hp"], *hpmax);
    // Xp is set to exactly the new level's threshold, so any surplus is not carried over.
    storeNum(hero["xp"], getXpMaxByLvl(lvl + 1));
    return true;
}

// Keeps hp a whole number and not below 0: 12.3 of 50 becomes 13, and -4 becomes 0. If either
// value is missing nothing is written and the result is false.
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
    // Keys read once; records move only when the order really changes.
    const bool byText = mode == "abc" || mode == "class";
    // Any mode that is not named here sorts by hire time, "time" included.
    const char* field = mode == "lvl" ? "lvl" : mode == "abc" ? "nick" : mode == "class" ? "uid" : "hiredtime";
    const size_t n = rooster.size();
    std::vector<double> num(n);
    std::vector<std::string> text(byText ? n : 0);
    for (size_t i = 0; i < n; ++i) {
        if (byText) text[i] = js::text(rooster[i], field);
        else num[i] = js::num(rooster[i], field);
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    // Sorts positions, not records: levels 5, 9, 7 give the order 1, 2, 0. Being stable, it leaves
    // heroes with equal keys as they stood.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (byText) return text[a] < text[b];
        return num[a] > num[b]; // higher level, newer hire first
    });
    bool same = true;
    for (size_t i = 0; i < n && same; ++i) same = order[i] == i;
    // Returning here leaves the records unmoved, so pointers to them still mean the same heroes.
    if (same) return;
    std::vector<json> v;
    v.reserve(n);
    // All records are moved out before any is put back; writing straight into the roster would
    // overwrite records not yet read.
    for (size_t i : order) v.push_back(std::move(rooster[i]));
    for (size_t i = 0; i < n; ++i) rooster[i] = std::move(v[i]);
}

// The cycle runs time, lvl, class, abc and back to time; an unknown mode also leads to time.
std::string nextSortMode(const std::string& mode)
{
    if (mode == "time") return "lvl";
    if (mode == "lvl") return "class";
    if (mode == "class") return "abc";
    return "time";
}

namespace {
// Shows progress within the level. If level 3 starts at 100 xp and level 4 at 250, then 130.6 xp
// reads "30/150". Level 1 shows the plain totals.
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
    // Measures the share between the two thresholds: 130.6 xp between 100 and 250 fills about
    // 0.20. If they do not rise, the gauge is full, which also avoids dividing by zero.
    g.share = hi > lo ? std::clamp((xp - lo) / (hi - lo), 0.0, 1.0) : 1;
    g.text = xpText(xp, lvl);
    return g;
}

XpGauge pickerXpGauge(const json& hero)
{
    const double lvl = js::num(hero, "lvl", 1), xp = js::num(hero, "xp", 0);
    const double hi = getXpMaxByLvl(lvl + 1);
    XpGauge g;
    // Here the share is of the total xp for the next level, so 130.6 of 250 fills about 0.52,
    // although the text still counts within the level.
    g.share = hi > 0 ? std::clamp(xp / hi, 0.0, 1.0) : 1;
    g.text = xpText(xp, lvl);
    return g;
}

// The same xp test as in checkLevel, without its condition on what the hero is doing, so a true
// result does not mean that an unforced checkLevel will succeed.
bool levelUpReady(const json& hero)
{
    return js::num(hero, "xp", 0) >= getXpMaxByLvl(js::num(hero, "lvl", 1) + 1);
}

json drawHair(Random& random, double hueRange)
{
    // The two draws must stay in this order, or the same random sequence gives different hair.
    const double r = random.uniform();
    const double k = static_cast<double>(random.range(2, 20));
    json hue = {{"prm1", "hue"}, {"prm2", "angle"}, {"val", 0}};
    // Centres the shift on zero: with hueRange 360, a draw of 0.75 gives 90 and one of 0.25 gives
    // -90. The saturation below is the whole number divided by ten, so 5 gives 0.5.
    storeNum(hue["val"], (r - 0.5) * hueRange);
    json sat = {{"prm1", "saturate"}, {"prm2", "intensity"}, {"val", 0}};
    storeNum(sat["val"], k / 10);
    return json::array({hue, sat});
}

std::optional<std::string> drawAddon(const json* unit, Random& random)
{
    if (!unit) return std::nullopt;
    const json* list = js::list(*unit, "addons");
    // With nothing to choose from it returns before drawing, so the random sequence does not
    // advance.
    if (!list || !list->is_array() || list->empty()) return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& a : *list)
        if (auto t = js::asText(a)) texts.push_back(*t);
    if (texts.empty()) return std::nullopt;
    // Entries that are not text were left out first, so the draw is among usable ones only. The
    // upper bound is the last index, and the list is known not to be empty here.
    return texts[static_cast<size_t>(random.range(0, static_cast<long long>(texts.size()) - 1))];
}

} // namespace kv
