// The economy primitives: every case starts from a fresh game's record with a few fields set, runs
// one operation and compares what it observed with what the case expects.
#include "support/GameFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kv::Game;
using kv::json;

// Small item table that replaces the game's own in the tests that load it. Item 7 is the ordinary
// craftable one, 9 is a second id that operations on 7 must leave alone, 900 has an empty recipe,
// and 410 is the potion, which addItem treats as a counter.
const char* const kItems = R"({
    "7":   {"tag": "sword2", "rtype": "sword", "lvl": 2, "utype": 1, "mats": {"iron": 2, "pine": 1}},
    "9":   {"tag": "ring1", "rtype": "ring", "lvl": 1, "utype": 5, "mats": {"copper": 1}},
    "900": {"tag": "relic", "rtype": "sword", "lvl": 1, "utype": 1, "mats": {}},
    "410": {"tag": "potion1", "rtype": "potion", "lvl": 1, "utype": 5, "mats": {"lotus": 1}}
})";

// Builds an inventory record by hand, with value fixed at 100. The mark is an extra field that
// tells apart records of equal id and quality; without one the field is absent, not empty.
json item(int uid, int quality, const char* mark = nullptr)
{
    json r = {{"uid", uid}, {"quality", quality}, {"value", 100}};
    if (mark) r["mark"] = mark;
    return r;
}

// Reduces records to [uid, quality] pairs in their stored order, so a comparison checks position
// but ignores value and mark. Starting from json::array() makes an empty inventory compare as []
// and not as null.
json uids(const json& items)
{
    json out = json::array();
    for (const auto& i : items) out.push_back({i["uid"], i["quality"]});
    return out;
}

// Turns a statistic that was never counted into JSON null, which keeps it distinct from 0. For
// example, d4 is null after a refused removal of diamonds and 5 after removing 5 of the 8 held.
json statOf(Game& g, const std::string& key)
{
    auto v = g.kavor.getStat(key);
    return v ? json(*v) : json();
}

struct Case {
    const char* name;
    // A null value here erases the field. Fields not named keep what a fresh game gives them:
    // money starts at 500, so addMoney(50) is expected to give 550, and 10 diamonds plus 2 give
    // 12. A list of one record is wrapped in json::array, because single-element braces may be
    // read as the element itself.
    json login;                     // fields set over the fresh record
    // Example: with 0.2, 0.7, 0.99 the first draw misses, the second passes one half, and the last
    // picks the top of 1 to 3, giving quality 3. Left empty, the generator is not scripted.
    std::vector<double> draws;      // the next uniform draws
    std::function<json(Game&)> act; // runs the operation, returns what it saw
    // Compared as a whole with the result of act, so an extra or missing key fails too. Integers
    // and floating-point numbers of equal value count as equal.
    json want;
};

