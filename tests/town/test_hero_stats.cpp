// The heroes' stats pass: base stats from type, level and training, the strings of items, perks,
// castle buff, pets, boosts and the favourite weapon, repeated passes, level-ups, the hit-point
// clamp, the roster order and the slot repair, on a small catalogue of its own.
#include "core/Catalogues.h"
#include "platform/system/Random.h"
#include "town/HeroStats.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kv::json;

// The round base figures keep the sums readable: the knight starts at 100 hit points, 10 dmg and 5
// resist, so a result shows directly how much a pass added. The knight's addons hold a single
// entry, which makes the perk draw predictable whatever the random seed.
const char* kUnits = R"({
  "knight": {"lvl": 1, "class": 1, "hp": 100, "dmg": 10, "resist": 5, "armor": 3, "reload": 1000, "s": 12,
             "dmg_type": "2", "fweapons": ["sword"], "addons": ["block:10"]},
  "ranger": {"lvl": 2, "class": 2, "hp": 80, "dmg": 8, "reload": 1200, "s": 14, "elf": true,
             "dmg_crit_c": 5, "fweapons": ["bow"]},
  "monk":   {"lvl": 1, "class": 3, "hp": 70, "magic_dmg": 6, "s": 12, "spells": ["heal"]}
})";

// Items 1 and 2 carry the same dmg:10 and differ in their rtype, which separates the item's own
// effect from the favourite-weapon bonus. Item 3 carries a bare key without a number; 57 and 410
// have no prms.
const char* kItems = R"({
  "1":  {"tag": "Blade", "rtype": "sword", "prms": "dmg:10", "mats": {}},
  "2":  {"tag": "Longbow", "rtype": "bow", "prms": "dmg:10", "mats": {}},
  "3":  {"tag": "Halo", "rtype": "ring", "prms": "holy", "mats": {}},
  "57": {"tag": "Plain Ring", "rtype": "ring", "mats": {}},
  "410": {"tag": "Potion", "rtype": "potion", "mats": {}}
})";

class HeroStats : public ::testing::Test {
protected:
    // The inputs point at the fixture's own members and the callbacks capture the fixture, so a
    // change a test makes to login is seen by its next pass without wiring anything again.
    void SetUp() override
    {
        units.load(kUnits);
        items.load(kItems, kv::buildMatsData());
        in.units = &units;
        in.items = &items;
        in.login = &login;
        in.random = &random;
        in.giveItem = [this](int id) { given.push_back(id); };
        in.print = [this](const std::string& l) { console.push_back(l); };
    }
    // The empty addon counts as a perk already settled, which keeps a drawn perk out of the sums;
    // a test that wants the draw erases the field. Entries in extra replace defaults of the same
    // name.
    json hero(const std::string& uid, json extra = json::object())
    {
        json h = {{"uid", uid}, {"lvl", 1}, {"xp", 0}, {"hp", 1}, {"act", "rest"}, {"addon", ""}};
        for (auto it = extra.begin(); it != extra.end(); ++it) h[it.key()] = it.value();
        return h;
    }
    bool consoleHas(const std::string& part) const
    {
        for (const auto& l : console)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    kv::UnitsData units;
    kv::ItemsData items;
    json login = json::object();
    kv::Random random{3};
    kv::HeroStatsInputs in;
    std::vector<int> given;
    std::vector<std::string> console;
};

TEST_F(HeroStats, DerivedFieldsTable)
{
    struct Case {
        const char* what;
        json hero;
        json want; // fields after one pass
    };
    // A record of item 1, the sword with dmg:10. At quality 3 its 10 becomes 15, while a quality-1
    // record gives the plain 10, as the keyed slots in a later test show.
    json ringQ3 = {{"uid", 1}, {"quality", 3}};
    // Casting 2 lifts the monk's magic from 6 to 6 + 2 * 2 = 10. The favoured sword in slot 1
    // gives the knight 10 + 15 + 10 = 35 dmg and takes 50 off the reload of 1000. The armor of 6
    // is 3 from the base, 2 from the hero's own perk and 1 from a consumed one.
    const Case cases[] = {
        {"training and level add to the base",
         hero("knight", {{"lvl", 4}, {"sparring", 2}, {"mining", 3}}),
         {{"hpmax", 120}, {"dmg", 15}, {"resist", 8}, {"armor", 3}, {"dmg_type", 2}, {"exp", 0}, {"block", 0}}},
        {"class 2 shoots 5 further", hero("ranger", {{"shooting", 3}}), {{"range", 11}, {"elf", true}, {"dmg_crit_c", 5}}},
        {"class 1 only by training", hero("knight", {{"shooting", 3}}), {{"range", 6}}},
        {"casting adds twice to magic", hero("monk", {{"casting", 2}}), {{"magic_dmg", 10}, {"spells", {"heal"}}}},
        {"a quality-3 item away from slot 1 gives 15, no favourite bonus",
         hero("knight", {{"slots", {nullptr, ringQ3}}}), {{"dmg", 25}, {"reload", 1000}}},
        {"the same item in slot 1 of a type that favours it",
         hero("knight", {{"slots", {ringQ3}}}), {{"dmg", 35}, {"reload", 950}}},
        {"a favoured kind of another type gives no bonus",
         hero("ranger", {{"slots", {ringQ3}}}), {{"dmg", 23}, {"reload", 1200}}},
        {"own perk, consumed perks and the boosts add up",
         hero("knight", {{"addon", "armor:2"}, {"addons", {"armor:1", "s:1"}}}),
         {{"armor", 6}, {"s", 13}}},
        {"an item without parameters adds nothing", hero("knight", {{"slots", {{{"uid", 57}, {"quality", 4}}}}}),
         {{"dmg", 10}}},
        {"an item unknown to the catalogue is kept and adds nothing",
         hero("knight", {{"slots", {{{"uid", 999}, {"quality", 2}}}}}),
         {{"dmg", 10}, {"slots", {{{"uid", 999}, {"quality", 2}}}}}},
    };
    // A boost of zero goes through each row, so the boost string is read without moving any of the
    // expected sums.
    login["adstopprms"] = "armor:0";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The pass writes its results into the hero, so it works on a copy of the constant case.
        json h = c.hero;
        ASSERT_TRUE(kv::calcHeroStats(h, in));
        // Fields a row does not name are not compared, so a new derived field leaves the table
        // valid.
        for (auto it = c.want.begin(); it != c.want.end(); ++it) EXPECT_EQ(h[it.key()], it.value()) << it.key();
    }
}

