// Checks of the authored game data: the unit and item catalogues and the English texts.
// The game reads these files at start and trusts them, so a wrong type, a missing record or a
// missing text here shows up as a crash, an empty label or an item nobody can use.

#include <gtest/gtest.h>

#include "Simulation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kv {
namespace {

using nlohmann::json;

// Returns the whole file unchanged. A file that cannot be opened gives an empty string, which the
// JSON parser then rejects, so a missing catalogue still stops the suite.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Ends with a slash, so the callers append relative names directly.
const std::string kRes = std::string(KV_SOURCE_DIR) + "/res/";

// ---------------------------------------------------------------------------------------------
// What the game fixes about its data (materials, crafters, hero lists, quests, outland zones).

struct Material {
    const char* id;
    int kind;
    // From 1 to 5. A recipe's materials are measured against the item's own tier with this number.
    int lvl;
};
// Five rows of five, each with one material for every level from 1 to 5. A material that a recipe
// names must be listed here, or material() returns null and the item checks fail.
const std::vector<Material> kMaterials = {
    {"pine", 1, 1},   {"teak", 1, 2},    {"hickory", 1, 3},  {"oak", 1, 4},       {"redwood", 1, 5},
    {"copper", 2, 1}, {"iron", 2, 2},    {"steel", 2, 3},    {"adamantin", 2, 4}, {"mithril", 2, 5},
    {"cotton", 3, 1}, {"rope", 3, 2},    {"linen", 3, 3},    {"flax", 3, 4},      {"silk", 3, 5},
    {"fire", 4, 1},   {"water", 4, 2},   {"earth", 4, 3},    {"air", 4, 4},       {"energy", 4, 5},
    {"lotus", 1, 1},  {"austras", 1, 2}, {"barnacle", 1, 3}, {"raskovnik", 1, 4}, {"yggdrasil", 1, 5},
};
// These are not recipe materials; the tests here only ask for their English names.
const std::vector<std::string> kCurrencies = {"money",
                                              "diamonds",
                                              "honor",
                                              "morale",
                                              "potion",
                                              "tickets_arena",
                                              "tickets_enslavement",
                                              "tickets_halloween",
                                              "tickets_northpole"};

// Ties a crafter to the item types it makes. The types must match the rtype of the items, and the
// tag is also the stem of its text keys.
struct Crafter {
    const char* tag;
    std::vector<std::string> rtypes;
};
// Two crafters make potions, which does no harm because the checks gather the types in sets. The
// manager makes nothing, so it passes the recipe checks trivially but still needs its texts.
const std::vector<Crafter> kCrafters = {
    {"druid", {"potion"}},
    {"weaponsmith", {"sword", "hammer", "scythe", "axe", "daxe"}},
    {"blacksmith", {"armor", "helm", "shield", "boots"}},
    {"carpenter", {"spear", "bow", "staff", "sandals"}},
    {"tailor", {"robe", "cap", "cape", "shoes", "quiver"}},
    {"jewelry", {"diadem", "ring", "amulet"}},
    {"tinkerer", {"crossbow", "bomb", "musket", "blunder"}},
    {"enchanter", {"potion"}},
    {"manager", {}},
};

// A type may stand in more than one list, as dwarriorshadow does; heroTypes() merges the lists so
// that it is checked once.
const std::map<std::string, std::vector<std::string>> kHeroLists = {
    {"default",
     {"warrior", "highelf", "paladin", "dwarriorshadow", "bastard", "archer", "knightarcher", "elf",
      "mag_blue", "mag_red", "genie"}},
    {"dwarfs", {"gnom", "gnome_axe", "gnome_mage", "gnome_range", "gnome_rifle", "gnome_sekira", "bigsmith"}},
    {"unholy", {"dwarrior", "dwarriorshadow", "mingmage", "mag_black"}},
    {"empire", {"warrior_mace", "succubus", "mag_white", "warrior_defender"}},
};
// Hireable for money from the first start on.
const std::vector<std::string> kStartHeroes = {"warrior", "highelf", "gnom", "succubus"};

struct Quest {
    // A key of the unit catalogue.
    const char* pface;
    // Bosses follow rules of their own in the growth test and stay out of the plain quests'
    // sequence.
    bool boss;
    // Names may repeat. The recipe check reads the list as a set, so there it matters whether a
    // material occurs, not how often.
    std::vector<std::string> drops;
};
// Quest 1 first.
const std::vector<Quest> kQuests = {
    {"barrel_simple", false, {"lotus"}},
    {"dragonfly_green", false, {"pine", "pine", "pine", "pine", "lotus", "lotus", "copper"}},
    {"skelet", false, {"copper", "copper", "copper", "lotus"}},
    {"skeletarcher", false, {"cotton", "cotton", "cotton", "pine", "pine", "lotus"}},
    {"skeletwarrior", false, {"cotton", "copper", "pine"}},
    {"skeletmage", false, {"cotton", "copper", "pine"}},
    {"dwarrior", false, {"cotton", "copper", "pine"}},
    {"vampire", false, {"cotton", "copper", "pine", "cotton", "copper", "pine", "fire"}},
    {"mag_black", false, {"fire", "fire", "fire", "cotton", "copper", "pine"}},
    {"veigar", true, {"fire"}},
    {"goblin_axe", false, {"lotus", "teak", "teak"}},
    {"goblin", false, {"teak", "teak", "teak", "teak", "teak", "iron"}},
    {"goblin_sword", false, {"teak", "teak", "teak", "iron", "iron", "iron"}},
    {"goblin_archer", false, {"rope", "rope", "rope", "teak", "teak"}},
    {"goblin_swords", false, {"rope", "iron", "teak"}},
    {"goblin_shaman", false, {"rope", "iron", "teak"}},
    {"goblin_sniper", false, {"rope", "iron", "teak"}},
    {"goblin_warrior", false, {"rope", "iron", "teak", "linen", "steel", "hickory", "water"}},
    {"goblin_elder", false, {"water", "water", "rope", "iron", "teak"}},
    {"goblin_shield", true, {"fire", "water", "earth"}},
    {"airsword", false, {"austras", "barnacle"}},
    {"airbow", false, {"hickory", "hickory", "hickory", "hickory", "hickory", "steel"}},
    {"sandspear", false, {"hickory", "hickory", "hickory", "steel", "steel", "steel"}},
    {"sandpriest", false, {"linen", "linen", "linen", "hickory", "hickory"}},
    {"orc", false, {"linen", "steel", "hickory"}},
    {"orc_heavy", false, {"linen", "steel", "hickory"}},
    {"orc_beast", false, {"linen", "steel", "hickory"}},
    {"azir", false, {"linen", "steel", "hickory", "linen", "steel", "hickory", "earth"}},
    {"nasus", false, {"earth", "earth", "linen", "steel", "hickory"}},
    {"renekton", true, {"earth"}},
    {"pirate", false, {"barnacle", "raskovnik"}},
    {"mermaid", false, {"oak", "oak", "oak", "oak", "oak", "adamantin", "yggdrasil"}},
    {"medusa", false, {"oak", "oak", "oak", "adamantin", "adamantin", "adamantin", "yggdrasil"}},
    {"trol", false, {"flax", "flax", "flax", "oak", "oak"}},
    {"zombe", false, {"flax", "adamantin", "oak"}},
    {"witch", false, {"flax", "adamantin", "oak"}},
    {"ent", false, {"flax", "adamantin", "oak"}},
    {"garpy", false, {"flax", "adamantin", "oak", "flax", "adamantin", "oak", "air"}},
    {"witch_red", false, {"air", "air", "flax", "adamantin", "oak"}},
    {"dragon", true, {"air", "earth", "air", "earth", "yggdrasil"}},
};
// What the dwarf mine digs, at any mining level.
const std::vector<std::string> kMineDrops = {"copper", "iron", "steel", "fire", "water", "earth"};

// The two names have different jobs: the tag gives the text key, and the skin must be a unit.
// Several tags can share a skin, as elf_evil and elf_evil_strong do.
struct ZoneQuest {
    const char* tag;
    const char* skin;
};
// The zone's own name needs a text too, besides those of its quests.
const std::map<std::string, std::vector<ZoneQuest>> kZones = {
    {"halloween",
     {{"vampire_old", "vampire"},
      {"vampire_yellow", "vampire_yellow"},
      {"vampire_violet", "vampire_violet"},
      {"vampire_red", "vampire_red"},
      {"undead_master", "mag_black"}}},
    {"northpole",
     {{"elf_evil", "elf_evil"},
      {"highelf_ice", "highelf_ice"},
      {"highelf_evil", "highelf_evil"},
      {"elf_evil_strong", "elf_evil"},
      {"highelf_ice_strong", "highelf_ice"},
      {"highelf_evil_strong", "highelf_evil"}}},
};
// Checked for names only. The animals that must also exist as units are listed in kFixedUnits.
const std::vector<std::string> kPets = {"rabbit",        "sheep",   "fox",     "ram",
                                        "skelet_spider", "seal",    "snowman", "reindeer",
                                        "rabbitsanta",   "penguin", "gull"};
// Units that the game makes by id outside the quests: the consume effect, the training targets,
// the altar's executioner and its animals, the stats base of every outland boss.
const std::vector<std::string> kFixedUnits = {
    "magic_camouflage", "dummy", "barrel_simple", "nasus", "ram", "sheep", "rabbit", "fox", "vampire"};

// A unit may name no other spell, and each of these needs a name and a hint even when no unit
// casts it.
const std::set<std::string> kSpells = {"heal", "sheal", "burn", "meteor", "protect"};

// Keys a perk or item property may raise: combat fields of the derived hero stats.
const std::set<std::string> kPerkKeys = {
    "dmg",     "armor", "resist",     "dodge",      "block",  "reload",       "range",    "magic_dmg",
    "healing", "vamp",  "dmg_crit_c", "dmg_crit_v", "stun_c", "stun_v",       "finisher", "poison_power",
    "exp",     "s",     "hp",         "shield",     "regen",  "armorreducion"};
// These stand alone in a perk string: "holy" is sound, "holy:1" is a fault.
const std::set<std::string> kPerkFlags = {"longreach", "holy"};
// Party bonuses that the battle start hands out.
const std::set<std::string> kPartyFields = {"hp", "dmg", "armor", "range"};
// Fields a hero keeps in the save; a perk that changed one would corrupt the hero for good.
const std::set<std::string> kPersistentHeroFields = {"lvl",    "xp",  "sparring", "shooting", "casting",
                                                     "mining", "act", "uid",      "slots",    "nick"};

// Every unit must have all of these as numbers. That is what lets the later tests call num()
// without looking for the key first.
const std::vector<std::string> kUnitNumbers = {
    "lvl",    "class",  "sex",      "hp",           "dmg",        "dmg_type",   "magic_dmg",
    "reload", "armor",  "resist",   "dodge",        "block",      "dmg_crit_c", "dmg_crit_v",
    "stun_c", "stun_v", "vamp",     "poison_power", "healing",    "finisher",   "armorreducion",
    "s",      "r",      "hp_party", "dmg_party",    "armor_party"};
// Optional: a missing list counts as an empty one.
const std::vector<std::string> kUnitLists = {"fweapons", "eweapons", "addons", "spells"};
// Optional: a missing flag counts as false.
const std::vector<std::string> kUnitFlags = {"dwarf", "elf", "_holy", "_dark", "_undead", "longreach"};

// ---------------------------------------------------------------------------------------------
// Helpers

bool plainName(const std::string& s) {
    // The empty name is ruled out first, because all_of is true for an empty range. The characters
    // are taken as unsigned, since the character functions are undefined for negative values.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return std::islower(c) || std::isdigit(c) || c == '_';
    });
}

