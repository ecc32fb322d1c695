// Screenshots of the workshop with nine crafters at work, the order window and the stacked
// inventory, drawn by the headless runner. Set KV_SHOT_DIR to keep them and look at them.
#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "support/GameFixture.h"
#include "toolkit/scrWnd.h"
#include "town/scrCrafters.h"

using namespace kv;

namespace {

// Builds one busy save, plays it through the workshop, the order window and the inventory, and
// writes a picture of each. The checks cover visible windows, the row count and the picture size,
// not the pixels, so the look has to be judged by eye.
class CraftingShots : public kvtest::GameFixture {
protected:
    void shoot(const std::string& dir, const std::string& file)
    {
        HeadlessRunner runner(game(), 1280, 720);
        auto script = parseScript("frames 1\nscreenshot " + dir + "/" + file + "\n");
        for (const auto& c : script.commands) ASSERT_TRUE(runner.run(c)) << runner.error();
        EXPECT_EQ(kvtest::pngSize(dir + "/" + file), (std::pair<int, int>{1280, 720}));
    }
    // An unknown name makes operator[] add an empty weak link; lock then gives null and the ASSERT
    // reports the name.
    void tapLink(const std::string& name)
    {
        auto obj = game().links[name].lock();
        ASSERT_TRUE(obj && obj->visibleInTree()) << name;
        Bounds b = obj->contentBounds();
        tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
};

} // namespace

TEST_F(CraftingShots, WorkshopOrderAndInventory)
{
    // Has to live until the last picture is written, since dir may lie inside it.
    kvtest::TempDir tmp("kv-shots");
    const std::string dir = kvtest::shotDir(tmp).string();
    const char* tags[] = {"druid", "weaponsmith", "blacksmith", "carpenter", "tailor",
                          "jewelry", "tinkerer", "enchanter", "manager"};
    const int made[] = {410, 33, 75, 47, 112, 126, 151, 410, 31};
    json crafters = json::array();
    for (int i = 0; i < 9; ++i) {
        // times is always below timesmax: i % 3 gives 0 of 1, 1 of 3 or 2 of 5. The starts lie 10
        // s apart.
        json c = {{"tag", tags[i]}, {"lvl", 1 + i % 4}, {"xp", 5 * i}, {"item_id", made[i]}, {"p", 1},
                  {"times", i % 3}, {"timesmax", 1 + i % 3 * 2}, {"seconds", startWall - 10 * i},
                  {"speedBase", 3}, {"speed", 3}, {"valuernd", true}, {"valuerndmin", 90}, {"valuerndadd", 20}};
        // The comma keeps both assignments under the if: crafter 5 goes from 2 of 5 to 5 of 5 and
        // ready.
        if (i == 5) c["ready"] = true, c["times"] = c["timesmax"];
        // A fixed quality without a value roll is the form a merge order has.
        if (i == 8) c["quality"] = 3, c.erase("valuernd");
        crafters.push_back(c);
    }
    crafters.push_back({{"tag", "weaponsmith"}});
    json items = json::array();
    // Item 12 repeats uid 31 and quality 1 of item 0, with value 107 instead of 95.
    for (int i = 0; i < 14; ++i) items.push_back({{"uid", 31 + i % 3}, {"quality", 1 + i % 4}, {"value", 95 + i}});
    items.push_back({{"uid", 124}, {"quality", 5}, {"value", 130}});
    json save = {{"version", "0.895"}, {"money", 2400}, {"diamonds", 40}, {"crafters", crafters}, {"items", items},
                 {"copper", 12}, {"pine", 4}, {"iron", 2}, {"teak", 3}, {"lotus", 6}};
    writeSave(save);
    writeSettings({{"invStacked", true}});
    startPlaying();
    tapLink("bot_crafters");
    frames(30, 100);
    ASSERT_EQ(game().scrCrafters->rows().size(), 10u);
    shoot(dir, "crafters_at_work.png");

    // The idle weaponsmith at the foot of the list opens the order window.
    game().scrCrafters->openOrder(9);
    frames(10);
    ASSERT_TRUE(game().ordermc->isVisible());
    shoot(dir, "order_window.png");

    game().ordermc->off();
    tapLink("bot_inventory");
    frames(10);
    ASSERT_TRUE(game().invmc->isVisible());
    shoot(dir, "inventory_stacked.png");
}
