#pragma once
// One row of the quests window: a quest from the idle row through the picked party's walk, the
// automatic battle on the row, the drawn loot waiting for a tap, and the collection that opens the
// quest-end window. The row keeps what a restart needs in the quest's save record.
#include "battles/battleRowView.h"
#include "battles/rules/BattleEngine.h"
#include "core/Neighbours.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Game;
class DisplayObject;
class Frame;
class objUnit;
class Group;
class Text;
class ProgressBar;
class RowTitle;
class RowAvatar;
struct Btn;

// A hero of a finished party and what the collection gave it.
struct PartyResult {
    json hero;        // the hero record after the collection
    double gain = 0;  // experience added
};

class QuestRow : public QuestBar, public battle::BattleEvents {
public:
    QuestRow(Game& game, size_t questIndex, const std::shared_ptr<Group>& list);
    ~QuestRow() override;

    void refresh(double dtime) override;
    void restore() override;
    // Builds a new trip on the row: time bar, enemy, buttons.
    void startQuest();
    // Pays the loot and experience waiting on the row; the party with its gains.
    std::vector<PartyResult> done();
    // The row's tap.
    void act();
    // Prestige: the trip ends without paying anything.
    void clearTrip();
    // Rush: ends the walk for diamonds; false when the price could not be paid.
    bool rush();
    // Add button: one resting hero joins a walking party.
    void addHero();

    std::shared_ptr<Group> view;
    bool walking() const { return static_cast<bool>(optionsmc_); }
    bool hasParty() const { return static_cast<bool>(engine_); }
    battle::BattleEngine* engine() { return engine_.get(); }
    double cost() const { return cost_; }
    const json& questRecord() const;
    json* save() const;
    std::string tag() const;

    // Battle events.
    void actionStarted(const battle::BattleUnit& u, const std::string& action, double lengthMs) override;
    void floatingText(const battle::BattleUnit& u, const std::string& text) override;
    void stunOn(const battle::BattleUnit& u) override;
    void stunOff(const battle::BattleUnit& u) override;
    void died(const battle::BattleUnit& u) override;
    void fightStarted() override;
    void fightBar(double share1, double share2) override;
    void complete(bool win) override { completePending_ = true; }

private:
    void layout();
    void drawPreview();
    void drawLoot();
    void makeOptions();
    void removeTrip();
    void finish();
    void openPicker(std::function<void(json&)> perform);
    void startWithHero(json& hero);
    void joinHero(json& hero);
    bool unlocked() const;
    bool superQuest() const;

    Game& g_;
    std::shared_ptr<Group> list_;
    std::shared_ptr<Frame> bg_;
    std::shared_ptr<RowTitle> title_;
    std::shared_ptr<RowAvatar> avatar_;
    std::shared_ptr<DisplayObject> reward_;
    std::shared_ptr<Group> preview_;
    std::unique_ptr<BattleRowView> animc_;
    std::shared_ptr<ProgressBar> tbar_;
    std::shared_ptr<Text> ttxt_;
    FightBar fbar_;
    std::shared_ptr<Group> optionsmc_;
    std::shared_ptr<Text> ctxt_;
    std::shared_ptr<Btn> addBtn_;
    std::shared_ptr<Group> ico_;
    std::unique_ptr<battle::BattleEngine> engine_;
    std::vector<std::function<json*()>> party_;
    double w_ = 0, h_ = 0;
    double cost_ = 0;
    bool completePending_ = false;
    std::string avatarFace_;
};

} // namespace kv
