#pragma once
// The quests window `questsmc` (the forty quest rows, the order toggle) and the quest-end window
// `questend` (the result of one collected quest: enemy, party gains, potion, log, restarts, OK).
#include "battles/questBar.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

class Game;
class Wnd;
class QuestTempRow;
struct ScrollList;

class ScrQuests {
public:
    explicit ScrQuests(Game& game);
    ScrQuests(const ScrQuests&) = delete;
    ScrQuests& operator=(const ScrQuests&) = delete;

    // Rebuilds the window: rows refreshed, then placed in the chosen order.
    void refresh();
    // Expedition rows: collected records dropped, a row made (and its party restored) for each
    // record that has none, every row redrawn.
    void refreshExpeditions();
    QuestRow* row(size_t questIndex) const;
    const std::shared_ptr<ScrollList>& list() const { return list_; }

    // The quest-end window for a collected row.
    void showEnd(QuestRow& row, std::vector<PartyResult> party, double xp);
    void refreshEnd();
    // Restart from the quest-end window; false (nothing changed) when a hero went elsewhere.
    bool restart(bool autoMode);
    void usePotions();
    void showLog();
    size_t logLinesDrawn() const { return logLines_; }
    // The running quests' trips end without paying (a new run after prestige).
    void prestigeCleanup();

    // Unlock-task rows: `temp1` holds one of expeditions, castle lot, dig and build castle,
    // `temp2` the arena. Each is made by a refresh that finds its slot free.
    QuestTempRow* temp1() const { return temp1_.get(); }
    QuestTempRow* temp2() const { return temp2_.get(); }
    // Which task a slot's row pays for ("expeditions", "castle_lot", ...); empty when free.
    const std::string& temp1Task() const { return temp1Task_; }
    const std::string& temp2Task() const { return temp2Task_; }
    // Removes both rows and frees the slots (a resize or a new language makes them again).
    void dropTempRows();
    // Queues the castle tutorial once (while nothing else is queued).
    void showCastle1Tutorial();
    // The hover of a quest row: the barrack colours the hero the row would take.
    void highlightPickableHero();

private:
    void unlockTasks();
    void payTask(const std::string& task);
    void freeSlot(int slot);

    Game& g_;
    Wnd* wnd_;
    Wnd* end_;
    std::shared_ptr<ScrollList> list_;
    std::shared_ptr<ScrollList> endList_;
    // The result shown last.
    QuestRow* endRow_ = nullptr;
    std::vector<PartyResult> endParty_;
    double endXp_ = 0;
    bool endWin_ = false;
    bool showLog_ = false;
    size_t logLines_ = 0;
    std::shared_ptr<QuestTempRow> temp1_, temp2_;
    std::string temp1Task_, temp2Task_;
};

} // namespace kv
