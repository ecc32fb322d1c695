#include "platform/time/FrameListeners.h"

#include <algorithm>

namespace kv {

ListenerId FrameListeners::add(std::function<void(double)> fn)
{
    entries_.push_back({nextId_, std::move(fn)});
    return nextId_++;
}

bool FrameListeners::remove(ListenerId id)
{
    for (auto& e : entries_) {
        if (e.id == id && !e.dead) {
            e.dead = true;
            return true;
        }
    }
    return false;
}

void FrameListeners::clear()
{
    for (auto& e : entries_) e.dead = true;
}

size_t FrameListeners::size() const
{
    return size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

void FrameListeners::dispatch(double nowMs)
{
    ++depth_;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (entries_[i].dead) continue;
        auto fn = entries_[i].fn; // entries_ may grow inside the call
        if (fn) fn(nowMs);
    }
    if (--depth_ == 0)
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
                       entries_.end());
}

} // namespace kv
