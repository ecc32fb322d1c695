#pragma once
// The shop `shopmc` (the timed selling list as tiles that pay when tapped, "all" and "back") and
// the rules window `rulesmc` (tier and quality thresholds, the managers' selling power) with the
// automatic selling cycle that runs every frame.
#include "platform/io/Json.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Game;
class Group;
class Text;
class Wnd;
struct Btn;

class ScrShop {
public:
    explicit ScrShop(Game& game);
    ~ScrShop();

    // The shop: its title bar, then the list's turn.
    void refresh();
    // Keeps the timed list and its tiles (every frame).
    void shopTurn();
    // The rules window.
    void refreshRules();
    // Automatic selling (every frame).
    void rulesTurn();
    // A tap on a rule row: "tier" or "quality", 1 to 4.
    void tapRule(const std::string& rule, int n);
    // A tap on an entry's tile (by its sid), on "all" and on "back".
    void tapEntry(const std::string& sid);
    void tapAll();
    void tapBack();
    void showAutoSellTutorial();

    // Tiles by sid, in list order (for tests).
    std::vector<std::string> tileIds() const;
    bool tileActive(const std::string& sid) const;

private:
    struct Tile {
        std::shared_ptr<Group> view;
        std::shared_ptr<Text> text;
        std::shared_ptr<Btn> btn;
        bool active = false, costShown = false;
    };
    void layoutTiles();
    std::shared_ptr<Group> specialTile(const std::string& image, const std::string& text, const std::string& hint);
    void writePower();

    Game& game_;
    Wnd* shop_;
    Wnd* rules_;
    std::shared_ptr<Group> tilesGroup_, rulesList_;
    std::map<std::string, Tile> tiles_;
    std::vector<std::string> order_;
    std::shared_ptr<Group> all_, back_;
    size_t laidOut_ = 0;
};

} // namespace kv
