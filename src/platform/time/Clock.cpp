/*
 * Reads wall time from the system clock, but elapsed milliseconds from the steady clock, which
 * adjustments of the system time do not move.
 */
#include "platform/time/Clock.h"

namespace kv {

SystemClock::SystemClock() : start_(std::chrono::steady_clock::now()) {}

double SystemClock::getSeconds() const
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double SystemClock::getTimer() const
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now() - start_).count();
}

} // namespace kv
