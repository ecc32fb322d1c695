#pragma once
// A headless Game over a fresh temporary documents folder, with a manual clock and a fixed seed.
// Tests prepare the folder (a save, a settings file), make the game, start it, move the clock,
// run frames and read back what the game wrote.
#include "core/Game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

namespace fs = std::filesystem;
using kv::json;

// A folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "kv-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The resource tree the build made (catalogues, texts, art).
fs::path resourceDir();
// tests/fixtures.
fs::path fixturesDir();

// The width and height of a PNG file, {0, 0} when it cannot be read.
std::pair<int, int> pngSize(const fs::path& file);
// Where screenshot tests write: $KV_SHOT_DIR when set (to look at them), else the given folder.
fs::path shotDir(const TempDir& fallback);

// A save of a player who has played through the opening tutorial: every step of it is done.
json& finishOpening(json& save);
inline json finishedOpening(json save) { return finishOpening(save); }

class GameFixture : public ::testing::Test {
protected:
    // The wall clock of a new game unless a test says otherwise.
    static constexpr double startWall = 1700000000.0;

    // Options of a game over this fixture's folder and clock.
    kv::GameOptions options();
    // Makes the game (not started). A game already made is destroyed first.
    kv::Game& makeGame(kv::GameOptions o);
    kv::Game& makeGame() { return makeGame(options()); }
    // Makes the game, runs its start-up and lets the launch run startGame (100 ms and a frame).
    kv::Game& startGame(kv::GameOptions o);
    kv::Game& startGame() { return startGame(options()); }
    // Starts a game for that target and screen and plays on past the start cover's fade, so
    // the player's taps reach the buttons.
    kv::Game& startPlaying(const std::string& target = "linux", double w = 1280, double h = 720);
    // Switches the tutorial off in the running game and hides its box (tests of other screens
    // that a speech box would cover).
    void tutorialOff();
    // Marks every achievement as earned in the running game, so tests of other screens count
    // their diamonds without the achievements' payouts.
    void achievementsEarned();
    // Lets the launch timer fire: moves the clock 100 ms and runs one frame.
    void launch();
    // Ends this game and starts a new one over the same folder, the wall clock moved on.
    kv::Game& restart(double secondsLater);

    // A player's tap at a content point: press, a frame, release, a frame (through the input queue).
    void tapAt(double x, double y);
    // Moves both clocks (ms), or the clocks and then one frame.
    void advance(double ms);
    void frames(int n, double msPerFrame = 16);

    // The documents folder's files.
    void writeDoc(const std::string& name, const std::string& text);
    void writeSave(const json& record) { writeDoc("save3.json", record.dump()); }
    void writeSettings(const json& record) { writeDoc("settings.json", record.dump()); }
    std::optional<std::string> readDoc(const std::string& name) const;
    // The record in "save3.json" (a failed test when it is missing or does not decode).
    json readSave() const;
    bool docExists(const std::string& name) const;
    std::vector<std::string> docNames() const;

    kv::Game& game() { return *game_; }
    kv::ManualClock& clock() { return *clock_; }
    const fs::path& docs() const { return docs_.path(); }
    // Every console line the game printed.
    std::vector<std::string> console;
    bool consoleHas(const std::string& part) const;

    TempDir docs_;
    std::shared_ptr<kv::ManualClock> clock_ = std::make_shared<kv::ManualClock>(startWall);
    std::unique_ptr<kv::Game> game_;
    uint64_t seed = 7;
};

} // namespace kvtest
