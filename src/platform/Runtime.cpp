#include "platform/Runtime.h"

namespace kv {

void Runtime::runFrame()
{
    now_ = clock.getTimer();
    sprites.setNow(now_); // sprites started anywhere in this frame start at its time
    if (pollInput) pollInput();
    if (pollNetwork) pollNetwork();
    timers.update(now_);
    transitions.update(now_);
    sprites.update(now_);
    frameListeners.dispatch(now_);
    if (draw) draw();
    ++frames_;
}

} // namespace kv
