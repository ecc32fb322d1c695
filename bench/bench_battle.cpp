// Figures of the battle engine, headless, on the rules library alone: whole quest battles from
// the start of the fight to its end, and one 10 ms step of a fight of ten units.
#include "Simulation.h"
#include "battles/rules/QuestCatalogue.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kv::battle;

const sim::Catalogues& catalogues()
{
    static const sim::Catalogues c = sim::loadCatalogues(KV_BENCH_SOURCE_RES_DIR);
    return c;
}

// Quests 1 to 40 in turn, each against three heroes of the default types at level 40 with
// fair items, castle level 1, the log kept as the game keeps it.
void BM_QuestBattle(benchmark::State& state)
{
    const auto& c = catalogues();
    std::vector<json> party;
    for (const char* t : {"warrior", "highelf", "mag_blue"}) party.push_back(sim::fairHero(c, t, 40));
    sim::Setup s;
    s.heroes = party;
    uint64_t n = 0;
    double fightMs = 0;
    for (auto _ : state) {
        s.quest = static_cast<int>(n % 40) + 1;
        s.seed = ++n;
        sim::Result r = sim::simulate(c, s);
        fightMs += r.fightMs;
        benchmark::DoNotOptimize(r.win);
    }
    state.SetItemsProcessed(static_cast<int64_t>(n));
    state.counters["fight s"] = benchmark::Counter(fightMs / 1000 / static_cast<double>(n));
}
BENCHMARK(BM_QuestBattle)->Unit(benchmark::kMicrosecond);

// Five heroes against five enemies that cannot fall: one step of the running fight.
void BM_Step10Units(benchmark::State& state)
{
    json login = {{"castle_lvl", 1}, {"rooster", json::array()}};
    linkQuestSaves(login);
    BattleLogs logs;
    SplitMix rng(1);
    BattleServices sv;
    sv.login = [&login]() -> json& { return login; };
    sv.save = [&login]() { return questSaveRecord(login, 1); };
    sv.random = [&rng] { return rng(); };
    sv.sequenceLength = [](const std::string&, const std::string& a) { return sim::defaultLength(a); };
    sv.logs = &logs;
    sv.stalemateMs = 1e300; // the benchmark runs far past the game's limit
    BattleEngine engine(sv);
    const auto& c = catalogues();
    for (int i = 0; i < 5; ++i) {
        json e = *field(c.units, "orc");
        e["hp"] = 1e12;
        engine.addEnemyToQuest(e, "orc", 24);
    }
    const char* types[] = {"warrior", "paladin", "highelf", "mag_blue", "mag_white"};
    for (int i = 0; i < 5; ++i) {
        json h = sim::fairHero(c, types[i], 30);
        h["hp"] = h["hpmax"] = 1e12;
        h["id"] = i;
        login["rooster"].push_back(h);
    }
    for (size_t i = 0; i < 5; ++i)
        engine.addHeroToQuest([&login, i]() { return &login["rooster"][i]; }, field(c.units, types[i]), true);
    engine.startBattle("orc");
    if (engine.decided()) state.SkipWithError("the fight ended at its start");
    for (auto _ : state) engine.handleBattle(stepMs, 100);
    if (engine.decided()) state.SkipWithError("the fight ended");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Step10Units);

} // namespace

BENCHMARK_MAIN();
