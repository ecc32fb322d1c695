// Figures of the workshop and the inventory with a busy town: nine crafters at work and 500 item
// records. The frame tick's CPU side (no drawing) with the crafters' rows advancing, and opening
// the inventory window with 500 records.
#include "LateGame.h"
#include "toolkit/scrWnd.h"
#include "town/scrInventory.h"

#include <benchmark/benchmark.h>


namespace {

using kv::json;
using kvbench::kWall;

json busySave()
{
    return {{"version", "0.895"}, {"money", 5000}, {"diamonds", 50}, {"crafters", kvbench::busyCrafters()},
            {"items", kvbench::fullInventory()}};
}

void BM_TickNineCraftersAtWork(benchmark::State& state)
{
    kvbench::Docs docs(busySave());
    auto clock = std::make_shared<kv::ManualClock>(kWall);
    auto game = kvbench::startedGame(docs, clock);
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
    kvbench::Docs docs(busySave());
    auto clock = std::make_shared<kv::ManualClock>(kWall);
    auto game = kvbench::startedGame(docs, clock);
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
