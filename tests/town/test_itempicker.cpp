// The item picker as the hero sheet uses it: one row per stack, the caller's callback gets the
// oldest record of the tapped stack once, and closing without a pick calls nothing.
#include "support/GameFixture.h"
#include "toolkit/scrWnd.h"
#include "town/scrInventory.h"

using namespace kv;

namespace {

class ItemPicker : public kvtest::GameFixture {
protected:
    void tapLink(const std::string& name)
    {
        auto it = game().links.find(name);
        ASSERT_NE(it, game().links.end()) << name;
        auto obj = it->second.lock();
        ASSERT_TRUE(obj && obj->visibleInTree()) << name;
        Bounds b = obj->contentBounds();
        tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
};

} // namespace

TEST_F(ItemPicker, ATapHandsTheOldestRecordOfTheStackToTheCaller)
{
    json items = json::parse(R"([{"uid":31,"quality":2,"value":104},{"uid":57,"quality":1},
                                 {"uid":31,"quality":2,"value":97},{"uid":31,"quality":3}])");
    writeSave({{"version", "0.895"}, {"items", items}});
    startPlaying();
    auto& picker = *game().scrItemPicker;
    std::vector<json> got;
    picker.perform = [&](const json& item) { got.push_back(item); };
    game().itempickermc->on();
    frames(2);
    // One row per stack, whatever the inventory's setting.
    EXPECT_EQ(picker.list().order(), (std::vector<std::string>{"31_2", "57_1", "31_3"}));
    tapLink("pick_57");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["uid"], 57);
    EXPECT_FALSE(picker.perform);
    EXPECT_FALSE(game().itempickermc->isVisible());
    // The picker removes nothing itself.
    EXPECT_EQ(game().login["items"].size(), 4u);

    picker.perform = [&](const json& item) { got.push_back(item); };
    game().itempickermc->on();
    frames(2);
    game().scrItemPicker->pickRow("31_2");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1]["value"], 97);
}

TEST_F(ItemPicker, ClosingWithoutAPickCallsNothing)
{
    writeSave({{"version", "0.895"}, {"items", json::parse(R"([{"uid":31,"quality":1}])")}});
    startPlaying();
    int calls = 0;
    game().scrItemPicker->perform = [&](const json&) { ++calls; };
    game().itempickermc->on();
    frames(2);
    game().itempickermc->off();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(game().scrItemPicker->perform);
}
