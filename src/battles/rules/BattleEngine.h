#pragma once
// The automatic battle: units of two sides in one group, fought in fixed 10 ms steps. Each step
// runs the lasting effects (reload, stun, poison) and lets every unit whose action has ended
// resolve it (a spell or a blow against the first opponent) and choose its next one; an action
// lasts as long as its animation would (its art's sequence length, at least one step), so a
// battle gives the same result with or without a window and at any frame rate. The display
// follows through BattleEvents.
#include "battles/rules/BattleLog.h"
#include "battles/rules/BattleUnit.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv::battle {

inline constexpr double stepMs = 10;
// A frame runs at most this much of the fight; the rest of a long pause is not made up.
inline constexpr double maxFrameMs = 1000;
// A fight that no side can win (both heal more than they take) is lost after this much fight.
inline constexpr double stalemateMs = 30 * 60 * 1000;

// What the display plays. Units are named by their index in the unit group.
class BattleEvents {
public:
    virtual ~BattleEvents() = default;
    virtual void actionStarted(const BattleUnit& u, const std::string& action, double lengthMs) {}
    virtual void floatingText(const BattleUnit& u, const std::string& text) {}
    virtual void stunOn(const BattleUnit& u) {}
    virtual void stunOff(const BattleUnit& u) {}
    virtual void died(const BattleUnit& u) {}
    virtual void logLine(const std::string& line) {}
    // The fight starts: the display swaps its time bar for the fight bar (once).
    virtual void fightStarted() {}
    // The sides' shares of hit points left (sum / total), after every step of the fight.
    virtual void fightBar(double share1, double share2) {}
    // The battle is decided (once).
    virtual void complete(bool win) {}
};

// Length in ms of an art set's sequence for an action, 0 when it has none.
using SequenceLength = std::function<double(const std::string& artId, const std::string& action)>;

// What the engine needs from the game.
struct BattleServices {
    // The save record of the moment (the quest save, outland save or arena record lives in it).
    std::function<json&()> login;
    // The battle save record, found in the save record of the moment.
    std::function<json*()> save;
    std::function<double()> random;    // uniform in [0, 1)
    SequenceLength sequenceLength;     // none: every action lasts one step
    std::function<std::string(const std::string&)> get_txt; // none: the key itself
    BattleLogs* logs = nullptr;        // none: lines only go to the events
    BattleEvents* events = nullptr;
    double stalemateMs = battle::stalemateMs;
};

// The fight bar's sums.
struct SideSums {
    double sum1 = 0, total1 = 0, sum2 = 0, total2 = 0;
};

class BattleEngine {
public:
    explicit BattleEngine(BattleServices services);

    // An enemy from its catalogue entry, scaled by the castle level; with a boss record (found in
    // the save record at every use) an outland boss with the override fields. Extra fields are
    // written onto the unit last. quests: the catalogue, for the boss quests' shields.
    BattleUnit& addEnemyToQuest(const json& entry, const std::string& uid, double lvl,
                                std::function<json*()> boss = {}, const json& override = json(),
                                const json& extra = json(), const std::string& artId = "",
                                const std::vector<json>& quests = {});
    // A hero unit over its record (found anew at every use). typeEntry: the catalogue entry of
    // its type (melee when its `r` is below 50). inParty: appended to the party list, which sets
    // its position and `qposition` and updates the party speed of the save.
    BattleUnit& addHeroToQuest(std::function<json*()> hero, const json* typeEntry, bool inParty);

    // The battle start; may be called on every frame of the fight.
    void startBattle(const std::string& enemyId = "");
    // One frame of the battle with its milliseconds and progress in percent.
    void handleBattle(double frameMs, double progress);
    // The fight bar: sums the sides, renumbers positions, writes `hp2`, decides the end.
    SideSums refresh();
    // One unit's turn when its action has ended.
    void handleUnit(BattleUnit& u);

    // The row no longer has a party (the fight bar's guard clears the trip).
    void dropParty() { hasParty_ = false; }
    bool started() const { return started_; }
    bool decided() const { return decided_; }
    std::optional<bool> result() const { return result_; }
    double fightMs() const { return fightMs_; }
    double castleLvl() const;
    std::deque<BattleUnit>& units() { return units_; }
    const std::deque<BattleUnit>& units() const { return units_; }
    // Lines this engine wrote, in order (also in the battle log of the save).
    const std::vector<std::string>& lines() const { return lines_; }

    void setAct(BattleUnit& u, const std::string& action, bool quiet = false);
    void log(const std::string& line);
    void logOnce(const std::string& line, const std::string& marker = "");

private:
    void step(double dt, double progress);
    void resolve(BattleUnit& u);
    bool castSpell(BattleUnit& u, const std::string& spell);
    void blow(BattleUnit& u, bool spellCast);
    void deathCheck(BattleUnit& opp);
    void nextAction(BattleUnit& u);
    void applyPartyBonuses();
    void updatePartySpeed();
    BattleUnit* firstOpponent(const BattleUnit& u);
    double draw();
    std::string txt(const std::string& key) const;
    void floating(const BattleUnit& u, const std::string& text);
    void decide(bool win);

    BattleServices s_;
    BattleEvents none_;
    std::deque<BattleUnit> units_;
    std::vector<size_t> party_;
    std::vector<std::string> lines_;
    double carry_ = 0;
    double fightMs_ = 0;
    bool hasParty_ = true;
    bool started_ = false;
    bool fightBegun_ = false;
    bool changed_ = false;
    bool decided_ = false;
    std::optional<bool> result_;
};

// A small seeded generator of uniform numbers in [0, 1) for runs without the game (simulator,
// benches): the same seed always gives the same draws.
class SplitMix {
public:
    explicit SplitMix(uint64_t seed) : s_(seed) {}
    double operator()();

private:
    uint64_t s_;
};

} // namespace kv::battle
