#pragma once
#include <memory>

#include "platform/display/Image.h"

namespace kv {

// Moves every sprite made with its clock() once per frame.
class SpriteAnimator {
public:
    SpriteAnimator() : clock_(std::make_shared<SpriteClock>()) {}
    // Hand this to Sprite::make.
    const std::shared_ptr<SpriteClock>& clock() const { return clock_; }
    // The frame's time, for sprites started during the frame.
    void setNow(double nowMs) { clock_->nowMs = nowMs; }
    // Advances the playing sprites and forgets removed ones.
    void update(double nowMs);
    size_t size() const { return clock_->sprites.size(); }

private:
    std::shared_ptr<SpriteClock> clock_;
};

} // namespace kv
