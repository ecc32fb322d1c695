/*
 * Computes crafting orders, their pace, prices and bonuses from plain save records, and writes the
 * results back into them. An order starts as an option from orderOptions, is stored by writeOrder,
 * advances through progressAt and completeUnit, and ends with `ready` set. calcPets rebuilds
 * `prms`, which both it and writeOrder use to derive `speed` from `speedBase`. Options and stacks
 * refer to items by list index, so they hold only while the item list stays unchanged.
 */
#include "town/CraftingRules.h"

#include "core/perkParser.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kv::crafting {

// The tolerance is one billionth of the rounded value, and at least 1e-9: 20.000000000001 gives
// 20, while 20.1 gives 21. NaN and infinity pass through unchanged, so callers that need a finite
// number check for it themselves.
double ceilExact(double x)
{
    if (!std::isfinite(x)) return x;
    const double r = std::round(x);
    if (std::fabs(x - r) <= 1e-9 * std::max(1.0, std::fabs(r))) return r;
    return std::ceil(x);
}

// ---- Timing -------------------------------------------------------------------------------------

double positiveFactor(std::optional<double> v)
{
    if (!v || !std::isfinite(*v) || *v <= 0) return 1;
    return *v;
}

// A bonus of 25 turns a base of 10 into 8, and because unitSeconds squares the speed, the unit
// takes 64 percent of the time. The floor under the denominator keeps a bonus of -100 or lower
// from dividing by zero or turning the speed negative.
double speedWithBonus(double speedBase, const json* prms)
{
    std::optional<double> bonus = prms ? js::optNum(*prms, "speed") : std::nullopt;
    if (!bonus || !std::isfinite(*bonus)) return speedBase;
    return speedBase * 100 / std::max(1.0, 100 + *bonus);
}

double unitSeconds(double speed)
{
    return 5 * speed * speed;
}

// The result is a percentage: at speed 2 a unit takes 20 seconds, so 5 seconds after `seconds` it
// is 25. It is not clamped, so it passes 100 once the unit is overdue and is negative when now
// lies before the start.
std::optional<double> progressAt(const json& crafter, double now)
{
    auto speed = js::optNum(crafter, "speed");
    auto seconds = js::optNum(crafter, "seconds");
    if (!speed || !seconds) return std::nullopt;
    double p = (now - *seconds) * 100 / unitSeconds(positiveFactor(speed));
    return std::isfinite(p) ? std::optional<double>(p) : std::nullopt;
}

// ---- The crafter save record --------------------------------------------------------------------

std::optional<int> orderItem(const json& crafter)
{
    auto id = js::optNum(crafter, "item_id");
    if (!id || !std::isfinite(*id)) return std::nullopt;
    return static_cast<int>(*id);
}

bool hasOrder(const json& crafter)
{
    return orderItem(crafter).has_value();
}

bool isReady(const json& crafter)
{
    return hasOrder(crafter) && js::flag(crafter, "ready");
}

bool isFixedOrder(const json& crafter)
{
    return js::optNum(crafter, "quality").has_value() || js::optNum(crafter, "value").has_value();
}

// The last unit of a batch cannot be taken away, since it is the one running: with `timesmax` 3, 1
// finished gives 1 < 2 and true, 2 finished gives 2 < 2 and false.
bool canMinus(const json& crafter)
{
    return js::num(crafter, "times") < js::num(crafter, "timesmax", 1) - 1;
}

bool canStop(const json& crafter)
{
    return js::num(crafter, "timesmax", 1) == 1 && js::num(crafter, "times") == 0;
}

// The checks run from strongest to weakest: no order shows nothing, a ready batch shows collect
// alone, and a fixed order still running shows no button at all.
BatchButtons batchButtons(const json& crafter)
{
    BatchButtons b;
    if (!hasOrder(crafter)) return b;
    if (isReady(crafter)) {
        b.collect = true;
        return b;
    }
    if (isFixedOrder(crafter)) return b;
    b.minus = canMinus(crafter);
    // Stop takes the place of minus when no queued unit is left. canStop is stricter: at 2 of 3
    // this button shows, yet canStop is false.
    b.stop = !b.minus;
    b.plus = true;
    return b;
}

