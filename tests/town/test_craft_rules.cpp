// The workshop's rules on plain records: pace, batches, levels, order options, prices, hiring,
// bonuses, stacks and the glossary's keys.
#include "town/CraftingRules.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kv;
using namespace kv::crafting;

namespace {

// A small catalogue: a tier-2 sword, a tier-3 item without recipe, a potion.
ItemsData catalogue()
{
    // Entries 31 and 32 are both swords, one tier apart, and 410 is a potion; each has a recipe.
    // Any other number counts as unknown, which the option tests use.
    ItemsData d;
    d.load(R"({
      "31": {"tag": "sword1", "rtype": "sword", "lvl": 1, "utype": 1, "mats": {"copper": 3}, "prms": "dmg:6"},
      "32": {"tag": "sword2", "rtype": "sword", "lvl": 2, "utype": 1, "mats": {"iron": 4}, "prms": "dmg:12"},
      "410": {"tag": "potion1", "rtype": "potion", "lvl": 1, "utype": 5, "mats": {"lotus": 1}}
    })",
           buildMatsData());
    return d;
}

// Without a value the key is left out altogether, not set to null, so such records exercise the
// path for a missing value.
json item(int uid, int quality, std::optional<double> value = std::nullopt)
{
    json r = {{"uid", uid}, {"quality", quality}};
    if (value) r["value"] = *value;
    return r;
}

// With all three switches off, a kind makes only plain orders for its listed items. Each switch
// turns on one further sort of order: merging, raising the value or raising the quality. The rtype
// "x" matches nothing in the catalogue.
CrafterKind kind(const std::string& tag, std::vector<int> items, bool merge = false, bool value = false,
                 bool quality = false)
{
    CrafterKind k;
    k.tag = tag;
    k.items = std::move(items);
    k.rtypes = {"x"};
    k.merge = merge;
    k.value = value;
    k.quality = quality;
    return k;
}

// Answers yes only when nothing is asked for, so an option that needs any material counts as not
// affordable.
const HasMat none = [](const std::string&, double n) { return n <= 0; };
const HasMat plenty = [](const std::string&, double) { return true; };

} // namespace

