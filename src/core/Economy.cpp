/*
 * Changes and checks the numeric fields and item records held directly in the game's login JSON.
 * The material and money changers first pass refuse, then work on the field numField finds or
 * creates, and mark the top bar for a redraw once the value is stored. Items sit in one list,
 * newest at the front: addItem inserts there, and removeItems searches from the back. Checks and
 * removals are separate calls, so checkPrice takes nothing.
 */
#include "core/Economy.h"

#include "core/Game.h"
#include "core/mainExtra.h"

#include <cmath>
#include <iterator>
#include <vector>

namespace kv {

namespace {

// Zero is valid: adding 0 of a missing material still creates its field.
bool validAmount(double n) { return std::isfinite(n) && n >= 0; }

// An item id read from a price entry or a record: a whole number given as number or text.
std::optional<int> readId(const json& v)
{
    double d;
    if (auto n = js::asNum(v)) d = *n;
    else if (auto t = js::asText(v)) {
        char* end = nullptr;
        d = std::strtod(t->c_str(), &end);
        // The whole text must be a number: "12" gives 12, while "12a" and an empty text give
        // nothing.
        if (end == t->c_str() || *end != '\0') return std::nullopt;
    } else
        return std::nullopt;
    // The bound of 1e9 also keeps the cast below within the range of int.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e9) return std::nullopt;
    return static_cast<int>(d);
}

} // namespace

// Returns a pointer into login, so a store through it changes the save record directly. A missing
// field is created as 0 when create is set; a field holding something else gives nullptr and stays
// as it is.
json* Economy::numField(const std::string& id, bool create)
{
    if (id.empty() || !game_.login.is_object()) return nullptr;
    json* f = js::get(game_.login, id);
    if (!f) {
        if (!create) return nullptr;
        f = &game_.login[id];
        *f = 0;
        return f;
    }
    return js::asNum(*f) ? f : nullptr;
}

// True means the caller must stop. After false, and with login an object, numField with create set
// cannot return nullptr, which is why callers use its result unchecked.
bool Economy::refuse(const char* op, const std::string& id, double n)
{
    if (id.empty()) {
        game_.print(std::string(op) + ": no material id");
        return true;
    }
    if (!validAmount(n)) {
        game_.print(std::string(op) + "(" + id + "): refused amount " + js::numberText(n));
        return true;
    }
    const json* f = js::get(game_.login, id);
    if (f && !js::asNum(*f)) {
        game_.print(std::string(op) + "(" + id + "): the field is not a number");
        return true;
    }
    return false;
}

void Economy::addMat(const std::string& id, double n)
{
    if (refuse("addMat", id, n)) return;
    json* f = numField(id, true);
    storeNum(*f, *js::asNum(*f) + n);
    const json* mats = js::get(game_.login, "mats");
    // A running count of materials added: removeMat does not lower it. A value that is not a
    // number is left alone.
    if (!mats || js::asNum(*mats)) ostrel::addVal(game_.login, "mats", n);
    if (id == "diamonds") game_.kavor.addStat("d3", n);
    game_.facemc.refresh();
}

bool Economy::removeMat(const std::string& id, double n)
{
    if (refuse("removeMat", id, n)) return false;
    json* f = numField(id, true);
    double have = *js::asNum(*f);
    if (have < n) return false;
    // Booked after the balance check, so a failed removal does not count as spending.
    if (id == "diamonds") game_.kavor.addStat("d4", n);
    storeNum(*f, have - n);
    game_.facemc.refresh();
    return true;
}

void Economy::setMat(const std::string& id, double n)
{
    if (refuse("setMat", id, n)) return;
    storeNum(*numField(id, true), n);
    game_.facemc.refresh();
}

double Economy::getMat(const std::string& id) const
{
    return js::num(game_.login, id, 0.0);
}

bool Economy::checkMat(const std::string& id, double n)
{
    if (id.empty() || !validAmount(n)) return false;
    // Creates a missing field as 0, which is why this check is not const. A field that is not a
    // number counts as 0, so only n = 0 passes.
    json* f = numField(id, true);
    double have = f ? *js::asNum(*f) : 0.0;
    return n <= have;
}

void Economy::addMoney(double n)
{
    if (refuse("addMoney", "money", n)) return;
    json* money = numField("money", true);
    double before = *js::asNum(*money);
    const json* total = js::get(game_.login, "moneyTotal");
    // The first call starts the total from the money already held: with 200 held, adding 50 leaves
    // both at 250. Later removals lower only the balance.
    if (!total) storeNum(game_.login, "moneyTotal", before);
    if (js::asNum(game_.login["moneyTotal"]))
        storeNum(game_.login, "moneyTotal", js::num(game_.login, "moneyTotal") + n);
    storeNum(*money, before + n);
    game_.facemc.refresh();
}

bool Economy::removeMoney(double n)
{
    if (refuse("removeMoney", "money", n)) return false;
    json* money = numField("money", true);
    double have = *js::asNum(*money);
    if (n > have) return false;
    storeNum(*money, have - n);
    game_.facemc.refresh();
    return true;
}

// Each test draws afresh, so the three ranges are used in 1/2, 1/4 and 1/8 of cases, and the last
// 1/8 gives 1. Quality 4 comes only from the third range: 1/8 x 1/4 = 1/32.
int Economy::rollQuality()
{
    Random& r = game_.random();
    if (r.uniform() > 0.5) return static_cast<int>(r.range(1, 2));
    if (r.uniform() > 0.5) return static_cast<int>(r.range(1, 3));
    if (r.uniform() > 0.5) return static_cast<int>(r.range(1, 4));
    return 1;
}

void Economy::addItem(int id, double count, std::optional<double> quality,
                      std::optional<double> value, json* crafter)
{
    if (!validAmount(count)) {
        game_.print("addItem(" + std::to_string(id) + "): refused count " + js::numberText(count));
        // The call goes on with no records to make, so a missing items list is still created and
        // the level check at the end still runs.
        count = 0;
    }
    if (id == potionItemId) {
        // A potion is a counter, not an item: only `potion` grows (not `mats`), no record.
        json* f = numField("potion", true);
        if (!f) return;
        storeNum(*f, *js::asNum(*f) + count);
        game_.facemc.refresh();
        return;
    }
    json& login = game_.login;
    json* items = js::get(login, "items");
    if (!items) items = &(login["items"] = json::array());
    if (!items->is_array()) {
        game_.print("addItem: items is not a list");
        return;
    }
    // A passed quality or value that is not a number counts as not passed.
    const bool rolled = !quality || !std::isfinite(*quality);
    const double givenQuality = rolled ? 0.0 : *quality;
    const double baseValue = value && std::isfinite(*value) ? *value : 100.0;

    const json* rec = game_.itemsData.getItem(static_cast<double>(id));
    const std::string idText = std::to_string(id);
    // A runaway count (a corrupt order, a typo in a script) must not freeze the game making
    // records nobody can hold.
    if (count > static_cast<double>(maxItemsAdded)) {
        game_.print("addItem(" + idText + "): count " + js::numberText(count) + " cut to " +
                    std::to_string(maxItemsAdded));
        count = static_cast<double>(maxItemsAdded);
    }
    // Fractions are dropped: 2.7 makes two records. The cut above comes first, so the cast stays
    // in range.
    long long n = static_cast<long long>(std::floor(count));
    // Each new record goes in front of the ones made before it: the newest comes first.
    std::vector<json> made;
    std::vector<double> qualities;
    made.reserve(static_cast<size_t>(std::max(0LL, n)));
    qualities.reserve(made.capacity());
    for (long long i = 0; i < n; ++i) {
        double q = rolled ? rollQuality() : givenQuality;
        double itemValue = baseValue;
        if (crafter && crafter->is_object()) {
            const json* prms = js::object(*crafter, "prms");
            // The bonus is added to the base value: 20 on the default 100 gives 120.
            if (auto bonus = prms ? js::optNum(*prms, "value") : std::nullopt)
                itemValue = baseValue + *bonus;
            if (rec) {
                double lvl = js::num(*rec, "lvl");
                game_.kavor.addStat("crafted" + js::text(*rec, "rtype") + "tier" + js::numberText(lvl));
                const json* xp = js::get(*crafter, "xp");
                // Booked once per record: a level 3 item of quality 2 adds 6.
                if (!xp || js::asNum(*xp)) ostrel::addVal(*crafter, "xp", lvl * q);
            } else {
                game_.print("addItem: item " + idText + " is not in the catalogue");
            }
        }
        if (json* unlocks = js::object(login, "unlocks")) {
            // Keeps the best quality seen for this item. A new slot counts as 1, so the stored
            // value is never below 1.
            json& slot = (*unlocks)["item_" + idText];
            double cur = js::asNum(slot).value_or(1);
            storeNum(slot, std::max(q, cur));
        }
        json item = json::object();
        item["uid"] = id;
        storeNum(item, "quality", q);
        storeNum(item, "value", itemValue);
        made.push_back(std::move(item));
        qualities.push_back(q);
    }
    // One insertion for the whole batch keeps a large count from moving the list once per item.
    auto& list = items->get_ref<json::array_t&>();
    // Records made as a, b, c land as c, b, a. The insertion moves the list's elements, so
    // pointers into it, such as EquipRow::item, must not be used afterwards.
    list.insert(list.begin(), std::make_move_iterator(made.rbegin()), std::make_move_iterator(made.rend()));
    for (double q : qualities) game_.itemAchievement().checkItemQuality(q);
    game_.itemAchievement().checkItemLvl(id);
}

// At the end of the list the record counts as the oldest, so removeItems reaches it first among
// equals.
void Economy::addItemObj(const json& item)
{
    json* items = js::get(game_.login, "items");
    if (!items) items = &(game_.login["items"] = json::array());
    if (items->is_array()) items->push_back(item);
}

void Economy::removeItem(const json& item)
{
    if (json* items = js::list(game_.login, "items")) removeByRef(*items, item);
}

bool Economy::sameId(const json& item, int id)
{
    const json* uid = js::get(item, "uid");
    // A uid stored as 12 or as "12" matches alike; an unreadable one matches no id.
    return uid && readId(*uid) == id;
}

// Counts records of every quality, including those removeItems passes over.
int Economy::countItems(int id) const
{
    const json* items = js::list(game_.login, "items");
    if (!items) return 0;
    int n = 0;
    for (const auto& it : *items)
        if (sameId(it, id)) ++n;
    return n;
}

bool Economy::checkItems(int id, double count) const
{
    return !std::isnan(count) && countItems(id) >= count;
}

bool Economy::removeItems(int id, double count)
{
    // NaN fails every comparison below, so without this test the loop would take every eligible
    // record.
    if (std::isnan(count)) return false;
    if (count <= 0) return true;
    json* items = js::list(game_.login, "items");
    if (!items) return false;
    // Only qualities 1 to 7 are taken; count them first so a shortfall takes nothing.
    auto qualityOf = [](const json& it) -> int {
        auto q = js::optNum(it, "quality");
        // 0 marks a record that may not be taken, including one with no quality.
        if (!q || *q != std::floor(*q) || *q < 1 || *q > 7) return 0;
        return static_cast<int>(*q);
    };
    double eligible = 0;
    for (const auto& it : *items)
        if (sameId(it, id) && qualityOf(it) > 0) ++eligible;
    if (eligible < count) return false;
    for (int q = 1; q <= 7; ++q) {
        // Walking backwards means an erase shifts only records already visited, so i stays valid.
        for (size_t i = items->size(); i-- > 0;) {
            const json& it = (*items)[i];
            if (!sameId(it, id) || qualityOf(it) != q) continue;
            items->erase(items->begin() + static_cast<std::ptrdiff_t>(i));
            // A fraction rounds up: 1.5 needs two eligible records and takes both, going to 0.5
            // and then -0.5.
            count -= 1;
            if (count <= 0) return true;
        }
    }
    return true;
}

// Each entry is tested by itself against the full holdings. An empty list passes and an unknown
// mtype is ignored, but a missing val or count becomes NaN and fails.
bool Economy::checkPrice(const json& price)
{
    if (!price.is_array()) return false;
    for (const auto& e : price) {
        std::string mtype = js::text(e, "mtype");
        if (mtype == "mat") {
            if (!checkMat(js::text(e, "attr"), js::optNum(e, "val").value_or(NAN))) return false;
        } else if (mtype == "item") {
            const json* idv = js::get(e, "id");
            auto id = idv ? readId(*idv) : std::nullopt;
            if (!id || !checkItems(*id, js::optNum(e, "count").value_or(NAN))) return false;
        }
    }
    return true;
}

} // namespace kv
