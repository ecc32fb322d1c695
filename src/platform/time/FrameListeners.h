#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

using ListenerId = uint64_t; // 0 is never a listener

// The per-frame listeners, called in the order they were added. While they are dispatched a
// listener may add listeners (first called in the next frame) or remove any listener (one not
// yet called in this frame is then not called).
class FrameListeners {
public:
    ListenerId add(std::function<void(double nowMs)> fn);
    bool remove(ListenerId id);
    void clear();
    size_t size() const;

    void dispatch(double nowMs);

private:
    struct Entry {
        ListenerId id;
        std::function<void(double)> fn;
        bool dead = false;
    };
    std::vector<Entry> entries_;
    ListenerId nextId_ = 1;
    int depth_ = 0;
};

} // namespace kv
