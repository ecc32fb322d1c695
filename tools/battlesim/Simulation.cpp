/*
 * Builds hero records and fights them against a quest's enemy using the battle rules alone.
 * loadCatalogues reads the units, items and names, fairHero and heroesFromSave produce heroes as
 * JSON, and simulate copies those heroes into a temporary login record that a BattleEngine reaches
 * through callbacks. The engine is then stepped until it reports the battle as decided, and the
 * outcome is read from the engine and the login record. The dice come from the seed in the Setup,
 * so winRate can measure a party by running simulate over seeds 1 to n. Bad arguments and
 * unreadable unit or item catalogues end in exceptions.
 */
#include "Simulation.h"

#include "battles/rules/ArtDescriptors.h"
#include "battles/rules/QuestCatalogue.h"
#include "battles/rules/UnitCheck.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace kv::battle::sim {

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

json readJson(const std::string& path)
{
    // The last argument turns parser exceptions off: bad syntax gives a discarded value instead,
    // which is reported together with the path.
    json j = json::parse(readFile(path), nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw std::runtime_error(path + " does not decode");
    return j;
}

// Resolves the five named XML entities. An unknown entity, or an & with no semicolon after it,
// stays in the text as written: only the & is copied here and the loop goes on with the character
// after it.
std::string unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        size_t end = s.find(';', i);
        std::string ent = end == std::string::npos ? "" : s.substr(i + 1, end - i - 1);
        const char* rep = ent == "amp" ? "&" : ent == "quot" ? "\"" : ent == "lt" ? "<" : ent == "gt" ? ">"
                          : ent == "apos" ? "'" : nullptr;
        if (!rep) {
            out += s[i];
            continue;
        }
        out += rep;
        // Leaves i on the semicolon, so the loop's own increment moves past the entity.
        i = end;
    }
    return out;
}

// The texts file holds one attribute a line: key="text".
std::map<std::string, std::string> readNames(const std::string& path)
{
    // A file that cannot be opened gives an empty map, and get_txt then answers with the keys
    // themselves.
    std::map<std::string, std::string> names;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        size_t eq = line.find("=\"");
        if (eq == std::string::npos) continue;
        size_t start = line.find_first_not_of(" \t");
        // The last quote of the line closes the text, so quotes inside it survive. The check below
        // drops a line with nothing before the equals sign, or whose only quote is the opening
        // one; key="" passes and stores an empty text.
        size_t close = line.rfind('"');
        if (start >= eq || close <= eq + 1) continue;
        std::string key = line.substr(start, eq - start);
        // Drops tag lines such as the XML declaration, whose first attribute would otherwise be
        // taken for a text with "<?xml version" as its key.
        if (key.find_first_of(" <?!") != std::string::npos) continue;
        names[key] = unescape(line.substr(eq + 2, close - eq - 2));
    }
    return names;
}

// Applies a parameter string of a quality: "key:n" adds n x (1 + (quality - 1) / 4) (hp to hpmax, reload lowers it by
// 10 n), bare "longreach" and "holy" set those flags, "troops:field;n" adds to field_party.
void applyParams(json& h, const std::string& prms, double quality = 1)
{
    std::stringstream ss(prms);
    std::string entry;
    while (std::getline(ss, entry, ',')) {
        size_t colon = entry.find(':');
        if (colon == std::string::npos) {
            // Other bare words are ignored.
            if (entry == "longreach" || entry == "holy") h[entry] = true;
            continue;
        }
        std::string key = entry.substr(0, colon), val = entry.substr(colon + 1);
        if (key == "troops" || key == "aura") {
            size_t semi = val.find(';');
            if (semi == std::string::npos) continue;
            std::string f = val.substr(0, semi) + "_party";
            // Party bonuses are added as written: quality does not scale them, nor does it scale
            // reload below.
            h[f] = number(h, f, 0) + std::atof(val.c_str() + semi + 1);
            continue;
        }
        double n = std::atof(val.c_str());
        if (key == "hp") key = "hpmax";
        if (key == "reload") {
            h["reload"] = number(h, "reload", 1000) - 10 * n;
            continue;
        }
        // The scaled bonus is rounded down before it is added: dmg:10 gives 10 at quality 1, 12 at
        // quality 2 (10 x 1.25 = 12.5) and 15 at quality 3.
        h[key] = number(h, key, 0) + std::floor(n * (1 + (quality - 1) / 4));
    }
}

