// The inventory played through taps: rows of records or stacks with their sale price, selling a
// record or a whole stack, rows that stay, slide and fade, the stacking toggle and its sort, rows
// built as the list scrolls, and the glossary of seen parameter keys.
#include "platform/display/Text.h"
#include "support/GameFixture.h"
#include "toolkit/scrWnd.h"
#include "town/CraftingRules.h"
#include "town/scrInventory.h"

using namespace kv;

namespace {

// Quality takes part in the row key and value in the price, so records with the same uid and
// quality can share a stack and still sell for different sums.
json rec(int uid, int quality, double value = 100)
{
    return {{"uid", uid}, {"quality", quality}, {"value", value}};
}

class Inventory : public kvtest::GameFixture {
protected:
    // The save and the settings must be written before the game starts, since it reads them then.
    // Money begins at 0, so the balance after a sale is exactly what the sale brought in.
    void play(const json& items, bool stacked)
    {
        writeSave({{"version", "0.895"}, {"money", 0}, {"items", items}});
        writeSettings({{"invStacked", stacked}});
        startPlaying();
        tapLink("bot_inventory");
        ASSERT_TRUE(game().invmc->isVisible());
    }
    void tapLink(const std::string& name)
    {
        // A link does not keep its object alive, so it is locked and checked for visibility before
        // the tap goes to the middle of its bounds.
        auto it = game().links.find(name);
        ASSERT_NE(it, game().links.end()) << name;
        auto obj = it->second.lock();
        ASSERT_TRUE(obj && obj->visibleInTree()) << name;
        Bounds b = obj->contentBounds();
        tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    ScrInventory& inv() { return *game().scrInventory; }
    // The expected sums come from the crafting rule and the loaded catalogue, so a change to an
    // item's figures does not break these tests.
    double price(const json& r) { return crafting::getCost(r, game().itemsData.getItem(js::num(r, "uid"))); }
    // Searches depth first and returns the first non-empty match. An empty result can mean either
    // a missing name or an empty text.
    static std::string textOf(const std::shared_ptr<DisplayObject>& o, const std::string& name)
    {
        if (auto t = std::dynamic_pointer_cast<Text>(o); t && t->name == name) return t->text();
        if (auto g = std::dynamic_pointer_cast<Group>(o))
            for (const auto& c : g->children())
                if (auto s = textOf(c, name); !s.empty()) return s;
        return "";
    }
};

} // namespace

TEST_F(Inventory, AStackRowSellsEveryRecordAtItsOwnPrice)
{
    // The values differ but the uid and quality agree, so both records fall under the key 31_2.
    const json a = rec(31, 2, 95), b = rec(31, 2, 110);
    play(json::array({a, b, rec(57, 1)}), true);
    auto& list = inv().list();
    ASSERT_EQ(list.order(), (std::vector<std::string>{"31_2", "57_1"}));
    const auto* row = list.row("31_2");
    ASSERT_TRUE(row && row->view);
    EXPECT_EQ(textOf(row->view, "count"), "x2");
    // Priced for the first record of the stack.
    ASSERT_NE(price(a), price(b));
    EXPECT_EQ(textOf(row->view, "price"), js::numberText(price(a)));
    // The view is held here because the row leaves the list at the sale, while its view lives on
    // for the fade.
    auto view = row->view;
    tapLink("inv_sell_31");
    EXPECT_EQ(game().getMat("money"), price(a) + price(b));
    EXPECT_EQ(game().login["items"], json::array({rec(57, 1)}));
    // The counter goes up by the records sold, two here, and not by the taps.
    EXPECT_EQ(game().login["selling_i"], 2);
    frames(2);
    EXPECT_EQ(readSave()["items"].size(), 1u);
    // The sold row fades out and goes.
    EXPECT_EQ(list.row("31_2"), nullptr);
    EXPECT_FALSE(view->isRemoved());
    frames(20);
    EXPECT_TRUE(view->isRemoved());
}

TEST_F(Inventory, ARecordRowSellsOnlyItsRecord)
{
    // The first two records are identical in each field, so removing by comparison alone must
    // still stop after one.
    play(json::array({rec(31, 1, 95), rec(31, 1, 95), rec(12, 4)}), false);
    auto& list = inv().list();
    ASSERT_EQ(list.order().size(), 3u);
    inv().sellRow(list.order()[0]);
    EXPECT_EQ(game().getMat("money"), price(rec(31, 1, 95)));
    EXPECT_EQ(game().login["items"].size(), 2u);
    EXPECT_EQ(list.order().size(), 2u);
}

TEST_F(Inventory, RowsStaySlideAndCountTheirStack)
{
    play(json::array({rec(31, 2, 95), rec(57, 1)}), true);
    auto& list = inv().list();
    auto view57 = list.row("57_1")->view;
    // Copied as a number, because the refresh changes the row's own y.
    const double y57 = list.row("57_1")->y;
    // A new record of another item comes in front: the old rows stay and slide down.
    game().addItem(12, 1, 3.0, 100.0);
    // Adding to the items does not rebuild the open list by itself here; the refresh brings the
    // rows in line.
    game().invmc->refresh();
    ASSERT_EQ(list.order(), (std::vector<std::string>{"12_3", "31_2", "57_1"}));
    EXPECT_EQ(list.row("57_1")->view, view57);
    EXPECT_GT(list.row("57_1")->y, y57);
    frames(20);
    // The row's y is the place it belongs, set at the refresh; the view needs some frames to reach
    // it.
    EXPECT_NEAR(view57->y, list.row("57_1")->y, 0.01);
    // A new record of a stack joins its row; a stack that shrinks to one says "x1".
    game().addItem(31, 1, 2.0, 100.0);
    game().invmc->refresh();
    EXPECT_EQ(textOf(list.row("31_2")->view, "count"), "x2");
    // This takes away the original record worth 95 and leaves the added one, so the row remains
    // under the same key.
    game().removeItem(rec(31, 2, 95));
    game().invmc->refresh();
    EXPECT_EQ(textOf(list.row("31_2")->view, "count"), "x1");
}

TEST_F(Inventory, TheStackingToggleSortsTheListAndRemembersTheChoice)
{
    play(json::array({rec(12, 1), rec(57, 2), rec(12, 3)}), false);
    inv().toggleStacking();
    EXPECT_TRUE(inv().stacked());
    // Switching stacking on reorders the saved items themselves: 57 comes before 12, and within 12
    // quality 3 comes before quality 1.
    EXPECT_EQ(game().login["items"], json::array({rec(57, 2), rec(12, 3), rec(12, 1)}));
    EXPECT_EQ(inv().list().order().front(), "57_2");
    auto settings = json::parse(*readDoc("settings.json"));
    EXPECT_EQ(settings["invStacked"], true);
    inv().toggleStacking();
    EXPECT_FALSE(inv().stacked());
    // Switching back does not restore the earlier order, in which 12 came first.
    EXPECT_EQ(game().login["items"][0]["uid"], 57);
}

TEST_F(Inventory, ALongListBuildsRowsAsItScrollsAndStillMarksEveryKey)
{
    json items = json::array();
    // Equal records are no problem here: without stacking each of the 500 gets its own row entry,
    // and the view is made later.
    for (int i = 0; i < 499; ++i) items.push_back(rec(31, 1 + i % 4, 90 + i % 20));
    items.push_back(rec(57, 1)); // the only one with "vamp", at the very end
    play(items, false);
    auto& list = inv().list();
    ASSERT_EQ(list.order().size(), 500u);
    auto built = [&] {
        size_t n = 0;
        for (const auto& k : list.order()) n += list.row(k)->view != nullptr;
        return n;
    };
    const size_t first = built();
    // Loose bounds, since the number of rows in sight depends on the layout: more than a few, yet
    // far from 500.
    EXPECT_GT(first, 3u);
    EXPECT_LT(first, 40u);
    // The key belongs to the last record, so the marking has to go through the items and cannot
    // wait for a row to be built.
    EXPECT_TRUE(game().login["unlocked_prms"].contains("vamp"));
    // Scrolled to the end, the last rows are there too.
    auto scroll = list.scroll();
    // Moves the content up until the last row's place is half a screen below the top. The position
    // is set directly, so the handler is called by hand.
    scroll->setY(-(list.row(list.order().back())->y - game().layout.H / 2));
    scroll->onScroll();
    EXPECT_TRUE(list.row(list.order().back())->view);
    EXPECT_GT(built(), first);
}

TEST_F(Inventory, TheGlossaryListsTheSeenKeysInOrder)
{
    startPlaying();
    game().helpitems->on();
    auto keys = game().scrItemsHelp->keys();
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4),
              (std::vector<std::string>{"armor", "dmg", "dodge", "resist"}));
    // Written straight into the save data, so the open glossary needs a refresh to list it.
    game().login["unlocked_prms"]["finisher"] = true;
    game().helpitems->refresh();
    std::string name;
    // A std::function, because the lambda has to call itself for the children of each group.
    std::function<void(const std::shared_ptr<DisplayObject>&)> walk = [&](const std::shared_ptr<DisplayObject>& o) {
        if (o->name == "prm:finisher") name = textOf(o, "name");
        if (auto g = std::dynamic_pointer_cast<Group>(o))
            for (const auto& c : g->children()) walk(c);
    };
    walk(game().helpitems->group());
    EXPECT_EQ(name, game().get_txt("finisher") + " (!!)");
}
