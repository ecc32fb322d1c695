#pragma once
// The rules of the workshop, the order window, hiring, the inventory's sale price and the item
// pickers, on plain records: crafter save records, item records and the catalogues. No display
// here; the windows call these and draw the result.
#include "core/Catalogues.h"
#include "platform/io/Json.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv::crafting {

// ceil(x), but a value within rounding noise of a whole number counts as that number, so a
// formula that meets a whole number exactly (100^1.5 / 50 = 20) does not step one too far.
double ceilExact(double x);

// ---- Timing -------------------------------------------------------------------------------------

// The positive factors of an order's pace: the result quality or 1, the item's tier or 1. Zero,
// negative or non-numeric values count as 1, so a unit time is never 0 or NaN.
double positiveFactor(std::optional<double> v);
// speedBase x 100 / (100 + prms.speed), the denominator held at 1 or more.
double speedWithBonus(double speedBase, const json* prms);
// Seconds one unit takes: 5 x speed^2.
double unitSeconds(double speed);
// The progress of the running unit at the smooth second now; nothing when the record lacks
// `speed` or `seconds` (such orders move 1 percent a frame).
std::optional<double> progressAt(const json& crafter, double now);

// ---- The crafter save record --------------------------------------------------------------------

// `item_id` present (and a number): the crafter works on an order.
bool hasOrder(const json& crafter);
std::optional<int> orderItem(const json& crafter);
bool isReady(const json& crafter);
// A fixed `quality` or `value`: merge, enchant and value orders.
bool isFixedOrder(const json& crafter);

// Which batch buttons a running row shows.
struct BatchButtons {
    bool minus = false, stop = false, plus = false, collect = false;
};
BatchButtons batchButtons(const json& crafter);
// The batch text: "times/timesmax" for batches of more than one unit, else empty.
std::string batchText(const json& crafter);

// Books one finished unit at the whole second now. True when the batch became ready.
bool completeUnit(json& crafter, double now);

// The level check of a row build: one level at most; xp is set to the new level's threshold.
bool levelCheck(json& crafter);
// The experience bar's a and b (both counted from the current level's threshold above level 1).
std::pair<double, double> xpBar(const json& crafter);

// Stop acts only on a batch of one unit with none finished.
bool canStop(const json& crafter);
// Minus shows while a queued unit has not started.
bool canMinus(const json& crafter);

// Sum of `timesmax` over the ready records: the bottom-menu badge.
double readyCount(const json& crafters);

// ---- Orders ---------------------------------------------------------------------------------------

enum class OptionKind { plain, merge, value, enchant };

struct OrderOption {
    OptionKind kind = OptionKind::plain;
    int itemId = 0;
    std::optional<int> quality;   // result quality (none for plain orders)
    json mats = nullptr;          // material id -> count, or null
    std::vector<size_t> consumes; // indices into `items` of the records it takes
    std::optional<double> value;  // new value (value upgrades only)
    std::optional<double> oldValue; // the record's value before an upgrade
};

// The value a crafter of level L adds by an upgrade: ceil(7 + 2L + sqrt(L)).
double valueIncrease(double lvl);

// One group of equal records (item id and quality) of `items`, indices in list order.
struct Stack {
    std::string key; // "<uid>_<quality>"
    int uid = 0;
    double quality = 1;
    std::vector<size_t> records;
};
std::string stackKey(const json& item);
// Stacks in the order of their first record.
std::vector<Stack> stacksOf(const json& items);
// The picker's choice: the stack's record nearest the end of the list (the oldest).
size_t oldestOfStack(const Stack& s);

using HasMat = std::function<bool(const std::string& id, double n)>;
// Every option of a crafter, in the window's order: plain (only the craftable ones unless all),
// merges, value upgrades, enchants. `crafter` is the save record (its `lvl` is read as 1 when
// missing).
std::vector<OrderOption> orderOptions(const CrafterKind& kind, const json& crafter, const json& items,
                                      const ItemsData& catalogue, bool all, const HasMat& hasMat);
// Whether every material of the list is in stock.
bool matsInStock(const json& mats, const HasMat& hasMat);
// Writes the order fields into the crafter save record (at the whole second now).
void writeOrder(json& crafter, const OrderOption& option, const json* item, double now);

// The value preview of an upgrade: sale base without the catalogue's own value factor.
std::pair<double, double> valuePreview(const json& item, const json& record, double newValue);

// ---- Prices ---------------------------------------------------------------------------------------

// Money for the next crafter when n crafters are hired.
double crafterPrice(size_t n);
// Diamonds that unlock a kind.
inline double unlockPrice(const CrafterKind& k) { return 5.0 * k.lvl; }
// The sale price of an item record with its catalogue entry (null: tier 0 and no cost).
double getCost(const json& record, const json* entry);

// ---- Hiring and goals -----------------------------------------------------------------------------

// Indices into the catalogue of the kinds the hire list offers.
std::vector<size_t> hireOffers(const std::vector<CrafterKind>& kinds, const json& crafters);
// The item kind whose crafted units a kind's goals count ("" for none).
std::string goalItemKind(const std::string& tag);
inline constexpr double goalTarget = 500;

// ---- Bonuses ----------------------------------------------------------------------------------------

// Rebuilds `prms` of every crafter from the pets' bonus strings (petString gives the string of a
// pet kind at its level, or nothing), the advertising boosts and the crafter keys, then the pace
// of a running order.
void calcPets(json& login, const std::function<std::optional<std::string>(const std::string&)>& petString,
              const std::function<void(const std::string&)>& print = {});

// ---- Inventory --------------------------------------------------------------------------------------

// The stacking sort: item id highest first, then quality highest first.
void sortItems(json& items);
// The glossary's keys: `unlocked_prms` with the four base keys, sorted by their characters.
std::vector<std::string> glossaryKeys(json& login);

} // namespace kv::crafting
