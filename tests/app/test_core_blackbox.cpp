// The game binary, run headless over a prepared documents folder: the save file it writes on a
// first start, over a save of an older version, and when it starts again two hours later.
#include "support/GameFixture.h"
#include "support/RunBinary.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using kv::json;
using kvtest::TempDir;
namespace fs = std::filesystem;

constexpr double T0 = 1700000000;

class CoreBlackBox : public ::testing::Test {
protected:
    TempDir dir;
    fs::path docs() const { return dir.path() / "docs"; }

    void SetUp() override { fs::create_directories(docs()); }

    // Runs the game at wall time t with a script; the run must end well.
    void run(double t, const std::string& script)
    {
        fs::path file = dir.path() / "run.txt";
        std::ofstream(file) << script;
        auto r = kvtest::runGameBinary({"--headless", "--documents", docs().string(), "--time",
                                        kv::js::numberText(t), "--seed", "5", "--script", file.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    }
    // A short play that asks for one save and lets the frame after it write the file.
    void playAndSave(double t) { run(t, "frames 10\nsave\nframes 1\nquit\n"); }

    json save() const
    {
        auto text = kv::Files::readFile(docs() / "save3.json");
        if (!text) {
            ADD_FAILURE() << "no save3.json";
            return json::object();
        }
        auto j = kv::js::parse(*text);
        if (!j || !j->is_object()) {
            ADD_FAILURE() << "save3.json is not a record";
            return json::object();
        }
        return *j;
    }
};

TEST_F(CoreBlackBox, AFirstStartWritesOnlyWhenASaveIsRequestedAndThenTheDefaults)
{
    run(T0, "frames 30\nquit\n");
    EXPECT_FALSE(fs::exists(docs() / "save3.json"));

    playAndSave(T0);
    json s = save();
    EXPECT_EQ(s["money"], 500);
    EXPECT_EQ(s["diamonds"], 10);
    EXPECT_EQ(s["moneyTotal"], 500);
    EXPECT_EQ(s["version"], "0.895");
    EXPECT_EQ(s["versionmin"], "0.895");
    EXPECT_EQ(s["crafters"], json::parse(R"([{"tag":"druid","prms":{"value":0,"exp":0,"speed":0}},{"tag":"weaponsmith","prms":{"value":0,"exp":0,"speed":0}}])"));
    EXPECT_EQ(s["unlocks"]["merc_warrior"], true);
    EXPECT_EQ(s["cnfg_bot_castle"], true);
    EXPECT_EQ(s["scrf_id"], "sheep");
    EXPECT_EQ(s["regen"], T0);
    EXPECT_FALSE(s.contains("loadcounter"));
    EXPECT_FALSE(s.contains("noads"));
}

TEST_F(CoreBlackBox, ASaveOfVersion087IsMigratedAndKeepsEverythingElse)
{
    fs::copy_file(kvtest::fixturesDir() / "core/save_v087.json", docs() / "save3.json");
    playAndSave(T0);
    json s = save();
    EXPECT_EQ(s["noads"], true);
    EXPECT_EQ(s["loadcounter"], 3);
    EXPECT_EQ(s["version"], "0.895");
    EXPECT_EQ(s["versionmin"], "0.80");
    EXPECT_EQ(s["gui_scale"], 1.1);
    EXPECT_EQ(s["money"], 1234);
    EXPECT_EQ(s["moneyTotal"], 9000);
    EXPECT_FALSE(s.contains("cnfg_bot_quests")); // the player's bottom-menu choice stands
    EXPECT_EQ(s["crafters"].size(), 1u);
    EXPECT_EQ(s["unlocks"]["quests_Quest 2"], true);
    EXPECT_EQ(s["unlocks"]["quests_Quest 1"], true);
    EXPECT_EQ(s["oldFeature"], json::parse(R"({"kept":[1,2,3]})"));
    EXPECT_EQ(s["quests"]["forestQuest 2"]["hp"], 300);
    ASSERT_EQ(s["rooster"].size(), 2u);
    // The barrack keeps the roster newest first.
    EXPECT_EQ(s["rooster"][1]["act"], "rest"); // back from the arena
    EXPECT_EQ(s["rooster"][0]["act"], "rest"); // back from a finished quest
    EXPECT_EQ(s["rooster"][1]["hiredtime"], 1);
    EXPECT_EQ(s["rooster"][0]["hiredtime"], 1690000000);
    EXPECT_EQ(s["rooster"][1]["nick"], "Bram");
    for (const char* k : {"dwarfs", "unholy", "empire"}) EXPECT_EQ(s[k], true);
}

TEST_F(CoreBlackBox, ARestartTwoHoursLaterHealsForTheWholeTimeClosed)
{
    std::ofstream(docs() / "save3.json") << R"({"version":"0.895","rooster":[
        {"uid":"warrior","act":"rest","hp":50,"hpmax":100},
        {"uid":"archer","act":"quest","quest":"Quest 1","hp":50,"hpmax":100}]})";
    playAndSave(T0);
    EXPECT_EQ(save()["regen"], T0);

    playAndSave(T0 + 7200);
    json s = save();
    EXPECT_EQ(s["regen"], T0 + 7200);
    auto hero = [&](const char* uid) {
        for (const auto& h : s["rooster"])
            if (h["uid"] == uid) return h;
        return json();
    };
    double hp = hero("warrior")["hp"].get<double>();
    // 2 hours give a quarter of 7200 s; the barrack, once it recomputes, caps it at hpmax.
    EXPECT_TRUE(hp == 50 + 1800 || hp == hero("warrior")["hpmax"].get<double>()) << hp;
    EXPECT_EQ(hero("archer")["hp"], 50); // away on a quest: no healing
    EXPECT_EQ(s["loadcounter"], 2);
}

