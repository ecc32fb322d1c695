#pragma once
// The arena window `arenamc` (own team card, the team picker, the opponent card, the battle,
// reset and slaves buttons, the ticket refill) and the arena fight row `arenaBar` that runs the
// fight on the battle engine, pays it out and rates both players.
#include "core/Neighbours.h"
#include "platform/io/Json.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class DisplayObject;
class Frame;
class Game;
class Group;
class ProgressBar;
class Text;
class Wnd;
class objUnit;
struct ScrollList;
namespace battle {
class BattleEngine;
}

class ScrArena {
public:
    explicit ScrArena(Game& game);
    ~ScrArena();
    ScrArena(const ScrArena&) = delete;
    ScrArena& operator=(const ScrArena&) = delete;

    Wnd* wnd() const { return wnd_; }
    void refresh();
    void showMyTeamPicker();
    // The help button: the five arena boxes, or the other tutorial's toast.
    void showHelp();
    // The slot's member (0..2): a hero of the roster, or nothing.
    json* member(int slot) const;
    // The opponent as drawn (memory only).
    std::optional<json> enemyParty;
    // The opponent skipped by the last reset; the next draw leaves it out.
    std::string avoidUid;
    // The battle button's two lines (the countdown while below the cap).
    std::string battleLines() const;

    void tapBattle();
    void tapReset();
    // The current team as a record (slots, nick, clvl, uid).
    json teamRecord() const;
    std::string onlineId() const;

private:
    void drawCard(const std::shared_ptr<Group>& card, const json& team, bool own);
    void drawOpponent(const std::shared_ptr<Group>& card);
    // The team help for the number of members drawn on the own card (queued only while the
    // tutorial queue is empty).
    void teamHelp(int members);
    void pick(int slot);
    void upload();
    void startFight(json enemy);
    void dropDead();
    void refillTurn(const std::shared_ptr<Group>& btn);

    Game& game_;
    Wnd* wnd_;
    std::shared_ptr<ScrollList> list_;
    std::function<json*()> slots_[3];
    std::weak_ptr<Group> enemyCard_;
    std::weak_ptr<Text> battleTop_, battleBottom_;
};

// The running arena fight: the battle record (`party`, `enemy`, `state`, `p`, `diamonds`,
// `honor`, `win`, `xp`, `loot`, `dead`) and its row, a child of the quests window's list that the
// quests window places among its rows. The six units stand in the row as animated actors.
class ArenaFightRow : public ArenaBar {
public:
    ArenaFightRow(Game& game, json record, std::function<json*()> slots[3]);
    ~ArenaFightRow() override;
    void refresh(double dtime) override;
    // Collects a finished fight; nothing while it runs.
    void act();
    json& record() { return record_; }
    const std::shared_ptr<Group>& view() const { return view_; }
    // One battle unit's figure in the row (the actor may lack a sprite when its art is missing).
    struct Figure {
        std::shared_ptr<Group> view;
        std::shared_ptr<objUnit> actor;
        std::shared_ptr<ProgressBar> hp;
        std::shared_ptr<DisplayObject> stars;
        int place = 1;     // 1 to 3 from the middle of the row
        bool mine = true;  // the player's side (left)
    };
    // The figures by the engine's unit index; empty before the fight and after its end.
    const std::map<size_t, Figure>& figures() const { return figures_; }
    // The floating texts still rising.
    size_t floaters() const { return floaters_.size(); }

private:
    class Events;
    void layout();
    void startQuest();
    Figure& figure(size_t index);
    // Places and sizes a figure for the current scale.
    void placeFigure(Figure& f);
    void animate(double dtime);
    void fightStarted();
    void complete(bool win);
    void showEnd();
    void dropUnits();

    Game& game_;
    json record_;
    std::function<json*()> party_[3];
    std::unique_ptr<Events> events_;
    std::unique_ptr<battle::BattleEngine> engine_;
    std::shared_ptr<Group> view_;
    std::shared_ptr<Frame> bg_;
    std::shared_ptr<Text> title_;
    std::shared_ptr<Text> status_;
    std::shared_ptr<Group> animc_;
    std::shared_ptr<Group> fbar_;
    std::shared_ptr<ProgressBar> fbar1_, fbar2_;
    std::shared_ptr<Group> rewards_;
    std::map<size_t, Figure> figures_;
    struct Floater {
        std::shared_ptr<DisplayObject> text;
        double left = 0;
    };
    std::vector<Floater> floaters_;
    double w_ = 0, h_ = 0;
    bool standing_ = false; // the figures stand (the engine's events draw)
    bool shownEnd_ = false; // the row's own state: the result is on show
};

} // namespace kv