// Keeps empty pieces and returns at least one: "a,,b" gives three pieces and an empty string gives
// one empty piece. perkFaults() relies on this to notice a doubled comma and to read the first
// part without a check.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last piece has no separator after it, so it is added once the loop is done.
    out.push_back(cur);
    return out;
}

// True when strtod uses up the entire string, so "10" and "-5" pass and "ten" or "10x" do not.
bool isNumber(const std::string& s) {
    // Without this line an empty string would pass: strtod stops at the start, which is also the
    // end.
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size();
}

// The text key of a display tag, as the game builds it for names.
std::string nameId(std::string s) {
    // Drops quote marks, # and /, turns spaces and hyphens into underscores and lowers the rest,
    // so "Quest 1" becomes "quest_1".
    std::string out;
    for (char c : s) {
        if (c == '`' || c == '\x92' || c == '\'' || c == '#' || c == '/') continue;
        if (c == ' ' || c == '-') c = '_';
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Returns the faults of one perk string (empty when it is sound); `keys` collects the keys met.
std::vector<std::string> perkFaults(const std::string& perk, std::set<std::string>* keys = nullptr) {
    std::vector<std::string> faults;
    // Entries are separated by commas and have one of three forms: a lone flag, key:number, or a
    // party bonus such as troops:hp;80. The branches below test the key in that light and add at
    // most one fault per entry.
    for (const std::string& entry : split(perk, ',')) {
        // An empty perk string also ends up here, as a single empty entry, so it counts as a fault
        // and not as a perk without effect.
        if (entry.empty()) {
            faults.push_back("empty entry in \"" + perk + "\"");
            continue;
        }
        std::vector<std::string> parts = split(entry, ':');
        const std::string& key = parts[0];
        const bool party = key == "troops" || key == "aura";
        // The key is collected before it is judged, so even a faulty entry asks for its text. The
        // words troops and aura are left out, as the field inside them is what gets shown.
        if (keys && !party) keys->insert(key);
        // Tested first so that the message gives the real reason; further down the same key would
        // be reported merely as unknown.
        if (kPersistentHeroFields.count(key)) {
            faults.push_back("\"" + entry + "\" changes the saved hero field " + key);
        } else if (kPerkFlags.count(key)) {
            if (parts.size() != 1) faults.push_back("flag with a value: \"" + entry + "\"");
        } else if (party) {
            // "troops:hp;80" splits at the colon into troops and hp;80, then at the semicolon into
            // hp and 80. Without exactly one colon the list stays empty.
            std::vector<std::string> bonus =
                parts.size() == 2 ? split(parts[1], ';') : std::vector<std::string>{};
            // The size is tested first, because both this condition and the next ones index the
            // pair.
            if (bonus.size() != 2 || !isNumber(bonus[1]))
                faults.push_back("malformed party bonus \"" + entry + "\"");
            else if (!kPartyFields.count(bonus[0]))
                faults.push_back("party bonus of a field the battle ignores: \"" + entry + "\"");
            else if (keys) {
                // Texts name the inner field, the pair form and its icon the party field.
                keys->insert(bonus[0]);
                // For troops:hp;80 the set gains hp and hp_party, and the text check then wants a
                // name and a hint for each.
                keys->insert(bonus[0] + "_party");
            }
        } else if (!kPerkKeys.count(key)) {
            faults.push_back("unknown key in \"" + entry + "\"");
        } else if (parts.size() != 2 || !isNumber(parts[1])) {
            // Catches both a bare key such as "dmg" and a value that is no number such as
            // "dmg:ten". The conversion in the next branch therefore gets a string that has passed
            // isNumber().
            faults.push_back("no number in \"" + entry + "\"");
        } else if (std::stod(parts[1]) <= 0) {
            // The texts write bonuses as "+v" or "-v%": a negative value reads as "--v%".
            faults.push_back("value not above 0 in \"" + entry + "\"");
        }
    }
    return faults;
}

// Throws when the key is missing or holds no number, which fails the test at that point instead of
// computing with a made-up value.
double num(const json& u, const char* key) { return u.at(key).get<double>(); }

// Returns an empty list when the key is absent, so callers can loop over optional lists without
// asking first.
std::vector<std::string> stringList(const json& u, const char* key) {
    std::vector<std::string> out;
    if (!u.contains(key)) return out;
    for (const auto& v : u.at(key)) out.push_back(v.get<std::string>());
    return out;
}

// Rough strength of a fighter: effective hit points times effective damage per second.
double power(const json& u) {
    // Hit points 100 with armor 20, resist 20, dodge 10 and no block give 100 x 1.2 x 1.1 = 132.
    double ehp = num(u, "hp") * (1 + (num(u, "armor") + num(u, "resist")) / 200) * (100 + num(u, "dodge")) /
                 100 * (1 + num(u, "block") / 100);
    // The average gain from critical hits. A chance of 20 and a value of 150 give 1 + 0.2 x 0.5 =
    // 1.1, and a chance of 0 leaves 1.
    double crit = 1 + num(u, "dmg_crit_c") / 100 * (num(u, "dmg_crit_v") / 100 - 1);
    // Damage 10 with a reload of 500 makes 20 before the other factors. The reload is a divisor,
    // which is one reason the record test wants it above 0.
    double dps = num(u, "dmg") * (1 + num(u, "magic_dmg") / 100) * crit * 1000 / num(u, "reload") *
                 (1 + num(u, "vamp") / 200);
    // One spell factor applies at most: a unit with both meteor and burn gets the 2.0 and not the
    // product.
    const std::vector<std::string> spells = stringList(u, "spells");
    if (std::count(spells.begin(), spells.end(), "meteor"))
        dps *= 2.0;  // strikes every foe
    else if (std::count(spells.begin(), spells.end(), "burn"))
        dps *= 1.2;  // passes dodge, block and shields
    return ehp * dps;
}

// The presence test comes first, so an absent flag is false and at() is not reached.
bool flag(const json& u, const char* key) { return u.contains(key) && u.at(key).get<bool>(); }

// Gives a pointer into the constant table, valid for the whole run, or null for an unknown name;
// callers test it before they read the level.
const Material* material(const std::string& id) {
    for (const auto& m : kMaterials)
        if (id == m.id) return &m;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

class Catalogues : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite, so all its tests share one parsed copy and
    // must leave it unchanged. A broken JSON file throws here, while a broken XML file is just
    // noted in xmlResult.
    static void SetUpTestSuite() {
        units = new json(json::parse(readFile(kRes + "stuff/kavor_vensik_units.json")));
        items = new json(json::parse(readFile(kRes + "stuff/kavor_vensik_items.json")));
        texts = new std::map<std::string, std::string>();
        duplicateKeys = new std::vector<std::string>();
        xml = new pugi::xml_document();
        // The result is kept and not acted on, so that the test of the English file can report the
        // error together with its place.
        xmlResult = xml->load_file((kRes + "data/lang_en.xml").c_str());
        // The texts are attributes of the root element, with the key as the name. emplace keeps
        // the first value of a repeated key and reports the repeat, which a plain map would
        // otherwise hide.
        for (const auto& a : xml->document_element().attributes()) {
            if (!texts->emplace(a.name(), a.value()).second) duplicateKeys->push_back(a.name());
        }
    }
    // Runs after the last test of the suite and frees what the setup made.
    static void TearDownTestSuite() {
        delete units;
        delete items;
        delete texts;
        delete duplicateKeys;
        delete xml;
    }

    // The union of all hero lists, each type once and in sorted order. It is built anew on every
    // call and returned by value.
    static std::set<std::string> heroTypes() {
        std::set<std::string> out;
        for (const auto& [list, ids] : kHeroLists) out.insert(ids.begin(), ids.end());
        return out;
    }
    // A key with an empty text counts as missing, since the player would see a blank label.
    static bool hasText(const std::string& key) {
        auto it = texts->find(key);
        return it != texts->end() && !it->second.empty();
    }

    // Static because the suite's setup and teardown are static; they are null until the setup has
    // run.
    static json* units;
    static json* items;
    static std::map<std::string, std::string>* texts;
    static std::vector<std::string>* duplicateKeys;
    static pugi::xml_document* xml;
    static pugi::xml_parse_result xmlResult;
};
json* Catalogues::units = nullptr;
json* Catalogues::items = nullptr;
std::map<std::string, std::string>* Catalogues::texts = nullptr;
std::vector<std::string>* Catalogues::duplicateKeys = nullptr;
pugi::xml_document* Catalogues::xml = nullptr;
pugi::xml_parse_result Catalogues::xmlResult;

// ---- unit catalogue ---------------------------------------------------------------------------

TEST_F(Catalogues, UnitRecordsHaveEveryFieldTheBattleReadsWithTheRightType) {
    ASSERT_TRUE(units->is_object());
    ASSERT_FALSE(units->empty());
    for (const auto& [id, u] : units->items()) {
        // Puts the unit's id into each failure message inside the loop.
        SCOPED_TRACE(id);
        EXPECT_TRUE(plainName(id));
        ASSERT_TRUE(u.is_object());
        for (const auto& key : kUnitNumbers) {
            // Stops the test, because at() on the next line would throw for a missing key.
            ASSERT_TRUE(u.contains(key)) << key;
            EXPECT_TRUE(u.at(key).is_number()) << key;
        }
        // One string with commas between the types, unlike the other lists, which are arrays; the
        // weapon test splits it.
        ASSERT_TRUE(u.contains("weapons") && u.at("weapons").is_string());
        for (const auto& key : kUnitLists) {
            if (!u.contains(key)) continue;
            ASSERT_TRUE(u.at(key).is_array()) << key;
            for (const auto& v : u.at(key)) EXPECT_TRUE(v.is_string()) << key;
        }
        for (const auto& key : kUnitFlags) {
            if (u.contains(key)) {
                EXPECT_TRUE(u.at(key).is_boolean()) << key;
            }
        }
        // The range matches the three damage-type texts, dmt_type_1 to dmt_type_3, that the text
        // test asks for.
        const int dmgType = u.at("dmg_type").get<int>();
        EXPECT_TRUE(dmgType >= 1 && dmgType <= 3);
        EXPECT_TRUE(u.at("sex") == 0 || u.at("sex") == 1);
        EXPECT_GT(num(u, "hp"), 0);
        EXPECT_GT(num(u, "reload"), 0);
        EXPECT_GT(num(u, "s"), 0);
        EXPECT_GE(num(u, "healing"), 0);
        for (const auto& spell : stringList(u, "spells")) EXPECT_TRUE(kSpells.count(spell)) << spell;
    }
}

TEST_F(Catalogues, EveryUnitTheGameNamesExists) {
    // Starts from a copy of the fixed ids and adds every other source. A unit named twice is
    // simply looked up twice.
    std::vector<std::string> named = kFixedUnits;
    for (const auto& id : heroTypes()) named.push_back(id);
    for (const auto& q : kQuests) named.push_back(q.pface);
    for (const auto& [zone, quests] : kZones)
        for (const auto& zq : quests) named.push_back(zq.skin);
    for (const auto& id : named) EXPECT_TRUE(units->contains(id)) << id;
}

TEST_F(Catalogues, HeroTypesCoverEveryClassAndTraitAndTheStartHeroesAreCheapest) {
    const auto types = heroTypes();
    std::set<int> classes;
    std::map<std::string, int> traitCount;
    // Starts above any real level, so the first type sets it.
    double minLvl = 1e9;
    for (const auto& id : types) {
        const json& u = units->at(id);
        SCOPED_TRACE(id);
        const int cls = u.at("class").get<int>();
        EXPECT_TRUE(cls >= 1 && cls <= 3);
        // Gathers the classes met, so the check after the loop can demand all three.
        classes.insert(cls);
        // Melee is read from the reach, training halls from the class: they must agree.
        EXPECT_EQ(num(u, "r") < 50, cls == 1);
        EXPECT_GE(num(u, "lvl"), 1);
        minLvl = std::min(minLvl, num(u, "lvl"));
        for (const char* trait : {"dwarf", "elf", "_holy", "_dark"})
            if (flag(u, trait)) traitCount[trait]++;
        EXPECT_FALSE(flag(u, "_undead"));
        EXPECT_FALSE(stringList(u, "addons").empty());
    }
    EXPECT_EQ(classes, (std::set<int>{1, 2, 3}));
    // Indexing adds a zero for a trait that no type had, so a missing trait fails here by name.
    for (const char* trait : {"dwarf", "elf", "_holy", "_dark"}) EXPECT_GE(traitCount[trait], 1) << trait;

    int startMelee = 0;
    // Must come after the loop over all types, as minLvl is not final before that.
    for (const auto& id : kStartHeroes) {
        EXPECT_EQ(num(units->at(id), "lvl"), minLvl) << id;
        // Counts the front fighters among the start heroes; at least two are needed.
        if (units->at(id).at("class") == 1) startMelee++;
    }
    EXPECT_GE(startMelee, 2);
    EXPECT_LT(num(units->at("warrior"), "r"), 50);  // the tutorial's first hire fights in front
}

TEST_F(Catalogues, HeroTypesGrowWithTheirUnlockLevel) {
    // Within each class, the best type of a level is at least as strong as the best of any lower level.
    std::map<int, std::map<int, double>> best;  // class -> lvl -> power
    for (const auto& id : heroTypes()) {
        const json& u = units->at(id);
        // A new class or level starts at 0, so the first type measured there becomes its best.
        double& b = best[u.at("class").get<int>()][u.at("lvl").get<int>()];
        b = std::max(b, power(u));
    }
    for (const auto& [cls, byLvl] : best) {
        double prev = 0;
        // The inner map is sorted by level, so prev holds the best of all lower levels when a
        // level is compared.
        for (const auto& [lvl, p] : byLvl) {
            EXPECT_GE(p, prev) << "class " << cls << " lvl " << lvl;
            // Keeps the higher value after a failure too, so one weak level does not lower the bar
            // for those above it.
            prev = std::max(prev, p);
        }
    }
}

TEST_F(Catalogues, QuestEnemiesGrowWithTheQuestAndBossesStandOut) {
    // Measured by fights, as the balance table is: the smallest level at which three heroes of the
    // default types with fair items win at least half of 20 seeded fights at castle level 1.
    const kv::battle::sim::Catalogues c = kv::battle::sim::loadCatalogues(KV_SOURCE_DIR "/res");
    // Tries levels upwards from the given one and returns the first that wins often enough.
    // Starting late saves fights and hides no drop: after a plain quest at 12 the search starts at
    // 10, and an answer of 10 already fails the rule that wants at least 11.
    auto needed = [&](int quest, int from) {
        // For the first quest the start would be 1 - 2 = -1, so it is raised to 1.
        for (int lvl = std::max(1, from); lvl <= 60; ++lvl) {
            kv::battle::sim::Setup s;
            s.quest = quest;
            for (const char* t : {"warrior", "highelf", "mag_blue"}) s.heroes.push_back(kv::battle::sim::fairHero(c, t, lvl));
            if (kv::battle::sim::winRate(c, s, 20) >= 0.5) return lvl;
        }
        // One above the highest level tried, so a quest that nobody wins still compares as harder
        // than the others.
        return 61;
    };
    std::vector<int> plain;  // levels of the quests that are no boss
    // prevAny follows the quest just before, boss or not, while prevBoss follows bosses alone.
    int prevAny = 1, prevBoss = 0;
    for (size_t i = 0; i < kQuests.size(); ++i) {
        const Quest& q = kQuests[i];
        SCOPED_TRACE("Quest " + std::to_string(i + 1) + " " + q.pface);
        // A missing unit ends the test before any fight is simulated with it.
        ASSERT_TRUE(units->contains(q.pface));
        const int lvl = needed(static_cast<int>(i) + 1, (plain.empty() ? 1 : plain.back()) - 2);
        if (q.boss) {
            // With the quest before at level 12, the boss must need at least 15.
            EXPECT_GE(lvl, prevAny + 3) << "a boss is a clear step";
            EXPECT_GT(lvl, prevBoss);
            prevBoss = lvl;
        } else {
            if (!plain.empty()) {
                // Compared with the last plain quest and not with a boss, so the quest after a
                // boss may be easier than the boss. A drop of one level is allowed.
                EXPECT_GE(lvl, plain.back() - 1);
            }
            // Past the learning steps of the first zone, every quest is harder than three before.
            if (i >= 10 && plain.size() >= 3) {
                // The current quest is not in the list yet, so with 10, 11 and 12 at its end the
                // comparison is with 10, and 11 is the least that passes.
                EXPECT_GT(lvl, plain[plain.size() - 3]);
            }
            // Added after the comparisons, or the quest would be measured against itself.
            plain.push_back(lvl);
        }
        prevAny = lvl;
    }
}

TEST_F(Catalogues, HeroWeaponListsNameRealItemTypes) {
    // Collected from the items themselves, so a hero's list is checked against types that have an
    // item.
    std::set<std::string> weaponTypes;  // types of the weapon slot
    for (const auto& [id, it] : items->items())
        if (it.at("utype") == 1) weaponTypes.insert(it.at("rtype").get<std::string>());
    std::set<std::string> wearable;
    for (const auto& id : heroTypes()) {
        const json& u = units->at(id);
        SCOPED_TRACE(id);
        // An empty string would split into one empty name, which is no weapon type, so a hero
        // without weapons fails below.
        std::vector<std::string> weapons = split(u.at("weapons").get<std::string>(), ',');
        std::vector<std::string> extra = stringList(u, "eweapons");
        for (const auto& w : weapons) {
            EXPECT_TRUE(weaponTypes.count(w)) << w;
            wearable.insert(w);
        }
        // These extra types must exist too, but they do not join the wearable set: a type found
        // only here still fails the last check.
        for (const auto& w : extra) EXPECT_TRUE(weaponTypes.count(w)) << w;
        for (const auto& f : stringList(u, "fweapons")) {
            const bool usable =
                std::count(weapons.begin(), weapons.end(), f) || std::count(extra.begin(), extra.end(), f);
            // A favourite may come from the main list or from the extra one.
            EXPECT_TRUE(usable) << "favourite " << f << " is not usable";
        }
    }
    // Every crafted weapon can be worn by someone.
    for (const auto& w : weaponTypes) EXPECT_TRUE(wearable.count(w)) << w;
}

// ---- item catalogue ---------------------------------------------------------------------------

TEST_F(Catalogues, ItemRecordsHaveTheRightFieldsAndIds) {
    ASSERT_TRUE(items->is_object());
    // No crafter makes books, so the type is added by hand to those taken from the crafters.
    std::set<std::string> knownTypes = {"book"};
    for (const auto& c : kCrafters) knownTypes.insert(c.rtypes.begin(), c.rtypes.end());
    std::set<std::string> tags;
    for (const auto& [key, it] : items->items()) {
        SCOPED_TRACE("item " + key);
        // Digits only, checked before stoi, which would throw on a key without a leading number.
        ASSERT_TRUE(!key.empty() && std::all_of(key.begin(), key.end(), ::isdigit));
        const int id = std::stoi(key);
        // Writing the number back must give the same key, which rules out leading zeros: "007"
        // would come back as "7".
        EXPECT_EQ(std::to_string(id), key);
        EXPECT_TRUE(id >= 1 && id <= 999);
        ASSERT_TRUE(it.is_object());
        ASSERT_TRUE(it.contains("tag") && it.at("tag").is_string());
        EXPECT_TRUE(plainName(it.at("tag").get<std::string>()));
        // insert reports false when the tag is already in the set.
        EXPECT_TRUE(tags.insert(it.at("tag").get<std::string>()).second) << "tag used twice";
        ASSERT_TRUE(it.contains("rtype") && it.at("rtype").is_string());
        EXPECT_TRUE(knownTypes.count(it.at("rtype").get<std::string>()));
        ASSERT_TRUE(it.contains("lvl") && it.at("lvl").is_number_integer());
        EXPECT_TRUE(it.at("lvl") >= 1 && it.at("lvl") <= 6);
        ASSERT_TRUE(it.contains("utype") && it.at("utype").is_number_integer());
        EXPECT_TRUE(it.at("utype") >= 1 && it.at("utype") <= 5);
        ASSERT_TRUE(it.contains("mats") && it.at("mats").is_object());
        // An empty object passes: it marks an item without a recipe.
        for (const auto& [mat, count] : it.at("mats").items()) {
            EXPECT_TRUE(material(mat)) << mat;
            // The type is tested first, so get is not reached for something that is no whole
            // number.
            EXPECT_TRUE(count.is_number_integer() && count.get<int>() > 0) << mat;
        }
        if (it.contains("prms")) {
            EXPECT_TRUE(it.at("prms").is_string());
        }
        if (it.contains("value")) {
            EXPECT_TRUE(it.at("value").is_number());
        }
    }
}

TEST_F(Catalogues, RecipesUseObtainableMaterialsOfTheirTier) {
    // What the player can get at all: everything the mine digs joined with everything a quest
    // drops.
    std::set<std::string> obtainable(kMineDrops.begin(), kMineDrops.end());
    for (const auto& q : kQuests) obtainable.insert(q.drops.begin(), q.drops.end());
    for (const auto& [key, it] : items->items()) {
        SCOPED_TRACE("item " + key);
        // Items go up to tier 6 but materials stop at level 5, so the top tier is measured against
        // 5.
        const int tierLvl = std::min(it.at("lvl").get<int>(), 5);
        int top = 0;
        for (const auto& [mat, count] : it.at("mats").items()) {
            const Material* m = material(mat);
            // The pointer is read on the next lines, so an unknown material has to end the test
            // here.
            ASSERT_TRUE(m) << mat;
            EXPECT_TRUE(obtainable.count(mat)) << mat << " is dropped by no quest and dug by no mine";
            EXPECT_LE(m->lvl, tierLvl) << mat;
            // Remembers the highest level in the recipe. An item of tier 3 passes with materials
            // of levels 1 and 3, while levels 1 and 2 alone fail the check after the loop.
            top = std::max(top, m->lvl);
        }
        // Items without a recipe have no materials to judge and are left out.
        if (!it.at("mats").empty()) {
            EXPECT_EQ(top, tierLvl) << "no material of the tier's level";
        }
    }
}

TEST_F(Catalogues, FixedItemsExistAndCanBeCrafted) {
    ASSERT_TRUE(items->contains("410"));
    const json& potion = items->at("410");
    EXPECT_EQ(potion.at("rtype"), "potion");
    // Exactly one kind of material, so together with the next line lotus alone is enough to brew
    // it.
    ASSERT_EQ(potion.at("mats").size(), 1u);
    EXPECT_TRUE(potion.at("mats").contains("lotus"));  // the first quest drops nothing else

    std::set<std::string> crafted;
    for (const auto& c : kCrafters) crafted.insert(c.rtypes.begin(), c.rtypes.end());
    // Castle-site prices by buff target, the expeditions and the arena.
    for (const char* id : {"1", "16", "41", "56", "26", "68"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(items->contains(id));
        EXPECT_FALSE(items->at(id).at("mats").empty());
        // The item's type must belong to a crafter as well; a recipe alone would leave nobody to
        // make it.
        EXPECT_TRUE(crafted.count(items->at(id).at("rtype").get<std::string>()));
    }
    EXPECT_TRUE(items->contains("105"));  // its picture is the battle-log button
}

TEST_F(Catalogues, EveryCrafterHasRecipesAndEveryGoalTierExists) {
    // Only items with materials enter, so a tier counts when something in it can be crafted.
    std::map<std::string, std::set<int>> tiers;  // rtype -> tiers with a recipe
    for (const auto& [key, it] : items->items())
        if (!it.at("mats").empty()) tiers[it.at("rtype").get<std::string>()].insert(it.at("lvl").get<int>());
    // Indexing creates an empty set for a type without recipes, which then fails the check with
    // the crafter and the type in the message.
    for (const auto& c : kCrafters)
        for (const auto& rtype : c.rtypes) EXPECT_FALSE(tiers[rtype].empty()) << c.tag << " " << rtype;
    // Compared for equality, so a missing tier and one beyond 6 both fail.
    for (const char* goal : {"sword", "potion", "armor", "spear", "cap", "ring", "musket"})
        EXPECT_EQ(tiers[goal], (std::set<int>{1, 2, 3, 4, 5, 6})) << goal;
}

// ---- perk strings -----------------------------------------------------------------------------

TEST(PerkCheck, CatchesBadStrings) {
    // Tries the perk checker on strings of its own. It needs no catalogue, so a failure here
    // points at the checker and not at the data.
    struct Case {
        const char* perk;
        bool sound;
    };
    const Case cases[] = {
        {"dmg:10,armor:5", true},
        {"longreach", true},
        {"troops:hp;80", true},
        {"aura:range;10", true},
        {"lvl:1", false},
        {"sparring:2", false},
        {"troops:xp;5", false},
        {"troops:resist;50", false},
        {"value_crafters:5", false},
        {"dmg", false},
        {"dmg:ten", false},
        {"dmg:10,,armor:5", false},
        {"reload:-5", false},
        {"holy:1", false},
    };
    // Sound means an empty list of faults. The failing cases do not fix which fault is reported.
    for (const auto& c : cases) EXPECT_EQ(perkFaults(c.perk).empty(), c.sound) << c.perk;
}

TEST_F(Catalogues, PerksAndItemPropertiesUseOnlyAllowedKeys) {
    // ADD_FAILURE does not stop the test, so one run lists every fault in both catalogues.
    for (const auto& [id, u] : units->items())
        for (const auto& perk : stringList(u, "addons"))
            for (const auto& fault : perkFaults(perk)) ADD_FAILURE() << "unit " << id << ": " << fault;
    for (const auto& [id, it] : items->items())
        if (it.contains("prms"))
            for (const auto& fault : perkFaults(it.at("prms").get<std::string>()))
                ADD_FAILURE() << "item " << id << ": " << fault;
}

// ---- English texts ----------------------------------------------------------------------------

TEST_F(Catalogues, EnglishFileIsWellFormedWithUniqueKeys) {
    // Ends the test on a parse error, since the texts gathered after one may be incomplete.
    ASSERT_TRUE(xmlResult) << xmlResult.description() << " at offset " << xmlResult.offset;
    EXPECT_FALSE(texts->empty());
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(duplicateKeys->empty()) << "first repeated key: " << duplicateKeys->front();
    for (const auto& [key, text] : *texts) {
        EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '_';
        })) << key;
        EXPECT_FALSE(text.empty()) << key;
    }
}

