// The shop's timed list and the automatic selling rules: the managers' power, which records the
// rules sell and at what pace (also catching up after the game was closed), the rule rows, and the
// tiles that pay, give back and never pay twice.
#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "support/GameFixture.h"
#include "toolkit/scrWnd.h"
#include "town/CraftingRules.h"
#include "town/ShopRules.h"
#include "town/scrInventory.h"
#include "town/scrShop.h"

using namespace kv;

namespace {

// Leaves out every other field a saved record may carry; value defaults to 100, so records with
// the same uid and quality compare equal as JSON.
json rec(int uid, int quality, double value = 100)
{
    return {{"uid", uid}, {"quality", quality}, {"value", value}};
}

// Each test first describes a save through play, then drives the running game by frames and taps
// and reads the results back from game().login.
class Shop : public kvtest::GameFixture {
protected:
    // Must come before the first use of the running game, because the save is read at start-up.
    // Whatever a test passes is laid over the defaults key by key, so a whole top-level entry such
    // as money is replaced, not merged.
    void play(json extra)
    {
        json s = {{"version", "0.895"}, {"money", 0}};
        for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = *it;
        writeSave(s);
        startPlaying();
    }
    // Goes through a real tap at the middle of the object's bounds, so hit testing and visibility
    // are covered too. A failed ASSERT leaves only this helper; the calling test goes on with its
    // next line.
    void tapLink(const std::string& name)
    {
        auto it = game().links.find(name);
        ASSERT_NE(it, game().links.end()) << name;
        // The link table holds weak references, so an entry can outlive its object; the lock has
        // to succeed before the visibility is asked.
        auto obj = it->second.lock();
        ASSERT_TRUE(obj && obj->visibleInTree()) << name;
        Bounds b = obj->contentBounds();
        tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // Uses the game's own cost rule, so the money checks follow the catalogue instead of fixed
    // numbers.
    double price(const json& r) { return crafting::getCost(r, game().itemsData.getItem(js::num(r, "uid"))); }
    // Keeps the list order, because the tests check which record left and not just how many.
    std::vector<int> uids()
    {
        std::vector<int> out;
        for (const auto& it : game().login["items"]) out.push_back(it["uid"].get<int>());
        return out;
    }
    ScrShop& shop() { return *game().scrShop; }
};

} // namespace

TEST(ShopRules, ManagersPowerAndMatching)
{
    struct Case {
        const char* crafters;
        int count;
        double bonus, speed;
    };
    // The expected values fit these sums: a missing lvl counts as 1, speed is the sum of the
    // managers' levels, and bonus is 100 plus 10 per manager plus 1 for each level above the
    // first. For the last row that gives 1 + 1 + 2 = 4 and 100 + 30 + 1 = 131. Other crafters add
    // nothing.
    const Case cases[] = {
        {R"([{"tag":"druid","lvl":5}])", 0, 100, 0},
        {R"([{"tag":"manager","lvl":3}])", 1, 112, 3},
        {R"([{"tag":"manager"},{"tag":"manager","lvl":2}])", 2, 121, 3},
        {R"([{"tag":"manager"},{"tag":"manager","lvl":1},{"tag":"manager","lvl":2}])", 3, 131, 4},
    };
    for (const auto& c : cases) {
        auto p = shop::managersPower(json::parse(c.crafters));
        EXPECT_EQ(p.count, c.count) << c.crafters;
        EXPECT_EQ(p.bonus, c.bonus) << c.crafters;
        EXPECT_EQ(p.speed, c.speed) << c.crafters;
    }
    // Either threshold is enough, and each is an upper limit: tier 1 passes at quality 3, and
    // quality 1 passes at tier 3. An empty rule set matches nothing, so no rules means no sales.
    const json rules = {{"tier", 2}, {"quality", 1}};
    const json t1 = {{"lvl", 1}}, t3 = {{"lvl", 3}};
    EXPECT_TRUE(shop::matches(rec(1, 3), &t1, rules));
    EXPECT_TRUE(shop::matches(rec(1, 1), &t3, rules));
    EXPECT_FALSE(shop::matches(rec(1, 2), &t3, rules));
    EXPECT_FALSE(shop::matches(rec(1, 1), &t1, json::object()));
    EXPECT_EQ(shop::bonusPay(100, 131), 131);
    // 33 at 112 percent is 36.96, paid as 37 and not cut down to 36.
    EXPECT_EQ(shop::bonusPay(33, 112), 37);
    EXPECT_EQ(shop::tilesPerLine(300, 62), 4);
    // 300 holds four tiles of 62, but 100 holds only one, and still two are expected: a line does
    // not go below two tiles.
    EXPECT_EQ(shop::tilesPerLine(100, 62), 2);
}

TEST_F(Shop, TheRulesSellTheNewestMatchOnceAMinuteAndTheManagerLearns)
{
    // Tier 2 or quality 1: 31 (tier 1) and 12 (tier 6) at quality 1 match, 12 at quality 3 does not.
    play({{"items", json::array({rec(12, 3), rec(31, 2), rec(12, 1), rec(31, 4)})},
          {"crafters", json::parse(R"([{"tag":"manager","lvl":1,"xp":0}])")},
          {"shoprules", {{"tier", 2}, {"quality", 1}}},
          {"autoSellTimer", startWall + 5}});
    // Opening the rules window puts the speed and bonus into the login; the item list must not
    // change from that alone.
    game().rulesmc->on();
    EXPECT_EQ(game().login["autoSellSpeed"], 1);
    EXPECT_EQ(game().login["autoSellBonus"], 110);
    EXPECT_EQ(game().login["items"].size(), 4u);
    // The fifth second reaches the timer. The scan starts at the front of the list, skips 12 at
    // quality 3 and takes 31 at quality 2. Both 31 records look alike in uids(), so the money
    // check tells which one went.
    frames(5, 1000);
    EXPECT_EQ(uids(), (std::vector<int>{12, 12, 31}));
    EXPECT_EQ(game().getMat("money"), price(rec(31, 2)));
    EXPECT_EQ(game().login["crafters"][0]["xp"], 1);
    // 30 seconds after the sale nothing may change; the next 31 pass the full minute and bring
    // exactly one more sale.
    frames(30, 1000);
    EXPECT_EQ(uids(), (std::vector<int>{12, 12, 31}));
    frames(31, 1000);
    EXPECT_EQ(uids(), (std::vector<int>{12, 31}));
    frames(61, 1000);
    EXPECT_EQ(uids(), (std::vector<int>{12}));
    EXPECT_EQ(game().login["crafters"][0]["xp"], 3);
    // Nothing left to sell: the cycles go on and teach nothing.
    frames(130, 1000);
    EXPECT_EQ(uids(), (std::vector<int>{12}));
    EXPECT_EQ(game().login["crafters"][0]["xp"], 3);
}

// The timer lies 600 seconds back, so the cycles due at -600, -540 and so on to -60 make ten, and
// the one at 0 makes eleven. At speed 1 each sells one record: 15 - 11 = 4. The speed comes from
// the save because this test never opens the rules window.
TEST_F(Shop, CyclesMissedWhileClosedRunOneAFrame)
{
    json items = json::array();
    for (int i = 0; i < 15; ++i) items.push_back(rec(31, 1));
    play({{"items", items},
          {"crafters", json::parse(R"([{"tag":"manager"}])")},
          {"shoprules", {{"quality", 1}}},
          {"autoSellTimer", startWall - 600},
          {"autoSellSpeed", 1}});
    // Start-up ran the launch frames: the ten missed cycles and the current one are done.
    EXPECT_EQ(game().login["items"].size(), 4u);
    // More frames must sell nothing, since the timer has caught up and now points past the present
    // second.
    frames(5);
    EXPECT_EQ(game().login["items"].size(), 4u);
    EXPECT_GT(game().login["autoSellTimer"].get<double>(), game().getSeconds());
}

// With no rule set, the hour-old timer must not count as missed cycles. If it did, sixty minutes
// at one sale each would empty the six records within a few frames.
TEST_F(Shop, TheFirstRuleAfterNoneStartsTheClockNow)
{
    json items = json::array();
    for (int i = 0; i < 6; ++i) items.push_back(rec(31, 1));
    play({{"items", items}, {"crafters", json::parse(R"([{"tag":"manager"}])")}, {"autoSellTimer", startWall - 3600}});
    game().rulesmc->on();
    frames(2);
    tapLink("rule_quality1");
    EXPECT_EQ(game().login["shoprules"]["quality"], 1);
    frames(10);
    // One cycle now, not sixty at once.
    EXPECT_EQ(game().login["items"].size(), 5u);
}

// Tapping the row that holds the current threshold removes the key altogether; tapping another row
// stores that row's number.
TEST_F(Shop, RuleRowsSetAndClearTheirThreshold)
{
    play({{"crafters", json::parse(R"([{"tag":"manager"}])")}, {"shoprules", {{"tier", 3}}}});
    game().rulesmc->on();
    frames(2);
    tapLink("rule_tier3");
    EXPECT_FALSE(game().login["shoprules"].contains("tier"));
    tapLink("rule_tier2");
    EXPECT_EQ(game().login["shoprules"]["tier"], 2);
    // Finds the row's state by the name of its child icon, and gives an empty string when neither
    // icon is there, which then fails the comparison.
    auto icon = [&](const std::string& row) {
        auto g = std::dynamic_pointer_cast<Group>(game().links[row].lock());
        for (const auto& c : g->children())
            if (c->name == "minus" || c->name == "plus") return c->name;
        return std::string();
    };
    // The threshold covers the rows up to it: with tier 2 set, rows 1 and 2 show minus and row 3
    // shows plus. The quality row has no threshold, so it shows plus.
    EXPECT_EQ(icon("rule_tier1"), "minus");
    EXPECT_EQ(icon("rule_tier2"), "minus");
    EXPECT_EQ(icon("rule_tier3"), "plus");
    EXPECT_EQ(icon("rule_quality1"), "plus");
    // Closing the rules opens the shop.
    game().rulesmc->off();
    EXPECT_TRUE(game().shopmc->isVisible());
}

// Speed 4 allows four steps in a cycle, and each step here both sells a record and pays a ready
// timed entry. Six records and five entries are one more than a cycle can use up in either list.
TEST_F(Shop, ManagersPayTheTimedListWithTheirBonusFourStepsACycle)
{
    json selling = json::array();
    for (int i = 0; i < 5; ++i)
        selling.push_back({{"time", startWall - 10}, {"id", 31}, {"cost", 100}, {"quality", 1}, {"value", 100},
                           {"sid", "sid" + std::to_string(i)}});
    json items = json::array();
    for (int i = 0; i < 6; ++i) items.push_back(rec(31, 1));
    play({{"items", items},
          {"selling", selling},
          {"crafters", json::parse(R"([{"tag":"manager"},{"tag":"manager","lvl":1},{"tag":"manager","lvl":2}])")},
          {"autoSellTimer", startWall + 30}});
    game().rulesmc->on();
    EXPECT_EQ(game().login["autoSellSpeed"], 4);
    EXPECT_EQ(game().login["autoSellBonus"], 131);
    frames(2);
    // The first rule starts a cycle at once, so the sales do not wait for the 30 seconds left on
    // the timer.
    tapLink("rule_quality1");
    frames(2);
    EXPECT_EQ(game().login["items"].size(), 2u);
    // The bonus applies to the timed entries only: each cost of 100 pays 131, while the four
    // records bring their plain price.
    EXPECT_EQ(game().getMat("money"), 4 * price(rec(31, 1)) + 4 * 131);
    frames(2);
    // Paid entries leave the list; one is left.
    EXPECT_EQ(game().login["selling"].size(), 1u);
}

TEST_F(Shop, TimedTilesPayOnceGiveBackAndSkipWhatIsSold)
{
    // The first two times lie in the past and the third ahead. The second entry has neither
    // quality nor value, so no inventory record can be made from it.
    json selling = json::parse(R"([
      {"time": 1699999000, "id": 31, "cost": 40, "quality": 2, "value": 104, "sid": "sid1"},
      {"time": 1699999000, "id": 57, "cost": 70, "sid": "sid2"},
      {"time": 1700009000, "id": 12, "cost": 90, "quality": 1, "value": 100, "sid": "sid3"}])");
    play({{"selling", selling}});
    // Ready on the first frame, though the shop was never shown.
    EXPECT_TRUE(game().login["selling"][0]["ready"]);
    EXPECT_FALSE(game().login["selling"][2].value("ready", false));
    game().shopmc->on();
    frames(2);
    EXPECT_EQ(shop().tileIds(), (std::vector<std::string>{"sid1", "sid2", "sid3"}));
    EXPECT_TRUE(shop().tileActive("sid1"));
    EXPECT_FALSE(shop().tileActive("sid3"));
    ASSERT_TRUE(game().links.count("shop_all"));
    tapLink("shop_sid1");
    EXPECT_EQ(game().getMat("money"), 40);
    // The same entry again, before the turn removed it: no second payment.
    shop().tapEntry("sid1");
    EXPECT_EQ(game().getMat("money"), 40);
    frames(1);
    EXPECT_EQ(shop().tileIds(), (std::vector<std::string>{"sid2", "sid3"}));
    // Back: the entry with a quality returns to the inventory, the old one stays with a toast.
    tapLink("shop_back");
    // The entry's id becomes the record's uid, and its quality and value are carried over. This is
    // sid3, which was not ready yet, so giving back does not wait for the time.
    EXPECT_EQ(game().login["items"], json::array({rec(12, 1, 100)}));
    frames(1);
    EXPECT_EQ(shop().tileIds(), (std::vector<std::string>{"sid2"}));
    shop().tapAll();
    // 40 from the first tile plus 70 from sid2.
    EXPECT_EQ(game().getMat("money"), 110);
    // sid2 is already paid but no frame has run since, so giving back must skip it.
    shop().tapBack();
    EXPECT_EQ(game().login["items"].size(), 1u);
}

