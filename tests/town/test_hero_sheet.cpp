// The hero sheet, the equip window and the consume perks: the rules on their own, then played
// through taps from the barrack, with screenshots of a fully equipped hero and of the consume
// overlay.
#include "app/HeadlessRunner.h"
#include "battles/objUnit.h"
#include "core/EquipRules.h"
#include "core/mainEquip.h"
#include "town/ConsumeRules.h"
#include "town/HeroStats.h"
#include "town/HeroTestHelpers.h"
#include "town/scrDress.h"
#include "town/scrInventory.h"

#include <algorithm>
#include <cmath>

using namespace kv;
namespace fs = std::filesystem;

namespace {

// ---- Rules ------------------------------------------------------------------------------------------

TEST(EquipRules, OrderMarksAndOneRowPerStack)
{
    // A catalogue of six items stands in for the game's own, so the tiers behind the expected
    // order are visible here. The rows hold pointers to items and catalogue entries, so inv, hero
    // and items must outlive them.
    ItemsData items;
    items.load(R"({"7": {"tag": "Axe", "rtype": "axe", "lvl": 1, "utype": 1, "mats": {}},
                   "33": {"tag": "Sword", "rtype": "sword", "lvl": 3, "utype": 1, "mats": {}},
                   "16": {"tag": "Bow", "rtype": "bow", "lvl": 4, "utype": 1, "mats": {}},
                   "20": {"tag": "Crossbow", "rtype": "crossbow", "lvl": 5, "utype": 1, "mats": {}},
                   "67": {"tag": "Shield", "rtype": "shield", "lvl": 1, "utype": 5, "mats": {}},
                   "90": {"tag": "Ring", "rtype": "ring", "lvl": 1, "utype": 5, "mats": {}}})",
               buildMatsData());
    // The three lists grade a weapon: axe is usable and favourite, sword usable, crossbow extra.
    // Bow is in none of them and so counts as wrong.
    const json unit = {{"weapons", {"sword", "axe"}}, {"fweapons", {"axe"}}, {"eweapons", {"crossbow"}}};
    json inv = json::parse(R"([{"uid":33,"quality":1},{"uid":16,"quality":2},{"uid":7,"quality":1},
                               {"uid":33,"quality":1},{"uid":33,"quality":1},{"uid":33,"quality":3},
                               {"uid":20,"quality":1},{"uid":90,"quality":1}])");
    json hero = {{"uid", "x"}, {"slots", json::array()}};
    // Eight items give five rows: the three swords of quality 1 share one, the sword of quality 3
    // has its own, and the ring does not belong in slot 1.
    auto rows = equipRows(inv, hero, 1, items, &unit);
    std::vector<std::string> got;
    for (const auto& r : rows)
        got.push_back(js::text(*r.cat, "tag") + js::numberText(js::num(*r.item, "quality")) + (r.favourite ? "+" : "") +
                      (r.wrong ? "!" : ""));
    // Favourite axe (10 111), swords (133, 131), then the extra kind and the wrong bow by tier.
    EXPECT_EQ(got, (std::vector<std::string>{"Axe1+", "Sword3", "Sword1", "Crossbow1", "Bow2!"}));
    // The key adds 10 000 for a favourite, 100 for a usable kind, ten per lvl and the quality. The
    // axe gives 10 000 + 100 + 10 + 1 and the sword 100 + 30 + 1 = 131, so quality decides only
    // between items of equal standing and tier.
    EXPECT_EQ(equipSortKey(inv[2], *items.getItem(7), &unit, 1), 10111);
    EXPECT_EQ(equipSortKey(inv[0], *items.getItem(33), &unit, 1), 131);

    // Slots 5 and 6 list the same class; a worn shield makes a bow in the weapon slot clash,
    // unless the slot's own item is of that kind.
    EXPECT_EQ(slotClass(5), 5);
    EXPECT_EQ(slotClass(6), 5);
    // The shield goes into slot 6, not 5, to show that a clash is found in either slot of the
    // class. The slots array starts empty, so setSlot has to extend it.
    setSlot(hero, 6, json{{"uid", 67}, {"quality", 1}});
    auto weapon = equipRows(inv, hero, 1, items, &unit);
    auto bow = std::find_if(weapon.begin(), weapon.end(), [](const EquipRow& r) { return js::num(*r.item, "uid") == 16; });
    ASSERT_NE(bow, weapon.end());
    EXPECT_EQ(bow->clash, "secondhand");
    auto ring = equipRows(inv, hero, 6, items, &unit);
    ASSERT_EQ(ring.size(), 2u);
    // The worn item is listed first and marked as current, although it is not in the inventory.
    EXPECT_TRUE(ring[0].current);
    EXPECT_EQ(js::num(*ring[0].item, "uid"), 67);
    EXPECT_EQ(ring[1].clash, "");
}