const std::vector<Case>& cases()
{
    // Built once and shared, so the lambdas capture nothing and work on the game passed to them.
    static const std::vector<Case> c = {
        // Catalogue costs.
        {"cost of two iron and one pine", {}, {},
         [](Game& g) { return json{{"cost", g.itemsData.getItem(7)->at("cost")}}; },
         {{"cost", 55}}},
        {"an empty recipe costs nothing and no crafter makes it", {}, {},
         [](Game& g) {
             bool listed = false;
             // Searches the list that the Cases test rebuilds from kItems, so item 900 really had
             // its chance to be listed.
             for (auto& k : g.kavor.craftersList)
                 for (int id : k.items) listed |= id == 900;
             return json{{"cost", g.itemsData.getItem(900)->at("cost")}, {"listed", listed}};
         },
         {{"cost", 0}, {"listed", false}}},

        // The quality roll.
        {"roll: first draw above half, then 1 or 2", {}, {0.9, 0.99},
         [](Game& g) { g.addItem(7); return json{{"q", g.login["items"][0]["quality"]}}; }, {{"q", 2}}},
        {"roll: second draw above half, then 1 to 3", {}, {0.2, 0.7, 0.99},
         [](Game& g) { g.addItem(7); return json{{"q", g.login["items"][0]["quality"]}}; }, {{"q", 3}}},
        {"roll: third draw above half, then 1 to 4", {}, {0.2, 0.3, 0.8, 0.99},
         [](Game& g) { g.addItem(7); return json{{"q", g.login["items"][0]["quality"]}}; }, {{"q", 4}}},
        {"roll: three misses give 1", {}, {0.2, 0.3, 0.4},
         [](Game& g) { g.addItem(7); return json{{"q", g.login["items"][0]["quality"]}}; }, {{"q", 1}}},

        // addItem.
        {"the potion raises the counter alone and makes no record", {{"potion", 1}, {"mats", 2}}, {},
         [](Game& g) {
             // One potion held plus three gives 4, while items stays empty and mats stays at 2,
             // unlike with an ordinary material.
             g.addItem(410, 3);
             return json{{"potion", g.getMat("potion")}, {"items", g.login["items"]}, {"mats", g.login["mats"]}};
         },
         {{"potion", 4}, {"items", json::array()}, {"mats", 2}}},
        {"two items of quality 3 go to the front and raise the best quality", {{"items", json::array({item(5, 1)})}, {"unlocks", {{"item_7", 2}}}}, {},
         [](Game& g) {
             g.addItem(7, 2, 3);
             return json{{"items", uids(g.login["items"])}, {"best", g.login["unlocks"]["item_7"]}};
         },
         {{"items", {{7, 3}, {7, 3}, {5, 1}}}, {"best", 3}}},
        {"a lower quality leaves the best quality alone", {{"unlocks", {{"item_7", 4}}}}, {},
         [](Game& g) { g.addItem(7, 1, 2); return json{{"best", g.login["unlocks"]["item_7"]}}; }, {{"best", 4}}},
        {"a crafter adds its sale bonus, gains experience and books the tier", {{"crafters", json::array({json{{"tag", "weaponsmith"}, {"xp", 1}, {"prms", {{"value", 10}}}}})}}, {},
         [](Game& g) {
             // The pointer leads into the live record, so the xp read back below is what addItem
             // wrote there. The value passed is 95 and the crafter's bonus is 10; all three swords
             // are expected at 105, and the statistic rises by the count, 3.
             g.addItem(7, 3, 2, 95, &g.login["crafters"][0]);
             json values = json::array();
             for (auto& i : g.login["items"]) values.push_back(i["value"]);
             return json{{"values", values}, {"xp", g.login["crafters"][0]["xp"]}, {"stat", statOf(g, "craftedswordtier2")}};
         },
         {{"values", {105, 105, 105}}, {"xp", 13}, {"stat", 3}}},
        {"a refused count makes nothing", {}, {},
         [](Game& g) { g.addItem(7, -2, 1); g.addItem(7, NAN, 1); return json{{"n", g.countItems(7)}}; }, {{"n", 0}}},

        // Materials and money.
        {"removeMat of more diamonds than held", {{"diamonds", 3}}, {},
         [](Game& g) { return json{{"ok", g.removeMat("diamonds", 5)}, {"d", g.getMat("diamonds")}, {"d4", statOf(g, "d4")}}; },
         {{"ok", false}, {"d", 3}, {"d4", nullptr}}},
        {"removeMat of diamonds held", {{"diamonds", 8}}, {},
         [](Game& g) { return json{{"ok", g.removeMat("diamonds", 5)}, {"d", g.getMat("diamonds")}, {"d4", statOf(g, "d4")}}; },
         {{"ok", true}, {"d", 3}, {"d4", 5}}},
        {"removeMat of a material never held makes it 0", {}, {},
         [](Game& g) { return json{{"ok", g.removeMat("silk", 1)}, {"silk", g.login["silk"]}}; },
         {{"ok", false}, {"silk", 0}}},
        {"removeMat refuses a negative amount", {{"iron", 4}}, {},
         [](Game& g) { return json{{"ok", g.removeMat("iron", -5)}, {"iron", g.getMat("iron")}}; },
         {{"ok", false}, {"iron", 4}}},
        {"removeMat refuses an amount that is not finite", {{"iron", 4}}, {},
         [](Game& g) { return json{{"ok", g.removeMat("iron", NAN) || g.removeMat("iron", INFINITY)}, {"iron", g.getMat("iron")}}; },
         {{"ok", false}, {"iron", 4}}},
        {"removeMat leaves a field that is not a number alone", {{"rooster", json::array({json{{"uid", "warrior"}}})}}, {},
         [](Game& g) { return json{{"ok", g.removeMat("rooster", 0)}, {"n", g.login["rooster"].size()}}; },
         {{"ok", false}, {"n", 1}}},
        {"addMat of diamonds counts in mats and d3", {}, {},
         [](Game& g) { g.addMat("diamonds", 2); return json{{"d", g.getMat("diamonds")}, {"mats", g.login["mats"]}, {"d3", statOf(g, "d3")}}; },
         {{"d", 12}, {"mats", 2}, {"d3", 2}}},
        {"addMat ignores negative and unreadable amounts and other kinds of field", {{"iron", 4}}, {},
         [](Game& g) {
             g.addMat("iron", -3);
             g.addMat("iron", NAN);
             g.addMat("unlocks", 5);
             // Uses contains, since indexing a missing key would insert it as null. A fresh record
             // has no mats, so its absence shows that the refused calls never touched the total.
             return json{{"iron", g.getMat("iron")}, {"mats", g.login.contains("mats")}, {"unlocks", g.login["unlocks"].is_object()}};
         },
         {{"iron", 4}, {"mats", false}, {"unlocks", true}}},
        {"addMoney counts in moneyTotal, not in mats", {}, {},
         [](Game& g) { g.addMoney(50); return json{{"money", g.getMat("money")}, {"total", g.login["moneyTotal"]}, {"mats", g.login.contains("mats")}}; },
         {{"money", 550}, {"total", 550}, {"mats", false}}},
        {"addMoney starts a missing total from the money held", {{"moneyTotal", nullptr}, {"money", 80}}, {},
         [](Game& g) { g.addMoney(20); return json{{"total", g.login["moneyTotal"]}}; }, {{"total", 100}}},

        // removeItems.
        {"removeItems takes the lowest qualities first, oldest first", {{"items", {item(7, 2), item(7, 1, "new"), item(9, 1), item(7, 1, "old")}}}, {},
         [](Game& g) {
             // New items go to the front, so the last of equal quality is the oldest. Of the two
             // quality 1 records of item 7, "old" goes and "new" stays; the quality 2 one and item
             // 9 are untouched.
             bool ok = g.removeItems(7, 1);
             json marks = json::array();
             for (auto& i : g.login["items"]) marks.push_back(i.value("mark", ""));
             return json{{"ok", ok}, {"marks", marks}};
         },
         {{"ok", true}, {"marks", {"", "new", ""}}}},
        {"removeItems of three with qualities 2, 1, 1", {{"items", {item(7, 2), item(7, 1), item(9, 1), item(7, 1)}}}, {},
         [](Game& g) { bool ok = g.removeItems(7, 3); return json{{"ok", ok}, {"items", uids(g.login["items"])}}; },
         {{"ok", true}, {"items", json::array({json::array({9, 1})})}}},
        {"removeItems that cannot take the whole count takes nothing", {{"items", json::array({item(7, 2), item(7, 1)})}}, {},
         [](Game& g) { bool ok = g.removeItems(7, 3); return json{{"ok", ok}, {"n", g.countItems(7)}}; },
         {{"ok", false}, {"n", 2}}},
        {"removeItems of none takes nothing", {{"items", json::array({item(7, 1)})}}, {},
         [](Game& g) { bool ok = g.removeItems(7, 0); return json{{"ok", ok}, {"n", g.countItems(7)}}; },
         {{"ok", true}, {"n", 1}}},

        // checkPrice.
        {"checkPrice of 10 items with 9 held", {{"items", json(std::vector<json>(9, item(7, 1)))}}, {},
         [](Game& g) {
             bool ok = g.checkPrice(json::array({json{{"mtype", "item"}, {"id", 7}, {"count", 10}}}));
             return json{{"ok", ok}, {"n", g.countItems(7)}};
         },
         {{"ok", false}, {"n", 9}}},
        {"checkPrice passes when every entry is met; other kinds pass", {{"iron", 5}, {"items", json::array({item(9, 3)})}}, {},
         [](Game& g) {
             // Holding exactly the required amount is enough, 5 of 5 iron. The item id is given as
             // text here and as a number in the case above; both forms are accepted.
             return json{{"ok", g.checkPrice(json::array({json{{"mtype", "mat"}, {"attr", "iron"}, {"val", 5}},
                                                           json{{"mtype", "item"}, {"id", "9"}, {"count", 1}},
                                                           json{{"mtype", "hero"}, {"id", "x"}}}))}};
         },
         {{"ok", true}}},
        {"checkPrice creates a missing material as 0", {}, {},
         [](Game& g) {
             // The check writes to the record: silk reads back as 0 where an untouched field would
             // read as null.
             bool ok = g.checkPrice(json::array({json{{"mtype", "mat"}, {"attr", "silk"}, {"val", 1}}}));
             return json{{"ok", ok}, {"silk", g.login["silk"]}};
         },
         {{"ok", false}, {"silk", 0}}},
    };
    return c;
}