TEST_F(HeroStats, CastleBuffPetsAndBoosts)
{
    json elf = hero("ranger");
    json knight = hero("knight");
    json haloKnight = hero("knight", {{"slots", {nullptr, nullptr, {{"uid", 3}, {"quality", 1}}}}});
    // The buff is in the save before the castle is unlocked, so the first pass has to ignore it:
    // dodge is 0, not missing.
    login["castle_buff"] = {{"target", "elf"}, {"addon", "dodge:7"}};
    // The castle's buff needs the castle.
    kv::calcHeroStats(elf, in);
    EXPECT_EQ(elf["dodge"], 0);
    login["unlocks"] = {{"castle", true}};
    kv::calcHeroStats(elf, in);
    // The knight takes the same pass with the buff in force, but has no elf field to match the
    // target.
    kv::calcHeroStats(knight, in);
    EXPECT_EQ(elf["dodge"], 7);
    EXPECT_EQ(knight["dodge"], 0);
    // A holy item qualifies a type that is not holy itself.
    login["castle_buff"] = {{"target", "holy"}, {"addon", "resist:4"}};
    kv::calcHeroStats(haloKnight, in);
    kv::calcHeroStats(knight, in);
    // The bare key in the ring's string turns into true on the hero, and the target "holy" is
    // matched against that. The items therefore have to be read before the buff is decided; resist
    // then becomes 5 + 4 = 9.
    EXPECT_EQ(haloKnight["holy"], true);
    EXPECT_EQ(haloKnight["resist"], 9);
    EXPECT_EQ(knight["resist"], 5);
    // Pets and boosts come through as strings.
    in.petStrings = {"s:1", "value_crafters:5"};
    login["adstopprms"] = "s:5";
    kv::calcHeroStats(knight, in);
    // 12 from the base, 1 from the pet and 5 from the boost. A key with no base value, such as
    // value_crafters, starts from nothing.
    EXPECT_EQ(knight["s"], 18);
    EXPECT_EQ(knight["value_crafters"], 5);
}

