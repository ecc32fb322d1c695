#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/time/Clock.h"

namespace kv {

using TimerId = uint64_t; // 0 is never a timer

// One-shot and repeating timers on the game's clock. Callbacks may add and cancel timers
// (themselves included); a timer added inside a callback first runs in a later update.
// A timer fires at most once per update; a late frame does not make it fire in bursts.
class Timers {
public:
    explicit Timers(const Clock& clock) : clock_(clock) {}

    // Runs fn once, delayMs from now.
    TimerId after(double delayMs, std::function<void()> fn) { return every(delayMs, std::move(fn), 1); }
    // Runs fn every intervalMs, `times` times (0 = until cancelled).
    TimerId every(double intervalMs, std::function<void()> fn, int times = 0);
    // False when the timer has already ended or never existed.
    bool cancel(TimerId id);
    void cancelAll();
    bool active(TimerId id) const;
    size_t size() const;

    void update(double nowMs);

private:
    struct Entry {
        TimerId id;
        double next, interval;
        int left; // 0 = forever
        std::function<void()> fn;
        bool dead = false;
    };
    const Clock& clock_;
    std::vector<Entry> entries_;
    TimerId nextId_ = 1;
};

} // namespace kv
