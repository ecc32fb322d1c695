/*
 * Draws numbers from a seeded engine, or first from a scripted queue, and maps them to whole
 * ranges.
 */
#include "platform/system/Random.h"
#include <cmath>

namespace kv {

double Random::uniform()
{
    if (pos_ < scripted_.size()) {
        double v = scripted_[pos_++];
        if (pos_ == scripted_.size()) { scripted_.clear(); pos_ = 0; }
        return v < 0.0 ? 0.0 : (v >= 1.0 ? std::nextafter(1.0, 0.0) : v);
    }
    return std::generate_canonical<double, 53>(engine_);
}

long long Random::range(long long lo, long long hi)
{
    if (hi <= lo) return lo;
    long long n = hi - lo + 1;
    long long k = static_cast<long long>(std::floor(uniform() * static_cast<double>(n)));
    // Above 2^53 the conversion of n to double may round up, so k could reach n.
    if (k >= n) k = n - 1;
    return lo + k;
}

} // namespace kv