TEST(CraftRules, UnitTimeFollowsQualityTierAndSpeedBonus)
{
    struct Case {
        const char* name;
        std::optional<int> quality;
        json entry;
        json prms;
        double seconds;
    };
    // The base pace is tier times quality, and a unit takes 5 seconds times the pace squared: a
    // tier-2 item merged into quality 3 gives 5 × 6 × 6 = 180. A speed bonus divides the pace by 1
    // + bonus / 100, so 50 turns 3 into 2 and 45 seconds into 20. At -100 or below the divisor
    // stops at one hundredth, which makes the pace 100 times slower and not infinite.
    const Case cases[] = {
        {"tier 1", std::nullopt, {{"lvl", 1}}, nullptr, 5},
        {"tier 2", std::nullopt, {{"lvl", 2}}, nullptr, 20},
        {"tier 3", std::nullopt, {{"lvl", 3}}, nullptr, 45},
        {"tier 4", std::nullopt, {{"lvl", 4}}, nullptr, 80},
        {"tier 5", std::nullopt, {{"lvl", 5}}, nullptr, 125},
        {"merge of a tier-2 item into quality 3", 3, {{"lvl", 2}}, nullptr, 180},
        {"speed 50 makes it four ninths", std::nullopt, {{"lvl", 3}}, {{"speed", 50}}, 20},
        {"tier 0 counts as 1", std::nullopt, {{"lvl", 0}}, nullptr, 5},
        {"no tier counts as 1", std::nullopt, json::object(), nullptr, 5},
        {"speed -100 stays finite", std::nullopt, {{"lvl", 1}}, {{"speed", -100}}, 5.0 * 100 * 100},
        {"speed below -100 stays finite", std::nullopt, {{"lvl", 1}}, {{"speed", -400}}, 5.0 * 100 * 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null in the table means a record without any prms key, not one with an empty list.
        json rec = {{"tag", "druid"}};
        if (!c.prms.is_null()) rec["prms"] = c.prms;
        OrderOption o;
        o.itemId = 32;
        o.quality = c.quality;
        // The start time carries a fraction to show that it is stored cut down to the whole
        // second, 1000; the progress below is measured from that.
        writeOrder(rec, o, &c.entry, 1000.7);
        EXPECT_EQ(rec["seconds"], 1000);
        EXPECT_EQ(rec["p"], 1);
        const double t = unitSeconds(rec["speed"].get<double>());
        EXPECT_TRUE(std::isfinite(t));
        EXPECT_NEAR(t, c.seconds, 1e-9);
        // Halfway through the unit the progress reads 50.
        EXPECT_NEAR(*progressAt(rec, 1000 + t / 2), 50, 1e-9);
    }
}

TEST(CraftRules, OrderFieldsOfEachKind)
{
    const json entry = {{"lvl", 2}};
    // The record carries leftovers of an earlier value order that is already finished. A plain
    // order must remove the old quality and value and clear the ready flag, or the new batch would
    // count as done from the start.
    json rec = {{"tag", "manager"}, {"valuernd", true}, {"quality", 4}, {"value", 300}, {"ready", true}};
    OrderOption plain;
    plain.itemId = 32;
    plain.mats = {{"iron", 4}};
    writeOrder(rec, plain, &entry, 50);
    EXPECT_EQ(rec["item_id"], 32);
    EXPECT_FALSE(rec.contains("quality"));
    EXPECT_FALSE(rec.contains("value"));
    EXPECT_EQ(rec["valuernd"], true);
    EXPECT_EQ(rec["valuerndmin"], 90);
    EXPECT_EQ(rec["valuerndadd"], 20);
    EXPECT_EQ(rec["times"], 0);
    EXPECT_EQ(rec["timesmax"], 1);
    EXPECT_EQ(rec["ready"], false);
    EXPECT_EQ(rec["mats"], plain.mats);

    // Written over the same record to test the opposite change: an order with a fixed value must
    // remove the random one left by the plain order.
    OrderOption up;
    up.kind = OptionKind::value;
    up.itemId = 32;
    up.quality = 2;
    up.value = 119;
    up.mats = {{"austras", 2}};
    writeOrder(rec, up, &entry, 60);
    EXPECT_EQ(rec["quality"], 2);
    EXPECT_EQ(rec["value"], 119);
    EXPECT_FALSE(rec.contains("valuernd"));
    // Tier 2 times quality 2.
    EXPECT_EQ(rec["speedBase"], 4);
}

TEST(CraftRules, ProgressWithoutPaceOrWithTheClockSetBack)
{
    // Both the pace and the start time are needed. With one missing there is no progress at all,
    // which differs from a progress of 0.
    EXPECT_FALSE(progressAt(json{{"seconds", 10}}, 20));
    EXPECT_FALSE(progressAt(json{{"speed", 1}}, 20));
    // Set back: below zero, so nothing completes until the clock has passed the start again.
    EXPECT_LT(*progressAt(json{{"speed", 1}, {"seconds", 100}}, 90), 0);
    // A stored pace of 0 never divides by zero.
    EXPECT_TRUE(std::isfinite(*progressAt(json{{"speed", 0}, {"seconds", 100}}, 110)));
}

TEST(CraftRules, BatchButtonsAndText)
{
    struct Case {
        const char* name;
        json rec;
        bool minus, stop, plus, collect;
        std::string text;
    };
    // Minus shows while more than one unit is left (3 - 0 = 3) and stop when exactly one is (3 - 2
    // = 1). Plus stays until the batch is ready, when collect takes the place of all three. Merge
    // and value orders are known by their quality or value field; they have no buttons while they
    // run. The text is left empty for a batch of one.
    const Case cases[] = {
        {"idle", json::object(), false, false, false, false, ""},
        {"one unit", {{"item_id", 31}, {"times", 0}, {"timesmax", 1}}, false, true, true, false, ""},
        {"three queued", {{"item_id", 31}, {"times", 0}, {"timesmax", 3}}, true, false, true, false, "0/3"},
        {"two of three done", {{"item_id", 31}, {"times", 2}, {"timesmax", 3}}, false, true, true, false, "2/3"},
        {"ready", {{"item_id", 31}, {"times", 3}, {"timesmax", 3}, {"ready", true}}, false, false, false, true, "3/3"},
        {"a merge runs", {{"item_id", 31}, {"times", 0}, {"timesmax", 1}, {"quality", 3}}, false, false, false, false, ""},
        {"a value order runs", {{"item_id", 31}, {"times", 0}, {"timesmax", 1}, {"value", 120}}, false, false, false,
         false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = batchButtons(c.rec);
        EXPECT_EQ(b.minus, c.minus);
        EXPECT_EQ(b.stop, c.stop);
        EXPECT_EQ(b.plus, c.plus);
        EXPECT_EQ(b.collect, c.collect);
        EXPECT_EQ(batchText(c.rec), c.text);
    }
    // Stop acts only on one unit with none finished.
    EXPECT_TRUE(canStop(json{{"times", 0}, {"timesmax", 1}}));
    // The last unit of a batch shows the stop button, yet stopping is refused once units are
    // finished. So the button alone does not tell whether the action is allowed.
    EXPECT_FALSE(canStop(json{{"times", 2}, {"timesmax", 3}}));
    EXPECT_FALSE(canStop(json{{"times", 0}, {"timesmax", 2}}));
}

TEST(CraftRules, UnitsCompleteUntilTheBatchIsReady)
{
    json rec = {{"item_id", 32}, {"times", 0}, {"timesmax", 2}, {"p", 100}, {"seconds", 5}};
    // Finishing a unit raises the count, sets the progress back to 0 and starts the next unit at
    // the whole second, 77 for 77.9. The result is true only when the count reaches the size of
    // the batch.
    EXPECT_FALSE(completeUnit(rec, 77.9));
    EXPECT_EQ(rec["times"], 1);
    EXPECT_EQ(rec["p"], 0);
    EXPECT_EQ(rec["seconds"], 77);
    EXPECT_TRUE(completeUnit(rec, 90));
    EXPECT_EQ(rec["ready"], true);
    EXPECT_TRUE(isReady(rec));
    // Adds up the batch sizes of the ready orders, 2 + 5 = 7; the batch of 9 is not ready and is
    // left out.
    json list = json::array({rec, {{"item_id", 1}, {"ready", true}, {"timesmax", 5}}, {{"timesmax", 9}}});
    EXPECT_EQ(readyCount(list), 7);
}

TEST(CraftRules, OneLevelPerCheckAndTheExperienceBar)
{
    json rec = {{"lvl", 1}, {"xp", 50}}; // past 20 and 41
    // Although 50 points would reach level 3, one check gives one level and sets the experience
    // back to that level's threshold of 20. The surplus is lost, so the second check finds nothing
    // to do.
    EXPECT_TRUE(levelCheck(rec));
    EXPECT_EQ(rec["lvl"], 2);
    EXPECT_EQ(rec["xp"], 20);
    EXPECT_FALSE(levelCheck(rec));
    EXPECT_EQ(xpBar(json{{"lvl", 1}, {"xp", 0}}), std::make_pair(0.0, 20.0));
    // The bar counts from the start of the current level: 20 - 20 = 0 points out of 41 - 20 = 21.
    EXPECT_EQ(xpBar(json{{"lvl", 2}, {"xp", 20}}), std::make_pair(0.0, 21.0));
    // A missing level counts as 1, and fractions of a point are cut off.
    EXPECT_EQ(xpBar(json{{"xp", 7.8}}), std::make_pair(7.0, 20.0));
}

TEST(CraftRules, ValueRiseByCrafterLevel)
{
    const double want[] = {10, 13, 15, 17, 20, 22};
    for (int l = 1; l <= 6; ++l) EXPECT_EQ(valueIncrease(l), want[l - 1]) << l;
}

TEST(CraftRules, OptionsOfEachKind)
{
    const ItemsData cat = catalogue();
    const json crafter = {{"lvl", 3}};
    // Seven equal records, one of quality 4 four times, quality 5 four times, another sword of value 104.
    json items = json::array();
    // The places in the list matter below: 0 to 6 hold sword 31, 7 to 10 the quality 4 group, 11
    // to 14 the quality 5 group, 15 the sword worth 104 and 16 the unknown item.
    for (int i = 0; i < 7; ++i) items.push_back(item(31, 1, 90 + i));
    for (int i = 0; i < 4; ++i) items.push_back(item(32, 4));
    for (int i = 0; i < 4; ++i) items.push_back(item(32, 5));
    items.push_back(item(32, 2, 104));
    items.push_back(item(999, 1)); // not in the catalogue

    // Four equal records merge into one of the next quality. The seven give a single option that
    // uses the first four, differences in value do not matter, and quality 5 is the top and cannot
    // be merged. A merge is paid for in items, so it carries no materials.
    auto merges = orderOptions(kind("druid", {}, true), crafter, items, cat, true, plenty);
    ASSERT_EQ(merges.size(), 2u);
    EXPECT_EQ(merges[0].itemId, 31);
    EXPECT_EQ(merges[0].quality, 2);
    EXPECT_EQ(merges[0].consumes, (std::vector<size_t>{0, 1, 2, 3}));
    EXPECT_FALSE(merges[0].mats.is_object());
    EXPECT_EQ(merges[1].quality, 5);

    // Every record known to the catalogue gets its own option: 17 records less the unknown one. As
    // that one stands last, option 15 belongs to record 15. A level 3 crafter adds 15, so 104
    // becomes 119 while the quality stays.
    auto ups = orderOptions(kind("manager", {}, false, true), crafter, items, cat, true, plenty);
    ASSERT_EQ(ups.size(), 16u);
    const auto& up = ups[15];
    EXPECT_EQ(up.kind, OptionKind::value);
    EXPECT_EQ(up.consumes, std::vector<size_t>{15});
    EXPECT_EQ(up.quality, 2);
    EXPECT_EQ(up.value, 119);
    EXPECT_EQ(up.mats, (json{{"austras", 2}}));

    // Only the seven records of quality 1 are offered here, each to be raised to 2; those of
    // quality 2, 4 and 5 give no option.
    auto enchants = orderOptions(kind("enchanter", {}, false, false, true), crafter, items, cat, true, plenty);
    ASSERT_EQ(enchants.size(), 7u);
    for (const auto& o : enchants) {
        EXPECT_EQ(o.quality, 2);
        EXPECT_EQ(o.mats, (json{{"barnacle", 2}}));
    }
}

TEST(CraftRules, TheCraftableFilterAppliesToPlainOrdersOnly)
{
    const ItemsData cat = catalogue();
    const CrafterKind druid = kind("druid", {31, 410}, true);
    json few = json::array({item(31, 1), item(31, 1), item(31, 1)});
    // With the fifth argument false, orders without materials in stock are hidden. Three records
    // are also one short of a merge, so nothing remains.
    EXPECT_TRUE(orderOptions(druid, json::object(), few, cat, false, none).empty());
    auto all = orderOptions(druid, json::object(), few, cat, true, none);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].itemId, 410);
    // When all orders are listed, the unaffordable ones are among them, and this check is what
    // tells them apart.
    EXPECT_FALSE(matsInStock(all[1].mats, none));
    few.push_back(item(31, 1));
    // The fourth record makes the merge possible. It stays visible with an empty stock because it
    // needs no materials.
    auto withMerge = orderOptions(druid, json::object(), few, cat, false, none);
    ASSERT_EQ(withMerge.size(), 1u);
    EXPECT_EQ(withMerge[0].kind, OptionKind::merge);
}

