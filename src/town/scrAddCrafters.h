#pragma once
// The hire window `addcraftersmc` (unlock a crafter kind for diamonds, hire more for money) and
// the goals window `goalsmc` (six crafting goals per hired kind, shown with their progress).
#include "platform/io/Json.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

class Game;
class Group;
class Wnd;
struct CrafterKind;

class ScrAddCrafters {
public:
    explicit ScrAddCrafters(Game& game);

    void refresh();
    void refreshGoals();
    // A tap on the price of the hire row of that kind.
    void hire(const std::string& tag);
    // Tags of the rows of the last refresh, in order.
    const std::vector<std::string>& offered() const { return offered_; }
    // Goal rows of the last goals refresh: (tag, rank).
    const std::vector<std::pair<std::string, int>>& goals() const { return goals_; }

private:
    void hireRow(const CrafterKind& kind, double y);

    Game& game_;
    Wnd* wnd_;
    Wnd* goalsWnd_;
    std::shared_ptr<Group> list_, goalsList_;
    std::vector<std::string> offered_;
    std::vector<std::pair<std::string, int>> goals_;
};

} // namespace kv
