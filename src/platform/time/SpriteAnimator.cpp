/*
 * Publishes the frame time on the shared clock, then advances its living sprites while compacting
 * the list in place, keeping their order.
 */
#include "platform/time/SpriteAnimator.h"

#include <algorithm>

namespace kv {

void SpriteAnimator::update(double nowMs)
{
    clock_->nowMs = nowMs;
    auto& v = clock_->sprites;
    size_t out = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        auto s = v[i].lock();
        if (!s || s->isRemoved()) continue;
        s->advance(nowMs);
        if (out != i) v[out] = std::move(v[i]);
        ++out;
    }
    v.resize(out);
}

} // namespace kv