TEST_F(HeroStats, RepeatedPassesGiveTheSameStatsAndStringsNeverTouchTheHerosOwnFields)
{
    // The string mixes a made-up stat with names the hero uses for its own state. The hp entry
    // raises the maximum, 100 + 20 = 120; lvl, xp and act must stay as they were.
    json h = hero("knight", {{"addon", "shield:1,lvl:1,hp:20,xp:5,act:1"}, {"hp", 50}});
    kv::calcHeroStats(h, in);
    // The reference is taken after one pass, because that pass adds the derived fields. Further
    // passes must start again from the base; adding to the last result would take hpmax to 140 on
    // the second.
    const json first = h;
    for (int i = 0; i < 3; ++i) kv::calcHeroStats(h, in);
    EXPECT_EQ(h, first);
    EXPECT_EQ(h["shield"], 1);
    EXPECT_EQ(h["hpmax"], 120);
    EXPECT_EQ(h["lvl"], 1);
    EXPECT_EQ(h["xp"], 0);
    EXPECT_EQ(h["act"], "rest");
    // A refused key leaves a line on the console that names it.
    EXPECT_TRUE(consoleHas("lvl"));
    // A made field goes once its string goes.
    h["addon"] = "block:1";
    kv::calcHeroStats(h, in);
    EXPECT_FALSE(h.contains("shield"));
    EXPECT_EQ(h["block"], 1);
}

TEST_F(HeroStats, PerkDrawnOnceAndUnknownTypesKeepWhatTheyHave)
{
    json h = hero("knight");
    // With no addon field at all, the pass draws a perk, stores it on the hero and applies it at
    // once.
    h.erase("addon");
    kv::calcHeroStats(h, in);
    EXPECT_EQ(h["addon"], "block:10");
    EXPECT_EQ(h["block"], 10);

    json stranger = {{"uid", "from_a_later_version"}, {"hp", 75}, {"hpmax", 80}, {"dmg", 9}};
    // A hero whose type the catalogue lacks must come back untouched with false as the answer, so
    // its saved stats survive.
    const json before = stranger;
    EXPECT_FALSE(kv::calcHeroStats(stranger, in));
    EXPECT_EQ(stranger, before);
}

TEST_F(HeroStats, BareItemIdsInSlotsGoToTheInventory)
{
    // Known ids are handed to giveItem in slot order and leave null behind. Nulls keep their
    // place, so the later slots do not move up.
    json h = hero("knight", {{"slots", {57, nullptr, 410, 12345}}});
    kv::calcHeroStats(h, in);
    EXPECT_EQ(given, (std::vector<int>{57, 410}));
    // An id the catalogue does not know stays where it was; nothing is made for it.
    EXPECT_EQ(h["slots"], json::parse("[null, null, null, 12345]"));
    json noSlots = hero("knight");
    kv::calcHeroStats(noSlots, in);
    // A missing slots field becomes an empty array, so later code can index it without asking
    // first.
    EXPECT_EQ(noSlots["slots"], json::array());
    // Slots saved as an object are keyed from 1, so key "2" lands at index 1 of the array. The
    // item counts in the same pass: 10 + 10 = 20 dmg.
    json keyed = hero("knight", {{"slots", {{"2", {{"uid", 1}, {"quality", 1}}}}}});
    kv::calcHeroStats(keyed, in);
    EXPECT_EQ(keyed["slots"][1]["uid"], 1);
    EXPECT_EQ(keyed["dmg"], 20);
}

