/*
 * Builds a headless kv::Game over a temporary folder and a hand-moved clock, and drives it frame
 * by frame. Files a game should find at its start are written first; startGame then makes, starts
 * and launches it, and restart does so again on the same folder with a later clock. Taps, frames
 * and launch need a game made before them. What the game saved or printed is read back from the
 * folder and from console.
 */
#include "support/GameFixture.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace kvtest {

TempDir::TempDir(const std::string& prefix)
{
    std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    char* made = ::mkdtemp(tmpl.data());
    // The destructor does not run for an object whose constructor threw, so it never sees an empty
    // path.
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

TempDir::~TempDir()
{
    // Error codes are used because an exception leaving a destructor would end the program. The
    // loop gives a subfolder its permissions before increment steps into it, so it can be listed.
    std::error_code ec;
    // A test may have taken permissions away; give them back so the folder can go.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

fs::path resourceDir() { return KV_TEST_RES_DIR; }
fs::path fixturesDir() { return KV_FIXTURES_DIR; }

kv::GameOptions GameFixture::options()
{
    // clock_ and seed are read now, so a test that changes either must do so before this call.
    kv::GameOptions o;
    o.documentsDir = docs_.path();
    o.resourceDirs = {resourceDir()};
    o.clock = clock_;
    o.seed = seed;
    o.headless = true;
    // Captures the fixture. game_ is declared after console and docs_, so it is destroyed while
    // both still exist.
    o.console = [this](const std::string& s) { console.push_back(s); };
    return o;
}

kv::Game& GameFixture::makeGame(kv::GameOptions o)
{
    // The old game goes before the new one is built, so the two never share the folder. References
    // to the old game end here.
    game_.reset();
    game_ = std::make_unique<kv::Game>(std::move(o));
    return *game_;
}

kv::Game& GameFixture::startGame(kv::GameOptions o)
{
    makeGame(std::move(o));
    game_->start();
    launch();
    EXPECT_TRUE(game_->started()) << "the launch did not run startGame";
    return *game_;
}

std::pair<int, int> pngSize(const fs::path& file)
{
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) return {0, 0};
    std::pair<int, int> size{s->w, s->h};
    SDL_FreeSurface(s);
    return size;
}

fs::path shotDir(const TempDir& fallback)
{
    const char* dir = std::getenv("KV_SHOT_DIR");
    return dir && *dir ? fs::path(dir) : fallback.path();
}

kv::Game& GameFixture::startPlaying(const std::string& target, double w, double h)
{
    auto o = options();
    o.target = target;
    o.width = w;
    o.height = h;
    startGame(std::move(o));
    // 40 frames at the default 16 ms move the game on by 640 ms.
    frames(40);
    return *game_;
}

json& finishOpening(json& save)
{
    if (!save.is_object()) save = json::object();
    // Indexing creates a missing entry as null, so this covers an absent key as well as a wrong
    // type. An existing object keeps its other unlocks.
    if (!save["unlocks"].is_object()) save["unlocks"] = json::object();
    for (const char* step : {"welcome_1", "heroes_1", "heroes_2", "heroes_3", "quests_1", "quests_2", "quests_3",
                             "crafting_1", "crafting_2", "crafting_3", "crafting_4", "inventory_1"})
        save["unlocks"][std::string("tutorial_") + step] = 1;
    return save;
}

void GameFixture::tutorialOff()
{
    game_->login["tutorial_bol"] = false;
    if (game_->tutorials) game_->tutorials->hide();
}

void GameFixture::achievementsEarned()
{
    json& unlocks = game_->login["unlocks"];
    if (!unlocks.is_object()) unlocks = json::object();
    for (int n = 1; n <= 99; ++n) unlocks["ach_" + std::to_string(n)] = true;
}

void GameFixture::tapAt(double x, double y)
{
    // Press and release go into separate frames, 16 ms apart, so the game handles the first before
    // the second arrives.
    game_->input().push(kv::TouchEvent{kv::TouchPhase::began, x, y, 0});
    frames(1);
    game_->input().push(kv::TouchEvent{kv::TouchPhase::ended, x, y, 0});
    frames(1);
}

void GameFixture::launch()
{
    clock_->advance(100);
    game_->frame();
}

kv::Game& GameFixture::restart(double secondsLater)
{
    // Copied before reset destroys the old game, so a target or size given earlier carries over.
    // The copy still holds the old clock, which is why o.clock is replaced below.
    kv::GameOptions o = game_ ? game_->options() : options();
    game_.reset();
    clock_ = std::make_shared<kv::ManualClock>(clock_->getSeconds() + secondsLater);
    o.clock = clock_;
    return startGame(std::move(o));
}

void GameFixture::advance(double ms) { clock_->advance(ms); }

void GameFixture::frames(int n, double msPerFrame)
{
    for (int i = 0; i < n; ++i) {
        clock_->advance(msPerFrame);
        game_->frame();
    }
}

void GameFixture::writeDoc(const std::string& name, const std::string& text)
{
    fs::path p = docs_.path() / name;
    // Lets name include subfolders, as in a/b.json.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::optional<std::string> GameFixture::readDoc(const std::string& name) const
{
    return kv::Files::readFile(docs_.path() / name);
}

json GameFixture::readSave() const
{
    auto text = readDoc("save3.json");
    if (!text) {
        // Marks the test as failed without stopping it, so an empty record is still returned to
        // the caller.
        ADD_FAILURE() << "save3.json was not written";
        return json::object();
    }
    auto j = kv::js::parse(*text);
    if (!j || !j->is_object()) {
        ADD_FAILURE() << "save3.json does not hold a record: " << *text;
        return json::object();
    }
    return *j;
}

bool GameFixture::docExists(const std::string& name) const
{
    return fs::exists(docs_.path() / name);
}

std::vector<std::string> GameFixture::docNames() const
{
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(docs_.path())) out.push_back(e.path().filename().string());
    // The order of a directory listing is unspecified; sorting lets tests compare against a fixed
    // list.
    std::sort(out.begin(), out.end());
    return out;
}

bool GameFixture::consoleHas(const std::string& part) const
{
    // The helpers here do not clear console between games, so after restart the earlier run's
    // lines still match.
    for (const auto& l : console)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

} // namespace kvtest
