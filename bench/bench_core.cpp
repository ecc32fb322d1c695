// Figures of the game core with a large save (60 heroes wearing six items each, 500 items in the
// inventory, 40 quest records): start-up from launch to the first frame, one frame with the tick,
// one save write (encoding, atomic write and flush to disk) and the encoding alone.
#include "core/Game.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kv::json;

constexpr double kWall = 1700000000;

json largeSave()
{
    json s = json::object();
    s["version"] = "0.895";
    s["versionmin"] = "0.87";
    s["money"] = 123456;
    s["diamonds"] = 321;
    s["regen"] = kWall - 30;
    json rooster = json::array();
    const char* types[] = {"warrior", "highelf", "paladin", "archer", "elf", "gnom"};
    for (int h = 0; h < 60; ++h) {
        json slots = json::array();
        for (int k = 0; k < 6; ++k) slots.push_back({{"uid", 1 + (h * 6 + k) % 140}, {"quality", 1 + k % 4}, {"value", 100}});
        rooster.push_back({{"uid", types[h % 6]}, {"nick", "Hero " + std::to_string(h)}, {"lvl", 1 + h % 20},
                           {"xp", h * 13.5}, {"hp", 40 + h}, {"hpmax", 120}, {"act", h < 12 ? "quest" : "rest"},
                           {"quest", "Quest " + std::to_string(1 + h / 3)}, {"qposition", h % 3},
                           {"slots", slots}, {"addon", "dmg:5,armor:3"}, {"addons", {"vamp:2", "dodge:4"}},
                           {"sparring", h % 5}, {"shooting", h % 3}, {"casting", 0}, {"mining", 1},
                           {"hiredtime", kWall - 100000 + h}, {"hair", {h * 6 % 360, 0.4}}});
    }
    s["rooster"] = rooster;
    json items = json::array();
    for (int i = 0; i < 500; ++i) items.push_back({{"uid", 1 + i % 140}, {"quality", 1 + i % 5}, {"value", 100}});
    s["items"] = items;
    json quests = json::object();
    for (int q = 1; q <= 40; ++q) {
        json r = {{"p", 0}};
        if (q <= 4) {
            r["stime"] = kWall - 100;
            r["ftime"] = kWall + 500;
            r["party_speed"] = 12;
        }
        if (q % 7 == 0) r["loot"] = {"iron", "pine", "lotus"};
        quests[std::to_string(q)] = r;
    }
    s["quests"] = quests;
    json unlocks = json::object();
    for (int i = 1; i <= 140; ++i) unlocks["item_" + std::to_string(i)] = 1 + i % 4;
    s["unlocks"] = unlocks;
    s["stats"] = {{"d3", 50}, {"d4", 20}, {"craftedswordtier2", 14}};
    for (const char* m : {"pine", "iron", "lotus", "copper", "silk", "potion", "honor", "morale"}) s[m] = 250;
    return s;
}

// A documents folder holding the large save, removed at the end.
struct Docs {
    fs::path dir;
    Docs()
    {
        std::string t = (fs::temp_directory_path() / "kv-bench-XXXXXX").string();
        dir = ::mkdtemp(t.data());
        std::ofstream(dir / "save3.json") << largeSave().dump();
    }
    ~Docs()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

kv::GameOptions optionsFor(const Docs& d, std::shared_ptr<kv::ManualClock> clock)
{
    kv::GameOptions o;
    o.documentsDir = d.dir;
    o.resourceDirs = {KV_BENCH_RES_DIR};
    o.clock = std::move(clock);
    o.seed = 1;
    o.headless = true;
    o.console = [](const std::string&) {};
    return o;
}

void BM_StartupToFirstFrame(benchmark::State& state)
{
    Docs docs;
    for (auto _ : state) {
        auto clock = std::make_shared<kv::ManualClock>(kWall);
        kv::Game game(optionsFor(docs, clock));
        game.start();
        clock->advance(100);
        game.frame();
        if (!game.started()) state.SkipWithError("the launch did not run");
        benchmark::DoNotOptimize(game.login);
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);

// One frame of the town at 1280 x 720 drawn by the software renderer (a changing frame: every
// iteration draws), with the background and its shade blended every frame (0) or kept as one
// layer that the frame copies (1).
void BM_TownFrameSoftware(benchmark::State& state)
{
    Docs docs;
    auto clock = std::make_shared<kv::ManualClock>(kWall);
    kv::Game game(optionsFor(docs, clock));
    game.start();
    for (int i = 0; i < 120; ++i) {
        clock->advance(16);
        game.frame();
    }
    const bool layer = state.range(0) != 0;
    for (auto& o : {std::shared_ptr<kv::DisplayObject>(game.face.mainBG), std::shared_ptr<kv::DisplayObject>(game.face.mainRc)})
        if (o) o->cacheLayer = layer;
    auto r = kv::Renderer::offscreen(1280, 720);
    r->draw(game.stage());
    for (auto _ : state) {
        r->draw(game.stage());
        r->present();
    }
    state.counters["drawCalls"] = r->frameStats().drawCalls;
}
BENCHMARK(BM_TownFrameSoftware)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FrameTick(benchmark::State& state)
{
    Docs docs;
    auto clock = std::make_shared<kv::ManualClock>(kWall);
    kv::Game game(optionsFor(docs, clock));
    game.start();
    clock->advance(100);
    game.frame();
    // Quest rows for the running quests, as the quests module makes them.
    for (int q = 0; q < 40; ++q) {
        game.quests.push_back({{"tag", "Quest " + std::to_string(q + 1)}, {"lvl", q}, {"time", 600}});
        game.bars.push_back(std::make_unique<kv::QuestBar>(static_cast<size_t>(q)));
    }
    for (int i = 0; i < 4; ++i) game.screens[1 + i * 3]->on();
    for (auto _ : state) {
        clock->advance(16.7);
        game.frame();
    }
}
BENCHMARK(BM_FrameTick)->Unit(benchmark::kMicrosecond);

void BM_SaveWrite(benchmark::State& state)
{
    Docs docs;
    auto clock = std::make_shared<kv::ManualClock>(kWall);
    kv::Game game(optionsFor(docs, clock));
    game.start();
    for (auto _ : state) {
        game.saveGame();
        game._saveGame();
    }
    if (game.saveRecord().writes() != static_cast<int>(state.iterations())) state.SkipWithError("a write failed");
    state.counters["bytes"] = static_cast<double>(fs::file_size(docs.dir / "save3.json"));
}
BENCHMARK(BM_SaveWrite)->Unit(benchmark::kMillisecond);

// The encoding alone: the part of a save write that is ours rather than the disk's.
void BM_SaveEncode(benchmark::State& state)
{
    Docs docs;
    auto clock = std::make_shared<kv::ManualClock>(kWall);
    kv::Game game(optionsFor(docs, clock));
    game.start();
    for (auto _ : state) {
        std::string text = game.login.dump(-1, ' ', false, json::error_handler_t::replace);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SaveEncode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
