// Figures of the quest loop in a late-game town: 60 heroes, all forty quests open with eight of
// them fighting (two heroes each) and nine crafters at work. The frame tick's CPU side with every
// window closed, the frame with the quests window open (and the draw list built from it), and
// the drawing of a steady fight frame with its texture uploads and text rasterisations.
#include "LateGame.h"
#include "battles/rules/QuestCatalogue.h"
#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"
#include "toolkit/scrWnd.h"

#include <benchmark/benchmark.h>

namespace {

using kv::json;
using kvbench::kWall;

constexpr int kFighting = 8;

// The quests that fight: high enough that two heroes hold out for the whole run.
int fightingQuest(int k) { return 20 + k; }

json lateQuestSave()
{
    json s = {{"version", "0.895"}, {"money", 50000}, {"diamonds", 500}, {"potion", 20}, {"castle_lvl", 2},
              {"questlvlmax", 40}};
    json rooster = kvbench::lateRoster(kvbench::itemCatalogue(), 60, 0);
    const auto catalogue = kv::battle::questCatalogue();
    json unlocks = {{"castle", true}, {"castle_site", true}, {"outland", true}, {"arena", true}, {"dwarf_mine", true},
                    {"prestige", true}};
    for (const auto& q : catalogue) unlocks["quests_" + q.value("tag", "")] = true;
    s["unlocks"] = unlocks;
    json quests = json::object();
    for (int i = 1; i <= 40; ++i) quests[std::to_string(i)] = {{"p", 0}};
    for (int k = 0; k < kFighting; ++k) {
        const int q = fightingQuest(k);
        // The walk ended just before the start: the fight begins on the first frame.
        quests[std::to_string(q)] = {{"p", 0}, {"stime", kWall - 4000}, {"ftime", kWall - 1}, {"state", "walking"},
                                     {"party_speed", 1}};
        for (int m = 0; m < 2; ++m) {
            json& h = rooster[static_cast<size_t>(2 * k + m)];
            h["act"] = "quest";
            h["quest"] = catalogue[static_cast<size_t>(q - 1)].value("tag", "");
            h["qposition"] = m;
            h["lvl"] = 40;
            h["hp"] = 100000;
            h["addon"] = "hp:100000,armor:200";
        }
    }
    s["quests"] = quests;
    s["rooster"] = rooster;
    s["crafters"] = kvbench::busyCrafters();
    s["items"] = kvbench::fullInventory(200);
    for (const char* m : {"pine", "iron", "lotus", "copper", "silk", "teak"}) s[m] = 250;
    return s;
}

int fightsUnderWay(kv::Game& g)
{
    int n = 0;
    for (int k = 0; k < kFighting; ++k)
        if (json* sv = g.questSave(static_cast<size_t>(fightingQuest(k) - 1)); sv && sv->value("state", "") == "battle")
            ++n;
    return n;
}

// The started game, its fights begun and settled for two seconds.
std::unique_ptr<kv::Game> fightingGame(const kvbench::Docs& docs, const std::shared_ptr<kv::ManualClock>& clock,
                                       bool questsOpen)
{
    auto game = kvbench::startedGame(docs, clock);
    for (kv::Wnd* w : game->screens)
        if (w->isVisible()) w->off();
    if (questsOpen) game->questsmc->on();
    for (int i = 0; i < 120; ++i) {
        clock->advance(16.7);
        game->frame();
    }
    return game;
}

void report(benchmark::State& state, kv::Game& g, int before)
{
    state.counters["fights"] = fightsUnderWay(g);
    if (fightsUnderWay(g) < before) state.SkipWithError("a fight ended during the run");
}

void BM_TickLateGame(benchmark::State& state)
{
    kvbench::Docs docs(lateQuestSave());
    auto clock = std::make_shared<kv::ManualClock>(kWall);
    auto game = fightingGame(docs, clock, false);
    const int fights = fightsUnderWay(*game);
    if (fights < kFighting) state.SkipWithError("the fights did not begin");
    for (auto _ : state) {
        clock->advance(16.7);
        game->tick();
    }
    report(state, *game, fights);
}
BENCHMARK(BM_TickLateGame)->Iterations(1500)->Unit(benchmark::kMicrosecond);

// The whole frame with the quests window open; with arg 1 also the draw list built from it.
void BM_FrameQuestsOpen(benchmark::State& state)
{
    kvbench::Docs docs(lateQuestSave());
    auto clock = std::make_shared<kv::ManualClock>(kWall);
    auto game = fightingGame(docs, clock, true);
    const int fights = fightsUnderWay(*game);
    if (fights < kFighting) state.SkipWithError("the fights did not begin");
    const bool list = state.range(0) != 0;
    kv::DrawList dl;
    for (auto _ : state) {
        clock->advance(16.7);
        game->frame();
        if (list) {
            kv::buildDrawList(game->stage(), dl);
            benchmark::DoNotOptimize(dl);
        }
    }
    if (list) state.counters["commands"] = static_cast<double>(dl.cmds.size());
    report(state, *game, fights);
}
BENCHMARK(BM_FrameQuestsOpen)->Arg(0)->Arg(1)->Iterations(1500)->Unit(benchmark::kMicrosecond);

// A steady fight frame drawn by the software renderer: uploads and rasterisations per frame
// after the first seconds of the fights have shown their words and digits.
void BM_FightFrameDrawn(benchmark::State& state)
{
    kvbench::Docs docs(lateQuestSave());
    auto clock = std::make_shared<kv::ManualClock>(kWall);
    auto game = fightingGame(docs, clock, true);
    auto r = kv::Renderer::offscreen(1280, 720);
    for (int i = 0; i < 600; ++i) {
        clock->advance(16.7);
        game->frame();
        r->draw(game->stage());
    }
    const int fights = fightsUnderWay(*game);
    const kv::RenderStats before = r->totalStats();
    for (auto _ : state) {
        clock->advance(16.7);
        game->frame();
        r->draw(game->stage());
    }
    const kv::RenderStats& after = r->totalStats();
    const double n = static_cast<double>(state.iterations());
    state.counters["uploads"] = (after.textureUploads - before.textureUploads) / n;
    state.counters["rasterisations"] = (after.textRasterisations - before.textRasterisations) / n;
    report(state, *game, fights);
}
BENCHMARK(BM_FightFrameDrawn)->Iterations(600)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