std::string batchText(const json& crafter)
{
    const double max = js::num(crafter, "timesmax", 1);
    if (max <= 1) return "";
    return js::numberText(js::num(crafter, "times")) + "/" + js::numberText(max);
}

// Counts the unit first, then either closes the batch or restarts the clock for the next unit.
// With `timesmax` 2 the first call resets `p` and `seconds` and returns false; the second sets
// `ready` and leaves both as they were.
bool completeUnit(json& crafter, double now)
{
    const double times = js::num(crafter, "times") + 1;
    crafter["times"] = times;
    if (times >= js::num(crafter, "timesmax", 1)) {
        crafter["ready"] = true;
        return true;
    }
    crafter["p"] = 0;
    crafter["seconds"] = std::floor(now);
    return false;
}

bool levelCheck(json& crafter)
{
    const double lvl = js::num(crafter, "lvl", 1);
    if (js::num(crafter, "xp") < getXpMaxByLvl(lvl + 1)) return false;
    crafter["lvl"] = lvl + 1;
    // Lowers xp to the threshold just passed, so any surplus is dropped and a single large gain
    // cannot carry over into a second level.
    crafter["xp"] = getXpMaxByLvl(lvl + 1);
    return true;
}

std::pair<double, double> xpBar(const json& crafter)
{
    const double lvl = js::num(crafter, "lvl", 1);
    double a = std::floor(js::num(crafter, "xp"));
    double b = getXpMaxByLvl(lvl + 1);
    // Both ends shift by the same threshold, so the bar starts empty at each new level; level 1
    // counts from zero and needs no shift.
    if (lvl > 1) {
        a -= getXpMaxByLvl(lvl);
        b -= getXpMaxByLvl(lvl);
    }
    return {a, b};
}

double readyCount(const json& crafters)
{
    double n = 0;
    if (!crafters.is_array()) return n;
    for (const auto& c : crafters)
        if (c.is_object() && isReady(c)) n += js::num(c, "timesmax", 1);
    return n;
}

// ---- Orders ---------------------------------------------------------------------------------------

double valueIncrease(double lvl)
{
    // Level 4 gives 7 + 8 + 2 = 17; level 2 gives 12.41, rounded up to 13.
    return ceilExact(7 + 2 * lvl + std::sqrt(std::max(0.0, lvl)));
}

namespace {

double qualityOf(const json& item)
{
    return js::num(item, "quality", 1);
}

std::optional<int> uidOf(const json& item)
{
    const json* uid = js::get(item, "uid");
    if (!uid) return std::nullopt;
    if (auto n = js::asNum(*uid); n && std::isfinite(*n)) return static_cast<int>(*n);
    return std::nullopt;
}

double tierOf(const json* entry)
{
    return positiveFactor(entry ? js::optNum(*entry, "lvl") : std::nullopt);
}

} // namespace

// A uid that is not a finite number falls back to its text, so records with different text ids do
// not fall into one stack. stacksOf gives such stacks the uid 0.
std::string stackKey(const json& item)
{
    auto uid = uidOf(item);
    return (uid ? std::to_string(*uid) : js::text(item, "uid")) + "_" + js::numberText(qualityOf(item));
}

std::vector<Stack> stacksOf(const json& items)
{
    std::vector<Stack> out;
    if (!items.is_array()) return out;
    std::map<std::string, size_t> byKey;
    for (size_t i = 0; i < items.size(); ++i) {
        const json& it = items[i];
        if (!it.is_object()) continue;
        std::string key = stackKey(it);
        // The map keeps the stack's index rather than its address, because `out` may reallocate as
        // it grows. The index is right only because a fresh key is followed at once by the
        // push_back.
        auto [pos, fresh] = byKey.try_emplace(key, out.size());
        if (fresh) {
            Stack s;
            s.key = key;
            s.uid = uidOf(it).value_or(0);
            s.quality = qualityOf(it);
            out.push_back(std::move(s));
        }
        out[pos->second].records.push_back(i);
    }
    return out;
}