TEST(CraftRules, CrafterPricesMeetWholeNumbersExactly)
{
    // Indexed by the number of crafters; the first two cost nothing. From 2 on, the numbers fit
    // 100 × 10^((n - 2) / 3) rounded up to the next 50: n = 3 gives 215.4 and so 250. At n = 5 and
    // 8 the power is exactly whole, and a tiny floating-point excess would be rounded up to 1050
    // instead of 1000.
    const double want[] = {0, 0, 100, 250, 500, 1000, 2200, 4650, 10000, 21550, 46450};
    for (size_t n = 0; n <= 10; ++n) EXPECT_EQ(crafterPrice(n), want[n]) << n;
    CrafterKind k;
    k.lvl = 3;
    EXPECT_EQ(unlockPrice(k), 15);
}

TEST(CraftRules, SalePrice)
{
    struct Case {
        const char* name;
        json record;
        json entry;
        double price;
    };
    // The price is the base times a quality factor times value / 100. Each quality above 1 adds a
    // quarter: 100 × 1.5 × 1.05 = 157.5, rounded to 158. A missing cost is replaced by 10 times
    // the tier squared, 90 for tier 3, while a stored cost of 0 is taken as it is. The record's
    // own value is used first, then the catalogue's.
    const Case cases[] = {
        {"base 100, quality 3, value 105", item(1, 3, 105), {{"cost", 100}, {"lvl", 2}}, 158},
        {"an empty recipe sells for nothing", item(1, 4, 130), {{"cost", 0}, {"lvl", 5}}, 0},
        {"no cost: tier 3 gives base 90", item(1, 1), {{"lvl", 3}}, 90},
        {"the catalogue's own value", item(1, 1), {{"cost", 100}, {"value", 150}}, 150},
        {"quality 5 doubles", item(1, 5), {{"cost", 45}}, 90},
        {"a missing quality is 1", json{{"uid", 1}}, {{"cost", 10}}, 10},
    };
    for (const auto& c : cases) EXPECT_EQ(getCost(c.record, &c.entry), c.price) << c.name;
    // A record without a catalogue entry has no price and must not crash.
    EXPECT_EQ(getCost(item(1, 1), nullptr), 0);
}

