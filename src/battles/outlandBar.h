#pragma once
// The row of one outland expedition in the quests window: the party walking towards the zone
// quest's boss with its time bar, the add-hero and rush buttons, the automatic fight against the
// boss's lasting hit points, then the experience and loot waiting for the player's tap.
#include "battles/battleRowView.h"
#include "battles/rules/BattleEngine.h"
#include "core/Neighbours.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Game;
class Group;
class Text;
class Frame;
class ProgressBar;
class RowTitle;
struct Btn;

class OutlandBar : public ExpeditionRow, public battle::BattleEvents {
public:
    OutlandBar(Game& game, const std::shared_ptr<Group>& list, int64_t id);
    ~OutlandBar() override;

    void refresh(double dtime) override;
    void restore() override;
    // The walk: time bar, the boss, the buttons.
    void startQuest();
    // The tap on the row: collects an ended expedition; nothing before.
    void act();
    // The add button: a resting hero joins while the party is below three.
    void addHero();
    // The rush button of the row (ticket or diamonds); false when it could not be paid.
    bool rush();

    int64_t questId() const { return id_; }
    // The outland save record; none once it has left `outlands`.
    json* saveObj() const;
    const json* questObj() const { return quest_; }
    const std::shared_ptr<Group>& view() const { return view_; }
    bool walking() const { return static_cast<bool>(optionsmc_); }
    bool ticketButton() const { return ticketKind_; }
    // The diamond price shown (only with the diamond button).
    double cost() const { return cost_; }
    bool hasParty() const { return static_cast<bool>(engine_); }
    size_t partySize() const { return party_.size(); }
    battle::BattleEngine* engine() { return engine_.get(); }
    const BattleRowView* units() const { return units_.get(); }
    // Texts shown now (time left, rush button, end display).
    std::string timeText() const;
    std::string rushText() const;
    std::string endText() const;

    // Battle events.
    void actionStarted(const battle::BattleUnit& u, const std::string& action, double lengthMs) override;
    void floatingText(const battle::BattleUnit& u, const std::string& text) override;
    void stunOn(const battle::BattleUnit& u) override;
    void stunOff(const battle::BattleUnit& u) override;
    void died(const battle::BattleUnit& u) override;
    void fightStarted() override;
    void fightBar(double share1, double share2) override;
    void complete(bool) override { completePending_ = true; }

private:
    void layout();
    void makeOptions();
    void removeTrip();
    void complete();
    void showEnd();
    std::string name() const;

    Game& g_;
    int64_t id_;
    const json* quest_ = nullptr;
    std::shared_ptr<Group> list_, view_;
    std::shared_ptr<Frame> bg_;
    std::shared_ptr<RowTitle> title_;
    std::shared_ptr<ProgressBar> pbar_;
    std::shared_ptr<Text> dtxt_;
    FightBar fbar_;
    std::shared_ptr<Group> optionsmc_;
    std::shared_ptr<Text> ctxt_;
    std::shared_ptr<Btn> addBtn_;
    std::shared_ptr<Group> endmc_;
    std::shared_ptr<Text> endTxt_;
    std::unique_ptr<BattleRowView> units_;
    std::unique_ptr<battle::BattleEngine> engine_;
    std::vector<std::function<json*()>> party_;
    std::string state_;
    double w_ = 0, h_ = 0;
    double cost_ = 0;
    bool ticketKind_ = false;
    bool completePending_ = false;
};

// The quests window's `addOutlandBar`: the row of the listed record with that id, or none.
std::unique_ptr<ExpeditionRow> addOutlandBar(Game& game, const std::shared_ptr<Group>& list, const std::string& id);

} // namespace kv
