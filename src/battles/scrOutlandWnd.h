#pragma once
// The outland window `outlandmc`: the two zones with their tickets and the pets owned (top list),
// a zone's list (daily gift, its bosses with their hit points left, the reset once a boss is
// dead), the gift choices and a pet's five levels. Tapping a living boss picks a hero and sends
// the expedition; the secondary button steps back one list.
#include "platform/io/Json.h"

#include <memory>
#include <string>

namespace kv {

class Game;
class Group;
class Wnd;
struct ScrollList;

class ScrOutlandWnd {
public:
    explicit ScrOutlandWnd(Game& game);
    ScrOutlandWnd(const ScrOutlandWnd&) = delete;
    ScrOutlandWnd& operator=(const ScrOutlandWnd&) = delete;

    Wnd* wnd() const { return wnd_; }
    // 1 the top list, 3 a zone's list, 2 a sub-list (gift choices, a pet's levels).
    int lvl() const { return lvl_; }
    // The zone whose list (or gift choices) is shown.
    const std::string& zone() const { return zone_; }

    // The top list: zones, then pets; renews the bottom-menu badge.
    void refresh();
    void showZone(const std::string& zone);
    void showGift(const std::string& zone);
    void showPetLevels(const std::string& pet);
    // The back step: true when it went one list back, false at the top list.
    bool onClose();
    // A tap on a zone quest: the picker for a hero to send alone; nothing for a dead boss.
    void pickFor(const std::string& zone, const std::string& quest);
    // The picked hero goes alone against the boss; false when it may not go.
    bool send(const std::string& zone, const std::string& quest, json& hero);
    // The count on the bottom-menu button (tickets plus due gifts), drawn when above 0.
    void renewBadge();
    double badgeShown() const { return badge_; }
    void help();

private:
    void begin(int lvl, const std::string& title);
    void finish();
    std::shared_ptr<Group> row(const std::string& name, bool half);
    void zoneRow(const json& zone);
    void questRow(const json& zone, const json& quest);
    void petRow(const std::string& pet);
    void lootLine(const std::shared_ptr<Group>& row, const json& quest, double x, double y);

    Game& g_;
    Wnd* wnd_;
    std::shared_ptr<ScrollList> list_;
    int lvl_ = 1;
    std::string zone_;
    double y_ = 0;
    double badge_ = 0;
};

} // namespace kv