TEST(CraftRules, HireOffers)
{
    const auto kinds = buildCraftersList(catalogue());
    // The offers come back as positions in the list of kinds; turning them into tags makes the
    // expected order readable and checks it too.
    auto tags = [&](const json& crafters) {
        std::vector<std::string> out;
        for (size_t i : hireOffers(kinds, crafters)) out.push_back(kinds[i].tag);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(tags(json::array()),
              (V{"druid", "weaponsmith", "blacksmith", "carpenter", "tailor", "jewelry", "tinkerer", "enchanter"}));
    // Duplicates count once; a record without a tag is the kind at its own place (the blacksmith).
    EXPECT_EQ(tags(json::parse(R"([{"tag":"druid"},{"tag":"druid"},{}])")),
              (V{"weaponsmith", "carpenter", "tailor", "jewelry", "tinkerer", "enchanter", "manager"}));
    json all = json::array();
    for (const auto& k : kinds) all.push_back({{"tag", k.tag}});
    // Owning one of every kind does not end the hiring: nine offers come back instead of an empty
    // list.
    EXPECT_EQ(tags(all).size(), 9u);
    EXPECT_EQ(goalItemKind("tinkerer"), "musket");
    EXPECT_EQ(goalItemKind("enchanter"), "");
}

TEST(CraftRules, BonusesFromPetsBoostsAndCrafterKeys)
{
    json login = json::parse(R"({
      "petparts": {"owl": 3, "cat": 1},
      "adstopprms": "speed_crafters:50",
      "crafters": [
        {"tag": "druid", "prms": {"stale": 1}, "item_id": 410, "speedBase": 6, "speed": 6},
        {"tag": "weaponsmith"},
        "not a record"
      ]})");
    // Stands in for the pet table: the owl gives two bonuses and the cat none, so an unknown pet
    // must be passed over quietly.
    auto pet = [](const std::string& kind) -> std::optional<std::string> {
        if (kind == "owl") return "value_crafters:5,speed_druid:25";
        return std::nullopt;
    };
    calcPets(login, pet);
    const json& druid = login["crafters"][0];
    // The bonuses are built afresh on each call, so keys from an earlier call vanish and bonuses
    // nobody gives stand at 0.
    EXPECT_FALSE(druid["prms"].contains("stale"));
    EXPECT_EQ(druid["prms"]["value"], 5);
    // 25 from the owl for the druid alone plus 50 from the boost for all crafters. Three owl parts
    // still count the pet's bonus once.
    EXPECT_EQ(druid["prms"]["speed"], 75);
    EXPECT_EQ(druid["prms"]["exp"], 0);
    // An order already running takes on the new pace at once: 6 × 100 / 175, about 3.43.
    EXPECT_NEAR(druid["speed"].get<double>(), 6 * 100.0 / 175, 1e-9);
    const json& smith = login["crafters"][1];
    EXPECT_EQ(smith["prms"]["speed"], 50);
    EXPECT_EQ(smith["prms"]["value"], 5);
    // Without an order there is no pace to adjust, and none may be invented.
    EXPECT_FALSE(smith.contains("speed"));
}

