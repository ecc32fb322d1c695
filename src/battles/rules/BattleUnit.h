#pragma once
// One fighter of an automatic battle: its combat figures, its action clock and its combat state.
// Hit points live in a record outside the unit (the hero record, the outland boss entry, or a
// record of the unit's own for a quest enemy), reached again at every use, so that what the rest
// of the game does to that record (healing, a reload of the save) reaches the fight and the
// fight's damage stays on the hero.
#include "battles/rules/RulesJson.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::battle {

inline constexpr int player_gid = 1, enemy_gid = 2;

// Where a unit's `hp` and `hpmax` live.
class HpRecord {
public:
    // A record of the unit's own (quest enemies).
    static HpRecord own(double hp, double hpmax);
    // A record found anew at every use; while the finder finds nothing, the unit keeps the
    // figures it last saw there.
    static HpRecord found(std::function<json*()> finder);

    json& rec();
    double hp() { return number(rec(), "hp", 0); }
    double hpmax() { return number(rec(), "hpmax", 0); }
    void setHp(double v);
    void setHpmax(double v);

private:
    std::shared_ptr<json> own_;
    std::function<json*()> finder_;
};

struct BattleUnit {
    size_t index = 0;     // place in the battle's unit group (child order)
    int gid = player_gid; // side
    std::string uid;      // stats unit id (enemies) or hero type
    std::string artId;    // the art set its actor plays
    HpRecord hps = HpRecord::own(0, 0);
    bool hero = false;

    double position = 0;
    bool melee = false;
    double lvl = 0;
    std::string nick;
    double dmg = 0;
    int dmg_type = 1;
    double magic_dmg = 0, shield = 0, reload = 0, reloadmax = 0, armor = 0, resist = 0, dodge = 0, block = 0;
    double dmg_crit_c = 0, dmg_crit_v = 100, vamp = 0, healing = 100, armorreducion = 0, range = 0;
    bool holy = false, undead = false, longreach = false;
    double stun_c = 0, stun_v = 0, stunned = 0, poison_power = 0, poisoned = 0, finisher = 0;
    std::vector<std::string> spells;
    double spell_power = 1;
    double hp_party = 0, dmg_party = 0, armor_party = 0, range_party = 0, regen = 0;
    std::optional<double> dmgadd;

    // The actor's state as the engine keeps it: the current action, the time left of its
    // animation (the action "stops playing" at 0), the combat death mark and the stun stars.
    std::string _act;
    double actLeft = 0;
    bool _dead = false;
    bool stunStars = false;

    bool playing() const { return actLeft > 0; }
    // Sets a figure by its field name ("dmg", "armor", "dmgadd", "longreach"...); false for a
    // name that is no figure of a unit.
    bool setField(const std::string& name, const json& value);
    // Adds to a numeric figure by name; false when there is none of that name.
    bool addField(const std::string& name, double amount);
};

} // namespace kv::battle