// Tries the kinds in order and returns the highest-level item not above tier from the first kind
// that has one, so later kinds are a fallback, not competitors. On equal levels the item met first
// stays. An item of level 0 is not chosen, because bestLvl starts at 0 and must be beaten. The
// pointer leads into c.items and lives no longer than the catalogue; it is null when nothing fits.
const json* fairItem(const Catalogues& c, const std::vector<std::string>& kinds, int tier)
{
    const json* best = nullptr;
    double bestLvl = 0;
    for (const std::string& kind : kinds) {
        for (const auto& [id, it] : c.items.items()) {
            if (text(it, "rtype") != kind) continue;
            double l = number(it, "lvl", 0);
            if (l <= tier && l > bestLvl) {
                best = &it;
                bestLvl = l;
            }
        }
        if (best) return best;
    }
    return best;
}

// Accepts a JSON list of strings or one comma-separated string; other values, null included, give
// an empty list.
std::vector<std::string> kindsOf(const json& v)
{
    std::vector<std::string> out;
    if (v.is_array()) {
        for (const json& k : v)
            if (k.is_string()) out.push_back(k.get<std::string>());
    } else if (v.is_string()) {
        std::stringstream ss(v.get<std::string>());
        std::string k;
        while (std::getline(ss, k, ',')) out.push_back(k);
    }
    return out;
}

} // namespace

std::string Catalogues::get_txt(const std::string& key) const
{
    auto it = names.find(key);
    return it == names.end() ? key : it->second;
}

Catalogues loadCatalogues(const std::string& resDir, const std::string& units)
{
    Catalogues c;
    // The override replaces the unit catalogue alone; items and names still come from resDir.
    c.units = readJson(units.empty() ? resDir + "/stuff/kavor_vensik_units.json" : units);
    c.items = readJson(resDir + "/stuff/kavor_vensik_items.json");
    for (auto& [id, e] : c.units.items()) checkUnitNumbers(e, id, {});
    c.names = readNames(resDir + "/data/lang_en.xml");
    return c;
}

FairPiece fairPiece(int lvl, int piece)
{
    // The weapon is renewed first, then body, head and feet: one piece a level.
    int step = std::max(0, lvl - 1 - piece) / 4;
    // Steps 0 to 5 raise the tier from 1 to 6, and steps after that raise the quality. The weapon
    // reaches tier 2 at level 5 (4 / 4 = 1), while the body piece waits for level 6. At level 21
    // the weapon has tier 6 and quality 1, and at level 45 (step 11) quality 7, where it stays.
    return {std::min(6, 1 + step), std::min(7, 1 + std::max(0, step - 5))};
}