// Checks how an item's properties turn into perks. Quality 3 raises dmg 10 to 15 and armor 4 to 6,
// a factor of 1.5, while quality 1 leaves values alone. hp is renamed hpmax, holy passes without a
// number, and a zero value is dropped, which can leave no candidates.
TEST(ConsumeRules, CandidatesPricesAndTheCap)
{
    struct Case {
        const char* prms;
        double quality;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"dmg:10,armor:4", 3, {"armor:6", "dmg:15"}},
        {"reload:5", 1, {"reload:5"}},
        {"hp:20", 1, {"hpmax:20"}},
        {"holy,dmg:0", 2, {"holy"}},
        {"dmg:0", 4, {}},
    };
    for (const auto& c : cases) {
        auto got = consumeCandidates(json(c.prms), c.quality);
        // Sorted before comparing, so the test does not fix the order in which the candidates are
        // returned.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.want) << c.prms;
    }
    json h = {{"uid", "dwarrior"}};
    std::vector<double> prices;
    // The price is read before each perk is added and is the square of the perks held: 0, 1, 4, 9.
    // The cap of three keeps the fifth price at 9, and each perk beyond it pushes out the oldest,
    // leaving the last three.
    for (int i = 0; i < 5; ++i) {
        prices.push_back(consumePrice(h));
        addDwarriorPerk(h, "dmg:" + std::to_string(i + 1));
    }
    EXPECT_EQ(prices, (std::vector<double>{0, 1, 4, 9, 9}));
    EXPECT_EQ(h["addons"], json::parse(R"(["dmg:3","dmg:4","dmg:5"])"));
}

// The eater gains the square root of the target's experience, 100 + 7 for 49, and the target's
// perk. The target is stripped of its items and marked dead but is not removed here.
TEST(ConsumeRules, TheBlackMagesMeal)
{
    json mage = {{"xp", 100}, {"addons", {"armor:3"}}};
    json target = json::parse(R"({"xp":49,"addon":"dmg:10","party":"red",
        "slots":[{"uid":31,"quality":3,"value":140},null,{"uid":67,"quality":1,"value":100}]})");
    std::vector<json> given;
    consumeHero(mage, target, [&](const json& item) { given.push_back(item); });
    EXPECT_EQ(mage["xp"], 107);
    EXPECT_EQ(mage["addons"], json::parse(R"(["armor:3","dmg:10"])"));
    // Two items from three slots: the empty one is skipped and not handed over as null.
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[0]["value"], 140); // paid upgrades stay with the item
    EXPECT_EQ(given[0]["quality"], 3);
    // The worn items are replaced by null instead of being erased, so the array keeps its length
    // and the slot numbers stay valid.
    EXPECT_EQ(target["slots"], json::parse("[null, null, null]"));
    EXPECT_EQ(target["dead"], true);
    EXPECT_FALSE(target.contains("party"));
    json plain = {{"xp", 16}};
    json noPerk = {{"xp", 16}};
    // The target wears nothing, so there is no item to pass to the missing callback. Without a
    // perk to take, the eater does not even get an empty addons list; its experience still grows
    // by the root of 16.
    consumeHero(plain, noPerk, nullptr);
    EXPECT_EQ(plain["xp"], 20);
    EXPECT_FALSE(plain.contains("addons"));
}

TEST(ConsumeRules, TheWeaponHintPutsFavouritesFirst)
{
    const json unit = {{"weapons", {"sword", "axe"}}, {"eweapons", {"bow"}}, {"fweapons", {"axe", "bow"}}};
    // The translator answers "?" for sword, and the hint then shows the raw key, as the expected
    // text has it.
    auto tr = [](const std::string& k) { return k == "axe" ? std::string("Axe") : k == "bow" ? "Bow" : "?"; };
    EXPECT_EQ(weaponHint(&unit, tr), "Axe \u2764, Bow \u2764, sword");
    const json repeat = {{"weapons", {"sword", "spear"}}, {"eweapons", {"sword"}}};
    // A kind named in both lists appears once, at its later place: sword comes after spear
    // although weapons lists it first.
    EXPECT_EQ(weaponHint(&repeat, tr), "spear, sword");
}

