/*
 * Holds timers as entries with a due time, and update runs the due ones in order of creation.
 * Cancelling only marks an entry dead; update erases dead entries after its loop, so callbacks may
 * cancel freely.
 */
#include "platform/time/Timers.h"

#include <algorithm>

namespace kv {

TimerId Timers::every(double intervalMs, std::function<void()> fn, int times)
{
    TimerId id = nextId_++;
    double iv = std::max(0.0, intervalMs);
    // A negative count becomes 0 and so repeats until cancelled.
    entries_.push_back({id, clock_.getTimer() + iv, iv, std::max(0, times), std::move(fn)});
    return id;
}

bool Timers::cancel(TimerId id)
{
    for (auto& e : entries_) {
        if (e.id == id && !e.dead) {
            e.dead = true;
            return true;
        }
    }
    return false;
}

void Timers::cancelAll()
{
    for (auto& e : entries_) e.dead = true;
}

bool Timers::active(TimerId id) const
{
    return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id && !e.dead; });
}

size_t Timers::size() const
{
    return size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

void Timers::update(double nowMs)
{
    // Only the timers that exist now take part; those added by callbacks wait for the next update.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (entries_[i].dead || entries_[i].next > nowMs) continue;
        Entry& e = entries_[i];
        bool last = e.left == 1;
        // Marked before the callback runs, so inside it the timer already counts as ended.
        if (last) e.dead = true;
        else {
            if (e.left > 1) --e.left;
            // Missed intervals are skipped: due at 100 with interval 100, an update at 350 sets
            // 350, and one at 366 then sets 450.
            e.next = std::max(e.next + e.interval, nowMs + (e.interval > 0 ? 0 : 1e-9));
        }
        // The callback may add timers (reallocating entries_), so run a copy.
        auto fn = e.fn;
        if (fn) fn();
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
                   entries_.end());
}

} // namespace kv
