// Figures of the realtime-database client against the stand-in server on loopback: requests a
// second through the client (one at a time, and 20 side by side), and the frame cost of polling
// while 20 requests wait for their answers.
#include "core/Game.h"
#include "online/Firebase.h"
#include "server/StandInServer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Setup {
    Setup()
    {
        ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        server.start();
        server.seed("arena", kv::json::parse(R"({"players":{"p1":{"nick":"Ann","rating":1200}}})"));
        dir = fs::temp_directory_path() / ("kv-bench-fb-" + std::to_string(::getpid()));
        kv::GameOptions o;
        o.documentsDir = dir;
        o.resourceDirs = {KV_BENCH_RES_DIR};
        o.clock = std::make_shared<kv::ManualClock>(1700000000.0);
        o.headless = true;
        o.console = [](const std::string&) {};
        game = std::make_unique<kv::Game>(o);
        db = kv::firebase(*game, server.databaseUrl("arena"));
    }
    ~Setup()
    {
        db.reset();
        game.reset();
        server.stop();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    kvserver::StandInServer server;
    fs::path dir;
    std::unique_ptr<kv::Game> game;
    std::shared_ptr<kv::Firebase> db;
};

void runBatch(Setup& s, benchmark::State& state, int batch)
{
    for (auto _ : state) {
        int answered = 0;
        for (int i = 0; i < batch; ++i) s.db->get("players/p1", "", [&](kv::FirebaseAnswer&) { ++answered; });
        while (answered < batch) s.game->http().poll();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

void BM_RequestsOneAtATime(benchmark::State& state)
{
    Setup s;
    runBatch(s, state, 1);
}
BENCHMARK(BM_RequestsOneAtATime)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Requests20SideBySide(benchmark::State& state)
{
    Setup s;
    runBatch(s, state, 20);
}
BENCHMARK(BM_Requests20SideBySide)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PollWith20InFlight(benchmark::State& state)
{
    Setup s;
    // Answers held back for a minute: every poll finds 20 transfers waiting.
    s.server.addFault("/arena.db/slow", {kvserver::Fault::Kind::Delay, 60000, 0, "", -1});
    for (int i = 0; i < 20; ++i) s.db->get("slow", "", [](kv::FirebaseAnswer&) {});
    for (int i = 0; i < 50; ++i) s.game->http().poll();  // connections opened
    for (auto _ : state) s.game->http().poll();
    state.counters["inFlight"] = static_cast<double>(s.game->http().inFlight());
}
BENCHMARK(BM_PollWith20InFlight)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