// ---- Played ----------------------------------------------------------------------------------------

class Sheet : public kvtest::HeroesFixture {
protected:
    ScrDress& sheet() { return *game().scrDress; }
    MainEquip& equip() { return *game().equip; }
    // Goes through the barrack, opening it only if it is not already shown. The hero must exist,
    // because the result of heroNamed() is used without a check.
    void openSheetOf(const std::string& nick)
    {
        if (!game().roosmc->isVisible()) tapLink("bot_barrack");
        auto row = game().scrBarrack->getMCbyObj(*heroNamed(nick));
        ASSERT_TRUE(row);
        tapObj(find(row, "avatar"), nick + "'s portrait");
        ASSERT_TRUE(game().dressmc->isVisible());
    }
    // Collects inventory rows and the worn item's row together in drawing order, so index 0 is the
    // worn item whenever the slot is filled.
    std::vector<std::shared_ptr<Group>> rows_(MainEquip& e)
    {
        std::vector<std::shared_ptr<Group>> out;
        for (size_t i = 0; i < e.list()->group->numChildren(); ++i)
            if (auto g = std::dynamic_pointer_cast<Group>(e.list()->group->child(i));
                g && (g->name == "item" || g->name == "current"))
                out.push_back(g);
        return out;
    }
    // Returns the first non-empty text in the cell of that key, or an empty string if the sheet
    // has no such cell; callers must check before turning it into a number.
    std::string statValue(const std::string& key)
    {
        auto cell = std::dynamic_pointer_cast<Group>(find(sheet().content(), "stat:" + key));
        if (!cell) return "";
        for (size_t i = 0; i < cell->numChildren(); ++i)
            if (auto t = textOf(cell->child(i)); !t.empty()) return t;
        return "";
    }
};

