#pragma once
// The primitives through which all code changes the player's holdings in `login`: currencies and
// materials (numeric fields named by their id), item records and the statistics map. None of
// them requests a save; the caller that completes a change calls saveGame.
#include "platform/io/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;

class Economy {
public:
    explicit Economy(Game& game) : game_(game) {}

    // Amounts must be finite and not negative; others are refused (add*: ignored with a console
    // line, remove*: false). A field that holds something other than a number is never touched.
    void addMat(const std::string& id, double n = 1);
    bool removeMat(const std::string& id, double n = 1);
    void setMat(const std::string& id, double n = 1);
    double getMat(const std::string& id) const;
    bool checkMat(const std::string& id, double n);
    void addMoney(double n);
    bool removeMoney(double n);

    // Adds count items of catalogue id at the front of `items` (the potion raises "potion").
    // Without a quality each item's quality is rolled; a crafter save record books experience,
    // the sale bonus of its `prms.value` and the crafting statistic. At most maxItemsAdded
    // records are made by one call (a larger count is cut, with a console line).
    static constexpr long long maxItemsAdded = 10000;
    void addItem(int id, double count = 1, std::optional<double> quality = std::nullopt,
                 std::optional<double> value = std::nullopt, json* crafter = nullptr);
    // Puts a record back at the end of `items` (an item taken off a hero).
    void addItemObj(const json& item);
    // Removes that very record (the last equal one) from `items`.
    void removeItem(const json& item);
    // Removes count records of id, lowest quality first and oldest first within a quality. When
    // there are not enough, nothing is removed and the result is false.
    bool removeItems(int id, double count);
    int countItems(int id) const;
    bool checkItems(int id, double count) const;
    // A price list of {"mtype":"mat","attr","val"} and {"mtype":"item","id","count"} entries.
    bool checkPrice(const json& price);

    // The quality roll of a new item: 1 to 4, 1 in 47/96 of cases.
    int rollQuality();

private:
    json* numField(const std::string& id, bool create);
    bool refuse(const char* op, const std::string& id, double n);
    static bool sameId(const json& item, int id);

    Game& game_;
};

} // namespace kv
