#pragma once
// The objects of later modules that the core calls: quest rows, expedition rows, the arena's fight
// row, the achievement service, analytics. Each is a base class whose operations do nothing;
// the module that brings the real thing derives from it and the Game holds that instead.
#include "platform/io/Json.h"

#include <string>
#include <vector>

namespace kv {

// One row of `bars`: the row of a quest of the catalogue `quests` of the Game.
class QuestBar {
public:
    explicit QuestBar(size_t questIndex) : quest(questIndex) {}
    virtual ~QuestBar() = default;
    size_t quest; // index into Game::quests; the save record is at list position quest + 1
    // Redraws the row from the quest's `p`; starts or advances its battle (dtime in ms).
    virtual void refresh(double dtime) {}
    // Rebuilds a running party from the heroes' records (start of the game).
    virtual void restore() {}
};

// A running outland expedition's row, held by the quests window under "outland" + record id.
class ExpeditionRow {
public:
    virtual ~ExpeditionRow() = default;
    virtual void refresh(double dtime) {}
};

// `arenaBar` of `mainGroup`: the row of the running arena fight.
class ArenaBar {
public:
    virtual ~ArenaBar() = default;
    virtual void refresh(double dtime) {}
};

// `_itemAchievement`: the achievement service.
class ItemAchievement {
public:
    virtual ~ItemAchievement() = default;
    virtual bool createAchievement(int n) { return false; }
    virtual void checkHeroes() {}
    virtual void checkHeroLvls(double level) {}
    virtual void checkHeroTraining(double level) {}
    virtual void checkVictim(const std::string& unitId) {}
    virtual void checkItemLvl(int itemId) {}
    virtual void checkItemQuality(double quality) {}
    virtual void checkHeroDress(int count) {}
    // Only the desktop store service offers ini.
    virtual bool hasIni() const { return false; }
    virtual void ini() {}
};

// `ostrelAnalytics`: switched off in this build; sends nothing.
class OstrelAnalytics {
public:
    virtual ~OstrelAnalytics() = default;
    virtual void ini() {}
    virtual void logevent(const std::string& name, json record) {}
};

// `mainCloud`: the cloud-save operations.
class MainCloud {
public:
    virtual ~MainCloud() = default;
    virtual void saveCloud() {}
    virtual void loadCloud() {}
};

// One record of the tutorial queue: a speech box titled by `title`, completed by a tap on the
// control registered in `links` under `high` (or, with `glow` or without `high`, on the box).
struct TutorialStep {
    std::string title;
    std::string step;   // title + "_" + n (restep), or the name the pushing window gives
    std::string high;   // target control
    std::string parent; // highlighted instead while the target is missing or hidden
    std::string rule;   // "skip_hire_confirmation", "wait_for_high" or empty
    bool glow = false;
    std::string skip;   // a further control whose next tap completes the current step
};

// `tutorials`: the tutorial queue.
class Tutorials {
public:
    virtual ~Tutorials() = default;
    // True while a tutorial box is on screen.
    virtual bool online() const { return false; }
    // The rule of the first record of the queue ("skip_hire_confirmation"...), empty when none.
    virtual std::string getTutRule() const { return ""; }
    // True while the queue holds no record.
    virtual bool empty() const { return true; }
    // Appends a record ({step, title, high}) to the queue; `step` shows the current one.
    virtual void push(const json& record) {}
    virtual void step() {}
    virtual void step() {}
    virtual void done() {}
    virtual void redraw() {}
    virtual void hide() {}
    // The rule of the first record; empty when there is none or the tutorial is off.
    virtual std::string getTutRule() const { return {}; }
    virtual void restep() {}
    virtual void restore(const std::string& id) {}
    // Whether the queue holds no record (windows append their help only then).
    virtual bool empty() const { return true; }
    virtual void push(TutorialStep record) {}
    // A window's help button: with an empty queue restores the titles, appends the records,
    // names them and shows the first (true); else the "other tutorial" toast and a redraw.
    virtual bool startHelp(const std::vector<std::string>& titles, std::vector<TutorialStep> records)
    {
        return false;
    }
};

} // namespace kv
