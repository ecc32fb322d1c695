#pragma once
// The arena window `arenamc` (own team card, the team picker, the opponent card, the battle,
// reset and slaves buttons, the ticket refill) and the arena fight row `arenaBar` that runs the
// fight on the battle engine, pays it out and rates both players.
#include "core/Neighbours.h"
#include "platform/io/Json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kv {

class Game;
class Group;
class Text;
class Wnd;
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
// `honor`, `win`, `xp`, `loot`, `dead`) and its row in the quests window.
class ArenaFightRow : public ArenaBar {
public:
    ArenaFightRow(Game& game, json record, std::function<json*()> slots[3]);
    ~ArenaFightRow() override;
    void refresh(double dtime) override;
    // Collects a finished fight; nothing while it runs.
    void act();
    json& record() { return record_; }
    const std::shared_ptr<Group>& view() const { return view_; }

private:
    class Events;
    void startQuest();
    void complete(bool win);
    void showEnd();

    Game& game_;
    json record_;
    std::function<json*()> party_[3];
    std::unique_ptr<Events> events_;
    std::unique_ptr<battle::BattleEngine> engine_;
    std::shared_ptr<Group> view_;
    std::shared_ptr<Text> status_;
    bool shown_ = false;
};

} // namespace kv