// Carries one hero through three states of the weapon slot: filled, swapped and emptied. The
// number of items in the inventory and the slot together stays at three, which the final read of
// the save confirms.
TEST_F(Sheet, EquipSwapAndUnequipThroughTaps)
{
    writeHeroesSave(json::array({heroRec("warrior", "Ash", 1, {{"addon", "block:10"}})}),
                    {{"items", json::parse(R"([{"uid":32,"quality":1,"value":100},{"uid":31,"quality":2,"value":120},
                                                 {"uid":74,"quality":1,"value":100}])")}});
    Game& g = startPlaying();
    openSheetOf("Ash");
    const std::string before = statValue("dmg");
    ASSERT_FALSE(before.empty());
    // The weapon slot: two swords, the better first.
    tapObj(sheet().slotGroup(1), "slot 1");
    ASSERT_TRUE(g.equipmc->isVisible());
    EXPECT_FALSE(g.dressmc->isVisible());
    auto rows = rows_(equip());
    // Item 74 is missing because it does not fit this slot. Of the two swords, 32 at quality 1
    // stands ahead of 31 at quality 2, as the tier weighs more than the quality.
    ASSERT_EQ(rows.size(), 2u);
    tapObj(rows[0], "the first sword");
    EXPECT_TRUE(g.dressmc->isVisible());
    EXPECT_FALSE(g.equipmc->isVisible());
    const json* worn = slotItem(*heroNamed("Ash"), 1);
    ASSERT_TRUE(worn);
    EXPECT_EQ((*worn)["uid"], 32);
    EXPECT_EQ(g.login["items"].size(), 2u);
    // The sword's 12 and the favourite-weapon bonus of 10.
    EXPECT_EQ(std::stod(statValue("dmg")), std::stod(before) + 12 + 10);
    // Swap: the worn sword goes to the end of the inventory.
    tapObj(sheet().slotGroup(1), "slot 1");
    // The window was opened again, so the rows are fetched again; those held from the first visit
    // belong to the earlier list.
    rows = rows_(equip());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->name, "current");
    tapObj(rows[1], "the other sword");
    // The value of 120 travels with the item, so the swap moves the whole record and not just its
    // uid.
    EXPECT_EQ((*slotItem(*heroNamed("Ash"), 1))["value"], 120);
    EXPECT_EQ(g.login["items"].back()["uid"], 32);
    // Unequip: the current row.
    tapObj(sheet().slotGroup(1), "slot 1");
    tapObj(rows_(equip())[0], "the worn sword");
    EXPECT_FALSE(slotItem(*heroNamed("Ash"), 1));
    EXPECT_EQ(g.login["items"].back()["uid"], 31);
    // The text is compared with the one read at the start, so a bonus left behind by either sword
    // would show.
    EXPECT_EQ(statValue("dmg"), before);
    frames(1);
    EXPECT_EQ(readSave()["items"].size(), 3u);
}

TEST_F(Sheet, ASecondHandItemIsStrippedOnlyForAWeaponTheHeroCanUse)
{
    // Bows are the elf's weapon and the warrior's wrong one; both wear a shield of the same kind.
    const json shield = json::parse(R"([null,null,null,null,{"uid":67,"quality":1,"value":100}])");
    // Slots are numbered from 1, so the four nulls put the shield in slot 5. One bow is offered to
    // both heroes, first to the one who cannot use it.
    writeHeroesSave(json::array({heroRec("highelf", "Bree", 2, {{"slots", shield}}), heroRec("warrior", "Ash", 1, {{"slots", shield}})}),
                    {{"items", json::parse(R"([{"uid":16,"quality":1,"value":100}])")}});
    Game& g = startPlaying();
    openSheetOf("Ash");
    tapObj(sheet().slotGroup(1), "slot 1");
    auto rows = rows_(equip());
    ASSERT_EQ(rows.size(), 1u);
    tapObj(rows[0], "the bow");
    EXPECT_TRUE(g.equipmc->isVisible()); // refused: the window stays
    EXPECT_TRUE(slotItem(*heroNamed("Ash"), 5));
    EXPECT_FALSE(slotItem(*heroNamed("Ash"), 1));
    // The refusal leaves everything as it was: bow in the inventory, shield on the hero, weapon
    // slot empty. The same bow is therefore there for Bree.
    EXPECT_EQ(g.login["items"].size(), 1u);
    tapObj(g.equipmc->xtxt, "the close button");
    EXPECT_TRUE(g.dressmc->isVisible());

    openSheetOf("Bree");
    tapObj(sheet().slotGroup(1), "slot 1");
    rows = rows_(equip());
    ASSERT_EQ(rows.size(), 1u);
    tapObj(rows[0], "the bow");
    EXPECT_FALSE(g.equipmc->isVisible());
    ASSERT_TRUE(slotItem(*heroNamed("Bree"), 1));
    EXPECT_EQ((*slotItem(*heroNamed("Bree"), 1))["uid"], 16);
    EXPECT_FALSE(slotItem(*heroNamed("Bree"), 5));
    // The bow left the inventory and the shield entered it, so the count is 1 again and the uid
    // has to be checked as well.
    ASSERT_EQ(g.login["items"].size(), 1u);
    EXPECT_EQ(g.login["items"][0]["uid"], 67); // the shield, back at the end
    // A slot nothing fits says so.
    tapObj(sheet().slotGroup(2), "slot 2");
    EXPECT_TRUE(rows_(equip()).empty());
    EXPECT_EQ(textOf(find(equip().list()->group, "nothing")), g.get_txt("nothing_to_wear"));
}

TEST_F(Sheet, SlotBadgesTheWeaponHintAndRename)
{
    writeHeroesSave(json::array({heroRec("warrior", "Ash", 1)}),
                    {{"items", json::parse(R"([{"uid":124,"quality":1},{"uid":67,"quality":1},{"uid":31,"quality":1}])")}});
    Game& g = startPlaying();
    openSheetOf("Ash");
    // Slots 5 and 6 take the same class of item, so a fitting item marks both of them. Nothing in
    // the inventory fits slot 2, and it stays unmarked.
    EXPECT_TRUE(find(sheet().slotGroup(5), "badge"));
    EXPECT_TRUE(find(sheet().slotGroup(6), "badge"));
    EXPECT_TRUE(find(sheet().slotGroup(1), "badge"));
    EXPECT_FALSE(find(sheet().slotGroup(2), "badge"));
    auto slot1 = findBtn(g, sheet().slotGroup(1).get());
    ASSERT_TRUE(slot1);
    // rfind with position 0 is a test of the beginning: the hint must start with the favourite
    // weapon, whatever follows it.
    EXPECT_EQ(slot1->hint.rfind(g.get_name("sword") + " \u2764", 0), 0u) << slot1->hint;
    // Rename to nothing at all: the empty name is stored.
    tapObj(sheet().nameText(), "the name");
    ASSERT_TRUE(g.dressmc->nativetxt);
    g.dressmc->nativetxt->setText("");
    // Enter ends the editing, and until then the text lives in the input field alone; the frames
    // after it let the key be handled.
    g.input().push(KeyEvent{KeyPhase::down, "enter", false});
    frames(2);
    ASSERT_EQ(rooster().size(), 1u);
    EXPECT_EQ(rooster()[0]["nick"], "");
    // A name with markup and broken bytes is drawn as it is, safely.
    rooster()[0]["nick"] = std::string("%r%Bad\xff\xfe") + std::string(80, 'x');
    sheet().refreshEx(rooster()[0]);
    const std::string shown = sheet().nameText()->text();
    // The two invalid bytes become one question mark each, and the markup is printed as plain
    // characters. The stored name has 88 bytes, so the limit of 40 below shows that it was cut.
    EXPECT_EQ(shown.rfind("%r%Bad??", 0), 0u);
    EXPECT_LE(shown.size(), 40u);
}

// With three perks held the price is 3 x 3 = 9, exactly the diamonds in the save. One successful
// meal empties the purse, which sets up the refusal at the end.
TEST_F(Sheet, TheDwarriorPaysOnlyForAPerk)
{
    writeHeroesSave(json::array({heroRec("dwarrior", "Thrum", 1, {{"addons", {"dmg:1", "dmg:2", "dmg:3"}}})}),
                    {{"diamonds", 9},
                     {"items", json::parse(R"([{"uid":57,"quality":1},{"uid":32,"quality":3}])")}});
    Game& g = startPlaying();
    // The item picker's row of a catalogue id.
    auto pick = [&](int id) {
        ASSERT_TRUE(g.itempickermc->isVisible());
        auto& list = g.scrItemPicker->list();
        for (const auto& key : list.order())
            if (const auto* r = list.row(key); r && js::num(r->record, "uid") == id) {
                tapObj(r->view, "the item");
                return;
            }
        FAIL() << "no row for item " << id;
    };
    // An item without properties: a toast, no charge, the item stays.
    openSheetOf("Thrum");
    // Removes the properties from the running game's catalogue, not from the item, so item 57
    // yields no perk candidates while still being offered in the picker.
    g.itemsData.records["57"].erase("prms");
    tapLink("consume");
    pick(57);
    EXPECT_EQ(g.getMat("diamonds"), 9);
    EXPECT_EQ(g.login["items"].size(), 2u);
    // A sword: the fourth perk replaces the oldest for 9 diamonds.
    if (!g.dressmc->isVisible()) openSheetOf("Thrum");
    tapLink("consume");
    pick(32);
    EXPECT_EQ(g.getMat("diamonds"), 0);
    EXPECT_EQ(g.login["items"].size(), 1u);
    const json& addons = (*heroNamed("Thrum"))["addons"];
    ASSERT_EQ(addons.size(), 3u);
    EXPECT_EQ(addons[0], "dmg:2");
    // The sword gives dmg 12 at quality 1, and quality 3 raises it by half to 18. It is added at
    // the end, after dmg:2 and dmg:3.
    EXPECT_EQ(addons[2], "dmg:18");
    // Without the price in hand the picker does not open.
    if (!g.dressmc->isVisible()) openSheetOf("Thrum");
    tapLink("consume");
    EXPECT_FALSE(g.itempickermc->isVisible());
}

TEST_F(Sheet, TheBlackMageConsumesAHeroThroughItsOverlay)
{
    // Each hero but Ash fails for a different reason, so the single row below checks several
    // filters at once. Ash's sword carries a raised value to show that it survives the meal.
    writeHeroesSave(json::array({heroRec("mag_black", "Morr", 3, {{"lvl", 5}, {"xp", 100}, {"addons", {"armor:5"}}}),
                                 heroRec("warrior", "Ash", 2, {{"lvl", 2}, {"xp", 36}, {"addon", "block:10"},
                                                               {"slots", json::parse(R"([{"uid":31,"quality":3,"value":130}])")}}),
                                 heroRec("highelf", "Bree", 1, {{"addon", "armor:5"}}),
                                 heroRec("gnom", "Cid", 0, {{"act", "quest"}})}));
    Game& g = startPlaying();
    openSheetOf("Morr");
    tapLink("consume");
    ASSERT_TRUE(g.heropickermc->isVisible());
    auto listed = rows(g.heroPicker->list(), "hero");
    ASSERT_EQ(listed.size(), 1u); // not Morr, not Bree (same perk), not Cid (on a quest)
    tapObj(listed[0], "Ash's row");
    auto overlay = sheet().consumeOverlay();
    ASSERT_TRUE(overlay);
    // The overlay registers itself as the current window; the entry must be empty again once it
    // has closed.
    EXPECT_EQ(g.mainGroup.wnd.lock(), overlay);
    tapLink("consume_ok");
    // Ash is gone from the rooster as soon as the meal is confirmed, before the animation has
    // played. Morr is looked up afresh after this, since removing a record can move the others.
    EXPECT_FALSE(heroNamed("Ash"));
    json* morr = heroNamed("Morr");
    ASSERT_TRUE(morr);
    EXPECT_EQ((*morr)["addons"].back(), "block:10");
    EXPECT_EQ(g.login["items"].front()["value"], 130);
    EXPECT_EQ(g.login["items"].front()["quality"], 3);
    // The meal plays out, then the overlay closes by itself.
    frames(60 * 4);
    EXPECT_FALSE(sheet().consumeOverlay());
    EXPECT_FALSE(g.mainGroup.wnd.lock());
    EXPECT_EQ((*heroNamed("Morr"))["xp"], 106); // 100 and the root of 36
}

// The overlay's heroes are animated unit actors; the meal plays the target's death, then its
// soul fades in, walks into the consumer and fades out before the overlay closes.
TEST_F(Sheet, TheMealIsPlayedByUnitActors)
{
    writeHeroesSave(json::array({heroRec("mag_black", "Morr", 3, {{"lvl", 5}, {"xp", 100}}),
                                 heroRec("warrior", "Ash", 2, {{"xp", 49}, {"addon", "block:10"}})}));
    Game& g = startPlaying();
    const double s = g.layout.scale;
    openSheetOf("Morr");
    tapLink("consume");
    auto listed = rows(g.heroPicker->list(), "hero");
    ASSERT_EQ(listed.size(), 1u);
    tapObj(listed[0], "Ash's row");
    frames(1);
    // These plain pointers are good only while the overlay is open. After it has closed the test
    // asks the sheet again and does not touch them.
    objUnit* me = sheet().consumerActor();
    objUnit* it = sheet().targetActor();
    ASSERT_TRUE(me && it);
    EXPECT_FALSE(sheet().soulActor());
    struct Want {
        objUnit* unit;
        const char* type;
        double x, y;
    };
    // Positions are given before scaling and compared after it: the consumer at -50, -20 and the
    // target at 50, 20, both times the layout's scale, with the sprites drawn at twice that scale.
    for (const Want& w : {Want{me, "mag_black", -50, -20}, Want{it, "warrior", 50, 20}}) {
        SCOPED_TRACE(w.type);
        EXPECT_EQ(w.unit->_type, w.type);
        EXPECT_EQ(w.unit->gid, 2);
        ASSERT_TRUE(w.unit->_sprite_mc);
        // Climbs from the actor through its parents until it meets the overlay; running out of
        // parents gives null, which means the actor was placed elsewhere.
        auto up = w.unit->group()->parent();
        while (up && up != sheet().consumeOverlay()) up = up->parent();
        EXPECT_TRUE(up) << "the actor stands in the overlay";
        EXPECT_DOUBLE_EQ(w.unit->group()->x, w.x * s);
        EXPECT_DOUBLE_EQ(w.unit->group()->y, w.y * s);
        EXPECT_DOUBLE_EQ(w.unit->group()->xScale, 2 * s);
        EXPECT_EQ(w.unit->_act.value_or(""), "idle");
        EXPECT_TRUE(w.unit->spritePlaying());
    }
    // They face each other: the consumer down and right, the target up and left.
    EXPECT_EQ(me->_dir, objUnit::sideName(6));
    EXPECT_EQ(it->_dir, objUnit::sideName(2));

    tapLink("consume_ok");
    ASSERT_TRUE(sheet().consumeOverlay());
    EXPECT_EQ(it->_act.value_or(""), "death");
    objUnit* soul = sheet().soulActor();
    ASSERT_TRUE(soul);
    EXPECT_EQ(soul->_type, "magic_camouflage");
    ASSERT_TRUE(soul->_sprite_mc);
    // The soul exists from the moment of confirmation but is invisible, standing exactly where the
    // target died.
    EXPECT_DOUBLE_EQ(soul->group()->x, it->group()->x);
    EXPECT_DOUBLE_EQ(soul->group()->y, it->group()->y);
    EXPECT_DOUBLE_EQ(soul->group()->alpha, 0);
    // The second argument is the length of a frame in milliseconds, so the times add up: 500 here,
    // 1100 when the soul is solid and walking, 1400 on its way, 2800 at rest and 3600 when the
    // overlay is closed.
    frames(1, 500); // the wait before it shows
    EXPECT_LT(soul->group()->alpha, 0.2);
    frames(2, 300); // faded in
    EXPECT_DOUBLE_EQ(soul->group()->alpha, 1);
    EXPECT_EQ(soul->_act.value_or(""), "go");
    frames(1, 300); // on its way
    // Between the two actors: left of the target and still right of the consumer, which stands at
    // the smaller x.
    EXPECT_LT(soul->group()->x, it->group()->x);
    EXPECT_GT(soul->group()->x, me->group()->x);
    frames(7, 200); // arrived, resting, fading
    EXPECT_DOUBLE_EQ(soul->group()->x, me->group()->x);
    EXPECT_DOUBLE_EQ(soul->group()->y, me->group()->y);
    EXPECT_EQ(soul->_act.value_or(""), "idle");
    frames(4, 200);
    EXPECT_FALSE(sheet().consumeOverlay());
    EXPECT_FALSE(sheet().soulActor());
    EXPECT_FALSE(g.mainGroup.wnd.lock());
}

TEST_F(Sheet, ScreenshotsOfAFullyEquippedHeroAndOfTheOverlay)
{
    kvtest::TempDir tmp;
    const fs::path dir = kvtest::shotDir(tmp);
    // The tuple is unpacked into names that the shot lambda below captures by reference, which
    // C++20 permits for structured bindings.
    for (auto [target, w, h, tag] : {std::tuple{"linux", 1280, 720, "1280x720"}, std::tuple{"android", 720, 1280, "720x1280"}}) {
        SCOPED_TRACE(tag);
        // All six slots are filled and two perks given, so that the sheet is drawn at its fullest.
        // Ash is there to be the one hero the picker can offer.
        writeHeroesSave(
            json::array({heroRec("mag_black", "Morr", 3, {{"lvl", 4}, {"xp", 70}, {"sparring", 2}, {"casting", 3},
                                                         {"addons", {"armor:5", "dmg:4"}},
                                                         {"slots", json::parse(R"([{"uid":57,"quality":2},{"uid":105,"quality":1},
                                                                                   {"uid":73,"quality":3},{"uid":21,"quality":1},
                                                                                   {"uid":124,"quality":4},{"uid":67,"quality":2}])")}}),
                         heroRec("warrior", "Ash", 2, {{"xp", 49}})}),
            {{"items", json::parse(R"([{"uid":31,"quality":1}])")}});
        Game& g = startPlaying(target, w, h);
        openSheetOf("Morr");
        frames(3);
        HeadlessRunner runner(g, w, h);
        auto shot = [&](const std::string& name) {
            const fs::path file = dir / (name + "_" + tag + ".png");
            ASSERT_TRUE(runner.screenshot(file.string())) << runner.error();
            EXPECT_EQ(kvtest::pngSize(file), (std::pair<int, int>{w, h}));
        };
        shot("hero_sheet");
        tapLink("consume");
        auto listed = rows(g.heroPicker->list(), "hero");
        ASSERT_EQ(listed.size(), 1u);
        tapObj(listed[0], "Ash's row");
        frames(3);
        shot("consume_overlay");
        // Half way: the target lies dead and its soul walks into the consumer.
        tapLink("consume_ok");
        // Six frames of 300 make 1800 milliseconds, after the soul has started to walk and well
        // before the overlay closes; the check that it exists guards the picture against a change
        // in timing.
        frames(6, 300);
        ASSERT_TRUE(sheet().soulActor());
        shot("consume_meal");
    }
}

} // namespace