json fairHero(const Catalogues& c, const std::string& type, int lvl, const std::string& nick)
{
    const json* u = field(c.units, type);
    if (!u) throw std::invalid_argument("no hero type " + type);
    lvl = std::max(1, lvl);
    json h = {{"uid", type}, {"lvl", lvl}, {"nick", nick.empty() ? c.get_txt(type) : nick}};
    // Each level above the first adds 5 health, so level 5 adds 20 to the unit's own. Items may
    // add more below.
    h["hpmax"] = number(*u, "hp", 0) + 5 * (lvl - 1);
    for (const char* f : {"dmg", "dmg_type", "magic_dmg", "armor", "resist", "dodge", "reload", "healing", "s"})
        h[f] = number(*u, f, 0);
    if (const json* sp = field(*u, "spells")) h["spells"] = *sp;
    h["range"] = number(*u, "class", 0) == 2 ? 5 : 0;
    h["longreach"] = isTrue(*u, "longreach");
    for (const char* f : {"block", "finisher", "stun_c", "stun_v", "vamp", "armorreducion", "hp_party", "dmg_party",
                          "armor_party", "dmg_crit_c", "dmg_crit_v", "poison_power"})
        h[f] = number(*u, f, 0);
    h["holy"] = isTrue(*u, "_holy");

    std::vector<std::string> favoured = kindsOf(u->contains("fweapons") ? (*u)["fweapons"] : json());
    std::vector<std::string> weapons = kindsOf(u->contains("weapons") ? (*u)["weapons"] : json());
    // Favoured kinds go first because fairItem settles on the first kind that has an item within
    // the tier.
    std::vector<std::string> weaponKinds = favoured;
    weaponKinds.insert(weaponKinds.end(), weapons.begin(), weapons.end());
    const bool caster = number(*u, "class", 0) >= 3;
    // The order must be weapon, body, head, feet: the index is passed to fairPiece as the piece
    // number, and index 0 also decides who gets the favourite-weapon bonus.
    std::vector<std::vector<std::string>> pieces = {
        weaponKinds, {caster ? "robe" : "armor"}, {caster ? "cap" : "helm"}, {caster ? "shoes" : "boots"}};
    for (size_t i = 0; i < pieces.size(); ++i) {
        FairPiece fp = fairPiece(lvl, static_cast<int>(i));
        const json* item = fairItem(c, pieces[i], fp.tier);
        if (!item) continue;
        applyParams(h, text(*item, "prms"), fp.quality);
        // The favourite-weapon bonus of a weapon in the first place.
        if (i == 0)
            for (const std::string& k : favoured)
                if (k == text(*item, "rtype")) {
                    // Runs at the default quality, so the bonus is a flat 10 damage and 50 off the
                    // reload whatever the weapon's quality. Leaving the loop keeps it from being
                    // given twice if a kind is listed twice.
                    applyParams(h, "reload:5,dmg:10");
                    break;
                }
    }
    // Has to follow the item loop, since item parameters can raise hpmax.
    h["hp"] = h["hpmax"];
    h["act"] = "quest";
    return h;
}

std::vector<json> heroList(const Catalogues& c, const std::string& list)
{
    std::vector<json> out;
    std::stringstream ss(list);
    std::string entry;
    while (std::getline(ss, entry, ',')) {
        size_t colon = entry.find(':');
        std::string type = entry.substr(0, colon);
        int lvl = 1;
        if (colon != std::string::npos) {
            char* end = nullptr;
            long l = std::strtol(entry.c_str() + colon + 1, &end, 10);
            // Trailing characters, as in "warrior:5x", are refused, and so is "warrior:", which
            // reads as level 0. An entry without a colon keeps level 1.
            if (*end != '\0' || l < 1 || l > 1000) throw std::invalid_argument("bad level in \"" + entry + "\"");
            lvl = static_cast<int>(l);
        }
        out.push_back(fairHero(c, type, lvl));
    }
    if (out.empty()) throw std::invalid_argument("no heroes in \"" + list + "\"");
    return out;
}

std::vector<json> heroesFromSave(const json& save, const std::vector<int>& places)
{
    std::vector<json> out;
    const json* rooster = field(save, "rooster");
    // A save without a usable roster gives an empty list, not an exception; the caller decides
    // what that means.
    if (!rooster || !rooster->is_array()) return out;
    if (places.empty()) {
        for (const json& h : *rooster)
            if (h.is_object()) out.push_back(h);
        return out;
    }
    // Places count from 1. Those outside the roster, or holding something other than an object,
    // are skipped, while the order and repeats of the request are kept.
    for (int p : places)
        if (p >= 1 && static_cast<size_t>(p) <= rooster->size() && (*rooster)[p - 1].is_object())
            out.push_back((*rooster)[p - 1]);
    return out;
}

