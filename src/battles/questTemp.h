#pragma once
// An unlock-task row of the quests window: a paid step of progress (expeditions, the castle lot,
// the dwarf mine, the arena, the castle). The row shows its title, its icon as the portrait and a
// price button with what the player has against what the task asks; a short item price greys the
// button, names the missing item and keeps the row from taking taps.
#include "platform/io/Json.h"

#include <functional>
#include <memory>
#include <string>

namespace kv {

class Game;
class Group;
class Frame;
class Text;
class RowTitle;
class RowAvatar;
struct Btn;

class QuestTempRow {
public:
    // price: a list of {"mtype":"item","id","count"} and {"mtype":"mat","attr","val"} entries
    // (also "money" {"val"} and "time" {"val"} entries, seconds).
    QuestTempRow(Game& game, const std::shared_ptr<Group>& list, std::string titleKey, std::string icon, json price);
    ~QuestTempRow();
    QuestTempRow(const QuestTempRow&) = delete;
    QuestTempRow& operator=(const QuestTempRow&) = delete;

    // Redraws the price from the inventory of the moment and fits the row to the layout.
    void refresh();
    void remove();

    const std::shared_ptr<Group>& view() const { return view_; }
    const json& price() const { return price_; }
    const std::string& titleKey() const { return titleKey_; }
    // Whether every entry is met as last drawn (else the row takes no taps).
    bool payable() const { return payable_; }
    // The shortfall line ("Still needed: ...") as last drawn; empty when nothing is missing.
    std::string needMoreText() const;
    // The row's tap; the caller sets it.
    std::function<void()> act;

private:
    Game& g_;
    std::string titleKey_, icon_;
    json price_;
    std::shared_ptr<Group> view_;
    std::shared_ptr<Frame> bg_;
    std::shared_ptr<RowTitle> title_;
    std::shared_ptr<RowAvatar> avatar_;
    std::shared_ptr<Group> priceBtn_;
    std::shared_ptr<Text> needMore_;
    std::shared_ptr<Btn> btn_;
    double timeLeft_ = -1; // a time entry's seconds (kept current by the row's turn)
    std::shared_ptr<Text> timeText_;
    bool payable_ = false;
    std::shared_ptr<QuestTempRow*> self_ = std::make_shared<QuestTempRow*>(this);
};

// `addQuestTemp`: makes the row inside list and draws it once.
std::shared_ptr<QuestTempRow> addQuestTemp(Game& game, const std::shared_ptr<Group>& list, const std::string& titleKey,
                                           const std::string& icon, const json& price);

} // namespace kv
