#pragma once
// The objects of later modules that the core calls: quest rows, expedition rows, the arena's fight
// row, the achievement service, analytics. Each is a base class whose operations do nothing;
// the module that brings the real thing derives from it and the Game holds that instead.
#include "platform/io/Json.h"

#include <string>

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
    // Sends the guild score to the platform leaderboard "Scores".
    virtual void submitScoresExt(double scores) {}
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

// `tutorials`: the tutorial queue.
class Tutorials {
public:
    virtual ~Tutorials() = default;
    // True while a tutorial box is on screen.
    virtual bool online() const { return false; }
};

} // namespace kv
