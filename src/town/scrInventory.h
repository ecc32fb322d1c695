#pragma once
// The windows over the item records of `items` of `login`: the inventory `invmc` (rows of
// records or stacks with their sale price), the item picker `itempickermc` (one row per stack;
// the caller's `perform` gets the oldest record of the tapped stack) and the glossary
// `helpitems` of the parameter keys the player has seen.
#include "platform/io/Json.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
class Group;
class DisplayObject;
class Text;
class Wnd;
struct ScrollList;
struct Btn;

// A list of item rows kept between refreshes: each row is bound to the record (or stack) it was
// built for, so rows that stay slide to their new places and rows that go fade out. Rows are
// built when they come near the visible part of the list.
class ItemList {
public:
    struct Row {
        std::string key;
        size_t first = 0;              // index in `items` of the record it stands for
        size_t count = 1;              // records in the stack (stacked lists)
        double y = 0;                  // centre in the list
        json record;                   // the record it was built for
        std::shared_ptr<Group> view;   // null until built
        std::shared_ptr<Text> badge;   // the "x" count
        std::shared_ptr<Btn> btn;
    };

    ItemList(Game& game, Wnd& wnd, bool priceTags);

    // Lays the rows out for the current `items`; stacked: one row per stack.
    void update(bool stacked);
    // Removes every row at once.
    void clear();
    // Builds the rows near the visible part of the list.
    void buildVisible();

    const std::vector<std::string>& order() const { return order_; }
    const Row* row(const std::string& key) const;
    std::shared_ptr<ScrollList> scroll() const { return scroll_; }

    // A tap on the price tag (priced lists) or on the row (others), with the row's key.
    std::function<void(const std::string& key)> onTap;

private:
    void build(Row& r);

    Game& game_;
    Wnd& wnd_;
    bool priceTags_;
    bool stacked_ = false;
    std::shared_ptr<ScrollList> scroll_;
    std::shared_ptr<DisplayObject> spacer_;
    std::map<std::string, Row> rows_;
    std::vector<std::string> order_;
};

class ScrInventory {
public:
    explicit ScrInventory(Game& game);
    ~ScrInventory();

    void refresh();
    // Removes the record from `items` and sells it; the price. Callers request the save.
    double sellItem(const json& record);
    // The sale price of a record.
    double getCost(const json& record) const;
    bool stacked() const;
    void toggleStacking();
    // Sells what the row of that key stands for (a whole stack in stacked mode).
    void sellRow(const std::string& key);
    ItemList& list() { return *list_; }

private:
    void markSeenKeys();

    Game& game_;
    Wnd* wnd_;
    std::unique_ptr<ItemList> list_;
    std::map<int, bool> marked_;
};

class ScrItemPicker {
public:
    explicit ScrItemPicker(Game& game);
    ~ScrItemPicker();

    // Set by the caller before opening; called once with the chosen record, then cleared.
    std::function<void(const json& item)> perform;
    void refresh();
    void pickRow(const std::string& key);
    // Always one row per stack.
    bool stacked = true;
    ItemList& list() { return *list_; }

private:
    Game& game_;
    Wnd* wnd_;
    std::unique_ptr<ItemList> list_;
};

class ScrItemsHelp {
public:
    explicit ScrItemsHelp(Game& game);
    void refresh();
    // The keys of the last refresh, in order.
    const std::vector<std::string>& keys() const { return keys_; }

private:
    Game& game_;
    Wnd* wnd_;
    std::shared_ptr<Group> list_;
    std::vector<std::string> keys_;
};

} // namespace kv
