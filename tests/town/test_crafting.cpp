// The workshop played through taps: opening the crafters, ordering, the clock running the batch
// (also while the game was closed), collecting, the batch buttons with their refunds, level-ups,
// merges and upgrades, hiring and goals, the badge and relocate mode.
#include "core/mainFace.h"
#include "platform/display/Text.h"
#include "support/GameFixture.h"
#include "toolkit/ostrelMsgs.h"
#include "toolkit/scrWnd.h"
#include "town/CraftingRules.h"
#include "town/scrAddCrafters.h"
#include "town/scrCrafters.h"
#include "town/scrOrderItem.h"

using namespace kv;

namespace {

// Checks the workshop mainly through what a tap or a direct window call leaves in game().login,
// the live save data. Most tests write a save, call startPlaying and open the workshop, and frames
// then moves the clock so that batches advance. An order goes from a workshop row to the order
// window and back, and collecting turns a finished batch into counters, item records and
// statistics. Whatever the game should start from, such as the save or the seed, has to be set
// before startPlaying.
class Crafting : public kvtest::GameFixture {
protected:
    // Looks the object up through its weak link, requires it to be visible in the tree and taps
    // the middle of its bounds. A failed ASSERT returns from this helper alone, so the calling
    // test carries on and its later checks may fail as well.
    void tapLink(const std::string& name)
    {
        auto it = game().links.find(name);
        ASSERT_NE(it, game().links.end()) << name;
        auto obj = it->second.lock();
        ASSERT_TRUE(obj && obj->visibleInTree()) << name;
        Bounds b = obj->contentBounds();
        tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // Gives false for an unknown name, an expired object, a removed one and one that is not
    // visible in the tree, so a test can ask about a button without failing.
    bool linked(const std::string& name)
    {
        auto it = game().links.find(name);
        auto obj = it == game().links.end() ? nullptr : it->second.lock();
        return obj && !obj->isRemoved() && obj->visibleInTree();
    }
    // Indexes the saved list, not the rows on screen. Access is non-const, so reading a missing
    // key inserts a null and an index past the end pads the array; tests for absence therefore use
    // contains(). Fetch the record anew after the list changes, since a held reference may dangle.
    json& crafter(size_t i) { return game().login["crafters"][i]; }
    ScrCrafters& workshop() { return *game().scrCrafters; }
    // A save with the two starting crafters and what the test adds.
    json baseSave(json extra = json::object())
    {
        json s = {{"version", "0.895"}, {"money", 500}, {"diamonds", 10},
                  {"crafters", json::parse(R"([{"tag":"druid"},{"tag":"weaponsmith"}])")}};
        // Keys in extra replace the defaults whole: {"money", 150} gives 150 instead of 500, and a
        // "crafters" entry swaps the entire list rather than adding to it.
        for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = *it;
        return s;
    }
    void openCrafters()
    {
        tapLink("bot_crafters");
        ASSERT_TRUE(game().craftersmc->isVisible());
    }
};

} // namespace

TEST_F(Crafting, AFreshGameShowsTheDruidAndTheWeaponsmith)
{
    // With no save written, both crafters have to come from the new game itself.
    startPlaying();
    openCrafters();
    ASSERT_EQ(workshop().rows().size(), 2u);
    EXPECT_EQ(workshop().rows()[0]->crafter().tag, "druid");
    EXPECT_EQ(workshop().rows()[1]->crafter().tag, "weaponsmith");
    EXPECT_TRUE(linked("crafters_druid"));
    EXPECT_TRUE(linked("crafters_weaponsmith"));
    // Rows write the missing level and experience.
    EXPECT_EQ(crafter(0)["lvl"], 1);
    EXPECT_EQ(crafter(0)["xp"], 0);
}

TEST_F(Crafting, APotionFromLotusIsOrderedMadeAndCollected)
{
    writeSave(baseSave({{"lotus", 1}}));
    startPlaying();
    openCrafters();
    tapLink("crafters_druid");
    ASSERT_TRUE(game().ordermc->isVisible());
    EXPECT_FALSE(game().craftersmc->isVisible());
    tapLink("order_410");
    EXPECT_TRUE(game().craftersmc->isVisible());
    EXPECT_FALSE(game().ordermc->isVisible());
    // The lotus is taken at the pick, before any time has passed on the batch.
    EXPECT_EQ(game().getMat("lotus"), 0);
    EXPECT_EQ(crafter(0)["item_id"], 410);
    EXPECT_EQ(crafter(0)["valuernd"], true);
    ASSERT_TRUE(workshop().rows()[0]->orderShown());
    // The busy row answers no tap.
    tapLink("crafters_druid");
    EXPECT_FALSE(game().ordermc->isVisible());

    frames(10, 400); // 4 s of the 5 s unit
    EXPECT_FALSE(js::flag(crafter(0), "ready"));
    // Another 2 s makes 6 s in total, past the 5 s the unit needs.
    frames(10, 200);
    EXPECT_TRUE(js::flag(crafter(0), "ready"));
    EXPECT_EQ(workshop().rows()[0]->titleText(), game().get_txt("ready"));
    // The badge is 1 while one crafter waits to be collected and drops back to 0 after the
    // collection.
    EXPECT_EQ(game().face.badgeOf(*game().craftersmc).nval, 1);
    ASSERT_TRUE(linked("crafters_complete_druid"));
    tapLink("crafters_complete_druid");
    EXPECT_EQ(game().login["potion"], 1);
    EXPECT_EQ(game().login["crafted"], 1);
    EXPECT_FALSE(crafter(0).contains("item_id"));
    // A potion is a counter: no record, no experience.
    EXPECT_TRUE(!game().login.contains("items") || game().login["items"].empty());
    EXPECT_EQ(crafter(0)["xp"], 0);
    EXPECT_EQ(game().face.badgeOf(*game().craftersmc).nval, 0);
    // Two frames run before the file is read, so this checks the written save and not just the
    // data in memory.
    frames(2);
    EXPECT_EQ(readSave()["potion"], 1);
}

TEST_F(Crafting, ABatchRunsOnTheWallClockOnlyOnceTheWindowWasOpened)
{
    // Three tier-2 units (20 s each), started an hour before this run.
    const double start = startWall - 3600;
    json order = {{"tag", "weaponsmith"}, {"lvl", 1}, {"xp", 0}, {"item_id", 32}, {"p", 1}, {"times", 0},
                  {"timesmax", 3}, {"seconds", start}, {"speedBase", 2}, {"speed", 2}, {"valuernd", true},
                  {"valuerndmin", 90}, {"valuerndadd", 20}};
    writeSave(baseSave({{"crafters", json::array({{{"tag", "druid"}}, order})}}));
    startPlaying();
    // These 2 s change nothing although the saved start is an hour old, because the workshop has
    // not been opened yet in this run.
    frames(20, 100);
    EXPECT_EQ(crafter(1)["times"], 0);
    // The frame that opens the window completes unit 1 and starts unit 2.
    openCrafters();
    EXPECT_EQ(crafter(1)["times"], 1);
    // An hour would cover all three units of 20 s, yet opening the window credits one. Unit 2
    // counts from the present moment, not from the end of unit 1.
    const double unit2 = crafter(1)["seconds"].get<double>();
    EXPECT_NEAR(unit2, game().getSeconds(), 1);
    // Closed again, the rows still run.
    game().craftersmc->off();
    // 19 s leave unit 2 just short of its 20 s; the next two frames bring it to 21 s and complete
    // it.
    frames(19, 1000);
    EXPECT_EQ(crafter(1)["times"], 1);
    frames(2, 1000);
    EXPECT_EQ(crafter(1)["times"], 2);
    // 21 s more cover the last unit. With times at 3 of 3 the batch becomes ready instead of
    // starting another unit.
    frames(21, 1000);
    EXPECT_TRUE(js::flag(crafter(1), "ready"));
    EXPECT_EQ(crafter(1)["times"], 3);
}

TEST_F(Crafting, CollectedItemsGetARolledQualityAndAValueOf90To110PlusTheBonus)
{
    // Two seeds make it less likely that the ranges below hold by the luck of one random sequence.
    for (uint64_t s : {3u, 11u}) {
        SCOPED_TRACE(s);
        seed = s;
        json rec = {{"tag", "weaponsmith"}, {"lvl", 1}, {"xp", 0}, {"item_id", 31}, {"times", 40},
                    {"timesmax", 40}, {"ready", true}, {"valuernd", true}, {"valuerndmin", 90},
                    {"valuerndadd", 20}, {"p", 100}};
        // Clears this file before the next pass writes its own save. On a pass where it does not
        // exist, remove just returns false.
        std::filesystem::remove(docs() / "save3.json");
        // The bonus of 5 is added to the roll: 90 + 0 + 5 = 95 at the least and 90 + 20 + 5 = 115
        // at the most. Its timer ends a day after the start, so it is still running at the
        // collection.
        writeSave(baseSave({{"crafters", json::array({rec})}, {"adstopprms", "value_crafters:5"},
                                   {"adstimer", startWall + 86400}}));
        startPlaying();
        openCrafters();
        ASSERT_TRUE(linked("crafters_weaponsmith"));
        workshop().collect(0);
        const json& items = game().login["items"];
        ASSERT_EQ(items.size(), 40u);
        // Sets are sorted and drop duplicates, so begin and rbegin give the lowest and highest
        // roll, and the size tells whether the 40 units were rolled separately.
        std::set<double> values, qualities;
        for (const auto& it : items) {
            EXPECT_EQ(it["uid"], 31);
            values.insert(it["value"].get<double>());
            qualities.insert(it["quality"].get<double>());
        }
        EXPECT_GE(*values.begin(), 95);
        EXPECT_LE(*values.rbegin(), 115);
        EXPECT_GT(values.size(), 5u);
        EXPECT_GE(*qualities.begin(), 1);
        EXPECT_LE(*qualities.rbegin(), 4);
        EXPECT_GT(qualities.size(), 1u);
        EXPECT_EQ(game().login["crafted"], 40);
        EXPECT_EQ(game().login["stats"]["craftedswordtier1"], 40);
        EXPECT_TRUE(game().login["unlocked_prms"].contains("dmg"));
    }
}

TEST_F(Crafting, PlusMinusAndStopWithTheirRefunds)
{
    writeSave(baseSave({{"copper", 10}, {"pine", 10}}));
    startPlaying();
    openCrafters();
    tapLink("crafters_weaponsmith");
    tapLink("order_1"); // hammer1: copper 3, pine 1
    ASSERT_EQ(crafter(1)["item_id"], 1);
    // One hammer is paid for at the order: 10 - 3 = 7 copper and 10 - 1 = 9 pine.
    EXPECT_EQ(game().getMat("copper"), 7);
    // Each plus pays for its unit at once: two take 6 copper and 2 pine, leaving 1 and 7.
    workshop().plus(1);
    workshop().plus(1);
    EXPECT_EQ(crafter(1)["timesmax"], 3);
    EXPECT_EQ(game().getMat("copper"), 1);
    EXPECT_EQ(game().getMat("pine"), 7);
    // Short of copper: nothing changes.
    workshop().plus(1);
    EXPECT_EQ(crafter(1)["timesmax"], 3);
    // There is pine enough for another unit, so an unchanged 7 shows that nothing is taken unless
    // every material suffices.
    EXPECT_EQ(game().getMat("pine"), 7);
    // Stop does nothing on a batch of three.
    workshop().stop(1);
    EXPECT_EQ(crafter(1)["item_id"], 1);
    // Each minus gives back one unit in full, so copper goes from 1 to 4 to 7.
    workshop().minus(1);
    workshop().minus(1);
    EXPECT_EQ(crafter(1)["timesmax"], 1);
    EXPECT_EQ(game().getMat("copper"), 7);
    // Minus needs a queued unit that has not started.
    workshop().minus(1);
    EXPECT_EQ(crafter(1)["timesmax"], 1);
    // With a single unit left, stop cancels the order and refunds it although it has begun, which
    // brings both materials back to the 10 of the save.
    workshop().stop(1);
    EXPECT_FALSE(crafter(1).contains("item_id"));
    EXPECT_EQ(game().getMat("copper"), 10);
    EXPECT_EQ(game().getMat("pine"), 10);
    EXPECT_FALSE(workshop().rows()[1]->orderShown());
    // Idle again: the row opens the order window.
    tapLink("crafters_weaponsmith");
    EXPECT_TRUE(game().ordermc->isVisible());
}

TEST_F(Crafting, TheLevelUpComesOncePerBuildWithADiamondAndAToast)
{
    writeSave(baseSave({{"crafters", json::parse(R"([{"tag":"druid","lvl":1,"xp":50}])")}}));
    startPlaying();
    openCrafters();
    // The level takes 30 of the 50 experience and the remaining 20 carry over.
    EXPECT_EQ(crafter(0)["lvl"], 2);
    EXPECT_EQ(crafter(0)["xp"], 20);
    EXPECT_EQ(game().getMat("diamonds"), 11);
    // Built from the game's own texts, so the check does not depend on the wording in use.
    const std::string toast =
        game().get_txt("level_up") + ": " + game().get_name("druid") + ", +1 " + game().get_txt("diamond");
    bool shown = false;
    for (const auto& t : game().ostrelMsgs->toasts()) shown = shown || t.text == toast;
    EXPECT_TRUE(shown) << toast;
    // A second build must neither raise the level nor pay the diamond again.
    workshop().refresh();
    EXPECT_EQ(crafter(0)["lvl"], 2);
    EXPECT_EQ(game().getMat("diamonds"), 11);
}

TEST_F(Crafting, MergesUpgradesAndEnchantsThroughTheOrderWindow)
{
    json items = json::array();
    // The values 100 to 106 differ, so each record can be told apart after a merge has taken some.
    for (int i = 0; i < 7; ++i) items.push_back({{"uid", 31}, {"quality", 1}, {"value", 100 + i}});
    json crafters = json::parse(R"([{"tag":"druid"},{"tag":"manager","lvl":3},{"tag":"enchanter"}])");
    writeSave(baseSave({{"items", items}, {"crafters", crafters}, {"austras", 5}, {"barnacle", 5}}));
    startPlaying();
    openCrafters();

    // The druid merges the four newest of the seven.
    tapLink("crafters_druid");
    auto& order = *game().scrOrderItem;
    ASSERT_FALSE(order.options().empty());
    const auto& merge = order.options().back();
    ASSERT_EQ(merge.kind, crafting::OptionKind::merge);
    tapLink("order_31");
    EXPECT_EQ(crafter(0)["quality"], 2);
    // Without this flag no value is rolled at the collection, unlike an ordinary order.
    EXPECT_FALSE(crafter(0).contains("valuernd"));
    const json& left = game().login["items"];
    ASSERT_EQ(left.size(), 3u);
    // The merge used the four records at the front, 100 to 103, and left 104, 105 and 106.
    for (const auto& it : left) EXPECT_GE(it["value"].get<double>(), 104);
    // No button while a merge runs.
    const auto b = crafting::batchButtons(crafter(0));
    EXPECT_FALSE(b.plus || b.minus || b.stop || b.collect);

    // The manager upgrades one record (value 104 + 15).
    tapLink("crafters_manager");
    size_t pick = 0;
    // Options are found by kind and old value because their position in the window depends on what
    // else is offered.
    for (size_t i = 0; i < order.options().size(); ++i)
        if (order.options()[i].kind == crafting::OptionKind::value && order.options()[i].oldValue == 104) pick = i;
    order.pick(pick);
    EXPECT_EQ(crafter(1)["value"], 119);
    EXPECT_EQ(game().getMat("austras"), 4);
    // The record being worked on leaves the inventory for the crafter, so three become two here
    // and one after the enchanting.
    EXPECT_EQ(game().login["items"].size(), 2u);

    // The enchanter raises a quality-1 record to 2, for two barnacles a tier.
    frames(2); // the workshop takes its column again
    tapLink("crafters_enchanter");
    ASSERT_FALSE(order.options().empty());
    EXPECT_EQ(order.options().back().kind, crafting::OptionKind::enchant);
    order.pick(order.options().size() - 1);
    EXPECT_EQ(crafter(2)["quality"], 2);
    EXPECT_EQ(game().getMat("barnacle"), 3);
    EXPECT_EQ(game().login["items"].size(), 1u);

    // Merges finish with value 100 plus the bonus, whatever the parts were worth.
    frames(25, 1000);
    ASSERT_TRUE(js::flag(crafter(0), "ready"));
    workshop().collect(0);
    // The collected record goes to the front of the list. Its quality of 2 tells it from the
    // leftover one, which still has 1.
    const json& made = game().login["items"][0];
    EXPECT_EQ(made["uid"], 31);
    EXPECT_EQ(made["quality"], 2);
    EXPECT_EQ(made["value"], 100);
}

TEST_F(Crafting, APickWithMaterialsShortChangesNothing)
{
    writeSave(baseSave());
    startPlaying();
    openCrafters();
    // Set before the window opens, so that order_1 is listed even though the save holds no copper.
    game().scrOrderItem->sort = "all";
    tapLink("crafters_weaponsmith");
    // A deep copy taken with the window already open, so a difference in the crafters can come
    // from the pick alone.
    json before = game().login;
    ASSERT_TRUE(linked("order_1"));
    std::string asked;
    double amount = 0;
    // Replaces the game's handler and writes into locals by reference, so it must not be called
    // after this test ends.
    game().mainGroup.needMoreMats = [&](const std::string& m, double n) {
        asked = m;
        amount = n;
    };
    tapLink("order_1");
    EXPECT_EQ(asked, "copper");
    EXPECT_EQ(amount, 3);
    EXPECT_TRUE(game().ordermc->isVisible());
    EXPECT_EQ(game().login["crafters"], before["crafters"]);
}

TEST_F(Crafting, TheOrderWindowChecksItsCrafterAtThePick)
{
    writeSave(baseSave({{"lotus", 3}}));
    startPlaying();
    openCrafters();
    tapLink("crafters_druid");
    // The crafter is gone before the pick (a prestige empties the list).
    game().login["crafters"] = json::array();
    // The window still offers the order, but its crafter no longer exists. The pick has to notice
    // that before it charges the lotus or writes a record, since writing by index would bring an
    // entry back into the empty list.
    tapLink("order_410");
    EXPECT_EQ(game().getMat("lotus"), 3);
    EXPECT_TRUE(game().login["crafters"].empty());
}

TEST_F(Crafting, HiringUnlocksForDiamondsThenChargesMoney)
{
    writeSave(baseSave({{"money", 150}, {"diamonds", 20}}));
    startPlaying();
    openCrafters();
    tapLink("crafters_add");
    ASSERT_TRUE(game().addcraftersmc->isVisible());
    EXPECT_FALSE(game().craftersmc->isVisible());
    auto& hire = *game().scrAddCrafters;
    // Two kinds hired: the other seven and the manager are offered.
    EXPECT_EQ(hire.offered(), (std::vector<std::string>{"blacksmith", "carpenter", "tailor", "jewelry", "tinkerer",
                                                        "enchanter", "manager"}));
    tapLink("hire_jewelry");
    // The unlock costs 15 of the 20 diamonds and includes the hire itself, so the money stays at
    // 150.
    EXPECT_EQ(game().getMat("diamonds"), 5);
    EXPECT_EQ(game().getMat("money"), 150);
    EXPECT_EQ(game().login["crafters"].back()["tag"], "jewelry");
    EXPECT_EQ(game().login["unlocks"]["crafter_jewelry"], true);
    EXPECT_EQ(game().login["stats"]["crafter_jewelry"], 1);
    EXPECT_TRUE(game().login["crafters"].back().contains("prms"));
    // Back in the workshop with the new row.
    EXPECT_TRUE(game().craftersmc->isVisible());
    EXPECT_EQ(workshop().rows().size(), 3u);

    // An unlocked kind for money: 250 with three crafters; short, so the bank opens on money.
    std::string bank;
    game().face.openBank = [&](const std::string& page) { bank = page; };
    game().login["unlocks"]["crafter_weaponsmith"] = true;
    // 150 is short of 250, so the hire must change neither the list nor the money.
    hire.hire("weaponsmith");
    EXPECT_EQ(bank, "money");
    EXPECT_EQ(game().login["crafters"].size(), 3u);
    EXPECT_EQ(game().getMat("money"), 150);
    game().login["money"] = 300;
    // The same call now succeeds: 300 - 250 = 50. A second weaponsmith is allowed beside the
    // first.
    hire.hire("weaponsmith");
    EXPECT_EQ(game().getMat("money"), 50);
    EXPECT_EQ(game().login["crafters"].size(), 4u);
}

TEST_F(Crafting, GoalsCountCraftedUnitsOfTheirKindAndTier)
{
    writeSave(baseSave({{"stats", {{"craftedswordtier3", 12}, {"craftedpotiontier1", 4}}}}));
    startPlaying();
    game().goalsmc->on();
    auto& hire = *game().scrAddCrafters;
    ASSERT_EQ(hire.goals().size(), 12u);
    EXPECT_EQ(hire.goals()[0], std::make_pair(std::string("druid"), 1));
    bool found = false;
    // A std::function, because the lambda calls itself to go down through nested groups. The text
    // looked for shows the 12 tier-3 swords of the save against a goal of 500.
    std::function<void(const std::shared_ptr<DisplayObject>&)> walk = [&](const std::shared_ptr<DisplayObject>& o) {
        if (auto t = std::dynamic_pointer_cast<Text>(o); t && t->name == "goal" &&
                                                         t->text().find("12/500") != std::string::npos)
            found = true;
        if (auto g = std::dynamic_pointer_cast<Group>(o))
            for (const auto& c : g->children()) walk(c);
    };
    walk(game().goalsmc->group());
    EXPECT_TRUE(found);
    EXPECT_TRUE(game().login["unlocked_prms"].contains("speed_weaponsmith"));
}

TEST_F(Crafting, UnknownKindsKeepTheirRecordsAndRelocateKeepsThemLast)
{
    json crafters = json::parse(R"([{"tag":"alchemist","item_id":5,"times":0,"timesmax":2},{"tag":"druid"},{}])");
    writeSave(baseSave({{"crafters", crafters}}));
    startPlaying();
    openCrafters();
    // The alchemist gets no row, so row numbers and list positions differ: rows()[1] belongs to
    // crafter(2).
    ASSERT_EQ(workshop().rows().size(), 2u);
    // The record without a tag is the kind of its place (the blacksmith), and says so now.
    EXPECT_EQ(crafter(2)["tag"], "blacksmith");
    EXPECT_EQ(crafter(0)["tag"], "alchemist");
    // Relocate mode: the blacksmith is dragged above the druid.
    workshop().setRelocate(true);
    auto& rows = workshop().rows();
    rows[1]->view()->y = rows[0]->view()->y - 10;
    // The drop handler runs through the pointer layer; a drag by touch does the same.
    auto it = game().links.find("crafters_blacksmith");
    ASSERT_NE(it, game().links.end());
    Bounds b = it->second.lock()->contentBounds();
    const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    // Each touch phase gets its own frame, so the press, the move and the release are handled one
    // after another. The new order is written at the drop and read after it.
    game().input().push(TouchEvent{TouchPhase::began, x, y, 0});
    frames(1);
    game().input().push(TouchEvent{TouchPhase::moved, x, y - 200, 0});
    frames(1);
    game().input().push(TouchEvent{TouchPhase::ended, x, y - 200, 0});
    frames(2);
    const json& list = game().login["crafters"];
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["tag"], "blacksmith");
    EXPECT_EQ(list[1]["tag"], "druid");
    EXPECT_EQ(list[2]["tag"], "alchemist");
    // The unknown record moves behind the known ones but keeps its order data.
    EXPECT_EQ(list[2]["item_id"], 5);
}
