#pragma once
// The order window `ordermc`: what one crafter can be set to make (plain orders, merges of four
// equal items, value upgrades, enchantments), and the pick that pays and starts the order.
#include "platform/io/Json.h"
#include "town/CraftingRules.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
class Group;
class Wnd;
struct CrafterKind;

class ScrOrderItem {
public:
    explicit ScrOrderItem(Game& game);

    // Binds the window to the crafter at that place of `crafters` and builds it.
    void refreshEx(const std::vector<int>& items, size_t crafterIndex, const CrafterKind& kind);
    // Rebuilds for the bound crafter; nothing before the first refreshEx.
    void refresh();
    // Takes the option at that place of options().
    void pick(size_t option);

    // "craftable" or "all", for the run.
    std::string sort = "craftable";
    const std::vector<crafting::OrderOption>& options() const { return options_; }
    std::optional<size_t> crafterIndex() const { return bound_ ? std::optional<size_t>(index_) : std::nullopt; }

private:
    std::shared_ptr<Group> optionRow(const crafting::OrderOption& o, size_t n, double y);
    json* crafterRecord() const;

    Game& game_;
    Wnd* wnd_;
    std::shared_ptr<Group> list_;
    bool bound_ = false;
    size_t index_ = 0;
    std::string tag_;
    std::vector<crafting::OrderOption> options_;
    // Copies of the records each option consumes, to find them again at the pick.
    std::vector<std::vector<json>> consumed_;
};

} // namespace kv
