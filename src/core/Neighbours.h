#pragma once
// The objects of later modules that the core calls: quest rows, expedition rows, the arena's fight
// row, the achievement service, analytics, ads. Each is a base class whose operations do nothing;
// the module that brings the real thing derives from it and the Game holds that instead.
#include "platform/io/Json.h"

#include <functional>
#include <optional>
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
    // Rebuilds the party from the heroes' records (a row made for a record that is under way).
    virtual void restore() {}
};

// The cache key of an outland save record's row: "outland" + its `id`.
std::string outlandRowKey(const json& record);

// `arenaBar` of `mainGroup`: the row of the running arena fight.
class ArenaBar {
public:
    virtual ~ArenaBar() = default;
    virtual void refresh(double dtime) {}
};

// The desktop game store service of a desktop build (user name, achievements, leaderboards and
// integer user statistics). Outside the game; present only on builds made for that store.
class DesktopStore {
public:
    struct Stat {
        std::string name;
        std::string type = "int";
        double value = 0;
    };
    virtual ~DesktopStore() = default;
    // The signed-in user's name; nothing when the store gives no user info.
    virtual std::optional<std::string> getUserName() { return std::nullopt; }
    virtual void setAchievementUnlocked(const std::string& apiName) {}
    virtual void setHighScore(const std::string& leaderboard, double value, std::function<void()> done) {}
    virtual void setStatValues(const std::vector<Stat>& stats) {}
    virtual void onOverlayStatus(std::function<void(bool shown)> listener) {}
    virtual void onAchievementInfo(
        std::function<void(const std::string& name, const std::string& description, bool unlocked)> listener) {}
};

// `_itemAchievement`: the achievement service and its rules, called at game events.
class ItemAchievement {
public:
    virtual ~ItemAchievement() = default;
    // Sign-in state of the phone games service: -1 not signed in, 1 initialising, 2 initialised,
    // 3 signing in, 4 signed in, 5 asking for the name, 6 name received, 9 name set.
    int _google_status = -1;
    // Run after the service has set the player's name; empty unless a caller installs it.
    std::function<void()> gotNameHandler;

    // Earns achievement n (once per save); false when it was earned before or is unknown.
    virtual bool createAchievement(int n) { return false; }
    virtual void checkKills() {}
    // A record of the party's counts `holy`, `dark` and `dwarf`.
    virtual void checkGroup(const json& counts) {}
    void checkGroup(double holy, double dark, double dwarf)
    {
        checkGroup(json{{"holy", holy}, {"dark", dark}, {"dwarf", dwarf}});
    }
    // A won quest's `lvl`; nothing earns nothing.
    virtual void checkQuestLvl(std::optional<double> lvl) {}
    virtual void checkHeroes() {}
    virtual void checkHeroLvls(double level) {}
    virtual void checkHeroTraining(double level) {}
    virtual void checkVictim(const std::string& unitId) {}
    virtual void checkItemLvl(int itemId) {}
    virtual void checkItemQuality(double quality) {}
    virtual void checkHeroDress(int count) {}
    // Sends a value to the leaderboard of that name on every connected service.
    virtual void submitScoresExt(const std::string& name, double value) {}
    // Only the phone games service offers iniGoogle (the sign-in).
    virtual bool hasIniGoogle() const { return false; }
    virtual void iniGoogle() {}
    // Only the desktop store service offers ini.
    virtual bool hasIni() const { return false; }
    virtual void ini() {}
    // The desktop store connection; none when the store is off.
    virtual DesktopStore* desktopStore() { return nullptr; }
};

// `ostrelAnalytics`: switched off in every build; sends nothing.
class OstrelAnalytics {
public:
    virtual ~OstrelAnalytics() = default;
    virtual void ini() {}
    virtual void logevent(const std::string& name, json record) {}
};

// `adsObj`: the advertising object, switched off in every build.
class AdsObj {
public:
    virtual ~AdsObj() = default;
    // True only when an advert was shown.
    virtual bool showAdsInterstitial() { return false; }
    virtual bool showAdsRewarded() { return false; }
    virtual bool isLoaded() { return false; }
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
    // Appends a record given as {step, title, high, parent, rule, glow, skip}.
    void push(const json& record)
    {
        TutorialStep s;
        s.title = js::text(record, "title");
        s.step = js::text(record, "step");
        s.high = js::text(record, "high");
        s.parent = js::text(record, "parent");
        s.rule = js::text(record, "rule");
        s.glow = js::truthy(record, "glow");
        s.skip = js::text(record, "skip");
        push(std::move(s));
    }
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
