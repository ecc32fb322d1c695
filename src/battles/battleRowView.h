#pragma once
// What a battle row shows of its fight: one figure per battle unit (the unit's animated actor, or
// its face when its art is missing) with a hit-point bar, stun stars and floating numbers. The
// heroes walk in from the left while the enemies wait on the right, and both sides close in when
// the fight starts. Any row that drives a BattleEngine can show its units with it; the row passes
// the engine's events on.
#include "battles/rules/BattleEngine.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Game;
class Group;
class Text;
class ProgressBar;
class DisplayObject;
class objUnit;

// A floating fight text made of pieces the renderer keeps (see battleRowView.cpp), centred on 0.
std::shared_ptr<Group> glyphRun(Game& g, const std::string& text, double size);

class BattleRowView {
public:
    // The unit group "animc" inside the row. enemyStep: the room of one enemy in its file, in
    // units of the layout scale (0 stacks the enemies on one spot).
    BattleRowView(Game& game, const std::shared_ptr<Group>& row, double enemyStep = 44);
    ~BattleRowView();
    BattleRowView(const BattleRowView&) = delete;
    BattleRowView& operator=(const BattleRowView&) = delete;

    const std::shared_ptr<Group>& group() const { return group_; }

    // Places every unit for the progress (percent, 0 to 100) and moves the floating texts on.
    // width: the row's width.
    void update(battle::BattleEngine& engine, double progress, double dtime, double width);

    // The engine's events for one unit.
    void actionStarted(const battle::BattleEngine& engine, const battle::BattleUnit& u, const std::string& action,
                       double lengthMs);
    void floatingText(const battle::BattleEngine& engine, const battle::BattleUnit& u, const std::string& text);
    void stun(const battle::BattleEngine& engine, const battle::BattleUnit& u, bool on);
    void died(const battle::BattleEngine& engine, const battle::BattleUnit& u);
    // Floats a text the row placed itself (anywhere in the row) for ms, like the fight numbers.
    void addFloater(const std::shared_ptr<DisplayObject>& text, double ms);

    // The figure of unit index (made on first use); null before.
    std::shared_ptr<Group> figure(size_t index) const;
    // The actor of a unit with art; null otherwise.
    std::shared_ptr<objUnit> actor(size_t index) const;

private:
    struct Figure {
        std::shared_ptr<Group> view;
        std::shared_ptr<ProgressBar> hp;
        std::shared_ptr<DisplayObject> stars;
        std::shared_ptr<objUnit> actor;
        double lungeLeft = 0;
    };
    struct Floater {
        std::shared_ptr<DisplayObject> text;
        double left = 0;
    };
    Figure& figureOf(const battle::BattleEngine& engine, size_t index);

    Game& g_;
    double enemyStep_;
    std::shared_ptr<Group> group_;
    std::map<size_t, Figure> figures_;
    std::vector<Floater> floaters_;
};

// The fight bar of a battle row: the two sides' shares of hit points, side by side.
struct FightBar {
    struct Colour {
        float r, g, b;
    };
    std::shared_ptr<Group> view;
    std::shared_ptr<ProgressBar> side1, side2;
    // Made in the row at height y, each side half of width.
    static FightBar make(Game& game, const std::shared_ptr<Group>& row, double width, double y,
                         Colour colour1 = {1.0f, 0.1f, 0.1f}, Colour colour2 = {0.1f, 0.1f, 1.0f});
    void show(double share1, double share2);
    void remove();
};

} // namespace kv