SequenceLength artLengths(const std::string& resDir)
{
    std::error_code ec;
    // The error code overload makes a path that cannot be examined count as no art instead of
    // throwing. The empty function returned here tests false, which is how simulate knows to fall
    // back.
    if (resDir.empty() || !std::filesystem::is_directory(resDir + "/image/units", ec)) return {};
    auto art = std::make_shared<kv::ArtDescriptors>(resDir);
    art->setLog([](const std::string&) {});
    // The lambda shares ownership of the descriptors, so they live as long as a copy of the
    // returned function does.
    return [art](const std::string& id, const std::string& action) { return art->sequenceLength(id, action); };
}

double defaultLength(const std::string& action)
{
    if (action == "attack") return 600;
    if (action == "idle") return 500;
    if (action == "death") return 800;
    return 0;
}

Result simulate(const Catalogues& c, const Setup& s)
{
    const auto& quests = questCatalogue();
    if (s.quest < 1 || s.quest > questCount) throw std::invalid_argument("no quest " + std::to_string(s.quest));
    const json& quest = quests[static_cast<size_t>(s.quest - 1)];
    std::string enemyId = text(quest, "pface");
    const json* entry = field(c.units, enemyId);
    if (!entry) throw std::runtime_error("the unit catalogue lacks " + enemyId);

    json login = {{"castle_lvl", s.castle}, {"rooster", json::array()}};
    linkQuestSaves(login);
    int id = 1;
    // Heroes are taken by value: the check, the ids and the fight work on copies, so the caller's
    // Setup can be reused for the next seed with the party unharmed. Ids run from 1 in party
    // order.
    for (json h : s.heroes) {
        checkHeroCopy(h, text(h, "nick"), {});
        h["id"] = id++;
        login["rooster"].push_back(h);
    }
    BattleLogs logs;
    SplitMix rng(s.seed);
    BattleServices sv;
    // The callbacks hold references to login, rng, logs and the catalogues. The local ones are
    // declared before the engine, so they are destroyed after it.
    sv.login = [&login]() -> json& { return login; };
    const int q = s.quest;
    sv.save = [&login, q]() { return questSaveRecord(login, q); };
    sv.random = [&rng] { return rng(); };
    // Lengths from the Setup come first, then those of the catalogues, then defaultLength.
    sv.sequenceLength = s.lengths   ? s.lengths
                        : c.lengths ? c.lengths
                                    : SequenceLength([](const std::string&, const std::string& a) {
                                          return defaultLength(a);
                                      });
    sv.get_txt = [&c](const std::string& k) { return c.get_txt(k); };
    sv.logs = s.keepLog ? &logs : nullptr;
    BattleEngine engine(sv);
    engine.addEnemyToQuest(*entry, enemyId, number(quest, "lvl", 0), {}, json(), json(), "", quests);
    // The roster is complete by now. Each hero is looked up by index whenever the engine asks,
    // instead of through a stored reference into the list.
    for (size_t i = 0; i < login["rooster"].size(); ++i) {
        std::string type = text(login["rooster"][i], "uid");
        engine.addHeroToQuest([&login, i]() { return &login["rooster"][i]; }, field(c.units, type), true);
    }
    engine.startBattle(enemyId);
    while (!engine.decided()) engine.handleBattle(s.frameMs, 100);
    Result r;
    // A battle that ends without a result value counts as not won.
    r.win = engine.result().value_or(false);
    r.fightMs = engine.fightMs();
    if (s.keepLog) r.lines = engine.lines();
    // Health is listed in the order of s.heroes, so callers may match the two by index.
    for (const json& h : login["rooster"]) r.heroHp.push_back(number(h, "hp", 0));
    return r;
}

// Setup comes by value, so changing its seed and log switch does not reach the caller. Every call
// uses the same seeds from 1 up, which lets different parties be compared on the same seeds. With
// no seeds the rate is 0.
double winRate(const Catalogues& c, Setup s, int seeds)
{
    int wins = 0;
    s.keepLog = false;
    for (int i = 1; i <= seeds; ++i) {
        s.seed = static_cast<uint64_t>(i);
        wins += simulate(c, s).win ? 1 : 0;
    }
    return seeds > 0 ? static_cast<double>(wins) / seeds : 0;
}

} // namespace kv::battle::sim