size_t oldestOfStack(const Stack& s)
{
    // Needs a stack with at least one record, which stacksOf ensures; back() on an empty vector is
    // undefined.
    return s.records.back();
}

bool matsInStock(const json& mats, const HasMat& hasMat)
{
    // A null or other non-object list asks for no materials, so it counts as in stock.
    if (!mats.is_object()) return true;
    for (auto it = mats.begin(); it != mats.end(); ++it)
        if (!hasMat(it.key(), js::asNum(*it).value_or(0))) return false;
    return true;
}

std::vector<OrderOption> orderOptions(const CrafterKind& kind, const json& crafter, const json& items,
                                      const ItemsData& catalogue, bool all, const HasMat& hasMat)
{
    std::vector<OrderOption> out;
    for (int id : kind.items) {
        const json* entry = catalogue.getItem(static_cast<double>(id));
        if (!entry) continue;
        OrderOption o;
        o.kind = OptionKind::plain;
        o.itemId = id;
        if (const json* mats = js::object(*entry, "mats")) o.mats = *mats;
        if (all || matsInStock(o.mats, hasMat)) out.push_back(std::move(o));
    }
    if (!items.is_array()) return out;
    if (kind.merge) {
        for (const Stack& s : stacksOf(items)) {
            // A merge takes four equal records and raises the quality by one, so quality 4 can
            // still become 5 and a stack of 5 is skipped. Stacks whose uid the catalogue does not
            // know are skipped as well.
            if (s.records.size() < 4 || s.quality >= 5) continue;
            if (!catalogue.getItem(static_cast<double>(s.uid))) continue;
            OrderOption o;
            o.kind = OptionKind::merge;
            o.itemId = s.uid;
            o.quality = static_cast<int>(s.quality) + 1;
            // Takes the first four positions in list order, even when the stack holds more; one
            // stack yields one merge option.
            o.consumes.assign(s.records.begin(), s.records.begin() + 4);
            out.push_back(std::move(o));
        }
    }
    const double lvl = js::num(crafter, "lvl", 1);
    // Visits the records whose uid has a catalogue entry, which lets the value and enchant
    // branches use the entry without a null check.
    auto eachRecord = [&](auto&& fn) {
        for (size_t i = 0; i < items.size(); ++i) {
            const json& it = items[i];
            auto uid = it.is_object() ? uidOf(it) : std::nullopt;
            const json* entry = uid ? catalogue.getItem(static_cast<double>(*uid)) : nullptr;
            if (entry) fn(i, it, *uid, *entry);
        }
    };
    if (kind.value) {
        eachRecord([&](size_t i, const json& it, int uid, const json& entry) {
            OrderOption o;
            o.kind = OptionKind::value;
            o.itemId = uid;
            o.quality = static_cast<int>(qualityOf(it));
            o.mats = json{{"austras", tierOf(&entry)}};
            o.consumes = {i};
            // A record without `value` counts as 100, so a level 1 crafter offers 100 + 10 = 110.
            o.oldValue = js::num(it, "value", 100);
            o.value = *o.oldValue + valueIncrease(lvl);
            out.push_back(std::move(o));
        });
    }
    if (kind.quality) {
        eachRecord([&](size_t i, const json& it, int uid, const json& entry) {
            // A missing quality reads as 1, so such records can be enchanted too. The cost doubles
            // the tier: a tier 3 item needs 6 barnacle.
            if (qualityOf(it) != 1) return;
            OrderOption o;
            o.kind = OptionKind::enchant;
            o.itemId = uid;
            o.quality = 2;
            o.mats = json{{"barnacle", 2 * tierOf(&entry)}};
            o.consumes = {i};
            out.push_back(std::move(o));
        });
    }
    return out;
}

