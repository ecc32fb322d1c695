// Figures of the heroes with a late-game roster (60 heroes wearing six items each): the stats
// pass alone, the barrack's whole refresh (pass and rows), and a steady frame with the barrack
// open.
#include "LateGame.h"
#include "platform/system/Random.h"
#include "town/HeroStats.h"

#include <benchmark/benchmark.h>


namespace {

using kv::json;
using kvbench::kWall;
using kvbench::lateRoster;
using kvbench::resource;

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

json lateSave()
{
    return {{"version", "0.895"}, {"money", 5000}, {"diamonds", 50}, {"potion", 5},
            {"rooster", lateRoster(kvbench::itemCatalogue())}};
}

void BM_BarrackRefresh(benchmark::State& state)
{
    kvbench::Docs docs(lateSave());
    auto clock = std::make_shared<kv::ManualClock>(kWall);
    auto game = kvbench::startedGame(docs, clock);
    game->roosmc->on();
    for (auto _ : state) game->roosmc->refresh();
}
BENCHMARK(BM_BarrackRefresh)->Unit(benchmark::kMillisecond);

// A steady frame: the barrack open with its hire row turning, no hero healing.
void BM_FrameWithBarrackOpen(benchmark::State& state)
{
    kvbench::Docs docs(lateSave());
    auto clock = std::make_shared<kv::ManualClock>(kWall);
    auto game = kvbench::startedGame(docs, clock);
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