TEST(HeroLevel, LevelUpRules)
{
    struct Case {
        const char* what;
        json hero;
        bool force;
        bool levels;
        double lvl, xp, hp;
    };
    // Level 1 ends at 20 experience and level 2 at 41. A level-up sets the experience to the
    // threshold just passed and fills the hit points: 50 at level 1 becomes level 2 with 20,
    // although 50 is beyond 41 too. A hero who is away waits unless the pass is forced.
    const Case cases[] = {
        {"resting at the threshold", {{"lvl", 1}, {"xp", 20}, {"act", "rest"}, {"hp", 60}, {"hpmax", 100}}, false, true, 2, 20, 100},
        {"one level a pass, the rest is lost", {{"lvl", 1}, {"xp", 50}, {"act", "rest"}, {"hp", 60}, {"hpmax", 100}}, false, true, 2, 20, 100},
        {"below the threshold", {{"lvl", 1}, {"xp", 19.5}, {"act", "rest"}, {"hp", 60}, {"hpmax", 100}}, false, false, 1, 19.5, 60},
        {"away on a quest", {{"lvl", 2}, {"xp", 99}, {"act", "quest"}, {"hp", 60}, {"hpmax", 100}}, false, false, 2, 99, 60},
        {"away, forced by the gauge", {{"lvl", 2}, {"xp", 99}, {"act", "quest"}, {"hp", 60}, {"hpmax", 100}}, true, true, 3, 41, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json h = c.hero;
        EXPECT_EQ(kv::checkLevel(h, c.force), c.levels);
        EXPECT_EQ(h["lvl"], c.lvl);
        EXPECT_EQ(h["xp"], c.xp);
        EXPECT_EQ(h["hp"], c.hp);
    }
}

TEST(HeroLevel, HitPointClamp)
{
    struct Case {
        // Kept as json so that a row can hold text, which the clamp must leave alone.
        json hp;
        double hpmax;
        json want;
    };
    // Fractions round up, so 40.25 becomes 41; values outside the range stop at 0 or at the
    // maximum.
    const Case cases[] = {{99999, 120, 120}, {-12, 100, 0}, {40.25, 100, 41}, {80, 100, 80}, {"x", 100, "x"}};
    for (const auto& c : cases) {
        json h = {{"hp", c.hp}, {"hpmax", c.hpmax}};
        kv::clampHp(h);
        EXPECT_EQ(h["hp"], c.want) << c.hp;
    }
}

TEST(HeroLevel, ExperienceGauges)
{
    json h = {{"lvl", 2}, {"xp", 30}};
    auto b = kv::barrackXpGauge(h);
    // Both texts count within the level: 30 - 20 = 10 gained of 41 - 20 = 21 needed.
    EXPECT_EQ(b.text, "10/21");
    EXPECT_NEAR(b.share, 10.0 / 21, 1e-9);
    auto p = kv::pickerXpGauge(h);
    EXPECT_EQ(p.text, "10/21");
    // The picker's bar is filled from zero experience, so its share differs from its own text.
    EXPECT_NEAR(p.share, 30.0 / 41, 1e-9);
    json fresh = {{"lvl", 1}, {"xp", 3}};
    EXPECT_EQ(kv::barrackXpGauge(fresh).text, "3/20");
    // With 3 experience the bar would start below zero, so the share stops at 0 while the text
    // still says 3.
    EXPECT_EQ(kv::barrackXpGauge(fresh).share, 0); // counts from 5 at level 1
}

TEST(HeroRoster, SortModes)
{
    // Ada has no hiredtime, which puts her last when the latest hired come first.
    json r = json::parse(R"([{"nick":"Cid","uid":"b","lvl":2,"hiredtime":5},
                             {"nick":"Ada","uid":"c","lvl":7},
                             {"nick":"Bo","uid":"a","lvl":4,"hiredtime":9}])");
    auto nicks = [&] {
        std::vector<std::string> n;
        for (auto& h : r) n.push_back(h["nick"]);
        return n;
    };
    // The highest level comes first.
    kv::sortRooster(r, "lvl");
    EXPECT_EQ(nicks(), (std::vector<std::string>{"Ada", "Bo", "Cid"}));
    kv::sortRooster(r, "abc");
    EXPECT_EQ(nicks(), (std::vector<std::string>{"Ada", "Bo", "Cid"}));
    // This mode orders by uid: a, b, c.
    kv::sortRooster(r, "class");
    EXPECT_EQ(nicks(), (std::vector<std::string>{"Bo", "Cid", "Ada"}));
    kv::sortRooster(r, "time");
    EXPECT_EQ(nicks(), (std::vector<std::string>{"Bo", "Cid", "Ada"}));
    // An unknown mode leaves the order as it finds it.
    kv::sortRooster(r, "nonsense");
    EXPECT_EQ(nicks(), (std::vector<std::string>{"Bo", "Cid", "Ada"}));
    std::vector<std::string> modes = {"time"};
    // Four steps lead back to the first mode, so repeated taps go round without end.
    for (int i = 0; i < 4; ++i) modes.push_back(kv::nextSortMode(modes.back()));
    EXPECT_EQ(modes, (std::vector<std::string>{"time", "lvl", "class", "abc", "time"}));
}

} // namespace