// The sale looks the record up in the inventory before paying. A repeated sale of the same record
// returns 0, and the total stays at one price.
TEST_F(Shop, ASaleOfARecordNoLongerThereBringsNothing)
{
    play({{"items", json::array({rec(31, 1)})}});
    EXPECT_EQ(game().scrInventory->sellItem(rec(57, 2)), 0);
    EXPECT_EQ(game().getMat("money"), 0);
    EXPECT_GT(game().scrInventory->sellItem(rec(31, 1)), 0);
    EXPECT_EQ(game().scrInventory->sellItem(rec(31, 1)), 0);
    EXPECT_EQ(game().getMat("money"), price(rec(31, 1)));
}

// Set KV_SHOT_DIR to keep the pictures of the shop's tiles and of the rules and look at them.
TEST_F(Shop, Screenshots)
{
    kvtest::TempDir tmp("kv-shots");
    const std::string dir = kvtest::shotDir(tmp).string();
    json selling = json::array();
    const int ids[] = {31, 57, 12, 124, 410, 73, 150};
    // Even entries are five seconds past their time and odd ones wait 300, 900 and 1500 seconds,
    // so the picture shows both kinds of tile; the qualities run through 1 to 4.
    for (int i = 0; i < 7; ++i)
        selling.push_back({{"time", startWall + (i % 2 ? 300 * i : -5)}, {"id", ids[i]}, {"cost", 40 + 25 * i},
                           {"quality", 1 + i % 4}, {"value", 100}, {"sid", "sid" + std::to_string(i)}});
    play({{"selling", selling}, {"crafters", json::parse(R"([{"tag":"manager","lvl":2}])")},
          {"shoprules", {{"tier", 2}}}});
    game().shopmc->on();
    game().rulesmc->on();
    frames(10);
    for (const std::string file : {"shop_and_rules.png"}) {
        auto script = kv::parseScript(std::string("frames 1\nscreenshot ") + dir + "/" + file + "\n");
        kv::HeadlessRunner runner(game(), 1280, 720);
        for (const auto& c : script.commands) ASSERT_TRUE(runner.run(c)) << runner.error();
        // Only the size is checked here; how the picture looks is left to the eye.
        EXPECT_EQ(kvtest::pngSize(dir + "/" + file), (std::pair<int, int>{1280, 720}));
    }
}