TEST(CraftRules, StacksTheOldestRecordAndTheStackingSort)
{
    json items = json::array({item(12, 2, 95), item(57, 1), item(12, 2, 110), item(12, 3), item(57, 1, 120)});
    // Records stack by item and quality, whatever their value, and the stacks keep the order in
    // which they first appear.
    auto stacks = stacksOf(items);
    ASSERT_EQ(stacks.size(), 3u);
    EXPECT_EQ(stacks[0].key, "12_2");
    EXPECT_EQ(stacks[0].records, (std::vector<size_t>{0, 2}));
    // The oldest record is the one furthest back in the list, index 2 and not 0.
    EXPECT_EQ(oldestOfStack(stacks[0]), 2u);
    EXPECT_EQ(stacks[1].key, "57_1");
    sortItems(items);
    EXPECT_EQ(items[0]["uid"], 57);
    EXPECT_EQ(items[1]["uid"], 57);
    // After sorting, equal records stand together: both 57s first, then item 12 with quality 3
    // ahead of the pair with quality 2.
    EXPECT_EQ(items[2], item(12, 3));
}

TEST(CraftRules, TheGlossaryOfANewGame)
{
    json login = json::object();
    // Four keys are known from the start, even when the login has no record of unlocked ones.
    EXPECT_EQ(glossaryKeys(login), (std::vector<std::string>{"armor", "dmg", "dodge", "resist"}));
    login["unlocked_prms"]["crit_c"] = true;
    EXPECT_EQ(glossaryKeys(login).front(), "armor");
    // An unlocked key is sorted in among the others, between "armor" and "dmg", and not added at
    // the end.
    EXPECT_EQ(glossaryKeys(login)[1], "crit_c");
}
