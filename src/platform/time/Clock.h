#pragma once
#include <chrono>
#include <cstdint>

namespace kv {

// The game's only source of time. Wall seconds stamp everything that is saved;
// the millisecond timer drives animation and frame deltas.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock seconds since the epoch (fractional).
    virtual double getSeconds() const = 0;
    // Milliseconds since the clock was made.
    virtual double getTimer() const = 0;
};

class SystemClock final : public Clock {
public:
    SystemClock();
    double getSeconds() const override;
    double getTimer() const override;

private:
    std::chrono::steady_clock::time_point start_;
};

// A clock that moves only when told to: tests and headless runs.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double wallSeconds = 1700000000.0) : wall_(wallSeconds) {}
    double getSeconds() const override { return wall_ + timer_ / 1000.0; }
    double getTimer() const override { return timer_; }
    // Both clocks move together, as real time does.
    void advance(double ms) { timer_ += ms; }
    // Moves the wall clock alone (the device clock was changed).
    void shiftWall(double seconds) { wall_ += seconds; }

private:
    double wall_;
    double timer_ = 0.0;
};

} // namespace kv
