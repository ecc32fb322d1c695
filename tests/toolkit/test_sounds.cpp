// The sound manager: packs, the effects switch and "sound.settings".
#include "platform/audio/Audio.h"
#include "platform/io/Files.h"
#include "platform/system/Random.h"
#include "support/GameFixture.h"
#include "toolkit/ostrelSounds.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace kv;
using kvtest::TempDir;
namespace fs = std::filesystem;

namespace {

// Runs the sound manager against a silent audio backend and a temporary directory, so a test can
// read back what was played and what was saved. The fixture lays out a documents folder and a
// resource folder with four fake sound files, and make() builds a manager over the fixture's own
// audio, files and random source. Settings have to be written before make(), because the tests
// expect them to be in force as soon as the manager exists. The start-up test at the end runs the
// whole game instead and inspects the same settings document from outside.
class SoundsTest : public ::testing::Test {
protected:
    // Members are built from top to bottom: files takes its paths from dir, and audio takes files,
    // so this order has to stay.
    TempDir dir{"kv-sounds"};
    Files files{dir.path() / "docs", {dir.path() / "res"}};
    SilentAudio audio{files};
    Random random{3};
    std::vector<std::string> console;

    SoundsTest()
    {
        fs::create_directories(dir.path() / "docs");
        fs::create_directories(dir.path() / "res/sounds");
        for (const char* n : {"crafting1.mp3", "crafting2.mp3", "crafting3.mp3", "hit.ogg"})
            std::ofstream(dir.path() / "res/sounds" / n) << "not really audio";
    }
    std::unique_ptr<OstrelSounds> make()
    {
        // The callback captures this, so the manager must not outlive the fixture; the tests hold
        // it in a local variable.
        return std::make_unique<OstrelSounds>(audio, files, random,
                                              [this](const std::string& s) { console.push_back(s); });
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next call reads it.
    void writeSettings(const std::string& text) { std::ofstream(dir.path() / "docs/sound.settings") << text; }
    // Dereferences the result unchecked, so call it only once the document exists.
    json readSettings() { return json::parse(*files.readDoc("sound.settings")); }
};

} // namespace

TEST_F(SoundsTest, SettingsFileIsReadDefensively)
{
    struct Case {
        const char* name;
        // nullopt writes no file at all, while "" writes an empty one; both cases are covered.
        std::optional<std::string> file;
        bool sounds, musics, voice;
        double volume;
    };
    // Two fallbacks differ here. Without a readable JSON object, sounds and music are on and voice
    // is off. With an object, a switch that is missing or not a boolean is off, so
    // {"_musics_on":true} turns sounds off although having no file leaves them on.
    const Case cases[] = {
        {"no file", std::nullopt, true, true, false, 1},
        {"empty file", "", true, true, false, 1},
        {"not JSON", "{broken", true, true, false, 1},
        {"not an object", "[true]", true, true, false, 1},
        {"all switches and a volume", R"({"_sounds_on":false,"_musics_on":true,"_voice_on":true,"_volume":0.25})",
         false, true, true, 0.25},
        {"missing switches count as off", R"({"_musics_on":true})", false, true, false, 1},
        {"switches of the wrong type count as off, a wrong volume is ignored",
         R"({"_sounds_on":"yes","_musics_on":1,"_volume":"loud"})", false, false, false, 1},
        {"a volume out of range is held to 0..1", R"({"_sounds_on":true,"_volume":7})", true, false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the last file and volume must go first. Otherwise the
        // 0.25 of one case would still be set in the next, which expects 1.
        files.removeDoc("sound.settings");
        audio.setVolume(1);
        if (c.file) writeSettings(*c.file);
        auto s = make();
        EXPECT_EQ(s->soundsOn(), c.sounds);
        EXPECT_EQ(s->musicsOn(), c.musics);
        EXPECT_EQ(s->voiceOn(), c.voice);
        EXPECT_DOUBLE_EQ(audio.volume(), c.volume);
    }
}

TEST_F(SoundsTest, SwitchIsWrittenAtOnceWithTheOtherSwitchesAndTheVolume)
{
    // Music off, voice on and volume 0.5 all differ from the defaults, so a save that wrote
    // defaults for the untouched values would fail.
    writeSettings(R"({"_sounds_on":true,"_musics_on":false,"_voice_on":true,"_volume":0.5})");
    auto s = make();
    s->setSoundBol(false);
    json rec = readSettings();
    EXPECT_EQ(rec, json::parse(R"({"_sounds_on":false,"_musics_on":false,"_voice_on":true,"_volume":0.5})"));
    ASSERT_FALSE(console.empty());
    EXPECT_NE(console.back().find("Saving(sound.settings): ok!"), std::string::npos);
}

TEST_F(SoundsTest, PacksPlayOneMemberAndOnlyWhileEffectsAreOn)
{
    auto s = make();
    // A non-zero result means the sound was loaded. With one member in the pack, the pick is
    // certain whatever the random source returns.
    EXPECT_NE(s->add_sound("crafting1", false, "crafting"), 0);
    s->sound_play("crafting");
    EXPECT_EQ(audio.played(), (std::vector<std::string>{"sounds/crafting1.mp3"}));

    s->setSoundBol(false);
    s->sound_play("crafting");
    s->sound_play("crafting1");
    EXPECT_EQ(audio.played().size(), 1u);

    s->setSoundBol(true);
    // Nothing of that name: nothing plays.
    s->sound_play("death_goblin_any");
    EXPECT_EQ(audio.played().size(), 1u);
    // A missing file loads nothing.
    EXPECT_EQ(s->add_sound("missing"), 0);
    EXPECT_FALSE(s->sound_check("missing"));
    // Another extension.
    EXPECT_NE(s->add_sound("hit", false, "", "ogg"), 0);
    s->sound_play("hit");
    EXPECT_EQ(audio.played().back(), "sounds/hit.ogg");
}

TEST_F(SoundsTest, PackPickStaysInsideThePackAndPackWinsOverASoundOfTheSameName)
{
    auto s = make();
    for (const char* n : {"crafting1", "crafting2", "crafting3"}) s->add_sound(n, false, "crafting");
    // Each draw times three, rounded down, gives the expected index: 0.34 gives 1.02, so 1, and
    // 0.67 gives 2.01, so 2. The last two draws lie just below 1, where rounding up would reach
    // index 3, past the end.
    random.script({0.0, 0.34, 0.67, 0.999999999, 0.9999999999999999});
    for (int i = 0; i < 5; ++i) s->sound_play("crafting");
    EXPECT_EQ(audio.played(), (std::vector<std::string>{"sounds/crafting1.mp3", "sounds/crafting2.mp3",
                                                       "sounds/crafting3.mp3", "sounds/crafting3.mp3",
                                                       "sounds/crafting3.mp3"}));

    // From here "crafting2" names both a loaded sound and a pack, while "crafting1" is still only
    // a sound.
    s->add_sound("crafting2", false, "crafting2");
    auto found = s->sound_check("crafting2");
    ASSERT_TRUE(found.pack);
    EXPECT_EQ(*found.pack, std::vector<std::string>{"crafting2"});
    EXPECT_TRUE(s->sound_check("crafting1").sound);
    EXPECT_FALSE(s->sound_check("crafting1").pack);
}

// Start-up switches the effects off and records that, whatever the file said before.
class SoundsStartupTest : public kvtest::GameFixture {};

TEST_F(SoundsStartupTest, EveryStartLeavesTheEffectsSwitchedOffInTheFile)
{
    // The file starts with effects on, so the false read back below can only come from start-up;
    // the other three values must survive that write.
    writeDoc("sound.settings", R"({"_sounds_on":true,"_musics_on":true,"_voice_on":true,"_volume":0.75})");
    startGame();
    auto text = readDoc("sound.settings");
    ASSERT_TRUE(text);
    json rec = json::parse(*text);
    EXPECT_EQ(rec["_sounds_on"], false);
    EXPECT_EQ(rec["_musics_on"], true);
    EXPECT_EQ(rec["_voice_on"], true);
    EXPECT_DOUBLE_EQ(rec["_volume"].get<double>(), 0.75);
    ASSERT_TRUE(game().ostrelSoundsIns);
    EXPECT_FALSE(game().ostrelSoundsIns->soundsOn());
    EXPECT_TRUE(game().ostrelSoundsIns->sound_check("crafting").pack);

    // The second start reads a file that already says off, and must not flip it back.
    restart(10);
    EXPECT_EQ(json::parse(*readDoc("sound.settings"))["_sounds_on"], false);
}
