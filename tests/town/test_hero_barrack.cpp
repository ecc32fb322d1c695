// The barrack and the tavern played through taps: the first hires of a fresh game, the overpay of
// the third, sorting, potions, the forced level-up, the tavern's cycle and redraws, the hero
// picker, and screenshots of the three windows in both orientations.
#include "app/HeadlessRunner.h"
#include "core/Catalogues.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "toolkit/injectScrGUI.h"
#include "town/HeroStats.h"
#include "town/HeroTestHelpers.h"
#include "town/TavernRules.h"

#include <algorithm>

using namespace kv;
namespace fs = std::filesystem;

namespace {

// Both accessors go through game() on each call, so after a restart they reach the new game's
// windows; a reference kept from before the restart does not.
class Barrack : public kvtest::HeroesFixture {
protected:
    ScrBarrack& barrack() { return *game().scrBarrack; }
    ScrMercs& tavern() { return *game().scrMercs; }
    // The tavern's offer row of a type hireable for money other than the one given.
    std::shared_ptr<Group> moneyOffer(size_t skip = 99)
    {
        // Row i is paired with list[i], which holds only while the window draws its offers in list
        // order; the loop stops at the shorter of the two. The default skip of 99 lies beyond the
        // six offers and so excludes none. The result is null when no offer qualifies.
        auto offers = rows(tavern().list(), "offer");
        const json& list = game().login["tavern"]["list"];
        for (size_t i = 0; i < offers.size() && i < list.size(); ++i)
            if (i != skip && isHireable(game().login, list[i]["uid"])) return offers[i];
        return nullptr;
    }
    // A failed ASSERT_TRUE leaves this helper but not the test that called it, so the test runs on
    // to its own checks of the rooster.
    void confirmHire()
    {
        ASSERT_TRUE(game().confirmationmc->isVisible());
        tapLink("confirm_hire");
    }
    // Reads the names in the order of the rooster records themselves, not of the drawn rows, so a
    // comparison with it shows whether sorting rearranged the saved array.
    std::vector<std::string> nicks()
    {
        std::vector<std::string> n;
        for (auto& h : rooster()) n.push_back(h["nick"]);
        return n;
    }
};

// Follows one purse through three hires: 400 money after the first, 300 after the second, then a
// price the purse cannot cover. The state after each hire is the start of the next, so the steps
// cannot be reordered.
TEST_F(Barrack, AFreshGameHiresThreeHeroesTheLastWithDiamonds)
{
    Game& g = startPlaying();
    tutorialOff();
    achievementsEarned();
    tapLink("bot_barrack");
    ASSERT_TRUE(g.roosmc->isVisible());
    // The links table holds weak references, so lock() gives null once the linked object is gone.
    // Here it shows that the hire row stands in the list even with no hero rows beside it.
    auto hireRow = g.links["barrak_hire"].lock();
    ASSERT_TRUE(hireRow);
    EXPECT_EQ(rows(barrack().list(), "hero").size(), 0u);

    tapLink("barrak_hire");
    ASSERT_TRUE(g.mercsmc->isVisible());
    // Opening the tavern hides the barrack instead of covering it; the checks after the hire rely
    // on the barrack coming back.
    EXPECT_FALSE(g.roosmc->isVisible());
    ASSERT_EQ(rows(tavern().list(), "offer").size(), 6u);
    EXPECT_EQ(rows(tavern().list(), "refresh").size(), 0u); // no redraw before the first hero
    for (const auto& offer : g.login["tavern"]["list"]) EXPECT_TRUE(offer.contains("hair"));

    tapLink("hire_first_hero");
    // Tapping an offer closes the tavern before anything is bought. The hero joins the rooster
    // after the confirmation box is answered, which is why every hire here is a tap followed by
    // confirmHire().
    EXPECT_FALSE(g.mercsmc->isVisible());
    confirmHire();
    ASSERT_EQ(rooster().size(), 1u);
    EXPECT_EQ(g.getMat("money"), 400);
    EXPECT_TRUE(g.roosmc->isVisible()); // the tavern closed and its parent came back
    EXPECT_FALSE(g.mercsmc->isVisible());
    EXPECT_EQ(rooster()[0]["hp"], rooster()[0]["hpmax"]);
    auto heroRows = rows(barrack().list(), "hero");
    ASSERT_EQ(heroRows.size(), 1u);
    EXPECT_EQ(textOf(find(heroRows[0], "titletxt")), rooster()[0]["nick"].get<std::string>());
    // A hero may lack hair if its type is counted in hmissing; count() gives 0 for a type not
    // listed there, and then the hair must be present.
    EXPECT_TRUE(rooster()[0].contains("hair") || g.rows.hmissing.count(rooster()[0]["uid"]));

    // The second for 100, the third for 400 against the 300 left: 8 diamonds for the whole price.
    frames(70); // a second on: the tavern draws again after a hire
    tapLink("barrak_hire");
    ASSERT_EQ(rows(tavern().list(), "refresh").size(), 1u);
    tapRow(moneyOffer(), "a money offer");
    confirmHire();
    EXPECT_EQ(rooster().size(), 2u);
    EXPECT_EQ(g.getMat("money"), 300);
    frames(70);
    tapLink("barrak_hire");
    tapRow(moneyOffer(), "a money offer");
    confirmHire();
    // Confirming with too little money does not hire yet: the rooster stays at two until the
    // overpay box is accepted.
    EXPECT_EQ(rooster().size(), 2u);
    tapLink("overpay_ok");
    frames(2);
    EXPECT_EQ(rooster().size(), 3u);
    EXPECT_EQ(g.getMat("diamonds"), 2);
    // The 300 is left untouched, so the diamonds replace the money price and do not just top it up
    // to 400.
    EXPECT_EQ(g.getMat("money"), 300);
    // The save of that frame holds them.
    frames(1);
    EXPECT_EQ(readSave()["rooster"].size(), 3u);
}

// The records are chosen so that the orders can be worked out by hand. By time the numbers are 30,
// 20, 10 (Cato, Bram, Aria), by level 5, 3, 2 (Aria, Bram, Cato), and by class gnom, highelf,
// warrior (Bram, Aria, Cato).
TEST_F(Barrack, SortingByEachModeThroughTheTitleButton)
{
    writeHeroesSave(json::array({heroRec("warrior", "Cato", 30, {{"lvl", 2}, {"xp", 25}}),
                                 heroRec("highelf", "Aria", 10, {{"lvl", 5}, {"xp", 100}}),
                                 heroRec("gnom", "Bram", 20, {{"lvl", 3}, {"xp", 45}})}));
    Game& g = startPlaying();
    tapLink("bot_barrack");
    EXPECT_EQ(nicks(), (std::vector<std::string>{"Cato", "Bram", "Aria"})); // newest first
    EXPECT_EQ(g.kavor.settings["barracksort"], "time");
    struct Step {
        const char* mode;
        std::vector<std::string> order;
    };
    // Each tap moves one mode on, from time to lvl, class, abc and back to time, so the steps must
    // stay in this order. The lvl and abc orders are the same for these heroes; the check of the
    // stored mode is what tells the two apart.
    for (const auto& step : {Step{"lvl", {"Aria", "Bram", "Cato"}}, Step{"class", {"Bram", "Aria", "Cato"}},
                             Step{"abc", {"Aria", "Bram", "Cato"}}, Step{"time", {"Cato", "Bram", "Aria"}}}) {
        SCOPED_TRACE(step.mode);
        tapObj(g.roosmc->otxt, "sort button");
        EXPECT_EQ(g.kavor.settings["barracksort"], step.mode);
        EXPECT_EQ(nicks(), step.order);
        auto heroRows = rows(barrack().list(), "hero");
        ASSERT_EQ(heroRows.size(), 3u);
        EXPECT_EQ(textOf(find(heroRows[0], "titletxt")), step.order[0]);
    }
    // The mode lives in settings.json, apart from the game save, and is read back from disk here
    // to show that the last tap was written and not just held in memory.
    auto settings = js::parse(readDoc("settings.json").value_or(""));
    ASSERT_TRUE(settings);
    EXPECT_EQ((*settings)["barracksort"], "time");
}

// Two heroes with the same low health differ in what they do: one rests, one is on a quest. The
// potion count after each tap tells a real drink from a tap that does nothing.
TEST_F(Barrack, PotionsHealRestingHeroesOnly)
{
    writeHeroesSave(json::array({heroRec("warrior", "Ash", 2, {{"hp", 1}}),
                                 heroRec("highelf", "Bree", 1, {{"hp", 1}, {"act", "quest"}, {"quest", "Quest 1"}})}),
                    {{"potion", 2}});
    Game& g = startPlaying();
    tapLink("bot_barrack");
    json* ash = heroNamed("Ash");
    // The maximum is taken from the running game, and health is set 50 below it, a gap that one
    // potion closes completely.
    const double hpmax = (*ash)["hpmax"];
    (*ash)["hp"] = hpmax - 50;
    // The record was changed directly, without the window knowing, so the rows are redrawn before
    // the buttons are used.
    g.roosmc->refresh();
    auto heroRows = rows(barrack().list(), "hero");
    ASSERT_EQ(heroRows.size(), 2u);
    // The quest hero's potion button only hides itself.
    auto breeHeal = find(barrack().getMCbyObj(*heroNamed("Bree")), "heal");
    tapObj(breeHeal, "Bree's heal button");
    EXPECT_FALSE(breeHeal->isVisible);
    // Two potions still, and Bree's health still at 1: the tap on a hero who is away costs nothing
    // and heals nothing.
    EXPECT_EQ(g.getMat("potion"), 2);
    EXPECT_EQ((*heroNamed("Bree"))["hp"], 1);
    // A resting hero drinks one and is full; at full health the next tap keeps the potion.
    tapObj(find(barrack().getMCbyObj(*heroNamed("Ash")), "heal"), "Ash's heal button");
    EXPECT_EQ(g.getMat("potion"), 1);
    EXPECT_EQ((*heroNamed("Ash"))["hp"], hpmax);
    tapObj(find(barrack().getMCbyObj(*heroNamed("Ash")), "heal"), "Ash's heal button");
    EXPECT_EQ(g.getMat("potion"), 1);
    // Accepts either state of the saving: a save still waiting to be written, or one already on
    // disk with the new count. The file is read only if no save is pending.
    EXPECT_TRUE(g.saveRecord().requested() || readSave()["potion"] == 1);
}

// Both heroes start at level 1 with 50 experience, enough for a level, and one of them is on a
// quest. Diamonds count the level-ups: 11 after the start for Bree, 12 once Ash's gauge is tapped.
TEST_F(Barrack, TheGaugeOfAHeroAwayForcesItsLevelUp)
{
    writeHeroesSave(json::array({heroRec("warrior", "Ash", 2, {{"act", "quest"}, {"xp", 50}, {"quest", "Quest 1"}}),
                                 heroRec("highelf", "Bree", 1, {{"xp", 50}})}));
    Game& g = startPlaying();
    // The resting hero levelled up once at start, with its diamond; the one away did not.
    EXPECT_EQ((*heroNamed("Bree"))["lvl"], 2);
    // Experience falls from 50 to 20 with the new level, and the gauge shows this 20 as 0 of 21:
    // it counts from the level's own starting value, not from zero.
    EXPECT_EQ((*heroNamed("Bree"))["xp"], 20);
    EXPECT_EQ(g.getMat("diamonds"), 11);
    EXPECT_EQ((*heroNamed("Ash"))["lvl"], 1);
    tapLink("bot_barrack");
    auto row = barrack().getMCbyObj(*heroNamed("Ash"));
    ASSERT_TRUE(row);
    // The marks stand in place of the numbers while a level is due but held back because the hero
    // is away.
    EXPECT_EQ(textOf(find(row, "xptxt")), "!!!");
    EXPECT_EQ(textOf(find(barrack().getMCbyObj(*heroNamed("Bree")), "xptxt")), "0/21");
    tapObj(find(row, "xpbar"), "Ash's experience gauge");
    json* ash = heroNamed("Ash");
    EXPECT_EQ((*ash)["lvl"], 2);
    EXPECT_EQ((*ash)["xp"], 20);
    EXPECT_EQ(g.getMat("diamonds"), 12);
    // The row was fetched before the tap and is not looked up again, so this also shows that the
    // level-up updates the existing row's text.
    EXPECT_EQ(textOf(find(row, "xptxt")), "0/21");
    // The gauge is inert now.
    tapObj(find(row, "xpbar"), "Ash's experience gauge");
    EXPECT_EQ(g.getMat("diamonds"), 12);
}

// Each of the five heroes stands for one case: an expedition that no longer exists, a hall of a
// locked castle, a finished mining job, an ordinary quest and a slave.
TEST_F(Barrack, RowsRepairActivitiesAndCountWhatNeedsAttention)
{
    writeHeroesSave(json::array({heroRec("warrior", "Ash", 5, {{"act", "outland"}, {"questId", 7}}),
                                 heroRec("highelf", "Bree", 4, {{"act", "sparring"}}),
                                 heroRec("gnom", "Cid", 3, {{"act", "quest"}, {"miningready", true}}),
                                 heroRec("archer", "Dag", 2, {{"act", "quest"}, {"quest", "Quest 1"}}),
                                 heroRec("elf", "Eve", 1, {{"slave", true}})}));
    Game& g = startPlaying();
    // The expedition is gone and the castle is locked: both rest again.
    EXPECT_EQ((*heroNamed("Ash"))["act"], "rest");
    EXPECT_EQ((*heroNamed("Bree"))["act"], "rest");
    // The one counted is Cid, whose miningready flag is set. Dag's running quest does not count,
    // and neither do the two heroes just put back to rest.
    EXPECT_EQ(barrack().attentionCount(), 1);
    (*heroNamed("Dag"))["act"] = "done";
    (*heroNamed("Eve"))["act"] = "done";
    g.roosmc->refresh();
    // Dag and Eve are done now and join Cid: 1 + 2 = 3. The badge must carry the same number, so
    // it is compared with the count below.
    EXPECT_EQ(barrack().attentionCount(), 3);
    auto badge = g.face.badgeOf(*g.roosmc).notification;
    ASSERT_TRUE(badge);
    EXPECT_EQ(g.face.badgeOf(*g.roosmc).nval, 3);
    // A slave's row carries the arena button.
    EXPECT_TRUE(find(barrack().getMCbyObj(*heroNamed("Eve")), "arena"));
    EXPECT_FALSE(find(barrack().getMCbyObj(*heroNamed("Ash")), "arena"));
    // In a hall of an open castle: the castle button takes the quests button's place.
    g.login["unlocks"]["castle"] = true;
    (*heroNamed("Bree"))["act"] = "shooting";
    // The castle is unlocked before this refresh on purpose: with it locked, a hero in one of its
    // halls would be put back to rest, as happened to Bree at the start.
    g.roosmc->refresh();
    auto bree = barrack().getMCbyObj(*heroNamed("Bree"));
    auto castle = find(bree, "castle");
    ASSERT_TRUE(castle);
    EXPECT_EQ(castle->x, find(bree, "quests")->x);
    // The heal button is still in the row and is merely invisible, so find() returns it and the
    // flag can be read.
    EXPECT_FALSE(find(bree, "heal")->isVisible);
    EXPECT_TRUE(find(bree, "trainbar"));
    // The link must lead to the button in this row, since tapLink() reaches a button through the
    // links table.
    EXPECT_EQ(g.links["open_castle"].lock(), castle);
}

TEST_F(Barrack, TheHireRowKeepsTheTavernsCycleTurningWhileEverythingIsClosed)
{
    Game& g = startPlaying();
    frames(70);
    // Both values are copied, not referenced: the new cycle replaces the time and the list inside
    // login, and a reference would compare the new state with itself.
    const double end = g.login["tavern"]["time"];
    const json offers = g.login["tavern"]["list"];
    ASSERT_FALSE(g.roosmc->isVisible());
    ASSERT_FALSE(g.mercsmc->isVisible());
    // Half an hour and a minute on: the hire row's turn starts the next cycle and saves it.
    clock().advance(31 * 60 * 1000.0);
    // Neither window is opened before these frames, so the change seen below can come from the
    // hidden hire row's own turn alone.
    frames(2);
    EXPECT_GT(g.login["tavern"]["time"].get<double>(), end);
    EXPECT_NE(g.login["tavern"]["list"], offers);
    EXPECT_EQ(readSave()["tavern"]["time"], g.login["tavern"]["time"]);
}

// The price is measured as the fall in money at each tap: 300, 400, 600, 1000. The steps between
// them double (100, 200, 400), which fits 200 + 100 x 2^n for n from 0 to 3. Together they cost
// 2300 of the 3000.
TEST_F(Barrack, TheTavernRedrawsForMoneyAndCountsDown)
{
    writeHeroesSave(json::array({heroRec("warrior", "Ash", 1)}), {{"money", 3000}});
    Game& g = startPlaying();
    frames(70);
    g.mercsmc->on();
    frames(1);
    auto countdown = tavern().countdown();
    ASSERT_TRUE(countdown);
    EXPECT_EQ(countdown->text(), "30:00");
    std::vector<double> prices;
    for (int i = 0; i < 4; ++i) {
        const double before = g.getMat("money");
        tapLink("tavern_refresh");
        prices.push_back(before - g.getMat("money"));
    }
    EXPECT_EQ(prices, (std::vector<double>{300, 400, 600, 1000}));
    EXPECT_EQ(g.login["tavern"]["tryes"], 4);
    // Cuts the text at fixed places, so it needs the form MM:SS: "28:55" gives 28 x 60 + 55 =
    // 1735. The countdown is asked for anew on each call, so a text object replaced by a redraw
    // does no harm.
    auto secondsShown = [&] {
        const std::string t = tavern().countdown()->text();
        return std::stoi(t.substr(0, 2)) * 60 + std::stoi(t.substr(3, 2));
    };
    const int before = secondsShown();
    // The four paid redraws changed the offers but left the cycle running: under a minute has gone
    // from its thirty.
    EXPECT_GT(before, 29 * 60);
    clock().advance(65000);
    frames(1);
    EXPECT_EQ(secondsShown(), before - 65);
    // Short of money: the overpay box.
    g.setMat("money", 0);
    tapLink("tavern_refresh");
    EXPECT_EQ(g.modalBox->openBoxes().size(), 1u);
    // The counter sets the next price, so it must not move when the tap ended in the overpay box
    // and no redraw was bought.
    EXPECT_EQ(g.login["tavern"]["tryes"], 4);
}

TEST_F(Barrack, AnOffersPerkSurvivesARestartIntoTheHiredHero)
{
    Game& g = startPlaying();
    frames(70);
    g.mercsmc->on();
    frames(1);
    size_t pick = 99;
    const json& list = g.login["tavern"]["list"];
    // There is no break, so the last fitting offer wins. The value 99 means none was found, and
    // the assertion below stops the test before it is used as an index.
    for (size_t i = 0; i < list.size(); ++i)
        if (isHireable(g.login, list[i]["uid"]) && list[i].contains("addon")) pick = i;
    ASSERT_NE(pick, 99u);
    // Copied into a string because list refers into the first game's login, which must not be read
    // once restart() has replaced that game.
    const std::string addon = list[pick]["addon"];
    g.saveGame();
    frames(1);
    auto& g2 = restart(5);
    frames(40); // past the start cover
    // The same index is used before and after the restart, so this also checks that the offers
    // come back in their old order, as the row picked below requires.
    ASSERT_EQ(g2.login["tavern"]["list"][pick]["addon"], addon);
    g2.mercsmc->on();
    frames(1);
    tapRow(rows(tavern().list(), "offer")[pick], "the offer");
    confirmHire();
    ASSERT_EQ(rooster().size(), 1u);
    EXPECT_EQ(rooster()[0]["addon"], addon);
}

// ---- The hero picker ------------------------------------------------------------------------------

class Picker : public Barrack {
protected:
    ScrHeroPicker& picker() { return *game().heroPicker; }
    // The first three rules filter candidates; the last changes how the picker opens, handing a
    // single match straight to perform without waiting for a tap.
    PickerRules questRules()
    {
        return {PickerRule::rule("rest"), PickerRule::rule("not_slave"), PickerRule::rule("not_in_quest"),
                PickerRule::rule("procced_if_one")};
    }
};

// At first Ash alone passes: Bree is a slave and Cid is on a quest. Freeing Bree makes two
// candidates, and the same rules then leave the window open.
TEST_F(Picker, OneCandidateIsPickedAtOnceTwoWaitForATap)
{
    writeHeroesSave(json::array({heroRec("warrior", "Ash", 3), heroRec("highelf", "Bree", 2, {{"slave", true}}),
                                 heroRec("gnom", "Cid", 1, {{"act", "quest"}})}));
    Game& g = startPlaying();
    std::vector<std::string> picked;
    int reopened = 0;
    picker().perform = [&](json& h) { picked.push_back(h["nick"]); };
    // Counts the closing and then unhooks itself, so later closings in this test cannot raise the
    // number. A count of 1 shows that the window runs its close handler even when the hero was
    // picked without a tap.
    g.heropickermc->offHandler = [&] {
        ++reopened;
        g.heropickermc->offHandler = nullptr;
    };
    picker().on(questRules());
    EXPECT_EQ(picked, (std::vector<std::string>{"Ash"}));
    EXPECT_FALSE(g.heropickermc->isVisible());
    EXPECT_EQ(reopened, 1);

    (*heroNamed("Bree"))["slave"] = false;
    picked.clear();
    picker().on(questRules());
    ASSERT_TRUE(g.heropickermc->isVisible());
    EXPECT_TRUE(picked.empty());
    auto listed = rows(picker().list(), "hero");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(textOf(find(listed[0], "title")), "Ash");
    // Bree leaves for a quest while the list is open: her row no longer picks her.
    (*heroNamed("Bree"))["act"] = "quest";
    frames(2);
    // The row was drawn while Bree was still free, so the rules have to be checked again at the
    // tap. The refused tap also redraws the list.
    tapObj(listed[1], "Bree's row");
    EXPECT_TRUE(picked.empty());
    listed = rows(picker().list(), "hero");
    // One candidate is left, yet nothing was picked: the shortcut for a single match works when
    // the picker is opened, not when an open list shrinks to one.
    ASSERT_EQ(listed.size(), 1u);
    tapObj(listed[0], "Ash's row");
    EXPECT_EQ(picked, (std::vector<std::string>{"Ash"}));
}

TEST_F(Picker, AnOpenPickerTakesTheNewRulesAndCostRowsShowPrices)
{
    writeHeroesSave(json::array({heroRec("warrior", "Ash", 3, {{"lvl", 4}}),
                                 heroRec("gnom", "Bram", 2, {{"addon", nullptr}, {"hp", -3}})}));
    Game& g = startPlaying();
    picker().perform = [](json&) {};
    picker().on({PickerRule::rule("not_in_quest")});
    EXPECT_EQ(rows(picker().list(), "hero").size(), 2u);
    EXPECT_TRUE(heroNamed("Bram")->contains("addon")); // drawn for the perk line
    // attrNot rejects heroes whose attribute is not the given value. Bram the gnom passes dwarf =
    // true, and Ash the warrior is dropped.
    picker().on({PickerRule::attrNot("dwarf", true)});
    auto listed = rows(picker().list(), "hero");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(textOf(find(listed[0], "title")), "Bram");
    // Offers of a list, priced lvl^2 + 10 diamonds, without perk lines.
    json offers = json::array({heroRec("warrior", "Vex", 9, {{"lvl", 4}, {"addon", nullptr}})});
    offers[0].erase("addon");
    // The list rule takes the candidates from offers in place of the rooster, so neither Ash nor
    // Bram appears. At level 4 the price is 4 x 4 + 10 = 26.
    picker().on({PickerRule::listRule(offers), PickerRule::cost([](const json& h) {
                     const double l = h["lvl"];
                     return l * l + 10;
                 })});
    listed = rows(picker().list(), "hero");
    ASSERT_EQ(listed.size(), 1u);
    auto cost = std::dynamic_pointer_cast<Group>(find(listed[0], "cost"));
    ASSERT_TRUE(cost);
    // Searches the whole cost group, so the check does not depend on where the number stands among
    // its children.
    bool shows26 = false;
    for (size_t i = 0; i < cost->numChildren(); ++i) shows26 = shows26 || textOf(cost->child(i)) == "26";
    EXPECT_TRUE(shows26);
    EXPECT_FALSE(find(listed[0], "addontxt"));
    EXPECT_FALSE(offers[0].contains("addon")); // the picker's copy got none drawn
    EXPECT_EQ(g.heropickermc->isVisible(), true);
}

TEST_F(Picker, RowsBuiltForOtherWindowsTapWithTheRostersRecord)
{
    writeHeroesSave(json::array({heroRec("warrior", "Ash", 3), heroRec("highelf", "Bree", 2)}));
    Game& g = startPlaying();
    // No hero has this uid, so both are rejected and the list stays empty. That leaves an open
    // window into which a row can be added by hand.
    picker().on({PickerRule::attrNot("uid", "nobody")});
    ASSERT_TRUE(rows(picker().list(), "hero").empty());
    std::vector<std::string> tapped;
    json* bree = heroNamed("Bree");
    (*bree).erase("nick");
    // The row is built outside the picker's own listing and brings its own callback, placed one
    // item height below the title.
    auto row = picker().addHero(picker().list()->group, *bree, 0, g.layout.wndTitleY + g.layout.wndItemH,
                                [&](json& h) { tapped.push_back(h["nick"]); });
    // A hero without a name gets one from the pools when its row is drawn.
    const std::string nick = (*heroNamed(textOf(row.titletxt)))["nick"];
    EXPECT_FALSE(nick.empty());
    frames(1);
    tapObj(row.view, "the row");
    EXPECT_EQ(tapped, (std::vector<std::string>{nick}));
}

// ---- Screenshots ------------------------------------------------------------------------------------

TEST_F(Barrack, ScreenshotsOfTheBarrackTheTavernAndTheCard)
{
    kvtest::TempDir tmp;
    const fs::path dir = kvtest::shotDir(tmp);
    struct Screen {
        const char* target;
        double w, h;
        const char* tag;
    };
    // The save is written anew on each pass, so the second orientation does not inherit what the
    // first one did.
    for (auto scr : {Screen{"linux", 1280, 720, "1280x720"}, Screen{"android", 720, 1280, "720x1280"}}) {
        SCOPED_TRACE(scr.tag);
        writeHeroesSave(json::array({heroRec("warrior", "Ash", 5, {{"lvl", 3}, {"xp", 50}, {"hp", 60}}),
                                     heroRec("highelf", "Bree", 4, {{"xp", 12}, {"act", "quest"}, {"quest", "Quest 1"}}),
                                     heroRec("gnom", "Cid", 3, {{"lvl", 2}, {"xp", 30}}),
                                     heroRec("succubus", "Dara", 2, {{"slave", true}, {"hp", 20}}),
                                     heroRec("paladin", "Egon", 1, {{"lvl", 6}, {"xp", 200}})}),
                        {{"potion", 3}, {"money", 1500}});
        Game& g = startPlaying(scr.target, scr.w, scr.h);
        frames(70);
        tapLink("bot_barrack");
        frames(3);
        kv::HeadlessRunner runner(g, int(scr.w), int(scr.h));
        auto shot = [&](const std::string& name) {
            const fs::path file = dir / (name + "_" + scr.tag + ".png");
            ASSERT_TRUE(runner.screenshot(file.string())) << runner.error();
            // The image must have exactly the window's size in pixels, which catches a portrait
            // run drawn in landscape.
            EXPECT_EQ(kvtest::pngSize(file), (std::pair<int, int>{int(scr.w), int(scr.h)}));
        };
        shot("barrack");
        tapLink("barrak_hire");
        frames(3);
        shot("tavern");
        tapLink("hire_first_hero");
        frames(3);
        shot("hire_card");
    }
}

} // namespace