TEST_F(Catalogues, EveryNameKeyHasEnglishText) {
    // Keys are gathered from all sources first and looked up at the end. A key that comes up
    // several times is just looked up again.
    std::vector<std::string> keys;
    auto need = [&](const std::string& key) { keys.push_back(key); };
    for (const auto& [id, u] : units->items()) {
        need(id);
        need(id + "_hint");
        for (const auto& spell : stringList(u, "spells")) {
            need(spell);
            need(spell + "_hint");
        }
        // Extra and favourite weapons are shown by type, so each type named there needs a text.
        for (const char* list : {"fweapons", "eweapons"})
            for (const auto& w : stringList(u, list)) need(w);
    }
    std::set<std::string> perkKeys;
    // Called for the keys it collects. The faults it returns are ignored here because the perk
    // test reports them.
    for (const auto& [id, u] : units->items())
        for (const auto& perk : stringList(u, "addons")) perkFaults(perk, &perkKeys);
    for (const auto& [id, it] : items->items()) {
        // The item's name is found by its tag, passed through the same conversion as any display
        // name.
        need(nameId(it.at("tag").get<std::string>()));
        need(it.at("rtype").get<std::string>());
        if (it.contains("prms")) perkFaults(it.at("prms").get<std::string>(), &perkKeys);
    }
    // A set, so a key used by many perks is asked for once, with its hint.
    for (const auto& key : perkKeys) {
        need(key);
        need(key + "_hint");
    }
    for (const char* key : {"dmg",
                            "dmg_crit_c",
                            "dmg_crit_v",
                            "vamp",
                            "stun_c",
                            "stun_v",
                            "armor",
                            "resist",
                            "dodge",
                            "block",
                            "range",
                            "exp",
                            "s",
                            "poison_power",
                            "healing",
                            "finisher",
                            "dmg_party",
                            "lvl",
                            "sparring",
                            "shooting",
                            "casting",
                            "mining",
                            "hp",
                            "party",
                            "adds_spell",
                            "dmt_type_1",
                            "dmt_type_2",
                            "dmt_type_3",
                            "sparring_hint",
                            "shooting_hint",
                            "casting_hint",
                            "mining_hint",
                            "longreach_hint",
                            "consume_item_hint",
                            "consume_hero_hint"})
        need(key);
    for (const char* trait :
         {"elf", "dwarf", "holy", "unholy", "dwarf_plural", "holy_plural", "dark_plural", "elf_plural"})
        need(trait);
    // Three texts for each crafter; for the druid these are druid, value_druid and speed_druid.
    // The manager is included although it makes no items.
    for (const auto& c : kCrafters) {
        need(c.tag);
        need(std::string("value_") + c.tag);
        need(std::string("speed_") + c.tag);
    }
    for (const auto& m : kMaterials) need(m.id);
    for (const auto& c : kCurrencies) need(c);
    // Counts from 1 because the texts are numbered as the player sees them: 40 quests need quest_1
    // to quest_40.
    for (size_t i = 1; i <= kQuests.size(); ++i) need(nameId("Quest " + std::to_string(i)));
    for (const auto& [zone, quests] : kZones) {
        need(zone);
        // Uses the tag and not the skin, so the strong variants need names of their own.
        for (const auto& zq : quests) need(nameId(zq.tag));
    }
    for (const auto& pet : kPets) need(pet);
    // Covers the whole list of allowed spells, including one that no unit may have at the moment.
    for (const auto& spell : kSpells) {
        need(spell);
        need(spell + "_hint");
    }
    // An EXPECT, so a single run names every missing text.
    for (const auto& key : keys) EXPECT_TRUE(hasText(key)) << key;
}

}  // namespace
}  // namespace kv
