/*
 * Keeps callbacks in order of addition and calls them with the frame's time. Removal only marks an
 * entry dead, so indexes stay valid during a dispatch; the entries are erased when the outermost
 * dispatch ends.
 */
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
    // Dead entries may linger until a dispatch ends, so the vector's own size would be too high.
    return size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

void FrameListeners::dispatch(double nowMs)
{
    // The depth falls back even when a listener throws, so removed entries are still dropped.
    struct Depth {
        FrameListeners& self;
        explicit Depth(FrameListeners& s) : self(s) { ++self.depth_; }
        ~Depth()
        {
            // A listener may dispatch again; erasing in that inner call would shift entries under
            // the outer loop.
            if (--self.depth_ == 0)
                self.entries_.erase(std::remove_if(self.entries_.begin(), self.entries_.end(),
                                                   [](const Entry& e) { return e.dead; }),
                                    self.entries_.end());
        }
    } depth(*this);
    // Fixed beforehand, so listeners added during this loop are not reached by it.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (entries_[i].dead) continue;
        auto fn = entries_[i].fn; // entries_ may grow inside the call
        if (fn) fn(nowMs);
    }
}

} // namespace kv
