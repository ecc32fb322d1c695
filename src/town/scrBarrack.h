#pragma once
// The barrack `roosmc`: the roster screen. Its refresh is the program-wide pass over the heroes
// (sort, level-ups, derived stats, hit-point clamp) and rebuilds the rows whether the window is
// shown or not: the hire row with the tavern's offers and the cycle's pie, then one row per hero
// with portrait, tinted hair, health and experience gauges and the heal, quests, castle and arena
// buttons.
#include "platform/io/Json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv {

class Game;
class Group;
class PieIndicator;
class Wnd;
class HeroStatsCache;
class HeroStatsPass;
struct ScrollList;
struct HeroStatsInputs;

class ScrBarrack {
public:
    explicit ScrBarrack(Game& game);
    ScrBarrack(const ScrBarrack&) = delete;
    ScrBarrack& operator=(const ScrBarrack&) = delete;

    Wnd* wnd() const { return wnd_; }

    // The pass and the rebuild (`refresh` of `roosmc`).
    void refresh();
    // The pass over the roster alone: sort, level check, stats, clamp (no drawing).
    void pass();
    // What the stats pass reads, for a pass over records outside the roster (bought slaves).
    HeroStatsInputs statsInputs();
    // The derived stats of one record (the same pass the roster gets).
    void calcHeroStats(json& hero);
    // The level-up of one hero with its diamond and reports; true when it levelled.
    bool checkLevel(json& hero, bool force, const std::shared_ptr<Group>& portrait = nullptr);

    // The scroll list (hire row, then one row per hero in roster order).
    const std::shared_ptr<ScrollList>& list() const { return list_; }
    std::shared_ptr<Group> getList() const;
    // The row of that hero, or nullptr.
    std::shared_ptr<Group> getMCbyObj(const json& hero) const;
    // The hero last chosen in the barrack (portrait, quests or castle button), or nullptr.
    json* sel();
    void setSel(const json& hero);

    // Heroes needing attention (a finished quest or a training period over).
    int attentionCount() const;
    // Opens the hero sheet for the hero, or closes it when it shows that hero (hero sheet's hook).
    std::function<void(json& hero)> openSheet;

private:
    void buildHireRow(double y);
    void buildPreview();
    void buildHeroRow(json& hero, double y, HeroStatsPass& stats);
    void heal(const json& key);
    void questsButton(const json& key);
    void showBadge();

    Game& game_;
    Wnd* wnd_;
    std::shared_ptr<ScrollList> list_;
    std::shared_ptr<Group> hireRow_, preview_;
    std::shared_ptr<PieIndicator> pie_;
    std::optional<json> sel_;
    std::vector<std::pair<json, std::weak_ptr<Group>>> rows_;
    std::shared_ptr<HeroStatsCache> statsCache_;
};

// Castle halls a hero can stand in (a hero's `act` naming one).
bool inCastleHall(const json& hero);
// `getSaveObj` of the outland: the expedition record with that id, or nullptr.
const json* outlandSaveObj(const json& login, const json& id);

} // namespace kv
