#pragma once
// The prestige window `prestigemc`: the keep slots (three free, three bought with honor once the
// arena exists), the two confirmations with the map of the castles built so far, and the reset.
#include "platform/io/Json.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
class Group;
class Wnd;
class SquareBox;

class ScrPrestige {
public:
    explicit ScrPrestige(Game& game);

    void refresh();
    // The live roster record standing in a keep slot, or null (its hero has left the roster).
    json* slotHero(const std::string& key);
    // Puts the hero (a record of `rooster`) in the slot.
    void choose(const std::string& key, json& hero);
    // Opens the hero picker for the slot.
    void pickFor(const std::string& key);
    // A tap on the row of the honor slot on offer (three stages).
    void tapHonor();
    int honorStage() const { return honorStage_; }
    // Whether every listed slot holds a hero (the row to the confirmations shows).
    bool ready();
    std::shared_ptr<SquareBox> firstConfirmation();
    std::shared_ptr<SquareBox> secondConfirmation();
    // The reset; the town starts over one castle level higher.
    void reset();

private:
    void slotRow(const std::string& key, double& y);
    std::vector<std::string> levelLines() const;

    Game& game_;
    Wnd* wnd_;
    std::shared_ptr<Group> list_;
    int honorStage_ = 0;
};

} // namespace kv
