/*
 * Keeps a list of property changes and moves each live one forward whenever update runs. Both to
 * and from go through add, which turns property names into indexes and stamps the start from the
 * clock; update then writes the eased values into the target. Cancelling only marks an entry dead.
 * Entries are erased in update alone, after its loop, so a callback may cancel or add while the
 * loop runs.
 */
#include "platform/time/Transitions.h"

#include <algorithm>

namespace kv {

TransitionId Transitions::add(const std::shared_ptr<Animatable>& target, std::vector<Tween>& props,
                              TransitionOptions& o, bool isFrom)
{
    if (!target) return 0;
    Entry e;
    e.id = nextId_++;
    e.target = target;
    e.key = target.get();
    for (auto& t : props) {
        int i = target->propIndex(t.prop);
        // A property the target does not know is dropped; the transition still runs its time and
        // calls onComplete.
        if (i >= 0) e.ch.push_back({i, t.value});
    }
    // The start is on clock_'s time, so update must be given times of the same clock.
    e.begin = clock_.getTimer() + std::max(0.0, o.delay);
    e.time = std::max(0.0, o.time);
    e.easing = o.easing ? o.easing : easing::linear;
    e.delta = o.delta;
    e.isFrom = isFrom;
    e.onComplete = std::move(o.onComplete);
    if (isFrom) {
        // The values it returns to are those of now; it jumps to the given ones at once.
        for (auto& c : e.ch) {
            double cur = target->propAt(c.index);
            c.end = cur;
            // With delta, a present value of 100 and a given -20 start at 80 and return to 100.
            c.start = e.delta ? cur + c.value : c.value;
            target->setPropAt(c.index, c.start);
        }
    }
    entries_.push_back(std::move(e));
    return entries_.back().id;
}

TransitionId Transitions::to(const std::shared_ptr<Animatable>& target, std::vector<Tween> props, TransitionOptions o)
{
    return add(target, props, o, false);
}

TransitionId Transitions::from(const std::shared_ptr<Animatable>& target, std::vector<Tween> props,
                               TransitionOptions o)
{
    return add(target, props, o, true);
}

bool Transitions::cancel(TransitionId id)
{
    for (auto& e : entries_) {
        if (e.id == id && !e.dead) {
            e.dead = true;
            return true;
        }
    }
    return false;
}

int Transitions::cancelAll(const Animatable* target)
{
    int n = 0;
    for (auto& e : entries_) {
        if (e.key == target && !e.dead) {
            e.dead = true;
            ++n;
        }
    }
    return n;
}

void Transitions::cancelAll()
{
    for (auto& e : entries_) e.dead = true;
}

size_t Transitions::size() const
{
    return size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

void Transitions::update(double nowMs)
{
    // The count is taken before the loop, so entries that callbacks append wait for a later
    // update.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (e.dead || nowMs < e.begin) continue;
        auto target = e.target.lock();
        if (!target || !target->animAlive()) { // gone: end quietly
            e.dead = true;
            continue;
        }
        if (!e.started) {
            e.started = true;
            if (!e.isFrom) {
                for (auto& c : e.ch) {
                    c.start = target->propAt(c.index);
                    c.end = e.delta ? c.start + c.value : c.value;
                }
            }
        }
        // Begun at 1000 with time 500, a call at 1250 gives t = 0.5. A zero time goes straight to
        // the end values, without dividing by it.
        double t = e.time > 0 ? std::min(1.0, (nowMs - e.begin) / e.time) : 1.0;
        if (t >= 1.0) {
            for (auto& c : e.ch) target->setPropAt(c.index, c.end);
            // Marked before the callback runs, so a cancel of this id from inside it answers
            // false.
            e.dead = true;
            // The callback may add transitions (reallocating entries_): take it out first.
            auto done = std::move(entries_[i].onComplete);
            if (done) done();
            continue;
        }
        double k = e.easing(t);
        for (auto& c : e.ch) target->setPropAt(c.index, c.start + (c.end - c.start) * k);
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
                   entries_.end());
}

} // namespace kv
