#pragma once
#include <cstdint>
#include <functional>

#include "platform/time/Clock.h"
#include "platform/time/FrameListeners.h"
#include "platform/time/SpriteAnimator.h"
#include "platform/time/Timers.h"
#include "platform/time/Transitions.h"

namespace kv {

// One frame of the game, in the one order everything relies on:
//   input events, network answers, timers, transitions (and sprite animation),
//   frame listeners (the game's tick), drawing.
// The hooks are optional; headless runs leave draw empty or point it at an offscreen renderer.
class Runtime {
public:
    explicit Runtime(Clock& clock) : clock(clock), timers(clock), transitions(clock) {}
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Clock& clock;
    Timers timers;
    Transitions transitions;
    SpriteAnimator sprites;
    FrameListeners frameListeners;

    std::function<void()> pollInput;
    std::function<void()> pollNetwork;
    std::function<void()> draw;

    void runFrame();
    uint64_t frameCount() const { return frames_; }
    // The clock's millisecond time read at the start of the current (or last) frame.
    double frameTime() const { return now_; }

private:
    uint64_t frames_ = 0;
    double now_ = 0;
};

} // namespace kv
