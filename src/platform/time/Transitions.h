#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/time/Animatable.h"
#include "platform/time/Clock.h"
#include "platform/time/Easing.h"

namespace kv {

using TransitionId = uint64_t; // 0 is never a transition

// One animated property: its name (see Animatable) and the value to reach (or, for from(), to
// start at). In delta mode the value is an offset from the property's value at the start.
struct Tween {
    std::string prop;
    double value;
};

struct TransitionOptions {
    double time = 500;  // ms
    double delay = 0;   // ms before the start
    Easing easing = easing::linear;
    bool delta = false;
    std::function<void()> onComplete{}; // after the last values are set; not when cancelled
};

// Eased property changes over time. The target is held weakly: when it is gone (or, for a
// display object, removed) its transitions end without completing. Callbacks may start and
// cancel transitions; a transition started inside one is first moved in a later update.
class Transitions {
public:
    explicit Transitions(const Clock& clock) : clock_(clock) {}

    // Animates from the present values to the given ones (read when the delay has passed).
    TransitionId to(const std::shared_ptr<Animatable>& target, std::vector<Tween> props, TransitionOptions o = {});
    // Sets the given values now and animates back to the values the target had.
    TransitionId from(const std::shared_ptr<Animatable>& target, std::vector<Tween> props, TransitionOptions o = {});

    bool cancel(TransitionId id);
    // Every transition of the target; answers how many.
    int cancelAll(const Animatable* target);
    void cancelAll();
    size_t size() const;

    void update(double nowMs);

private:
    struct Channel {
        int index;
        double value; // as given
        double start = 0, end = 0;
    };
    struct Entry {
        TransitionId id;
        std::weak_ptr<Animatable> target;
        const Animatable* key;
        std::vector<Channel> ch;
        double begin, time;
        Easing easing;
        bool delta, isFrom, started = false, dead = false;
        std::function<void()> onComplete;
    };
    TransitionId add(const std::shared_ptr<Animatable>& target, std::vector<Tween>& props, TransitionOptions& o,
                     bool isFrom);

    const Clock& clock_;
    std::vector<Entry> entries_;
    TransitionId nextId_ = 1;
};

} // namespace kv
