#pragma once
// The hero picker `heropickermc`: the one window in which the player chooses a hero for a quest,
// an expedition, a castle hall, an arena slot, a keep slot, a consume perk or the slave market.
// The caller sets `perform` (and, if it likes, a one-shot `offHandler` on the window) and opens
// it with its rules; a tap on a row checks the rules again on the live record, calls `perform`
// with it and closes the picker.
#include "town/HeroPickerRules.h"

#include <functional>
#include <memory>

namespace kv {

class Game;
class Group;
class Text;
class Wnd;
struct ScrollList;

// A row of `addHero`.
struct HeroRowView {
    std::shared_ptr<Group> view;
    std::shared_ptr<Text> titletxt;
    std::shared_ptr<Text> addontxt; // null without a perk line
};

class ScrHeroPicker {
public:
    explicit ScrHeroPicker(Game& game);
    ScrHeroPicker(const ScrHeroPicker&) = delete;
    ScrHeroPicker& operator=(const ScrHeroPicker&) = delete;

    Wnd* wnd() const { return wnd_; }
    // The current caller's callback; it stays set after use.
    std::function<void(json& hero)> perform;

    // Opens the picker with the rules; the list is built from them, also when it was open.
    void on(PickerRules rules);
    // Rebuilds the list for the rules; with autoPick a lone candidate under "procced_if_one" is
    // picked at once.
    void refresh(PickerRules rules, bool autoPick = true);
    // The heroes listed now, in order (records of the roster or of the rules' list).
    const std::vector<json>& listedKeys() const { return listed_; }
    const std::shared_ptr<ScrollList>& list() const { return list_; }

    // One hero row in parent at (x, y); a tap runs action with the hero (the roster's record of
    // that hero at the time of the tap; none when it has left the roster). With a cost callback
    // the row shows that diamond price instead of the perk.
    HeroRowView addHero(const std::shared_ptr<Group>& parent, json& hero, double x, double y,
                        std::function<void(json& hero)> action = nullptr,
                        std::function<double(const json&)> costcallback = nullptr);

private:
    void addRow(const std::shared_ptr<Group>& parent, json& hero, double x, double y, std::function<void()> tap,
                std::function<double(const json&)> costcallback, HeroRowView& out);
    void tap(size_t index);
    json* resolve(size_t index);

    Game& game_;
    Wnd* wnd_;
    std::shared_ptr<ScrollList> list_;
    PickerRules rules_;
    std::vector<json> listed_; // the keys of the listed heroes
    bool fromList_ = false;
};

} // namespace kv