void writeOrder(json& crafter, const OrderOption& option, const json* item, double now)
{
    crafter["item_id"] = option.itemId;
    crafter["p"] = 1;
    // Pace is result quality times tier, and time grows with its square: enchanting a tier 3 item
    // gives 2 x 3 = 6, or 180 seconds before any bonus. A plain order has no quality and uses the
    // tier alone.
    const double base = positiveFactor(option.quality ? std::optional<double>(*option.quality) : std::nullopt) *
                        tierOf(item);
    crafter["speedBase"] = base;
    crafter["speed"] = base;
    crafter["seconds"] = std::floor(now);
    // Leftover fields from the previous order have to go: isFixedOrder looks only at whether
    // `quality` or `value` is present, so a stale one would hide the batch buttons of a plain
    // order.
    if (option.quality) crafter["quality"] = *option.quality;
    else crafter.erase("quality");
    if (option.value) crafter["value"] = *option.value;
    else crafter.erase("value");
    crafter["times"] = 0;
    crafter["timesmax"] = 1;
    crafter["ready"] = false;
    if (option.mats.is_object()) crafter["mats"] = option.mats;
    else crafter.erase("mats");
    const json* prms = js::object(crafter, "prms");
    // Applies the bonus that calcPets last stored in `prms`; `speedBase` stays without it so the
    // speed can be worked out afresh later.
    if (prms && js::optNum(*prms, "speed")) crafter["speed"] = speedWithBonus(base, prms);
    crafter.erase("valuernd");
    if (!option.quality && !option.value) {
        crafter["valuernd"] = true;
        crafter["valuerndmin"] = 90;
        crafter["valuerndadd"] = 20;
    }
}

// Returns the old and new price, each rounded up. For tier 2 without a cost and quality 3 the base
// is 40 x 1.5 = 60, so going from value 100 to 110 shows 60 and 66.
std::pair<double, double> valuePreview(const json& item, const json& record, double newValue)
{
    const double q = qualityOf(record);
    auto cost = js::optNum(item, "cost");
    const double t = tierOf(&item);
    const double base = (cost ? *cost : 10 * t * t) * (1 + (q - 1) / 4);
    return {ceilExact(base * js::num(record, "value", 100) / 100), ceilExact(base * newValue / 100)};
}

// ---- Prices ---------------------------------------------------------------------------------------

double crafterPrice(size_t n)
{
    // The first two crafters are free. After that the price multiplies by 100 every six hires and
    // is rounded up to a multiple of 50: n = 2 gives 100, n = 3 gives 250 (from about 215), n = 5
    // gives 1000.
    if (n < 2) return 0;
    const double x = std::pow(100.0, 1 + (static_cast<double>(n) - 2) / 6) / 50;
    return ceilExact(x) * 50;
}

double getCost(const json& record, const json* entry)
{
    double base = 0;
    if (auto cost = entry ? js::optNum(*entry, "cost") : std::nullopt) {
        base = *cost;
    } else {
        const double lvl = entry ? js::num(*entry, "lvl") : 0;
        base = 10 * lvl * lvl;
    }
    const double q = qualityOf(record);
    // Rounds up here and again after the value factors. Tier 2, quality 2 gives 40 x 1.25 = 50; a
    // record value of 110 with a catalogue value of 100 then makes 55.
    const double c = ceilExact(base * (1 + (q - 1) / 4));
    const double v = js::num(record, "value", 100);
    const double w = entry ? js::num(*entry, "value", 100) : 100;
    const double price = ceilExact(c * v * w / 100 / 100);
    return std::isfinite(price) ? price : 0;
}

// ---- Hiring and goals -----------------------------------------------------------------------------