// Names the suite and takes its helpers from the fixture. It is a different class from
// kv::Economy, which is why the cap below is written with its namespace.
class Economy : public kvtest::GameFixture {};

TEST_F(Economy, Cases)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        makeGame();
        Game& g = game();
        g.start();
        // Being an ASSERT, a failed load ends the whole test, not just the current case.
        ASSERT_TRUE(g.itemsData.load(kItems, g.kavor.matsData));
        // The crafters' item lists derive from the catalogue, so they are rebuilt after the load;
        // otherwise they would still describe the earlier one.
        g.kavor.craftersList = kv::buildCraftersList(g.itemsData);
        // A case without fields has a null login, over which this loop runs zero times.
        for (auto it = c.login.begin(); it != c.login.end(); ++it) {
            if (it->is_null()) g.login.erase(it.key());
            else g.login[it.key()] = *it;
        }
        // Scripted last, so that start and the setup cannot use up draws meant for the operation.
        if (!c.draws.empty()) g.random().script(c.draws);
        EXPECT_EQ(c.act(g), c.want);
    }
}

TEST_F(Economy, RolledQualitiesFollowTheirChances)
{
    auto& g = makeGame();
    int seen[5] = {};
    const int n = 96000;
    // The chance of 1 is 1/4 + 1/12 + 1/32 + 1/8 = 47/96: half the rolls choose from two values, a
    // quarter from three, an eighth from four, and the last eighth are misses. The margins below
    // are roughly four standard deviations or more. The quality itself is the index, so slot 0
    // stays spare.
    for (int i = 0; i < n; ++i) ++seen[g.economy().rollQuality()];
    EXPECT_NEAR(seen[1], n * 47 / 96, 600);
    EXPECT_NEAR(seen[2], n * 35 / 96, 600);
    EXPECT_NEAR(seen[3], n * 11 / 96, 400);
    EXPECT_NEAR(seen[4], n / 32, 300);
}

