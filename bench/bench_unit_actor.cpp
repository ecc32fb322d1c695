// Forty animating unit actors with effects, as three battles show them: the CPU side of a frame
// (sprites advancing, callers replaying idle, the draw list) and the texture uploads of a steady
// frame drawn offscreen; and making an actor of a skin whose sheet is already loaded.
#include <benchmark/benchmark.h>

#include <memory>

#include "LateGame.h"
#include "battles/objUnit.h"
#include "battles/quendalArt.h"
#include "core/Game.h"
#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"

namespace {

struct Battle {
    kvbench::Docs docs;
    std::shared_ptr<kv::ManualClock> clock = std::make_shared<kv::ManualClock>(1700000000.0);
    std::unique_ptr<kv::Game> game;
    std::vector<std::unique_ptr<kv::objUnit>> units;

    Battle()
    {
        game = kvbench::startedGame(docs, clock);
        const char* ids[] = {"skelet", "goblin_axe", "warrior", "mag_red", "dragon", "paladin", "vampire", "orc", "elf", "gnom"};
        for (int i = 0; i < 40; ++i) {
            auto u = std::make_unique<kv::objUnit>(*game, ids[i % 10], 1 + i % 2);
            u->group()->setPosition(60 + (i % 10) * 120, 120 + (i / 10) * 150);
            u->setDir(i % 2 ? 10 : -10, 0);
            u->setAct(i % 4 ? "idle" : "go");
            if (i % 5 == 0) game->game_art->addGfxByID(u->group(), 0, -50, "stun_stars");
            game->stage().root()->insert(u->group());
            units.push_back(std::move(u));
        }
    }
    // One battle frame: time moves, sprites advance, idle is replayed as the battle does.
    void step()
    {
        clock->advance(16.7);
        game->runtime().sprites.update(game->getTimer());
        for (auto& u : units)
            if (!u->spritePlaying()) u->setAct(u->_act.value_or("idle") == "attack" ? "idle" : "attack");
    }
};

void BM_FortyActorsCpuFrame(benchmark::State& state)
{
    Battle b;
    kv::DrawList list;
    for (auto _ : state) {
        b.step();
        kv::buildDrawList(b.game->stage(), list);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_FortyActorsCpuFrame)->Unit(benchmark::kMicrosecond);

void BM_FortyActorsSteadyUploads(benchmark::State& state)
{
    Battle b;
    auto r = kv::Renderer::offscreen(1280, 720);
    r->draw(b.game->stage());
    int uploads = 0, frames = 0;
    for (auto _ : state) {
        b.step();
        r->draw(b.game->stage());
        uploads += r->frameStats().textureUploads;
        ++frames;
    }
    state.counters["uploads_per_frame"] = frames ? double(uploads) / frames : 0;
}
BENCHMARK(BM_FortyActorsSteadyUploads)->Unit(benchmark::kMillisecond);

void BM_MakeActorOfLoadedSkin(benchmark::State& state)
{
    Battle b;
    for (auto _ : state) {
        kv::objUnit u(*b.game, "warrior", 1);
        u.setDir(10, 0);
        u.setAct("go");
        benchmark::DoNotOptimize(u._sprite_mc);
    }
}
BENCHMARK(BM_MakeActorOfLoadedSkin)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