std::vector<size_t> hireOffers(const std::vector<CrafterKind>& kinds, const json& crafters)
{
    std::set<std::string> hired;
    size_t count = 0;
    if (crafters.is_array()) {
        for (size_t i = 0; i < crafters.size(); ++i) {
            const json& c = crafters[i];
            ++count;
            std::string tag = c.is_object() ? js::text(c, "tag") : "";
            // A record without a tag counts as the kind at the same index in the catalogue.
            if (tag.empty() && i < kinds.size()) tag = kinds[i].tag;
            if (!tag.empty()) hired.insert(tag);
        }
    }
    size_t k = 0;
    for (const auto& kind : kinds) k += hired.count(kind.tag);
    std::vector<size_t> out;
    for (size_t i = 0; i < kinds.size(); ++i) {
        // Hired kinds are hidden until every kind has been hired at least once; from then on all
        // of them are open again for repeat hires.
        const bool open = !hired.count(kinds[i].tag) || k == kinds.size();
        // While nobody is hired, only kinds with a non-empty `rtypes` are offered.
        const bool makes = !kinds[i].rtypes.empty() || count > 0;
        if (open && makes) out.push_back(i);
    }
    return out;
}

std::string goalItemKind(const std::string& tag)
{
    static const std::map<std::string, std::string> kinds = {
        {"weaponsmith", "sword"}, {"druid", "potion"}, {"blacksmith", "armor"}, {"carpenter", "spear"},
        {"tailor", "cap"},        {"jewelry", "ring"}, {"tinkerer", "musket"},
    };
    auto it = kinds.find(tag);
    return it == kinds.end() ? std::string() : it->second;
}

// ---- Bonuses ----------------------------------------------------------------------------------------

void calcPets(json& login, const std::function<std::optional<std::string>(const std::string&)>& petString,
              const std::function<void(const std::string&)>& print)
{
    json* crafters = js::list(login, "crafters");
    if (!crafters) return;
    const json* petparts = js::object(login, "petparts");
    const auto ads = js::optText(login, "adstopprms");
    for (json& rec : *crafters) {
        if (!rec.is_object()) continue;
        // Starting from zeros on each call keeps repeated calls from adding the same bonuses
        // twice.
        json prms = {{"value", 0}, {"exp", 0}, {"speed", 0}};
        if (petparts && petString)
            for (auto it = petparts->begin(); it != petparts->end(); ++it)
                if (auto s = petString(it.key())) proccedItem(prms, std::string_view(*s), 1, print);
        if (ads) proccedItem(prms, std::string_view(*ads), 1, print);
        const std::string tag = js::text(rec, "tag");
        auto add = [&](const char* field, const std::string& key) {
            // Folds a special key into the general field: `speed` 10 with `speed_crafters` 5
            // becomes 15. A missing key leaves the field alone.
            if (auto v = js::optNum(prms, key)) prms[field] = js::num(prms, field) + *v;
        };
        add("value", "value_crafters");
        add("speed", "speed_crafters");
        if (!tag.empty()) {
            add("value", "value_" + tag);
            add("speed", "speed_" + tag);
        }
        // Must be stored before the pace is worked out, since the speed below reads the bonus back
        // from the record. It starts from `speedBase`, so bonuses do not compound.
        rec["prms"] = std::move(prms);
        if (js::optNum(rec, "speed") && js::optNum(rec, "speedBase"))
            rec["speed"] = speedWithBonus(js::num(rec, "speedBase"), js::object(rec, "prms"));
    }
}

// ---- Inventory --------------------------------------------------------------------------------------

void sortItems(json& items)
{
    if (!items.is_array()) return;
    // Stability matters: records equal in id and quality keep their list order, so the last one of
    // a stack, which oldestOfStack picks, remains the same record.
    std::stable_sort(items.begin(), items.end(), [](const json& a, const json& b) {
        const double ua = uidOf(a).value_or(0), ub = uidOf(b).value_or(0);
        if (ua != ub) return ua > ub;
        return qualityOf(a) > qualityOf(b);
    });
}

std::vector<std::string> glossaryKeys(json& login)
{
    json& seen = js::ensureObject(login, "unlocked_prms");
    // Written into the save record itself, so the four base keys stay unlocked there after the
    // call.
    for (const char* k : {"dmg", "armor", "resist", "dodge"}) seen[k] = true;
    std::vector<std::string> keys;
    for (auto it = seen.begin(); it != seen.end(); ++it) keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace kv::crafting
