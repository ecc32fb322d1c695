#pragma once
// The equip window `equipmc`: the inventory items that fit one slot of one hero, favourites
// first, with marks for favourite, wrong and clashing items; a tap equips, swaps or (on the
// current item) unequips, then the hero sheet comes back.
#include "platform/io/Json.h"

#include <memory>
#include <optional>
#include <string>

namespace kv {

class Game;
class Wnd;
struct ScrollList;

class MainEquip {
public:
    // The sheet's selection: the slot being equipped and its hero (by key: the roster moves).
    struct Sel {
        int id = 0;
        json hero;
    };

    explicit MainEquip(Game& game);
    MainEquip(const MainEquip&) = delete;
    MainEquip& operator=(const MainEquip&) = delete;

    Wnd* wnd() const { return wnd_; }
    // `sel` of the hero sheet; set by the sheet before it shows this window, cleared here.
    std::optional<Sel> sel;

    // Rebuilds the list for slot s (class cls) of the hero of type uid.
    void refresh(int slot, int cls, const std::string& uid, json& hero);
    // Moves every item of that slot kind from the hero's slots to the end of the inventory.
    void undressByQType(json& hero, const std::string& kind);
    const std::shared_ptr<ScrollList>& list() const { return list_; }

private:
    void press(size_t row);
    void backToSheet();
    void afterChange();

    Game& game_;
    Wnd* wnd_;
    std::shared_ptr<ScrollList> list_;
    int slot_ = 0;
    json heroKey_;
    // What each row was made for: the record's place (slot or inventory index) and its marks.
    struct RowRef {
        bool current = false;
        json item;        // a copy, to find the record again
        bool wrong = false;
        std::string clash;
        std::weak_ptr<class DisplayObject> avatar;
    };
    std::vector<RowRef> rows_;
};

} // namespace kv
