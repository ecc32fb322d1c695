// The arena's figure: a whole fight of three heroes against the public copies of another
// player's three, on the battle engine the quests use, from the first step to the decision.
#include "Simulation.h"
#include "battles/rules/BattleEngine.h"
#include "battles/rules/BattleUnit.h"
#include "online/arenaRules.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kv::battle;
namespace arena = kv::arena;
namespace js = kv::js;

const sim::Catalogues& catalogues()
{
    static const sim::Catalogues c = sim::loadCatalogues(KV_BENCH_SOURCE_RES_DIR);
    return c;
}

// The opponent's team as the other device receives it: public copies of late-game heroes,
// passed through the checks every record from another player passes.
json opponentTeam(const sim::Catalogues& c, int lvl)
{
    json team = json::object();
    const char* types[] = {"paladin", "archer", "mag_white"};
    const arena::KnownUnit known = [&c](const std::string& uid) { return c.units.contains(uid); };
    for (int i = 0; i < 3; ++i) {
        json copy = arena::publicHeroCopy(sim::fairHero(c, types[i], lvl));
        auto checked = arena::checkHero(copy, known);
        if (!checked) throw std::runtime_error("a public copy failed the checks");
        (*checked)["hp"] = (*checked)["hpmax"];
        team["h" + std::to_string(i + 1)] = *checked;
    }
    return team;
}

// Level-60 heroes (warrior, highelf, mag_blue) against the copies of a level-60 team; every
// iteration is one fight with a new seed, the heroes back at full health.
void BM_ArenaFight3v3(benchmark::State& state)
{
    const auto& c = catalogues();
    const int lvl = 60;
    const json enemy0 = opponentTeam(c, lvl);
    std::vector<json> party0;
    for (const char* t : {"warrior", "highelf", "mag_blue"}) party0.push_back(sim::fairHero(c, t, lvl));
    uint64_t n = 0, wins = 0;
    double fightMs = 0;
    for (auto _ : state) {
        json record = {{"party", json::object()}, {"enemy", enemy0}, {"state", "loading"}, {"p", 100}};
        std::vector<json> party = party0;
        json login = {{"castle_lvl", 1}, {"rooster", json::array()}};
        SplitMix rng(++n);
        BattleServices sv;
        sv.login = [&login]() -> json& { return login; };
        sv.save = [&record]() { return &record; };
        sv.random = [&rng] { return rng(); };
        sv.sequenceLength = c.lengths ? c.lengths : SequenceLength([](const std::string&, const std::string& a) {
            return sim::defaultLength(a);
        });
        BattleEngine engine(sv);
        for (auto& h : party) engine.addHeroToQuest([&h]() { return &h; }, field(c.units, js::text(h, "uid")), false);
        for (int i = 0; i < 3; ++i) {
            const std::string slot = "h" + std::to_string(i + 1);
            auto& u = engine.addHeroToQuest([&record, slot]() { return &record["enemy"][slot]; },
                                            field(c.units, js::text(record["enemy"][slot], "uid")), false);
            u.gid = enemy_gid;
        }
        engine.startBattle();
        double ms = 0;
        while (!engine.decided() && ms < 10 * 60 * 1000) {
            engine.handleBattle(100, 100);
            if (!engine.decided()) engine.refresh();
            ms += 100;
        }
        fightMs += ms;
        wins += js::truthy(record, "win");
        benchmark::DoNotOptimize(record);
    }
    state.SetItemsProcessed(static_cast<int64_t>(n));
    state.counters["fight s"] = benchmark::Counter(fightMs / 1000 / static_cast<double>(n));
    state.counters["wins"] = benchmark::Counter(static_cast<double>(wins) / static_cast<double>(n));
}
BENCHMARK(BM_ArenaFight3v3)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
