#pragma once
// The hero sheet `dressmc`: one hero's gauges, name (renamed through the text field), stat grid,
// training row, spells, perks, figure and six equipment slots; a slot opens the equip window. The
// types "dwarrior" and "mag_black" have a consume perk: an inventory item's property, or another
// hero, for (consumed perks)^2 diamonds.
#include "platform/io/Json.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
class Group;
class Text;
class Wnd;
class objUnit;
struct Btn;

class ScrDress {
public:
    explicit ScrDress(Game& game);
    ScrDress(const ScrDress&) = delete;
    ScrDress& operator=(const ScrDress&) = delete;

    Wnd* wnd() const { return wnd_; }
    // Binds the sheet to the hero and draws it.
    void refreshEx(json& hero);
    // Redraws the bound hero (nothing when it has left the roster).
    void refresh();
    // The bound hero as the roster holds it now, or nullptr.
    json* hero();
    // The barrack's portrait: toggles the sheet for that hero.
    void toggleFor(json& hero);

    // Pieces tests and other windows look at.
    std::shared_ptr<Group> content() const { return content_; }
    std::shared_ptr<Group> slotGroup(int k) const;
    std::shared_ptr<Text> nameText() const { return name_.lock(); }
    // The consumed perks' lines as last drawn (empty when the list button stands instead).
    std::vector<std::shared_ptr<Text>> addonLines() const;

    // Rename: opens the text field at the name, or removes it when open.
    void renameMe();
    // The consume button's action.
    void consume();
    // The black mage's confirmation overlay (its group; null when closed).
    void showConsumeConfirmation(const json& consumerKey, const json& targetKey, double price);
    std::shared_ptr<Group> consumeOverlay() const { return overlay_; }
    void closeConsumeOverlay();
    // The overlay's unit actors: the two heroes, and the target's soul once the meal has begun.
    objUnit* consumerActor() const { return consumerActor_.get(); }
    objUnit* targetActor() const { return targetActor_.get(); }
    objUnit* soulActor() const { return soulActor_.get(); }

private:
    void draw(json& hero);
    double drawSlots(json& hero, double top);
    void consumeItem(const json& consumerKey, json& item, double price);
    void doConsume(const json& consumerKey, const json& targetKey, double price);

    Game& game_;
    Wnd* wnd_;
    std::shared_ptr<Group> content_;
    std::optional<json> key_;
    std::vector<std::weak_ptr<Group>> slots_;
    std::weak_ptr<Text> name_;
    std::vector<std::weak_ptr<Text>> addonLines_;
    std::shared_ptr<Group> overlay_;
    std::shared_ptr<objUnit> consumerActor_, targetActor_, soulActor_;
    bool armed_ = false;
    double overlayOpened_ = -1;
};

} // namespace kv
