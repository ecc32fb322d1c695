// The catalogues as the core builds them: materials, item costs and slot kinds, crafter lists,
// unit weapons, quality colours and the experience curve.
#include "core/Catalogues.h"
#include "toolkit/ostrelLang.h"
#include "support/GameFixture.h"

#include <gtest/gtest.h>

namespace {

using kv::json;

TEST(Catalogues, MaterialsInTopBarOrderWithHerbsCountingAsWood)
{
    auto m = kv::buildMatsData();
    // A hard stop, because front(), back() and order[5] below are undefined on a list that is too
    // short.
    ASSERT_EQ(m.order.size(), 25u);
    EXPECT_EQ(m.order.front(), "pine");
    EXPECT_EQ(m.order[5], "copper");
    EXPECT_EQ(m.order.back(), "yggdrasil");
    EXPECT_EQ(m.get("iron")->utype, 2);
    EXPECT_EQ(m.get("iron")->lvl, 2);
    EXPECT_EQ(m.get("barnacle")->utype, 1);
    EXPECT_EQ(m.get("barnacle")->lvl, 3);
    EXPECT_FALSE(m.has("money"));
    EXPECT_FALSE(m.has("potion"));
}

TEST(Catalogues, ItemsGetCostAndSlotKindAndCraftersTheirRecipes)
{
    auto mats = kv::buildMatsData();
    kv::ItemsData items;
    // The keys are out of numeric order and the tags mix capitals, spaces and an apostrophe on
    // purpose. The materials are passed in because the costs are worked out during the load, from
    // their kinds and levels.
    ASSERT_TRUE(items.load(R"({
        "7":   {"tag": "Iron Sword", "rtype": "sword", "lvl": 2, "utype": 1, "mats": {"iron": 2, "pine": 1}},
        "3":   {"tag": "Bow's End", "rtype": "bow", "lvl": 1, "utype": 1, "mats": {"pine": 1}},
        "12":  {"tag": "quiver", "rtype": "quiver", "lvl": 1, "utype": 5, "mats": {"rope": 2}},
        "900": {"tag": "relic", "rtype": "sword", "lvl": 1, "utype": 1, "mats": {}},
        "410": {"tag": "potion", "rtype": "potion", "lvl": 1, "utype": 5, "mats": {"lotus": 1}}
    })", mats));
    EXPECT_EQ(items.getItem(7)->at("cost"), 55);  // (3*2 + 1*1) * 10 * 0.8 -> 56 -> 55
    // An empty recipe still gets a cost field, with 0, so readers can use at("cost") on it.
    EXPECT_EQ(items.getItem(900)->at("cost"), 0);
    EXPECT_EQ(items.getItem("410")->at("cost"), 5);
    // The slot kind depends on rtype: a bow is "secondhand", a quiver is "quiver", and a sword has
    // no qtype field, so code must ask contains() before reading it.
    EXPECT_EQ(items.getItem(3)->at("qtype"), "secondhand");
    EXPECT_EQ(items.getItem(12)->at("qtype"), "quiver");
    EXPECT_FALSE(items.getItem(7)->contains("qtype"));
    EXPECT_EQ(items.getItem(8), nullptr);
    // Ids may come as numbers or as text, even "7.0". Comparing the pointers proves that both
    // forms reach the same record and not a copy.
    EXPECT_EQ(items.getItem("7.0"), items.getItem(7));

    // The tag index holds normalised names: lower case, spaces turned into underscores,
    // apostrophes dropped. The raw tag therefore finds nothing.
    EXPECT_EQ(items.getItemByTag("iron_sword"), items.getItem(7));
    EXPECT_EQ(items.getItemByTag("bows_end"), items.getItem(3));
    EXPECT_EQ(items.getItemByTag("Iron Sword"), nullptr);

    auto crafters = kv::buildCraftersList(items);
    // Must hold before the indexing below, which goes up to crafters[8].
    ASSERT_EQ(crafters.size(), 9u);
    EXPECT_EQ(crafters[0].tag, "druid");
    EXPECT_EQ(crafters[1].items, std::vector<int>{7}); // 900 has no recipe
    EXPECT_EQ(crafters[3].items, std::vector<int>{3});
    EXPECT_EQ(crafters[0].items, crafters[7].items);     // druid and enchanter share the potions
    EXPECT_TRUE(crafters[8].items.empty());
    EXPECT_TRUE(crafters[8].merge && crafters[8].value);
}

TEST(Catalogues, ItemTagsAreLookedUpByTheLanguageNameIds)
{
    auto mats = kv::buildMatsData();
    kv::ItemsData items;
    // "\xC3\x92" is a letter whose second byte is the old code page's apostrophe byte: it must
    // stay whole.
    ASSERT_TRUE(items.load(R"({
        "1": {"tag": "\u00d2 Knight's #1/2 Axe-Head", "rtype": "axe", "mats": {"iron": 1}},
        "2": {"tag": "Bow`s \u00e9clat", "rtype": "bow", "mats": {"pine": 1}}
    })", mats));
    // The round trip that matters: the id the language code makes from a tag has to find the item
    // that carries the tag.
    for (const char* id : {"1", "2"}) {
        std::string tag = items.getItem(id)->at("tag");
        EXPECT_EQ(items.getItemByTag(kv::get_name_id(tag)), items.getItem(id)) << tag;
    }
    // "#" and "/" vanish, so "#1/2" becomes "12", while the hyphen becomes an underscore. The
    // accented capital keeps its case; only the plain letters are lowered.
    EXPECT_EQ(items.getItemByTag("\xC3\x92_knights_12_axe_head"), items.getItem(1));
    // The literal is split because a hex escape takes in as many hex digits as follow, and the "c"
    // of "clat" is one.
    EXPECT_EQ(items.getItemByTag("bows_\xC3\xA9" "clat"), items.getItem(2));
    EXPECT_EQ(items.getItemByTag("\xC3_knights_12_axe_head"), nullptr) << "a letter cut in half";
    EXPECT_EQ(items.getItemByTag("nothing"), nullptr);
}

TEST(Catalogues, PotionCostFollowsTheFormula)
{
    // lotus: kind 1 level 1 -> S = 10, floor(8 / 5) * 5 = 5.
    auto mats = kv::buildMatsData();
    EXPECT_EQ(kv::ItemsData::costOf(json{{"lotus", 1}}, mats), 5);
    // By the formula above, 200 comes from a sum S of at least 250 and below 256.25, since 0.8 * S
    // is rounded down to a multiple of 5.
    EXPECT_EQ(kv::ItemsData::costOf(json{{"mithril", 3}, {"silk", 1}}, mats), 200);
    // An unknown material adds nothing instead of failing the load.
    EXPECT_EQ(kv::ItemsData::costOf(json{{"gold", 3}}, mats), 0);
}

TEST(Catalogues, UnitWeaponsAreSplitIntoLists)
{
    kv::UnitsData units;
    // An empty string and a missing field both end as an empty array, so code that walks the
    // weapons needs no check for either.
    ASSERT_TRUE(units.load(R"({"a": {"weapons": "sword,axe"}, "b": {"weapons": "bow"},
                               "c": {"weapons": ""}, "d": {"hp": 5}})"));
    EXPECT_EQ(units.get("a")->at("weapons"), json({"sword", "axe"}));
    EXPECT_EQ(units.get("b")->at("weapons"), json({"bow"}));
    EXPECT_EQ(units.get("c")->at("weapons"), json::array());
    EXPECT_EQ(units.get("d")->at("weapons"), json::array());
    // A root that is not an object fails the load and also drops the four records read before; a
    // failed reload leaves the catalogue empty, not stale.
    EXPECT_FALSE(units.load("[1,2]"));
    EXPECT_TRUE(units.records.empty());
}

TEST(Catalogues, ExperienceCurveAndQualityColours)
{
    const std::pair<double, double> xp[] = {{1, 5}, {2, 20}, {3, 41}, {4, 67}, {5, 95}, {10, 265}, {20, 694}};
    for (auto [lvl, want] : xp) EXPECT_EQ(kv::getXpMaxByLvl(lvl), want) << lvl;
    // Level 0 gives the same value as level 1.
    EXPECT_EQ(kv::getXpMaxByLvl(0), 5);

    kv::QualityLib q;
    EXPECT_DOUBLE_EQ(q.get(0).r, 0.5);
    // Channels are fractions of 1, so a byte of 249 is stored as 249 / 255.
    EXPECT_DOUBLE_EQ(q.get(2).b, 249.0 / 255);
    EXPECT_DOUBLE_EQ(q.get(5).g, 86.0 / 255);
    EXPECT_DOUBLE_EQ(q.get(9).r, 1.0);
}

// Unlike the tests above, which feed small inline records, this one starts the game and looks at
// the catalogues it holds afterwards.
class CatalogueLoad : public kvtest::GameFixture {};

TEST_F(CatalogueLoad, TheGameReadsItsResourceCatalogues)
{
    auto& g = startGame();
    EXPECT_FALSE(g.unitsData.records.empty());
    ASSERT_NE(g.itemsData.getItem(kv::potionItemId), nullptr);
    // Every item a crafter lists is in the catalogue, has a recipe and costs a multiple of 5.
    for (const auto& kind : g.kavor.craftersList) {
        for (int id : kind.items) {
            const json* rec = g.itemsData.getItem(id);
            // getItem returns null for an unknown id, so the test has to stop here before rec is
            // dereferenced.
            ASSERT_NE(rec, nullptr) << id;
            EXPECT_FALSE(rec->at("mats").empty());
            EXPECT_EQ(rec->at("cost").get<long long>() % 5, 0);
        }
    }
    EXPECT_EQ(g.heroes.at("empire")[1], "succubus");
    EXPECT_FALSE(consoleHas("is missing"));
}

} // namespace
