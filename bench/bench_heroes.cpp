// Figures of the heroes with a late-game roster (60 heroes wearing six items each): the stats
// pass alone, the barrack's whole refresh (pass and rows), and a steady frame with the barrack
// open.
#include "core/Game.h"
#include "platform/system/Random.h"
#include "town/HeroStats.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kv::json;

constexpr double kWall = 1700000000;

json lateRoster(const kv::ItemsData& items)
{
    std::vector<int> ids;
    for (auto it = items.records.begin(); it != items.records.end(); ++it)
        if (it->contains("prms")) ids.push_back(std::stoi(it.key()));
    if (ids.empty()) ids.push_back(1);
    const char* types[] = {"warrior", "highelf", "paladin", "archer", "elf", "gnom", "mag_white", "succubus"};
    json rooster = json::array();
    for (int h = 0; h < 60; ++h) {
        json slots = json::array();
        for (int k = 0; k < 6; ++k)
            slots.push_back({{"uid", ids[static_cast<size_t>(h * 6 + k) % ids.size()]}, {"quality", 1 + k % 4}, {"value", 100}});
        rooster.push_back({{"uid", types[h % 8]}, {"nick", "Hero " + std::to_string(h)}, {"lvl", 1 + h % 20},
                           {"xp", h * 13.5}, {"hp", 40 + h}, {"hpmax", 120}, {"act", h < 12 ? "quest" : "rest"},
                           {"slots", slots}, {"addon", "dmg:5,armor:3"}, {"addons", {"vamp:2", "dodge:4"}},
                           {"sparring", h % 5}, {"shooting", h % 3}, {"casting", 0}, {"mining", 1},
                           {"hiredtime", kWall - 100000 + h}});
    }
    return rooster;
}

std::string resource(const std::string& name)
{
    std::ifstream f(fs::path(KV_BENCH_RES_DIR) / name);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void BM_HeroStatsPass(benchmark::State& state)
{
    kv::UnitsData units;
    kv::ItemsData items;
    units.load(resource("stuff/kavor_vensik_units.json"));
    items.load(resource("stuff/kavor_vensik_items.json"), kv::buildMatsData());
    json login = {{"unlocks", {{"castle", true}}}, {"castle_buff", {{"target", "elf"}, {"addon", "dodge:5"}}},
                  {"rooster", lateRoster(items)}};
    kv::Random random(1);
    kv::HeroStatsInputs in;
    in.units = &units;
    in.items = &items;
    in.login = &login;
    in.random = &random;
    in.petStrings = {"s:1", "exp:5"};
    in.cache = kv::makeHeroStatsCache();
    for (auto _ : state) {
        kv::sortRooster(login["rooster"], "time");
        kv::HeroStatsPass pass(in);
        for (auto& h : login["rooster"]) {
            kv::checkLevel(h, false);
            if (pass.run(h)) kv::clampHp(h);
        }
        benchmark::DoNotOptimize(login);
    }
}
BENCHMARK(BM_HeroStatsPass)->Unit(benchmark::kMicrosecond);

struct Docs {
    fs::path dir;
    Docs()
    {
        std::string t = (fs::temp_directory_path() / "kv-bench-heroes-XXXXXX").string();
        dir = ::mkdtemp(t.data());
        kv::ItemsData items;
        items.load(resource("stuff/kavor_vensik_items.json"), kv::buildMatsData());
        json s = {{"version", "0.895"}, {"money", 5000}, {"diamonds", 50}, {"potion", 5}, {"rooster", lateRoster(items)}};
        std::ofstream(dir / "save3.json") << s.dump();
    }
    ~Docs()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

std::unique_ptr<kv::Game> startedGame(const Docs& d, const std::shared_ptr<kv::ManualClock>& clock)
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

void BM_BarrackRefresh(benchmark::State& state)
{
    Docs docs;
    auto clock = std::make_shared<kv::ManualClock>(kWall);
    auto game = startedGame(docs, clock);
    game->roosmc->on();
    for (auto _ : state) game->roosmc->refresh();
}
BENCHMARK(BM_BarrackRefresh)->Unit(benchmark::kMillisecond);

// A steady frame: the barrack open with its hire row turning, no hero healing.
void BM_FrameWithBarrackOpen(benchmark::State& state)
{
    Docs docs;
    auto clock = std::make_shared<kv::ManualClock>(kWall);
    auto game = startedGame(docs, clock);
    for (auto& h : game->login["rooster"]) h["hp"] = h["hpmax"];
    game->roosmc->on();
    for (int i = 0; i < 120; ++i) {
        clock->advance(16.7);
        game->frame();
    }
    for (auto _ : state) {
        clock->advance(16.7);
        game->frame();
    }
}
BENCHMARK(BM_FrameWithBarrackOpen)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