TEST_F(CoreBlackBox, AnUnreadableSaveIsKeptAside)
{
    std::ofstream(docs() / "save3.json") << "{\"money\": 12";
    playAndSave(T0);
    EXPECT_EQ(save()["money"], 500);
    bool kept = false;
    for (auto& e : fs::directory_iterator(docs()))
        if (e.path().filename().string().rfind("save3.json.broken-", 0) == 0)
            kept = kv::Files::readFile(e.path()) == std::string("{\"money\": 12");
    EXPECT_TRUE(kept);
}

TEST_F(CoreBlackBox, AScriptThatOnlySavesWritesASave)
{
    run(T0, "save\n");
    EXPECT_EQ(save()["money"], 500);
}

TEST_F(CoreBlackBox, ABadScriptLineEndsTheRunWithItsLine)
{
    fs::path file = dir.path() / "run.txt";
    for (const char* line : {"resize 30000 30000", "frames 1.5", "frames 0x20", "wait 1e999"}) {
        std::ofstream(file) << "frames 2\n" << line << "\n";
        auto r = kvtest::runGameBinary({"--headless", "--documents", docs().string(), "--script", file.string()});
        EXPECT_EQ(r.exitCode, 2) << line;
        EXPECT_NE(r.err.find("line 2:"), std::string::npos) << r.err;
    }
}

TEST_F(CoreBlackBox, WithoutAnyHomeTheGameAsksForADocumentsFolder)
{
    auto r = kvtest::runGameBinary({"--headless", "--frames", "2"}, {"HOME", "XDG_DATA_HOME"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--documents"), std::string::npos) << r.err;
    // A folder anyone may write to works, with a warning.
    fs::permissions(docs(), fs::perms::all);
    r = kvtest::runGameBinary({"--headless", "--documents", docs().string(), "--frames", "2"}, {"HOME", "XDG_DATA_HOME"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("writable by other users"), std::string::npos) << r.out;
}

} // namespace
