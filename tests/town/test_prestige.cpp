// The prestige: keep slots and honor slots, the two confirmations, and the reset that starts the
// town one castle level higher with the chosen heroes back at level 1.
#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "support/GameFixture.h"

#include <algorithm>
#include <set>
#include "toolkit/injectScrGUI.h"
#include "toolkit/modalBox.h"
#include "toolkit/scrWnd.h"
#include "town/PrestigeRules.h"
#include "town/scrHeroPicker.h"
#include "town/scrPrestige.h"

using namespace kv;

namespace {

// The hero is well past the start, away on a quest and carries an item, so a reset has a level,
// experience, an activity and slots to put back. Sparring, nick and hit points are there to be
// kept.
json hero(const std::string& uid, const std::string& nick, double hired)
{
    return {{"uid", uid},      {"nick", nick},   {"lvl", 7},
            {"xp", 321},       {"hp", 55},       {"act", "quest"},
            {"quest", "Quest 3"}, {"sparring", 2}, {"hiredtime", hired},
            {"slots", json::array({{{"uid", 31}, {"quality", 2}, {"value", 100}}})}};
}

// A town in full swing.
json busyTown()
{
    // Holds something for each part of the reset: counters and materials to clear, unlocks of both
    // kinds, a running quest next to one with plain progress, and shop rules. Honor 30 is below
    // the first price of 40, and there is no castle_buff, so a test that needs one adds it.
    return {{"version", "0.895"},
            {"castle_lvl", 1},
            {"money", 9000},
            {"moneyTotal", 20000},
            {"diamonds", 77},
            {"honor", 30},
            {"morale", 12},
            {"tickets_arena", 3},
            {"potion", 9},
            {"crafted", 400},
            {"questlvlmax", 14},
            {"iron", 40},
            {"lotus", 8},
            {"kills", {{"orc", 5}}},
            {"tavern", {{"time", 5}}},
            {"stats", {{"d3", 4}}},
            {"unlocks",
             {{"quests_Quest 1", true}, {"quests_Quest 2", true}, {"castle", true}, {"castle_site", true},
              {"dwarf_mine", true}, {"prestige", true}, {"arena", true}, {"crafter_tailor", true}, {"merc_elf", true}}},
            {"crafters", json::parse(R"([{"tag":"druid"},{"tag":"manager"}])")},
            {"items", json::parse(R"([{"uid":31,"quality":1,"value":100}])")},
            {"rooster", json::array({hero("warrior", "Brann", 1), hero("elf", "Lira", 2), hero("gnom", "Tok", 3),
                                     hero("archer", "Wen", 4)})},
            {"shoprules", {{"tier", 2}, {"quality", 1}}},
            {"quests", {{"1", {{"stime", 5}, {"ftime", 9}, {"loot", {"iron"}}, {"party_speed", 12}}},
                        {"forestQuest 5", {{"hp", 300}}}}}};
}

class Prestige : public kvtest::GameFixture {
protected:
    void play(const json& save)
    {
        // The save has to exist before the game starts; the window is then opened directly and
        // given two frames to build.
        writeSave(save);
        startPlaying();
        game().prestigemc->on();
        frames(2);
    }
    // The nicks the open picker lists, in order.
    std::vector<std::string> listed()
    {
        std::vector<std::string> out;
        for (const auto& k : game().heroPicker->listedKeys()) out.push_back(js::text(k, "nick"));
        return out;
    }
    void tapObj(const std::shared_ptr<DisplayObject>& obj, const std::string& what)
    {
        // An assertion in a helper ends the helper and not the test, so a failed tap is reported
        // and the test goes on.
        ASSERT_TRUE(obj && obj->visibleInTree()) << what;
        Bounds b = obj->contentBounds();
        tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    void tapLink(const std::string& name)
    {
        auto it = game().links.find(name);
        ASSERT_NE(it, game().links.end()) << name;
        tapObj(it->second.lock(), name);
    }
    // A name can stay in the links after its object has gone, so a plain lookup is not enough: the
    // object must still exist, not be removed, and be visible together with its parents.
    bool linked(const std::string& name)
    {
        auto it = game().links.find(name);
        auto o = it == game().links.end() ? nullptr : it->second.lock();
        return o && !o->isRemoved() && o->visibleInTree();
    }
    // Opens the picker from the slot and taps the hero's row there.
    void fill(const std::string& slot, const std::string& nick)
    {
        tapLink("prestige_" + slot);
        frames(2);
        ASSERT_TRUE(game().heropickermc->isVisible());
        auto names = listed();
        auto it = std::find(names.begin(), names.end(), nick);
        ASSERT_NE(it, names.end()) << nick;
        // The row is found by position, which relies on the picker's rows standing in the same
        // order as its listed keys.
        tapObj(game().heroPicker->list()->group->child(size_t(it - names.begin())), nick);
        frames(2);
    }
};

} // namespace

TEST(PrestigeRules, HonorPricesAndTheListedSlots)
{
    EXPECT_EQ(prestige::honorPrice(1), 40);
    EXPECT_EQ(prestige::honorPrice(2), 800);
    // Each price is twenty times the one before: 40, 800, 16000.
    EXPECT_EQ(prestige::honorPrice(3), 16000);
    using V = std::vector<std::string>;
    // Without the arena no honor slot is on offer, and the offer number is 0.
    EXPECT_EQ(prestige::slots(json::object()).keys, (V{"hero1", "hero2", "hero3"}));
    EXPECT_EQ(prestige::slots(json::object()).offer, 0);
    auto s = prestige::slots(json{{"unlocks", {{"arena", true}, {"arenaprestige1", true}}}});
    // A bought honor slot stands right after the first hero slot, and the offer moves on to the
    // second.
    EXPECT_EQ(s.keys, (V{"hero1", "arenaprestige1", "hero2", "hero3"}));
    EXPECT_EQ(s.offer, 2);
}

TEST(PrestigeRules, TheResetClearsKeepsAndRaises)
{
    json login = busyTown();
    MatsData mats = buildMatsData();
    // A copy, because the reset rebuilds the roster it was taken from.
    const json kept = login["rooster"][1];
    // The reset takes the heroes as the roster's new content and returns their uids, here the one
    // of Lira.
    const auto uids = prestige::reset(login, {"Quest 1", "Quest 2", "Quest 3"}, mats, {kept});
    EXPECT_EQ(uids, std::vector<std::string>{"elf"});
    // Raised, and the first purse.
    EXPECT_EQ(login["castle_lvl"], 2);
    // The purse depends on the level reached: 750 at level 2 and 1000 at level 3, as the second
    // reset shows.
    EXPECT_EQ(login["money"], 750);
    EXPECT_EQ(login["moneyTotal"], 750);
    // There was no buff in this town, so the reset files nothing for level 1.
    EXPECT_FALSE(login["castles"].contains("1"));
    // Cleared.
    for (const char* k : {"potion", "crafted", "questlvlmax", "iron", "lotus"}) EXPECT_EQ(login[k], 0) << k;
    // Goes through the catalogue's whole order, so materials the town never had must be present as
    // 0 too.
    for (const auto& id : mats.order) EXPECT_EQ(login[id], 0) << id;
    EXPECT_TRUE(login["kills"].empty());
    EXPECT_TRUE(login["crafters"].empty());
    EXPECT_TRUE(login["items"].empty());
    EXPECT_FALSE(login.contains("tavern"));
    EXPECT_FALSE(login.contains("castle_buff"));
    for (const char* k : {"castle", "castle_site", "dwarf_mine", "prestige", "quests_Quest 2"})
        EXPECT_FALSE(login["unlocks"].contains(k)) << k;
    // The first name in the list of quests stays unlocked, so the new town has a quest to begin
    // with.
    EXPECT_EQ(login["unlocks"]["quests_Quest 1"], true);
    EXPECT_FALSE(login["shoprules"].contains("tier"));
    EXPECT_FALSE(login["shoprules"].contains("quality"));
    // The running quest loses its timing and loot, while the forest quest checked below keeps its
    // hit points.
    EXPECT_FALSE(login["quests"]["1"].contains("stime"));
    EXPECT_FALSE(login["quests"]["1"].contains("loot"));
    // Kept.
    for (const char* k : {"diamonds", "honor", "morale", "tickets_arena", "stats"}) EXPECT_EQ(login[k], busyTown()[k]) << k;
    for (const char* k : {"arena", "crafter_tailor", "merc_elf"}) EXPECT_EQ(login["unlocks"][k], true) << k;
    EXPECT_EQ(login["quests"]["forestQuest 5"]["hp"], 300);
    // The kept hero, as a beginner with everything else of its own.
    ASSERT_EQ(login["rooster"].size(), 1u);
    // This refers into login, so it must not be used after the second reset, which replaces the
    // roster.
    const json& h = login["rooster"][0];
    EXPECT_EQ(h["lvl"], 1);
    EXPECT_EQ(h["xp"], 0);
    EXPECT_EQ(h["act"], "rest");
    EXPECT_FALSE(h.contains("quest"));
    EXPECT_TRUE(h["slots"].empty());
    EXPECT_EQ(h["nick"], "Lira");
    EXPECT_EQ(h["sparring"], 2);
    // The hit points are not refilled: 55 before and 55 after.
    EXPECT_EQ(h["hp"], 55);

    // The second reset files this level's buff on the map.
    login["castle_buff"] = {{"target", "elf"}, {"addon", "dodge:5"}};
    prestige::reset(login, {}, mats, {});
    // Filed under 2, the level the town had before this reset raised it to 3.
    EXPECT_EQ(login["castles"]["2"]["target"], "elf");
    EXPECT_EQ(login["money"], 1000);
}

TEST_F(Prestige, TwoHeroesCanNeverFillThreeSlots)
{
    json town = busyTown();
    // The second erase at the same index removes the hero that moved up, so Tok and Wen go and
    // Brann and Lira stay.
    town["rooster"].erase(2);
    town["rooster"].erase(2);
    // Without the arena there are no honor slots, so three slots have to be filled from two
    // heroes.
    town["unlocks"].erase("arena");
    play(town);
    fill("hero1", "Brann");
    fill("hero2", "Lira");
    // The picker leaves out every hero already chosen.
    tapLink("prestige_hero3");
    frames(2);
    EXPECT_TRUE(listed().empty());
    game().heropickermc->off();
    frames(2);
    // The way on appears once the listed slots are filled, and here the third stays empty.
    EXPECT_FALSE(linked("prestige_next"));
}

TEST_F(Prestige, HonorSlotsAreBoughtOnTheThirdTap)
{
    json town = busyTown();
    // One short of the price of 40.
    town["honor"] = 39;
    play(town);
    ASSERT_TRUE(linked("prestige_honor"));
    // More taps than a purchase needs, and still nothing is taken or unlocked.
    for (int i = 0; i < 4; ++i) tapLink("prestige_honor");
    EXPECT_EQ(game().getMat("honor"), 39);
    EXPECT_FALSE(game().login["unlocks"].contains("arenaprestige1"));
    game().login["honor"] = 45;
    // One tap is enough now, because the earlier taps have already brought the button to its last
    // stage. 45 - 40 leaves 5.
    tapLink("prestige_honor");
    EXPECT_EQ(game().getMat("honor"), 5);
    EXPECT_EQ(game().login["unlocks"]["arenaprestige1"], true);
    // The bought slot is listed, the next one (800) is on offer.
    EXPECT_TRUE(linked("prestige_arenaprestige1"));
    EXPECT_EQ(prestige::slots(game().login).offer, 2);
    // The stage starts over, so the slot for 800 needs its own run of taps.
    EXPECT_EQ(game().scrPrestige->honorStage(), 0);
}

TEST_F(Prestige, CancellingChangesOnlyTheCastlesMap)
{
    play(busyTown());
    fill("hero1", "Brann");
    fill("hero2", "Lira");
    fill("hero3", "Tok");
    ASSERT_TRUE(linked("prestige_next"));
    // Copied before the first confirmation opens, because opening it already writes this level's
    // entry to the castles map.
    json before = game().login;
    tapLink("prestige_next");
    auto boxes = game().modalBox->openBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    tapObj(boxes[0]->cancelBtn->object(), "cancel");
    EXPECT_TRUE(game().modalBox->openBoxes().empty());
    json after = game().login;
    // Without a castle buff the entry's target is "home".
    EXPECT_EQ(after["castles"]["1"]["target"], "home");
    // The map is taken out of both copies, so the comparison covers the rest of the save in one
    // go.
    after.erase("castles");
    before.erase("castles");
    EXPECT_EQ(after, before);
}

TEST_F(Prestige, AFullPrestigeThroughTaps)
{
    play(busyTown());
    fill("hero1", "Brann");
    // The honor slot is not bought: it has no slot row.
    EXPECT_FALSE(linked("prestige_arenaprestige1"));
    fill("hero2", "Tok");
    fill("hero3", "Lira");
    tapLink("prestige_next");
    auto first = game().modalBox->openBoxes();
    ASSERT_EQ(first.size(), 1u);
    tapObj(first[0]->okBtn->object(), "proceed");
    auto second = game().modalBox->openBoxes();
    // Accepting the first box closes it and opens the second, so one is open at a time.
    ASSERT_EQ(second.size(), 1u);
    // Makes sure the second tap goes to a new box and not to the first one still waiting.
    EXPECT_NE(second[0], first[0]);
    tapObj(second[0]->okBtn->object(), "proceed");
    frames(2);

    const json& l = game().login;
    EXPECT_EQ(l["castle_lvl"], 2);
    EXPECT_EQ(l["money"], 750);
    EXPECT_EQ(l["diamonds"], 77);
    EXPECT_TRUE(l["items"].empty());
    EXPECT_TRUE(l["crafters"].empty());
    ASSERT_EQ(l["rooster"].size(), 3u);
    // The three chosen heroes are back (the barrack's refresh sorts them its own way).
    std::set<std::string> nicks;
    // A set, so the check does not depend on the order.
    for (const auto& h : l["rooster"]) nicks.insert(h["nick"].get<std::string>());
    EXPECT_EQ(nicks, (std::set<std::string>{"Brann", "Tok", "Lira"}));
    for (const auto& h : l["rooster"]) {
        EXPECT_EQ(h["lvl"], 1);
        EXPECT_EQ(h["act"], "rest");
    }
    // The count is kept by type, under the hero's uid, in the stats that survive the reset.
    EXPECT_EQ(l["stats"]["keeped_warrior"], 1);
    EXPECT_FALSE(game().prestigemc->isVisible());
    EXPECT_FALSE(l["unlocks"].contains("prestige"));
    // Read back from the stored save, so the new town is known to be written and not just held in
    // memory.
    const json saved = readSave();
    EXPECT_EQ(saved["castle_lvl"], 2);
    EXPECT_EQ(saved["rooster"].size(), 3u);
}

// Set KV_SHOT_DIR to keep the pictures of the prestige window and its first confirmation.
TEST_F(Prestige, Screenshots)
{
    kvtest::TempDir tmp("kv-shots");
    const std::string dir = kvtest::shotDir(tmp).string();
    json town = busyTown();
    // Level 4 with entries for 2 and 3 gives the map earlier castles to show, and the buff
    // supplies the target for the current one.
    town["castle_lvl"] = 4;
    town["castle_buff"] = {{"target", "dwarf"}, {"addon", "armor:5"}};
    town["castles"] = {{"2", {{"target", "holy"}}}, {"3", {{"target", "elf"}}}};
    play(town);
    fill("hero1", "Brann");
    fill("hero2", "Tok");
    fill("hero3", "Lira");
    // The order matters: the window is pictured before the tap on next covers it with the
    // confirmation.
    for (const std::string file : {"prestige_window.png", "prestige_confirmation.png"}) {
        if (file == "prestige_confirmation.png") {
            tapLink("prestige_next");
            ASSERT_EQ(game().modalBox->openBoxes().size(), 1u);
            // The entry is there while the box is still unanswered, taken from the buff's target.
            EXPECT_EQ(game().login["castles"]["4"]["target"], "dwarf");
        }
        // Lets the box settle before the picture is taken.
        frames(5);
        kv::HeadlessRunner runner(game(), 1280, 720);
        auto script = kv::parseScript("frames 1\nscreenshot " + dir + "/" + file + "\n");
        for (const auto& c : script.commands) ASSERT_TRUE(runner.run(c)) << runner.error();
        // The picture's size is checked, not its content, so a change in looks does not fail the
        // test.
        EXPECT_EQ(kvtest::pngSize(dir + "/" + file), (std::pair<int, int>{1280, 720}));
    }
}
