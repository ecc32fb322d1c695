#pragma once
// The hero stats pass: the derived combat fields of a hero record recomputed from its type,
// level, training and every parameter string that reaches it (items, perks, castle buff, pets,
// boosts, favourite weapon), the level-up rule, the hit-point clamp and the roster order.
//
// No display here: the barrack's refresh runs the pass and draws the rows; the battles, the
// arena and the slave market read what it leaves on the records.
#include "core/Catalogues.h"
#include "platform/io/Json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Random;
class HeroStatsCache;

// What the pass reads beside the hero record.
struct HeroStatsInputs {
    const UnitsData* units = nullptr;
    const ItemsData* items = nullptr;
    // The save record: `unlocks.castle`, `castle_buff`, `adstopprms`.
    const json* login = nullptr;
    // The bonus strings of the pets the player owns at a level above 0, in the order to apply.
    std::vector<std::string> petStrings;
    Random* random = nullptr;                                  // the perk draw of a hero without one
    std::function<void(int itemId)> giveItem;                  // a bare item id leaving a slot
    std::function<void(const std::string&)> print;             // console lines
    // Parameter strings read once and catalogue entries looked up once (made at the first pass
    // when missing). Share it between passes over the same catalogues; it keeps no game state.
    mutable std::shared_ptr<HeroStatsCache> cache;
};

// A new cache for HeroStatsInputs::cache.
std::shared_ptr<HeroStatsCache> makeHeroStatsCache();

// Base fields the pass sets from the catalogue on every run, in this order.
const std::vector<std::string>& heroBaseFields();
// Fields a parameter string may never change: the hero's own state, kept across passes.
bool isPersistentHeroField(const std::string& key);
// The field that remembers which fields parameter strings made on this hero.
inline constexpr const char* derivedKeysField = "derivedkeys";

// Sets the derived stats of one hero. A hero whose type is not in the catalogue keeps the fields
// it has (nothing is reset, nothing is drawn) and the result is false.
bool calcHeroStats(json& hero, const HeroStatsInputs& in);

// The same over many heroes: what the save record adds (castle buff, boosts) and the pets are read
// once, when the pass is made. Make one per pass; the inputs must outlive it.
class HeroStatsPass {
public:
    explicit HeroStatsPass(const HeroStatsInputs& in);
    ~HeroStatsPass();
    HeroStatsPass(const HeroStatsPass&) = delete;
    HeroStatsPass& operator=(const HeroStatsPass&) = delete;
    bool run(json& hero);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
// Level-up: when xp has reached the next threshold and the hero rests (or force), lvl rises by
// one, hp becomes the current hpmax and xp the new level's threshold. True when it levelled.
bool checkLevel(json& hero, bool force);

// hp = min(hp, hpmax) rounded up, 0 at the least. Skipped (false) when either is no number.
bool clampHp(json& hero);

// Sorts the roster in place by the barrack's mode ("time", "lvl", "class", "abc"; anything else
// sorts as "time"). Stable, so records already in order stay where they are.
void sortRooster(json& rooster, const std::string& mode);
// The next mode of the sort button: time -> lvl -> class -> abc -> time.
std::string nextSortMode(const std::string& mode);

// The barrack's experience gauge: the share of the way from this level's threshold to the next
// (0..1) and its text "a/b".
struct XpGauge {
    double share = 0;
    std::string text;
};
XpGauge barrackXpGauge(const json& hero);
// The picker's gauge counts from 0: xp / XPmax(lvl + 1), same text.
XpGauge pickerXpGauge(const json& hero);
// True when the hero has a level-up waiting (xp at or beyond the next threshold).
bool levelUpReady(const json& hero);

// Equipment slots: `slots` is a list whose entry k - 1 is slot k (1 to 6); null is an empty slot
// and a shorter list leaves the later slots empty. A slots record keyed "1".."6" (or anything
// that is no list) is turned into that list form.
inline constexpr int heroSlotCount = 6;
json& ensureSlots(json& hero);
// The item record in slot k, or nullptr when the slot is empty or holds no record.
const json* slotItem(const json& hero, int k);
// Puts an item record into slot k (null empties it); the list grows with nulls as needed.
void setSlot(json& hero, int k, json item);
// The number of slots that hold an item record.
int dressedSlots(const json& hero);

// A hair tint record: hue (r - 0.5) x hueRange, saturation k / 10 with k in 2..20.
json drawHair(Random& random, double hueRange);

// One of the type's perks drawn uniformly, or none when it has none.
std::optional<std::string> drawAddon(const json* unit, Random& random);

} // namespace kv
