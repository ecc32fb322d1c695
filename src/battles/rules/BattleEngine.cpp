/*
 * Plays out a battle between the party and its enemies in fixed time steps. handleBattle cuts
 * frame time into steps; each step runs down the timers and lets units whose action has ended land
 * their attack and choose the next one. Hit points are read and written through each unit's
 * HpRecord, and refresh sums them to renumber the living and find the end. Units should be added
 * before startBattle, since party bonuses are handed out there to those already present. Once
 * decide has set the result, handleBattle does nothing more.
 */
#include "battles/rules/BattleEngine.h"

#include "battles/rules/LogText.h"
#include "battles/rules/QuestCatalogue.h"

#include <algorithm>
#include <cmath>

namespace kv::battle {

namespace {

// 100 / (100 + x), the denominator kept at 1 or more so no figure can make it explode.
double reduction(double x) { return 100.0 / std::max(1.0, 100.0 + x); }

// The order is kept because resolve tries the spells from first to last. Entries that are not
// strings are dropped.
std::vector<std::string> spellList(const json& j)
{
    std::vector<std::string> out;
    if (const json* s = field(j, "spells"); s && s->is_array())
        for (const json& id : *s)
            if (id.is_string()) out.push_back(id.get<std::string>());
    return out;
}

// The figures a unit takes from its record as they stand, a hero's and an enemy's alike; the
// two differ only in the names of the holy and undead flags.
void readPlainFigures(BattleUnit& u, const json& j, const char* holyKey, const char* undeadKey)
{
    // Type 1 damage is reduced by armor in blow, type 2 by resist and type 3 by neither; a record
    // without a type counts as 1.
    u.setField("dmg_type", field(j, "dmg_type") ? j["dmg_type"] : json(1));
    u.magic_dmg = number(j, "magic_dmg", 0);
    u.dodge = number(j, "dodge", 0);
    u.block = number(j, "block", 0);
    u.dmg_crit_c = number(j, "dmg_crit_c", 0);
    // A multiplier in percent: the default 100 leaves a critical blow at its normal damage, 150
    // makes it half as strong again.
    u.dmg_crit_v = number(j, "dmg_crit_v", 100);
    u.vamp = number(j, "vamp", 0);
    u.healing = number(j, "healing", 100);
    u.armorreducion = number(j, "armorreducion", 0);
    u.holy = isTrue(j, holyKey);
    u.undead = isTrue(j, undeadKey);
    u.longreach = isTrue(j, "longreach");
    u.stun_c = number(j, "stun_c", 0);
    u.stun_v = number(j, "stun_v", 0);
    u.poison_power = number(j, "poison_power", 0);
    u.finisher = number(j, "finisher", 0);
    u.spells = spellList(j);
}

} // namespace

// The top 53 bits are scaled by 2^-53, so the result lies in [0, 1) and never reaches 1. The same
// seed gives the same run of draws.
double SplitMix::operator()()
{
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

BattleEngine::BattleEngine(BattleServices services) : s_(std::move(services))
{
    // With no listener given, events go to the engine's own none_, so the rest of the code calls
    // s_.events without a null check.
    if (!s_.events) s_.events = &none_;
}

// Level 1 stands in when there is no login, which leaves ordinary enemies without growth.
double BattleEngine::castleLvl() const
{
    if (!s_.login) return 1;
    return number(s_.login(), "castle_lvl", 1);
}

double BattleEngine::draw()
{
    double r = s_.random ? s_.random() : 0.5;
    // A missing or non-finite draw counts as 0.5, so only chances above 50% then succeed.
    return std::isfinite(r) ? r : 0.5;
}

std::string BattleEngine::txt(const std::string& key) const
{
    return s_.get_txt ? s_.get_txt(key) : key;
}

void BattleEngine::log(const std::string& line)
{
    lines_.push_back(line);
    if (s_.logs && s_.login && s_.save)
        if (json* save = s_.save()) s_.logs->logs_add(s_.login(), save, line);
    s_.events->logLine(line);
}

void BattleEngine::logOnce(const std::string& line, const std::string& marker)
{
    if (s_.logs && s_.login && s_.save) {
        if (json* save = s_.save()) {
            const auto* before = s_.logs->logs_get(s_.login(), *save);
            // The growth of the saved log shows whether logs_add_once took the line. A line it
            // held back is not sent to the listener either.
            size_t n = before ? before->size() : 0;
            s_.logs->logs_add_once(s_.login(), *save, line, marker);
            const auto* after = s_.logs->logs_get(s_.login(), *save);
            if (after && after->size() > n) {
                lines_.push_back(line);
                s_.events->logLine(line);
            }
            return;
        }
    }
    // Without a log the engine keeps its own markers in its lines.
    if (std::find(lines_.begin(), lines_.end(), line) != lines_.end()) return;
    lines_.push_back(line);
    s_.events->logLine(line);
}

void BattleEngine::floating(const BattleUnit& u, const std::string& text) { s_.events->floatingText(u, text); }

void BattleEngine::setAct(BattleUnit& u, const std::string& action, bool quiet)
{
    double len = s_.sequenceLength ? s_.sequenceLength(u.artId, action) : 0;
    // An unknown or very short action still lasts one step, so a unit cannot run through several
    // actions in no time.
    if (!std::isfinite(len) || len < stepMs) len = stepMs;
    // Repeating the same action restarts its timer and is announced again. With quiet the timer
    // still restarts but no event goes out, which step uses to hold a stunned unit in idle; a real
    // change is announced either way.
    bool restart = u._act == action && !quiet;
    bool changed = u._act != action;
    u._act = action;
    u.actLeft = len;
    if (changed || restart) s_.events->actionStarted(u, action, len);
}

BattleUnit& BattleEngine::addEnemyToQuest(const json& entry, const std::string& uid, double lvl,
                                          std::function<json*()> boss, const json& override,
                                          const json& extra, const std::string& artId,
                                          const std::vector<json>& quests)
{
    BattleUnit& u = units_.emplace_back();
    u.index = units_.size() - 1;
    u.gid = enemy_gid;
    u.uid = uid;
    u.artId = artId.empty() ? uid : artId;
    double e = castleLvl() - 1;
    // Taken before boss is moved into the hit point record, as the moved-from function can no
    // longer be tested.
    const bool isBoss = static_cast<bool>(boss);
    if (isBoss) {
        // A boss grows by a fixed step whatever the castle level: a dmg of 10 becomes 10 * 1.2 + 1
        // = 13. Its hit points come from the outside record and are not scaled here.
        e = 1;
        u.hps = HpRecord::found(std::move(boss));
    } else {
        // At castle level 5, e is 4, so 30 hp become 30 * (1 + 4 / 4) = 60.
        double h = std::floor(number(entry, "hp", 0) * (1 + e / 4));
        u.hps = HpRecord::own(h, h);
    }
    u.position = 1;
    u.melee = false;
    u.lvl = lvl;
    u.nick = txt(uid);
    readPlainFigures(u, entry, "_holy", "_undead");
    // An enemy grows with the castle.
    u.dmg = number(entry, "dmg", 0) * (1 + e / 5) + e;
    u.reloadmax = number(entry, "reload", 0);
    // Enemies start with half their reload still to wait, while heroes start ready.
    u.reload = u.reloadmax / 2;
    u.armor = number(entry, "armor", 0) * (1 + e / 5) + 10 * e;
    u.resist = number(entry, "resist", 0) * (1 + e / 5) + 10 * e;
    u.range = 0;
    u.spell_power = 1;
    u.shield = 0;
    // Castle level 6 gives one shield on boss levels, and level 7 gives one more on any level. A
    // boss gets neither, its e being 1.
    if (e >= 5 && isBossLevel(quests.empty() ? questCatalogue() : quests, lvl)) u.shield += 1;
    if (e >= 6) u.shield += 1;
    // Applied after the growth, so these values stand unscaled. Where both name a field, extra
    // wins because it comes last.
    if (isBoss && override.is_object())
        for (const auto& [k, v] : override.items()) u.setField(k, v);
    if (extra.is_object())
        for (const auto& [k, v] : extra.items()) u.setField(k, v);
    setAct(u, "idle");
    return u;
}

BattleUnit& BattleEngine::addHeroToQuest(std::function<json*()> hero, const json* typeEntry, bool inParty)
{
    BattleUnit& u = units_.emplace_back();
    u.index = units_.size() - 1;
    u.gid = player_gid;
    u.hero = true;
    u.hps = HpRecord::found(hero);
    // The figures are read from a copy. A missing record acts as an empty one and leaves the
    // defaults.
    json h = hero ? (hero() ? *hero() : json::object()) : json::object();
    u.uid = text(h, "uid");
    u.artId = u.uid;
    // Without a type entry the hero counts as ranged and skips the place checks in nextAction.
    u.melee = typeEntry && number(*typeEntry, "r", 0) < 50;
    u.lvl = number(h, "lvl", 1);
    u.nick = text(h, "nick");
    readPlainFigures(u, h, "holy", "undead");
    u.dmg = number(h, "dmg", 0);
    u.shield = number(h, "shield", 0);
    u.reload = 0;
    u.reloadmax = number(h, "reload", 0);
    u.armor = number(h, "armor", 0);
    u.resist = number(h, "resist", 0);
    u.range = number(h, "range", 0);
    u.spell_power = 1 + number(h, "casting", 0);
    u.hp_party = number(h, "hp_party", 0);
    u.dmg_party = number(h, "dmg_party", 0);
    u.armor_party = number(h, "armor_party", 0);
    u.range_party = number(h, "range_party", 0);
    setAct(u, "go");
    if (inParty) {
        party_.push_back(u.index);
        // Places count from 1 in the order of joining; refresh later renumbers them among the
        // living.
        u.position = static_cast<double>(party_.size());
        if (json* rec = hero ? hero() : nullptr) (*rec)["qposition"] = party_.size();
    }
    if (json* save = s_.save ? s_.save() : nullptr; save && !number(*save, "party_speed"))
        (*save)["party_speed"] = 1;
    if (inParty) updatePartySpeed();
    return u;
}

void BattleEngine::updatePartySpeed()
{
    json* save = s_.save ? s_.save() : nullptr;
    if (!save) return;
    if (!number(*save, "party_speed")) (*save)["party_speed"] = 1;
    if (party_.empty()) return;
    // Starting from the saved speed means the party's speed only rises here. On a tie the earlier
    // hero keeps the credit.
    double best = number(*save, "party_speed", 1);
    const BattleUnit* fastest = nullptr;
    for (size_t i : party_) {
        BattleUnit& u = units_[i];
        auto sp = number(u.hps.rec(), "s");
        if (sp && *sp > best) {
            best = *sp;
            fastest = &u;
        }
    }
    if (!fastest) return;
    (*save)["party_speed"] = best;
    // Speed 12 is the 100% mark and gives no message; 15 gives (1 + 3 / 12) * 100 = 125%.
    double p = std::floor((1 + (best - 12) / 12) * 100);
    if (p == 100) return;
    log(std::string(p > 100 ? "Party now faster (" : "Party now slower (") + numberKey(p) + "%), thx to " +
        plainName(fastest->nick) + ".");
}

void BattleEngine::startBattle(const std::string& enemyId)
{
    if (!started_) {
        started_ = true;
        s_.events->fightStarted();
    }
    json* save = s_.save ? s_.save() : nullptr;
    // A save already in "battle" skips the bonuses, so resuming a fight does not raise hit points
    // a second time. Without a save they are not given at all.
    if (save && text(*save, "state") != "battle") {
        (*save)["state"] = "battle";
        if (!enemyId.empty()) log(fillLog("Found ENEMY", {{"ENEMY", plainName(txt(enemyId))}}));
        applyPartyBonuses();
    }
    if (hasParty_) refresh();
}

void BattleEngine::applyPartyBonuses()
{
    for (BattleUnit& giver : units_) {
        if (giver.hp_party != 0) {
            for (BattleUnit& u : units_)
                if (u.gid == giver.gid) {
                    // Current and maximum hit points rise together: 80 of 100 with a bonus of 20
                    // becomes 100 of 120. The giver is included, and bonuses from several givers
                    // add up.
                    u.hps.setHp(u.hps.hp() + giver.hp_party);
                    u.hps.setHpmax(u.hps.hpmax() + giver.hp_party);
                }
            log(fillLog("Party HP buffed by NICK(+VAL)",
                        {{"NICK", plainName(giver.nick)}, {"VAL", numberKey(giver.hp_party)}}));
        }
        for (const char* f : {"dmg", "range", "armor"}) {
            double amount = std::string(f) == "dmg" ? giver.dmg_party
                            : std::string(f) == "range" ? giver.range_party
                                                        : giver.armor_party;
            if (amount == 0) continue;
            for (BattleUnit& u : units_)
                if (u.gid == giver.gid) u.addField(f, amount);
            log(fillLog("Party ATTR buffed by NICK(+VAL)", {{"ATTR", plainName(txt(f))},
                                                            {"NICK", plainName(giver.nick)},
                                                            {"VAL", numberKey(amount)}}));
        }
    }
}

void BattleEngine::handleBattle(double frameMs, double progress)
{
    if (decided_) return;
    if (!std::isfinite(frameMs) || frameMs < 0) frameMs = 0;
    if (progress >= 100 && !fightBegun_) {
        // The fight begins with a step of no time, so the walking heroes choose their first
        // action at its very start whatever the frame rate.
        fightBegun_ = true;
        step(0, progress);
        if (decided_) return;
    }
    // The cap limits how much fighting one long frame can bring. Time left over from whole steps
    // is carried into the next frame.
    carry_ += std::min(frameMs, maxFrameMs);
    // The small tolerance counts a step that rounding left a hair short. It can make the remainder
    // slightly negative, hence the max below.
    int steps = static_cast<int>(std::floor(carry_ / stepMs + 1e-9));
    carry_ = std::max(0.0, carry_ - steps * stepMs);
    if (steps == 0) {
        // A frame shorter than a step still lets units whose actions have ended decide.
        step(0, progress);
        return;
    }
    for (int i = 0; i < steps && !decided_; ++i) step(stepMs, progress);
    // Once a frame whatever happened: the game may have healed a hero since the last one.
    if (hasParty_ && !decided_ && progress >= 100) refresh();
}

void BattleEngine::step(double dt, double progress)
{
    // The animations run first, as the frame's sprites do before the game's tick.
    for (BattleUnit& u : units_) u.actLeft = std::max(0.0, u.actLeft - dt);
    // Until progress reaches 100 the party only walks and the enemies idle; no reload, stun or
    // poison runs.
    if (progress < 100) {
        for (BattleUnit& u : units_) {
            if (u.gid == player_gid) {
                if (u._act != "go") setAct(u, "go");
            } else if (u._act == "idle" && !u.playing()) {
                setAct(u, "idle");
            }
        }
        return;
    }
    // Units act in the order they were added, and each sees what earlier ones did in the same
    // step.
    for (BattleUnit& u : units_) {
        u.reload -= dt;
        if (u.stunned > 0) {
            // Idle replaces whatever the unit was doing, so an attack under way is lost and does
            // not land.
            setAct(u, "idle", true);
            u.stunned -= dt;
            if (u.stunned <= 0) {
                u.stunned = 0;
                if (u.stunStars) {
                    u.stunStars = false;
                    s_.events->stunOff(u);
                }
            }
        }
        // Walking is cut short at once; any other action must play to its end first.
        if (u._act == "go" || !u.playing()) handleUnit(u);
        if (u.poisoned != 0 && !u._dead && dt > 0) {
            // Poison of 5 costs 10 hit points a second, since dt is in milliseconds.
            u.hps.setHp(u.hps.hp() - u.poisoned * dt / 500);
            changed_ = true;
        }
    }
    fightMs_ += dt;
    if (!hasParty_) return;
    // Sums and places change only through a finished action or poison within a step; the frame
    // refreshes anyway (handleBattle), so an end is found in the very step that brings it.
    if (changed_) refresh();
    if (!decided_ && fightMs_ >= s_.stalemateMs) {
        log(fillLog("No side could win: the party withdrew after VAL minutes.",
                    {{"VAL", numberKey(std::floor(fightMs_ / 60000))}}));
        decide(false);
    }
}

SideSums BattleEngine::refresh()
{
    changed_ = false;
    SideSums s;
    json* save = s_.save ? s_.save() : nullptr;
    if (!hasParty_) {
        if (save) {
            save->erase("stime");
            save->erase("state");
        }
        return s;
    }
    double count1 = 0, count2 = 0;
    // Totals include the fallen but sums do not, so a side of two with 100 hp each, one dead and
    // one at 50, shows a share of 0.25.
    for (BattleUnit& u : units_) {
        bool one = u.gid == player_gid;
        (one ? s.total1 : s.total2) += u.hps.hpmax();
        if (u._dead) continue;
        (one ? s.sum1 : s.sum2) += u.hps.hp();
        // The living are renumbered without gaps, so when the first falls the next one moves to
        // place 1. Melee reach and the range bonus depend on this.
        u.position = ++(one ? count1 : count2);
    }
    double share1 = s.total1 > 0 ? s.sum1 / s.total1 : 0;
    double share2 = s.total2 > 0 ? s.sum2 / s.total2 : 0;
    s_.events->fightBar(share1, share2);
    if (save) (*save)["hp2"] = share2;
    // The party wins only with hit points left. If both sides reach 0 together it loses, and a
    // side with no units counts as beaten.
    if (!decided_ && (s.sum1 <= 0 || s.sum2 <= 0)) decide(s.sum1 > 0);
    return s;
}

void BattleEngine::decide(bool win)
{
    // Set before the listener hears of the end, so a call back into handleBattle returns at once.
    decided_ = true;
    result_ = win;
    if (json* save = s_.save ? s_.save() : nullptr) (*save)["win"] = win;
    s_.events->complete(win);
}

BattleUnit* BattleEngine::firstOpponent(const BattleUnit& u)
{
    for (BattleUnit& o : units_)
        if (o.gid != u.gid && !o._dead) return &o;
    return nullptr;
}

void BattleEngine::handleUnit(BattleUnit& u)
{
    // An attack takes effect when its animation ends, not when it starts. A fallen unit chooses
    // nothing more, which keeps it in its death.
    if (u._act == "attack") resolve(u);
    if (!u._dead) nextAction(u);
}

void BattleEngine::resolve(BattleUnit& u)
{
    changed_ = true;
    bool spellCast = false;
    for (size_t i = 0; i < u.spells.size(); ++i) {
        std::string id = u.spells[i];
        // A spell that finds no use, such as a heal with nobody hurt enough, returns false and the
        // next one is tried. At most one spell is cast per attack.
        if (!castSpell(u, id)) continue;
        // Protect is removed once cast, so each listing of it works once per battle.
        if (id == "protect") u.spells.erase(u.spells.begin() + static_cast<long>(i));
        spellCast = true;
        break;
    }
    blow(u, spellCast);
}

bool BattleEngine::castSpell(BattleUnit& u, const std::string& spell)
{
    const double S = u.spell_power;
    if (spell == "heal" || spell == "sheal") {
        // Spell power 4 and healing 100 give 10 * 2 * 100 / 100 = 20 points.
        const double P = std::ceil(10 * std::sqrt(std::max(0.0, S)) * u.healing / 100);
        bool any = false;
        for (BattleUnit& a : units_) {
            if (a.gid != u.gid || a._dead) continue;
            double hp = a.hps.hp(), hpmax = a.hps.hpmax();
            // With P = 20 and a maximum of 100, a unit at 85 is passed over and one at 79 is
            // healed. The half rule helps small units: 14 of 30 is not 20 short, but is below
            // half.
            if (!(hp < hpmax - P || hp < hpmax / 2)) continue;
            a.hps.setHp(std::min(hp + P, hpmax));
            floating(a, fillLog("+VAL", {{"VAL", numberKey(P)}}));
            log(fillLog("UNIT healed for VAL hp", {{"UNIT", plainName(a.nick)}, {"VAL", floorText(P)}}));
            any = true;
            if (spell == "sheal") break;
        }
        return any;
    }
    if (spell == "burn" || spell == "meteor") {
        bool any = false;
        for (BattleUnit& o : units_) {
            if (o.gid == u.gid || o._dead) continue;
            // With dmg 20, magic_dmg 50, spell power 4 and the target's resist 100, this is 20 *
            // 1.5 * 2 * 0.5 = 30.
            double D = u.dmg * (100 + u.magic_dmg) / 100 * std::sqrt(std::max(0.0, S)) * reduction(o.resist);
            o.hps.setHp(o.hps.hp() - D);
            floating(o, txt("burn") + ": " + floorText(D));
            log(fillLog("UNIT burned for VAL hp", {{"UNIT", plainName(o.nick)}, {"VAL", floorText(D)}}));
            any = true;
            // Burn strikes only the first living opponent and eats its armor; meteor goes on to
            // all of them and leaves armor alone.
            if (spell == "burn") {
                double L = std::min(S * S, o.armor);
                if (L > 0) {
                    o.armor -= L;
                    log(fillLog("UNIT lost VAL Armor", {{"UNIT", plainName(o.nick)}, {"VAL", floorText(L)}}));
                }
                break;
            }
        }
        return any;
    }
    if (spell == "protect") {
        for (BattleUnit& a : units_) {
            if (a.gid != u.gid || a._dead) continue;
            a.armor += 5 * S;
            a.resist += 5 * S;
            floating(a, txt("protect"));
            log(fillLog("UNIT protected", {{"UNIT", plainName(a.nick)}}));
        }
        return true;
    }
    return false;
}

void BattleEngine::blow(BattleUnit& u, bool spellCast)
{
    BattleUnit* target = firstOpponent(u);
    if (!target) return;
    BattleUnit& o = *target;
    // The bonus grows with every attack, even one spent on a spell: dmg 10 with dmgadd 1 becomes
    // 11, then 13, then 16.
    if (u.dmgadd) {
        u.dmg += *u.dmgadd;
        *u.dmgadd += 1;
    }
    const LogValues names = {{"UNIT", plainName(u.nick)}, {"TARGET", plainName(o.nick)}};
    // A cast spell takes the place of the weapon blow, but it may have killed the target, so death
    // is still checked.
    if (spellCast) return deathCheck(o);

    // Draws are made only for chances above 0, in this order: dodge, block, critical, stun.
    double dodgeChance = 1 - reduction(o.dodge);
    // Dodge 25 gives a chance of 1 - 100 / 125 = 0.2, so dodge never becomes certain.
    if (dodgeChance > 0 && draw() < dodgeChance) {
        floating(o, txt("dodge") + "!");
        log(fillLog("TARGET dodged attack by UNIT", names));
        return deathCheck(o);
    }
    if (o.block > 0 && o.block > draw() * 100) {
        floating(o, txt("block") + "!");
        log(fillLog("TARGET blocked attack by UNIT", names));
        return deathCheck(o);
    }
    // One charge stops a whole blow. Coming after dodge and block, it is not spent on blows that
    // would have missed anyway.
    if (o.shield > 0) {
        o.shield -= 1;
        floating(o, txt("shield") + "!");
        log(fillLog("TARGET shielded attack by UNIT", names));
        return deathCheck(o);
    }

    double d = u.dmg;
    bool shot = false;
    // The range bonus is for units behind the front; the one in first place fights without it.
    if (u.position > 1 && u.range != 0) {
        d += u.range;
        shot = true;
    }
    std::string marks;
    if (u.holy && o.undead) {
        d *= 2;
        marks += "H";
        logOnce(txt("kv_battle_log_holy_dmg"));
    }
    if (u.dmg_crit_c > 0 && u.dmg_crit_c / 100 > draw()) {
        d = d * u.dmg_crit_v / 100;
        floating(u, floorText(d) + "!");
        marks += "!";
        logOnce(txt("kv_battle_log_crit"));
    }
    if (u.stun_c > 0 && u.stun_v > 0 && u.stun_c / 100 > draw()) {
        // Milliseconds are added to any stun still running, while the stars are announced only
        // once.
        o.stunned += u.stun_v;
        log(fillLog("TARGET stunned by UNIT", names));
        if (!o.stunStars) {
            o.stunStars = true;
            s_.events->stunOn(o);
        }
    }
    // Compared with the damage before armor and resist: with d = 20 and finisher 50, a target at
    // 30 hp or less takes a blow of 30.
    if (u.finisher > 0 && o.hps.hp() <= d * (1 + u.finisher / 100)) {
        d = d * (1 + u.finisher / 100);
        marks += "!!";
        logOnce(txt("kv_battle_log_finisher"));
    }

    double parts[3] = {0, 0, 0};
    // With d = 40 of type 1, magic_dmg 50, armor 100 and resist 0, the parts are 40 * 0.5 and 20 *
    // 1, so T is 40.
    parts[(u.dmg_type >= 1 && u.dmg_type <= 3 ? u.dmg_type : 1) - 1] = d;
    parts[1] += d * u.magic_dmg / 100;
    parts[0] *= reduction(o.armor);
    parts[1] *= reduction(o.resist);
    const double T = parts[0] + parts[1] + parts[2];
    o.hps.setHp(o.hps.hp() - T);
    log(fillLog(shot ? "UNIT shooted TARGET (DMG" : "UNIT attacked TARGET (DMG",
                {{"UNIT", plainName(u.nick)}, {"TARGET", plainName(o.nick)}, {"DMG", floorText(T)}}) +
        marks + " dmg)");

    if (d > 0 && u.armorreducion > 0) {
        // Armor is taken after the damage is dealt, so the loss counts from the next blow on. It
        // is capped at the armor left.
        double R = std::min(u.armorreducion, o.armor);
        if (R > 0) {
            o.armor -= R;
            log(fillLog("TARGET lost VAL armor", {{"TARGET", plainName(o.nick)}, {"VAL", numberKey(R)}}));
        }
    }
    if (T > 0 && u.vamp > 0 && !o.undead) {
        // With T = 40, vamp 25 and healing 50 the attacker regains 5, never more than it is
        // missing.
        double V = std::min(T * u.vamp / 100 * u.healing / 100, u.hps.hpmax() - u.hps.hp());
        if (V > 0) {
            u.hps.setHp(u.hps.hp() + V);
            log(fillLog("UNIT Vampirism +VAL HP", {{"UNIT", plainName(u.nick)}, {"VAL", floorText(V)}}));
        }
    }
    if (u.poison_power > 0) {
        // Poison does not add up: a stronger dose replaces a weaker one, and an equal or weaker
        // one changes nothing.
        if (o.undead) {
            logOnce(fillLog("UNIT resisted poison (undead)", {{"UNIT", plainName(o.nick)}}),
                    o.nick + "_undead_resisted_poison");
        } else if (o.poisoned < u.poison_power) {
            o.poisoned = u.poison_power;
            floating(o, txt("poison"));
            log(fillLog("UNIT poisoned (VAL)", {{"UNIT", plainName(o.nick)}, {"VAL", numberKey(o.poisoned)}}));
        }
    }
    deathCheck(o);
}

void BattleEngine::deathCheck(BattleUnit& o)
{
    // Below 1 hp a unit is dead, so it does not live on with a fraction that the log would show as
    // 0. The _dead test keeps a death from being announced twice.
    if (o._dead || !(o.hps.hp() < 1)) return;
    setAct(o, "death");
    o._dead = true;
    // A fallen unit is held in no stun: its stars go and its death plays out.
    o.stunned = 0;
    if (o.stunStars) {
        o.stunStars = false;
        s_.events->stunOff(o);
    }
    log(fillLog("TARGET died.", {{"TARGET", plainName(o.nick)}}));
    s_.events->died(o);
}

void BattleEngine::nextAction(BattleUnit& u)
{
    if (u.reload > 0) return setAct(u, "idle");
    if (u.melee) {
        // A melee unit fights from first place, or from second with longreach. At castle level 1
        // its own place does not matter.
        bool placed = u.position == 1 || castleLvl() == 1 || (u.position == 2 && u.longreach);
        bool reach = false;
        for (const BattleUnit& o : units_) {
            if (o.gid == u.gid || o._dead) continue;
            // The front opponent can be reached from any allowed place, the second one only from
            // first place with longreach.
            if (o.position == 1 || (o.position == 2 && u.position == 1 && u.longreach)) reach = true;
        }
        if (!(placed && reach)) return setAct(u, "idle");
    }
    setAct(u, "attack");
    // The reload runs from the start of the attack, so the animation's time counts towards it: an
    // 800 ms attack with a reload of 2000 leaves 1200 ms to wait.
    u.reload = u.reloadmax;
}

} // namespace kv::battle
