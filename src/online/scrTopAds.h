#pragma once
// The top ads bar `topadsmc`: rewarded adverts watched for stacking, timed boosts (hero speed,
// crafting speed, crafted value). It exists only with `options_adsbar`, which no build sets, so
// the game never draws it; the boosts a save holds are still read, and end when their time is up
// (watchAdBoosts), whatever the switches.
#include "online/adBoosts.h"

#include <memory>
#include <optional>
#include <string>

namespace kv {

class Game;
class Group;
class Text;
struct Btn;

class ScrTopAds {
public:
    // barOn: the build's `options_adsbar` unless a test says otherwise.
    explicit ScrTopAds(Game& game, std::optional<bool> barOn = std::nullopt);
    ~ScrTopAds();

    bool exists() const { return topadsmc != nullptr; }
    // Draws the whole bar.
    void refresh();
    // Rebuilds the boost icons and `adstopprms`.
    void update();
    // The layout pass's part: in one-window mode the bar takes its room and is drawn, in column
    // mode it is emptied and takes none.
    void layout(bool oneWindow);

    std::shared_ptr<Group> topadsmc; // in `mainGroup`; null while the bar is off
    std::shared_ptr<Group> icons;
    std::shared_ptr<Btn> adButton;
    std::shared_ptr<Text> adText;
    AdsPet adsPet;

private:
    void tapAd();
    void turn();
    std::string leftText() const;

    Game& game_;
    bool disabledLook_ = false;
};

// Ends the boosts of the save once their time is up (at the start and then once a second),
// refreshing the barrack and the crafters' bonuses when it does.
void watchAdBoosts(Game& game);

} // namespace kv
