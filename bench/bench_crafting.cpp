// Figures of the workshop and the inventory with a busy town: nine crafters at work and 500 item
// records. The frame tick's CPU side (no drawing) with the crafters' rows advancing, and opening
// the inventory window with 500 records.
#include "core/Game.h"
#include "toolkit/scrWnd.h"
#include "town/scrInventory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kv::json;

constexpr double kWall = 1700000000;

json busySave()
{
    json s = {{"version", "0.895"}, {"money", 5000}, {"diamonds", 50}};
    const char* tags[] = {"druid", "weaponsmith", "blacksmith", "carpenter", "tailor",
                          "jewelry", "tinkerer", "enchanter", "manager"};
    const int made[] = {410, 31, 73, 46, 111, 124, 150, 410, 31};
    json crafters = json::array();
    for (int i = 0; i < 9; ++i)
        crafters.push_back({{"tag", tags[i]}, {"lvl", 1 + i % 3}, {"xp", 3}, {"item_id", made[i]}, {"p", 1},
                            {"times", 0}, {"timesmax", 50}, {"seconds", kWall}, {"speedBase", 40},
                            {"speed", 40}, {"valuernd", true}, {"valuerndmin", 90}, {"valuerndadd", 20}});
    s["crafters"] = crafters;
    json items = json::array();
    for (int i = 0; i < 500; ++i) items.push_back({{"uid", 1 + i % 140}, {"quality", 1 + i % 5}, {"value", 90 + i % 21}});
    s["items"] = items;
    return s;
}

struct Docs {
    fs::path dir;
    Docs()
    {
        std::string t = (fs::temp_directory_path() / "kv-bench-XXXXXX").string();
        dir = ::mkdtemp(t.data());
        std::ofstream(dir / "save3.json") << busySave().dump();
    }
    ~Docs()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

std::unique_ptr<kv::Game> startedGame(const Docs& d, std::shared_ptr<kv::ManualClock> clock)
{
    kv::GameOptions o;
    o.documentsDir = d.dir;
    o.resourceDirs = {KV_BENCH_RES_DIR};
    o.clock = clock;
    o.seed = 1;
    o.headless = true;
    o.console = [](const std::string&) {};
    auto g = std::make_unique<kv::Game>(std::move(o));
    g->start();
    clock->advance(100);
    g->frame();
    return g;
}

void BM_TickNineCraftersAtWork(benchmark::State& state)
{
    Docs docs;
    auto clock = std::make_shared<kv::ManualClock>(kWall);
    auto game = startedGame(docs, clock);
    game->craftersmc->on();
    game->invmc->on();
    clock->advance(16.7);
    game->frame();
    for (auto _ : state) {
        clock->advance(16.7);
        game->tick();
    }
    if (game->login["crafters"][0].value("times", 0) > 0) state.SkipWithError("a unit finished during the run");
}
BENCHMARK(BM_TickNineCraftersAtWork)->Unit(benchmark::kMicrosecond);

void BM_OpenInventory500(benchmark::State& state)
{
    Docs docs;
    auto clock = std::make_shared<kv::ManualClock>(kWall);
    auto game = startedGame(docs, clock);
    for (auto _ : state) {
        game->invmc->off();
        game->scrInventory->list().clear();
        game->invmc->on();
    }
    state.counters["rows"] = static_cast<double>(game->scrInventory->list().order().size());
}
BENCHMARK(BM_OpenInventory500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
