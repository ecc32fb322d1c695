#pragma once
// The tavern `mercsmc`: one row per offer of the current cycle (face, perk line, price tag) and,
// once the roster has a hero, the refresh row with the countdown and the paid redraw. A tap on an
// offer opens the confirmation window in the tavern's place (or, while the tutorial says so,
// hires at once).
#include "platform/io/Json.h"

#include <memory>
#include <string>

namespace kv {

class Game;
class Group;
class Text;
class Wnd;
struct ScrollList;

class ScrMercs {
public:
    explicit ScrMercs(Game& game);
    ScrMercs(const ScrMercs&) = delete;
    ScrMercs& operator=(const ScrMercs&) = delete;

    Wnd* wnd() const { return wnd_; }
    // The cycle and the draws (requests a save when it drew).
    void refreshTavern();
    // Rebuilds the window.
    void refresh();
    const std::shared_ptr<ScrollList>& list() const { return list_; }
    // The countdown text of the refresh row (null without that row).
    std::shared_ptr<Text> countdown() const { return countdown_.lock(); }

private:
    void addMerc(size_t index, double y);
    void addRefresh(double y);
    void tapOffer(size_t index);
    void redraw();
    void turn();

    Game& game_;
    Wnd* wnd_;
    std::shared_ptr<ScrollList> list_;
    std::weak_ptr<Text> countdown_;
    std::string shownTime_;
    bool hireLinkSet_ = false;
};

} // namespace kv
