/*
 * Applies the castle hall rules to hero and login records kept as JSON. A hall's name doubles as
 * the hero's act value and as a field prefix: the bare name holds the level, and with time, date
 * or ready appended it holds the countdown. count runs that countdown until ready is set; levelUp
 * consumes the mark and starts the next one. Mining also yields finds, which digTick adds to a
 * waiting list and catchUp repeats for the time gone by.
 */
#include "town/CastleRules.h"

#include "core/mainExtra.h"

#include <cmath>

namespace kv::castle {

const std::vector<std::string>& activities()
{
    static const std::vector<std::string> a = {"sparring", "shooting", "casting", "mining"};
    return a;
}

int needed(const std::string& hall)
{
    return hall == "sparring" ? 2 : 1;
}

// A missing act counts as rest. Casting takes any class other than 1 and 2, while mining ignores
// the class and asks for the dwarf mark. An unknown hall admits nobody.
bool mayEnter(const std::string& hall, const json& hero)
{
    if (!hero.is_object() || js::text(hero, "act", "rest") != "rest") return false;
    const double cls = js::num(hero, "class");
    if (hall == "sparring") return cls == 1;
    if (hall == "shooting") return cls == 2;
    if (hall == "casting") return cls != 1 && cls != 2;
    if (hall == "mining") return js::truthy(hero, "dwarf");
    return false;
}

bool unitHere(const json& hero)
{
    const std::string act = js::text(hero, "act");
    for (const auto& a : activities())
        if (a == act) return true;
    return false;
}

std::vector<std::string> buffCandidates(const std::string& target)
{
    std::vector<std::string> c = {"block:5,finisher:25,exp:10", "dmg:10,dmg_crit_c:5,dmg_crit_v:25",
                                  "dmg:20,range:20,dmg_crit_v:25", "poison_power:1,s:10,exp:10",
                                  "exp:20,dmg_crit_c:5,s:10"};
    if (target == "dwarf") c.push_back("block:10,armor:50,resist:50");
    if (target == "elf") c.push_back("dmg:20,dodge:10,s:10");
    if (target == "dark") c.push_back("vamp:10,dmg_crit_c:5,dmg_crit_v:25");
    if (target == "holy") {
        c.push_back("dmg:20,magic_dmg:35,exp:10");
        c.push_back("dmg:20,healing:50,exp:15");
    }
    return c;
}

bool checkBuff(json& login, Random& rnd)
{
    if (js::num(login, "castle_lvl", 1) <= 1 || js::object(login, "castle_buff")) return false;
    static const std::vector<std::string> targets = {"dwarf", "holy", "dark", "elf"};
    // Drawn before the add-on, because the target decides how many there are to pick from: seven
    // for holy, six for the others.
    const std::string target = targets[static_cast<size_t>(rnd.range(0, 3))];
    const auto c = buffCandidates(target);
    const std::string addon = c[static_cast<size_t>(rnd.range(0, static_cast<long long>(c.size()) - 1))];
    login["castle_buff"] = {{"target", target}, {"addon", addon}};
    return true;
}

double period(double level)
{
    // Level 0 gives 1800, level 2 gives 60 * 40 = 2400.
    return 60 * (30 + 5 * level);
}

bool count(json& hero, const std::string& hall, double now)
{
    const double s = period(js::num(hero, hall));
    const std::string timeKey = hall + "time", dateKey = hall + "date", readyKey = hall + "ready";
    bool save = false;
    if (!js::optNum(hero, timeKey)) hero[timeKey] = s;
    if (!js::optNum(hero, dateKey)) {
        hero[dateKey] = now;
        save = true;
    }
    // A finished countdown stands still until levelUp clears the mark.
    if (js::flag(hero, readyKey)) return save;
    const double date = js::num(hero, dateKey);
    if (date != now) {
        double left = js::num(hero, timeKey) - (now - date);
        hero[dateKey] = now;
        if (left <= 0) {
            // With 100 left, 250 elapsed and a period of 2400, the stored remainder is 2250.
            left += s;
            hero[readyKey] = true;
        }
        storeNum(hero[timeKey], left);
    }
    return save;
}

std::vector<double> levelUp(std::vector<json*>& heroes, const std::string& hall, double now)
{
    std::vector<double> levels;
    for (json* h : heroes) {
        if (!h || !js::flag(*h, hall + "ready")) continue;
        h->erase(hall + "ready");
        const double lvl = js::num(*h, hall) + 1;
        (*h)[hall] = lvl;
        (*h)[hall + "date"] = now;
        (*h)[hall + "time"] = period(lvl);
        // Promoted heroes alone are listed, so positions need not match those in heroes.
        levels.push_back(lvl);
    }
    return levels;
}

const std::vector<std::string>& pickList(double m)
{
    static const std::vector<std::vector<std::string>> lists = {
        {"copper", "copper", "fire"},
        {"iron", "copper", "fire", "water"},
        {"iron", "iron", "water"},
        {"iron", "iron", "steel", "water"},
        {"iron", "iron", "steel", "water", "earth"},
        {"steel", "steel", "earth"},
    };
    // The negated test also catches NaN, which must not reach the cast below.
    if (!(m >= 1)) return lists[0];
    // Repeated names weigh the draw: the first list gives copper two times in three.
    return lists[static_cast<size_t>(std::min(5.0, std::floor(m)))];
}

bool digTick(json& hero, json& waiting, double now, Random& rnd)
{
    if (!waiting.is_array()) waiting = json::array();
    if (!js::optNum(hero, "mined")) hero["mined"] = now;
    if (waiting.size() >= 5 || !(now - js::num(hero, "mined") > 10)) return false;
    // Advanced by 10 rather than set to now, so leftover time counts: from 100, a now of 125
    // allows two finds and leaves 5.
    storeNum(hero["mined"], js::num(hero, "mined") + 10);
    const double level = js::num(hero, "mining");
    const auto& list = pickList(level);
    auto draw = [&] { return list[static_cast<size_t>(rnd.range(0, static_cast<long long>(list.size()) - 1))]; };
    waiting.push_back(draw());
    // Level 3 gives a chance of 0.3. The limit of five was checked before the first find, so four
    // waiting can become six.
    if (rnd.uniform() < level / 10) waiting.push_back(draw());
    return true;
}

void catchUp(json& hero, json& waiting, double now, Random& rnd)
{
    // Ends because each successful tick moves the stamp forward and lengthens the list, which
    // stops at five or more.
    while (digTick(hero, waiting, now, rnd)) {
    }
}

} // namespace kv::castle
