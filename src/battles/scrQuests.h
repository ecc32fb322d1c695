#pragma once
// The quests window `questsmc` (the forty quest rows, the order toggle) and the quest-end window
// `questend` (the result of one collected quest: enemy, party gains, potion, log, restarts, OK).
#include "battles/questBar.h"

#include <memory>
#include <vector>

namespace kv {

class Game;
class Wnd;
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

private:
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
};

} // namespace kv
