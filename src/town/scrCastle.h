#pragma once
// The castle `castlemc`: the info row with the level and the buff, and the training halls
// (sparring, shooting, casting, the dwarf mine) whose heroes train on the wall clock; the mine
// digs materials that wait in the hall until a tap collects them.
//
// Heroes and targets stand in the halls as simple figures that alternate an attack and a rest of
// the attack's length; the unit actors replace them once they exist.
#include "platform/io/Json.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

class Game;
class Group;
class Text;
class Wnd;

class ScrCastle {
public:
    explicit ScrCastle(Game& game);
    ~ScrCastle();

    void refresh();
    void checkBuff();
    static bool unitHere(const json& hero);
    // The heroes of `rooster` in a hall, in roster order.
    std::vector<json*> heroesIn(const std::string& hall);
    // A tap on a hall's row.
    void tapHall(const std::string& hall);
    // Materials dug and waiting (kept in the save, so a restart keeps them).
    json& mined();

    struct Figure {
        std::shared_ptr<Group> view;
        bool attacking = false;
        double until = 0; // getTimer() at which the current move ends
        double baseX = 0;
    };
    struct Hall {
        std::string tag;
        std::shared_ptr<Group> row, minedIcons;
        std::vector<Figure> heroes;
        std::vector<std::shared_ptr<Text>> times;
        bool active = false;
    };
    const std::vector<std::shared_ptr<Hall>>& halls() const { return halls_; }

    // Length of the stand-ins' attack and rest, ms.
    static constexpr double moveMs = 700;

private:
    void infoRow(double y);
    void hallRow(const std::string& tag, double y);
    void frameWork(Hall& h);
    void drawMined(Hall& h);

    Game& game_;
    Wnd* wnd_;
    std::shared_ptr<Group> list_;
    std::vector<std::shared_ptr<Hall>> halls_;
};

} // namespace kv