TEST_F(Economy, PrimitivesMarkTheTopBarButRequestNoSave)
{
    auto& g = startGame();
    // Lets the top bar work off the marks left by starting, so that a mark seen later comes from
    // the calls below.
    frames(1);
    ASSERT_FALSE(g.facemc.marked());
    g.addMat("iron", 3);
    g.addMoney(10);
    // Follows the addMat, so there is iron to take and the removal is a real change.
    g.removeMat("iron", 1);
    g.addItem(7, 2);
    EXPECT_TRUE(g.facemc.marked());
    EXPECT_FALSE(g.saveRecord().requested());
    int before = g.facemc.rebuilds();
    frames(1);
    EXPECT_EQ(g.facemc.rebuilds(), before + 1); // rebuilt once for all four changes
    EXPECT_FALSE(g.facemc.marked());
}

TEST_F(Economy, RefusedAmountsLeaveAConsoleLine)
{
    auto& g = startGame();
    g.addMat("iron", -1);
    EXPECT_TRUE(consoleHas("addMat(iron): refused amount -1"));
}

TEST_F(Economy, AHugeItemCountIsCutInsteadOfRunningForEver)
{
    auto& g = startGame();
    ASSERT_TRUE(g.itemsData.load(kItems, g.kavor.matsData));
    const long long cap = kv::Economy::maxItemsAdded;
    // The cap itself is still allowed in full and leaves no console line; cutting begins one above
    // it.
    g.addItem(7, double(cap), 1);
    EXPECT_EQ(g.countItems(7), cap);
    EXPECT_FALSE(consoleHas("cut to"));
    // Covers the first count over the limit, a large one, and one beyond the range of every
    // built-in integer type, which has to be limited before it is converted.
    for (double huge : {double(cap) + 1, 1e12, 1e300}) {
        SCOPED_TRACE(huge);
        // Both the inventory and the console are emptied, so count and message belong to this
        // round alone.
        g.login["items"] = json::array();
        console.clear();
        g.addItem(9, huge, 2);
        EXPECT_EQ(g.countItems(9), cap);
        // The message spells out 10000, so a change to maxItemsAdded needs this text changed as
        // well.
        EXPECT_TRUE(consoleHas("addItem(9): count " + kv::js::numberText(huge) + " cut to 10000"));
    }
    // Potions are one counter, not records: their count is not cut.
    g.addItem(kv::potionItemId, 1e6);
    // At least, not exactly, because the fresh game may already hold potions.
    EXPECT_GE(g.getMat("potion"), 1e6);
}

TEST_F(Economy, StatisticsStartMissingNotZero)
{
    auto& g = startGame();
    EXPECT_FALSE(g.kavor.getStat("hero_warrior"));
    // Asking for a missing statistic leaves the container in place as an object.
    EXPECT_TRUE(g.login["stats"].is_object());
    // Without an amount addStat adds 1, and it creates the missing entry, so the two calls make 1
    // + 2 = 3.
    g.kavor.addStat("hero_warrior");
    g.kavor.addStat("hero_warrior", 2);
    EXPECT_EQ(g.kavor.getStat("hero_warrior"), 3);
}

} // namespace
