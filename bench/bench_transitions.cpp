// 2,000 transitions updated once a frame: steady ones, and short ones that complete and
// start their successor from onComplete (the churn of fades and pops).
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/display/Shapes.h"
#include "platform/time/Timers.h"
#include "platform/time/Transitions.h"

using namespace kv;

namespace {

constexpr int kCount = 2000;

// At 1000/60 ms a frame, a duration of 1e9 ms takes 60 million frames to run out, so no transition
// completes and the loop times pure updating.
void BM_Transitions2000(benchmark::State& state)
{
    ManualClock clock;
    Transitions tr(clock);
    std::vector<std::shared_ptr<Rect>> objs;
    for (int i = 0; i < kCount; ++i) {
        objs.push_back(Rect::make(10, 10));
        tr.to(objs.back(), {{"x", 500}, {"y", 300}, {"alpha", 0}}, {.time = 1e9, .easing = easing::outQuad});
    }
    for (auto _ : state) {
        clock.advance(1000.0 / 60);
        tr.update(clock.getTimer());
    }
    state.counters["transitions"] = double(tr.size());
}
BENCHMARK(BM_Transitions2000)->Unit(benchmark::kMicrosecond);

void BM_Transitions2000Churn(benchmark::State& state)
{
    ManualClock clock;
    Transitions tr(clock);
    std::vector<std::shared_ptr<Rect>> objs;
    // A std::function lets the lambda name itself in onComplete. It is held there by reference, so
    // it must stay alive while tr is updated; i is copied because the parameter is gone by the
    // time the transition ends.
    std::function<void(int)> start = [&](int i) {
        tr.to(objs[size_t(i)], {{"rotation", 90}}, {.time = 100, .delta = true, .onComplete = [&, i] { start(i); }});
    };
    for (int i = 0; i < kCount; ++i) {
        objs.push_back(Rect::make(10, 10));
        start(i);
        // 2,000 steps of 0.05 ms add up to 100 ms, one transition's length, so roughly 333 end in
        // each 16.7 ms frame.
        clock.advance(0.05); // spread the ends over the frames
    }
    for (auto _ : state) {
        clock.advance(1000.0 / 60);
        tr.update(clock.getTimer());
    }
    state.counters["transitions"] = double(tr.size());
}
BENCHMARK(BM_Transitions2000Churn)->Unit(benchmark::kMicrosecond);

void BM_Timers2000(benchmark::State& state)
{
    ManualClock clock;
    Timers timers(clock);
    long fired = 0;
    // Periods run from 100 to 149 ms with 40 timers on each, so the firings do not all fall in the
    // same frame.
    for (int i = 0; i < kCount; ++i) timers.every(100 + i % 50, [&] { ++fired; });
    for (auto _ : state) {
        clock.advance(1000.0 / 60);
        timers.update(clock.getTimer());
    }
    benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_Timers2000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
