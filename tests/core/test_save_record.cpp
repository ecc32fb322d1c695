// The save record and the settings record: defaults, migrations, the deferred save, unreadable
// files, atomic owner-only writes and retries after a failed write.
#include "support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

namespace {

using kv::json;
namespace fs = std::filesystem;

// Shares the fixture's documents folder between save and settings tests. The class has the same
// name as the game's own record class, so the tests write `kv::SaveRecord` for the latter.
class SaveRecord : public kvtest::GameFixture {
protected:
    // A folder where the temporary file of an atomic write must go makes that write fail, even
    // for a user the permissions do not stop.
    void blockWrites(const std::string& name) { fs::create_directories(docs() / (name + ".tmp")); }
    // Takes the blocking folder away, so the next attempt can create its temporary file. A game
    // that is already running has to retry by itself.
    void unblockWrites(const std::string& name) { fs::remove_all(docs() / (name + ".tmp")); }

    // Picks names by prefix, without looking at what they are. A blocking folder named after an
    // aside copy is therefore listed too.
    std::vector<std::string> asideCopies(const std::string& name) const
    {
        std::vector<std::string> out;
        for (const auto& n : docNames())
            if (n.rfind(name + ".broken-", 0) == 0) out.push_back(n);
        return out;
    }
};

TEST_F(SaveRecord, AFreshStartHasTheDefaultsAndWritesNothingUntilASaveIsRequested)
{
    auto& g = startGame();
    // A reference to the live record, not a snapshot, so it shows whatever the game writes into it
    // later.
    const json& l = g.login;
    EXPECT_EQ(l["money"], 500);
    EXPECT_EQ(l["diamonds"], 10);
    EXPECT_EQ(l["moneyTotal"], 500);
    EXPECT_EQ(l["crafters"], json::parse(R"([{"tag":"druid","prms":{"value":0,"exp":0,"speed":0}},{"tag":"weaponsmith","prms":{"value":0,"exp":0,"speed":0}}])"));
    for (const char* k : {"cnfg_bot_barrack", "cnfg_bot_quests", "cnfg_bot_crafters", "cnfg_bot_inventory",
                          "cnfg_bot_outland", "cnfg_bot_castle", "dwarfs", "unholy", "empire"})
        EXPECT_EQ(l[k], true) << k;
    EXPECT_EQ(l["bg_id"], 1);
    EXPECT_EQ(l["face_id"], 6);
    EXPECT_EQ(l["scrf_id"], "sheep");
    for (const char* k : {"quests_Quest 1", "crafter_druid", "barrack", "dress", "tavern", "quests", "crafters",
                          "goals", "workshop", "inventory", "altar", "guild", "shortcuts", "options",
                          "merc_warrior", "merc_highelf", "merc_gnom", "merc_succubus"})
        EXPECT_EQ(l["unlocks"][k], true) << k;
    // The list above has 18 names, so the count proves that nothing else is unlocked on a new
    // start.
    EXPECT_EQ(l["unlocks"].size(), 18u);
    EXPECT_EQ(l["items"], json::array());
    EXPECT_EQ(l["rooster"], json::array());
    // These are absent, not zero or empty. The two version fields appear when the record is
    // written, as the end of this test shows.
    for (const char* k : {"loadcounter", "version", "versionmin", "noads"}) EXPECT_FALSE(l.contains(k)) << k;
    EXPECT_FALSE(g.saveRecord().found());

    frames(5);
    EXPECT_FALSE(docExists("save3.json"));
    g.saveGame("test");
    // `saveGame` merely notes a request; the file appears once a frame has run.
    frames(1);
    json saved = readSave();
    EXPECT_EQ(saved["version"], "0.895");
    EXPECT_EQ(saved["versionmin"], "0.895");
    EXPECT_EQ(saved["money"], 500);
}

TEST_F(SaveRecord, MigrationsOfOlderSaves)
{
    // One start from an older save. Since null in `want` stands for a missing field, a case cannot
    // ask for a field that is present and null.
    struct Case {
        const char* name;
        json save;
        json want; // fields after start; null means missing
    };
    // The rules behind the cases: a 0.87 save gets `noads`, and a save without version loses two
    // gui values. The bottom-menu defaults come in only if `cnfg_bot_barrack` is missing or null.
    // Starting crafters go to an empty list at castle level 1, not at higher levels. A hero
    // without hire time gets its position in the list counted from 1, so the third one gets 3.
    const Case cases[] = {
        {"0.87 gets noads", {{"version", "0.87"}, {"gui_scale", 1.2}}, {{"noads", true}, {"gui_scale", 1.2}, {"loadcounter", 1}}},
        {"0.87 as a number", {{"version", 0.87}}, {{"noads", true}}},
        {"0.9 keeps what it had", {{"version", "0.9"}, {"loadcounter", 3}}, {{"noads", nullptr}, {"loadcounter", 4}}},
        {"no version drops the gui values", {{"gui_scale", 1.2}, {"gui_itemheight", 120}, {"gui_windows", 3}},
         {{"gui_scale", nullptr}, {"gui_itemheight", nullptr}, {"gui_windows", 3}, {"noads", nullptr}}},
        {"a bottom-menu choice stays", {{"version", "0.895"}, {"cnfg_bot_barrack", false}},
         {{"cnfg_bot_barrack", false}, {"cnfg_bot_quests", nullptr}}},
        {"no starting crafters after a prestige", {{"crafters", json::array()}, {"castle_lvl", 3}}, {{"crafters", json::array()}}},
        {"starting crafters at castle level 1", {{"crafters", json::array()}, {"castle_lvl", 1}},
         {{"crafters", json::parse(R"([{"tag":"druid","prms":{"value":0,"exp":0,"speed":0}},{"tag":"weaponsmith","prms":{"value":0,"exp":0,"speed":0}}])")}}},
        {"an old empty list written as {} is a list", {{"crafters", json::object()}, {"castle_lvl", 2}, {"items", json::object()}},
         {{"crafters", json::array()}, {"items", json::array()}}},
        {"heroes without a hire time sort first", {{"rooster", json::parse(R"([{"uid":"a"},{"uid":"b","hiredtime":1699999999},{"uid":"c"}])")}},
         {{"rooster", json::parse(R"([{"uid":"a","hiredtime":1},{"uid":"b","hiredtime":1699999999},{"uid":"c","hiredtime":3}])")}}},
        {"a save without rooster starts with none", {{"money", 42}}, {{"rooster", json::array()}, {"money", 42}}},
        {"every field of the save stays", {{"futureField", {{"a", {1, 2}}}}, {"money", 7}, {"castle_lvl", 2}},
         {{"futureField", {{"a", {1, 2}}}}, {"money", 7}, {"diamonds", nullptr}, {"moneyTotal", nullptr}}},
        {"the hero packs are always owned", {{"dwarfs", false}}, {{"dwarfs", true}, {"unholy", true}, {"empire", true}}},
        // A null field is a missing one.
        {"a null version counts as none", {{"version", nullptr}, {"gui_scale", 1.2}}, {{"gui_scale", nullptr}, {"noads", nullptr}}},
        {"null fields get their defaults",
         {{"version", "0.895"}, {"cnfg_bot_barrack", nullptr}, {"bg_id", nullptr}, {"scrf_id", nullptr},
          {"rooster", json::parse(R"([{"uid":"a","hiredtime":null}])")}},
         {{"cnfg_bot_barrack", true}, {"cnfg_bot_castle", true}, {"bg_id", 1}, {"scrf_id", "sheep"},
          {"rooster", json::parse(R"([{"uid":"a","hiredtime":1}])")}}},
        {"a castle level of another kind is past its start", {{"crafters", json::array()}, {"castle_lvl", "3"}},
         {{"crafters", json::array()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(docs() / "save3.json");
        // A tavern in the middle of its cycle: a new one draws its first offers a second later,
        // and that draw asks for a save of its own.
        json save = c.save;
        save["tavern"] = {{"list", json::array({{{"uid", "warrior"}}, {{"uid", "highelf"}}, {{"uid", "elf"}}})},
                          {"time", startWall + 1e6}, {"tryes", 0}};
        writeSave(save);
        auto& g = startGame();
        EXPECT_TRUE(g.saveRecord().found());
        // Checks just the fields a case names, so changes to others go unnoticed unless the case
        // lists them.
        for (auto it = c.want.begin(); it != c.want.end(); ++it) {
            if (it->is_null()) EXPECT_FALSE(g.login.contains(it.key())) << it.key();
            else if (it.key() == "rooster") {
                // The barrack's pass re-sorts the roster and adds its fields: each hero is
                // looked up by type and compared on the fields the case names.
                ASSERT_EQ(g.login["rooster"].size(), it->size());
                for (const auto& want : *it) {
                    auto got = std::find_if(g.login["rooster"].begin(), g.login["rooster"].end(),
                                            [&](const json& h) { return h["uid"] == want["uid"]; });
                    // Stops the test when a hero is lost, because the iterator is dereferenced on
                    // the next line.
                    ASSERT_NE(got, g.login["rooster"].end()) << want["uid"];
                    for (auto f = want.begin(); f != want.end(); ++f) EXPECT_EQ((*got)[f.key()], f.value()) << f.key();
                }
            } else EXPECT_EQ(g.login[it.key()], *it) << it.key();
        }
        // Loading requests no save.
        frames(2);
        // Defaults and migrations change the record in memory alone. If a migration asked for a
        // save, the two frames would have written it and the count would not be 0.
        EXPECT_EQ(g.saveRecord().writes(), 0);
    }
}

TEST_F(SaveRecord, QuestRecordsKeepPositionalAndNamedKeysThroughSaveAndLoad)
{
    // Quest records live under two kinds of key: numbers written as text for positional ones, and
    // full names for others. `questSave` takes either an integer or a name.
    writeSave(json::parse(R"({"version":"0.895","quests":{"1":{"p":0,"seen":5},"2":{"p":0},
                              "forestQuest 3":{"hp":120}}})"));
    auto& g = startGame();
    // (A field of the record's own: a trip without a party would be ended by its row.)
    EXPECT_EQ(kv::SaveRecord::questSave(g.login, 1)->at("seen"), 5);
    EXPECT_EQ(kv::SaveRecord::questSave(g.login, "forestQuest 3")->at("hp"), 120);
    g.saveGame();
    frames(1);
    // The record now comes from the file, so the checks go through the newly returned game and not
    // through `g`.
    auto& g2 = restart(10);
    EXPECT_EQ(kv::SaveRecord::questSave(g2.login, 1)->at("seen"), 5);
    EXPECT_NE(kv::SaveRecord::questSave(g2.login, 2), nullptr);
    EXPECT_EQ(kv::SaveRecord::questSave(g2.login, "forestQuest 3")->at("hp"), 120);

    // A save that held only positional records as a plain list can take named ones beside them.
    writeSave(json::parse(R"({"version":"0.895","quests":[{"p":1},null,{"p":3}]})"));
    auto& g3 = restart(10);
    EXPECT_EQ(kv::SaveRecord::questSave(g3.login, 1)->at("p"), 1);
    // The gap gets a fresh record as the quests load.
    EXPECT_EQ(*kv::SaveRecord::questSave(g3.login, 2), json({{"p", 0}}));
    EXPECT_EQ(kv::SaveRecord::questSave(g3.login, 3)->at("p"), 3);
    // A JSON array refuses a text key with an exception, so this line works only because loading
    // has turned the list into an object keyed by "1", "2" and "3".
    g3.login["quests"]["deepQuest 9"] = {{"hp", 5}};
    g3.saveGame();
    frames(1);
    EXPECT_EQ(readSave()["quests"]["3"]["p"], 3);
    EXPECT_EQ(readSave()["quests"]["deepQuest 9"]["hp"], 5);
}

TEST_F(SaveRecord, ManyRequestsInAFrameMakeOneWriteAtItsEnd)
{
    auto& g = startGame();
    // Lets the start settle first. The count of exactly 1 below also shows that neither the start
    // nor this frame wrote anything.
    frames(1);
    g.saveGame("a");
    g.saveGame("b");
    // Two requests are pending, yet the file must not exist before the frame has run.
    EXPECT_FALSE(docExists("save3.json"));
    frames(1);
    EXPECT_EQ(g.saveRecord().writes(), 1);
    frames(3);
    EXPECT_EQ(g.saveRecord().writes(), 1); // nothing requested, nothing written
    EXPECT_TRUE(consoleHas("Saving(save3.json): ok!"));
}

TEST_F(SaveRecord, AnUnreadableSaveIsKeptAsideBeforeAnythingOverwritesIt)
{
    // A cut-off object, an array, a bare string and mere whitespace. The middle two are valid
    // JSON, but a save has to be an object, so they are treated like damaged files.
    for (const char* text : {"{\"money\": 12", "[1, 2, 3]", "\"text\"", "  \n"}) {
        SCOPED_TRACE(text);
        // Empties the folder, so the single copy expected below belongs to this round and not to
        // an earlier text.
        for (const auto& n : docNames()) fs::remove(docs() / n);
        writeDoc("save3.json", text);
        auto& g = startGame();
        auto copies = asideCopies("save3.json");
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(readDoc(copies[0]), text);
        EXPECT_EQ(g.saveRecord().broken().keptAs, copies[0]);
        // It still counts as a returning player's start, over a new record.
        EXPECT_EQ(g.login["loadcounter"], 1);
        EXPECT_EQ(g.login["money"], 500);
        // A new record has not seen the opening: its first step shows instead of the quests.
        EXPECT_TRUE(g.tutorials->online());
        EXPECT_FALSE(g.questsmc->isVisible());
        g.saveGame();
        frames(1);
        EXPECT_EQ(readSave()["money"], 500);
        // The copy has to survive the first save, because `save3.json` itself now holds the new
        // record.
        EXPECT_EQ(readDoc(copies[0]), text);
    }
}

TEST_F(SaveRecord, AFailedCopyAsideHoldsTheSaveBackUntilTheCopyIsMade)
{
    writeDoc("save3.json", "{broken");
    // The game is made but not started, which leaves a moment to work out the name of the copy and
    // block it before the loading tries to write it.
    auto& g = makeGame();
    // The name depends on the clock, so it is taken from the game's own seconds right before the
    // start; a different reading could give a name that is not blocked.
    std::string aside = kv::asideName(g.files(), "save3.json", g.getSeconds());
    fs::create_directories(docs() / (aside + ".tmp"));
    g.start();
    launch();
    // The one match is the blocking folder itself, which proves that no real copy was made.
    EXPECT_TRUE(asideCopies("save3.json").size() == 1 && fs::is_directory(docs() / (aside + ".tmp")));
    g.saveGame();
    frames(1);
    // The damaged file is still the sole copy of the player's data, so the save waits and its
    // request stays open.
    EXPECT_EQ(readDoc("save3.json"), "{broken"); // not overwritten
    EXPECT_TRUE(g.saveRecord().requested());
    fs::remove_all(docs() / (aside + ".tmp"));
    frames(70); // more than a second later
    EXPECT_FALSE(g.saveRecord().requested());
    EXPECT_EQ(readSave()["money"], 500);
    auto copies = asideCopies("save3.json");
    bool kept = false;
    // Compares contents instead of a fixed name, since a copy made by the later attempt may carry
    // a later time in its name.
    for (const auto& c : copies) kept |= readDoc(c) == "{broken";
    EXPECT_TRUE(kept);
}

TEST_F(SaveRecord, AFailedWriteStaysRequestedAndIsRetriedAtMostOnceASecond)
{
    auto& g = startGame();
    frames(1);
    // Blocked after the first frame, so the failure below comes from the save requested here.
    blockWrites("save3.json");
    g.login["money"] = 777;
    g.saveGame();
    frames(1);
    EXPECT_TRUE(g.saveRecord().requested());
    EXPECT_TRUE(consoleHas("Saving(save3.json): fail!"));
    // Remembers how many failures were logged so far. An equal count after 30 frames shows that no
    // attempt was made in between, not just that none succeeded.
    size_t failures = std::count_if(console.begin(), console.end(),
                                    [](const std::string& s) { return s.find("fail!") != std::string::npos; });
    frames(30); // half a second: no new attempt
    EXPECT_EQ(std::count_if(console.begin(), console.end(),
                            [](const std::string& s) { return s.find("fail!") != std::string::npos; }),
              static_cast<long>(failures));
    unblockWrites("save3.json");
    // Together with the 30 frames above this makes 70, more than a second at 60 frames a second,
    // so a new attempt is due.
    frames(40);
    EXPECT_FALSE(g.saveRecord().requested());
    EXPECT_EQ(readSave()["money"], 777);
    // Failed attempts do not count as writes, so this is 1 after a failure and a success.
    EXPECT_EQ(g.saveRecord().writes(), 1);
}

TEST_F(SaveRecord, WritesAreAtomicAndTheSettingsFileIsTheOwnersOnly)
{
    auto& g = startGame();
    g.kavor.settings["playerPIN"] = "1234";
    // Settings are written at once and report success by the return value, unlike the save, which
    // waits for a frame.
    ASSERT_TRUE(g.kavor.settingsSave());
    g.saveGame();
    frames(1);
    // The word `struct` is required here, because a function of the same name hides the type.
    struct stat st{};
    ASSERT_EQ(::stat((docs() / "settings.json").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A finished write has renamed its temporary file, so none may be left behind.
    for (const auto& n : docNames()) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
    EXPECT_EQ(json::parse(*readDoc("settings.json"))["playerPIN"], "1234");
    // Both files have been written by now, so this covers the log lines of either path: the PIN
    // may be in the file but not in the console.
    for (const auto& line : console) EXPECT_EQ(line.find("1234"), std::string::npos) << line;
}

TEST_F(SaveRecord, AFailedSettingsWriteIsTriedAgainByTheTick)
{
    auto& g = startGame();
    blockWrites("settings.json");
    g.kavor.settings["barracksort"] = "lvl";
    EXPECT_FALSE(g.kavor.settingsSave());
    EXPECT_TRUE(g.settingsStore().pending());
    // Ten frames are well under a second, so the blocked write has not gone through. After the
    // block is lifted, the tick writes the file with no second call to `settingsSave`.
    frames(10);
    EXPECT_FALSE(docExists("settings.json"));
    unblockWrites("settings.json");
    frames(70);
    EXPECT_FALSE(g.settingsStore().pending());
    EXPECT_EQ(json::parse(*readDoc("settings.json"))["barracksort"], "lvl");
}

TEST_F(SaveRecord, SettingsDefaultsAndUnreadableSettings)
{
    // As the settings module leaves them; the layout pass later sets the title-button set of
    // the current mode.
    writeSettings({{"gui_sbtnstw", 32}, {"playerName", "Ann"}});
    // Loads the settings without starting the game, so the layout pass has not touched the
    // title-button values yet.
    auto& g = makeGame();
    g.settingsStore().load();
    const json& s = g.kavor.settings;
    EXPECT_EQ(s["gui_sbtns"], "fat/");
    // A value from the file wins over its default, which is 48 as the second half shows, while the
    // missing button fields around it are filled in.
    EXPECT_EQ(s["gui_sbtnstw"], 32);
    EXPECT_EQ(s["gui_sbtnsoff"], 4);
    EXPECT_EQ(s["scrollbarW"], 0);
    EXPECT_EQ(s["playerName"], "Ann");
    EXPECT_FALSE(s.contains("invStacked")); // the file replaced the defaults whole

    writeDoc("settings.json", "[\"not\", \"a record\"]");
    auto& g2 = makeGame();
    g2.settingsStore().load();
    // With nothing usable in the file the full defaults apply, including `invStacked`, which the
    // readable file above did not get.
    EXPECT_EQ(g2.kavor.settings["invStacked"], false);
    EXPECT_EQ(g2.kavor.settings["gui_sbtnstw"], 48);
    auto copies = asideCopies("settings.json");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readDoc(copies[0]), "[\"not\", \"a record\"]");
    struct stat st{};
    ASSERT_EQ(::stat((docs() / copies[0]).c_str(), &st), 0);
    // Settings can hold a PIN, so the copy set aside must be as private as the settings file
    // itself.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SaveRecord, PerOrientationSettings)
{
    auto& g = startGame();
    g.layout.scrOneMode = true;
    g.kavor.settingsSet("gui_windows", 3);
    // The orientation flag is appended to the key as "true" or "false", so each orientation keeps
    // its own value under one setting name.
    EXPECT_EQ(g.kavor.settings["gui_windowstrue"], 3);
    EXPECT_EQ(g.kavor.settingsGet("gui_windows"), 3);
    g.layout.scrOneMode = false;
    // Asks whether the optional is empty: the 3 stored for the other orientation is not used as a
    // fallback.
    EXPECT_FALSE(g.kavor.settingsGet("gui_windows"));
    // Numbers stored as text are accepted, with spaces around them ignored. Booleans, arrays,
    // empty or other text and the infinite "inf" give no value, so a caller falls back on its own
    // default.
    const std::pair<json, std::optional<double>> reads[] = {
        {"3", 3}, {" 1.5 ", 1.5}, {"abc", std::nullopt}, {"", std::nullopt}, {true, std::nullopt},
        {json::array(), std::nullopt}, {"inf", std::nullopt}, {110, 110},
    };
    for (const auto& [stored, want] : reads) {
        // Writes the suffixed key directly, bypassing `settingsSet`, to plant values of the wrong
        // kind. The suffix is "false" because the flag was switched off above.
        g.kavor.settings["gui_itemheightfalse"] = stored;
        EXPECT_EQ(g.kavor.settingsGet("gui_itemheight"), want) << stored.dump();
    }
}

} // namespace

// Stands outside the unnamed namespace but still sees the fixture and the aliases, as names in it
// are visible in the rest of the same source file.
TEST_F(SaveRecord, UnlockDefaultsStoredAsFalseAreTrueAgainAtStart)
{
    // Mixes a key that is no default (`castle`), a default stored as false (`merc_gnom`) and a
    // number that must keep its value and kind (`item_7`).
    json unlocks = {{"castle", false}, {"merc_gnom", false}, {"item_7", 3}};
    for (const char* k : {"barrack", "dress", "tavern", "quests", "options", "quests_Quest 1", "merc_warrior"})
        unlocks[k] = false;
    writeSave({{"version", "0.895"}, {"unlocks", unlocks}});
    auto& g = startGame();
    const json& u = g.login["unlocks"];
    // Unlike a bottom-menu choice, whose stored false is kept, a default unlock is set to true
    // whatever the save says.
    for (const char* k : {"barrack", "dress", "tavern", "quests", "options", "quests_Quest 1", "merc_warrior", "merc_gnom"})
        EXPECT_EQ(u[k], true) << k;
    // Keys that are no default keep what the player earned.
    EXPECT_EQ(u["castle"], false);
    EXPECT_EQ(u["item_7"], 3);
}
