#pragma once
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace kv {

// The game's only source of randomness; seeded, and scriptable by tests.
class Random {
public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void seed(uint64_t s) { engine_.seed(s); scripted_.clear(); }
    // Uniform in [0, 1).
    double uniform();
    // Uniform whole number in [lo, hi] (both included); lo when hi < lo.
    long long range(long long lo, long long hi);
    // Tests can queue the next draws of uniform(); range() consumes them too.
    void script(std::vector<double> draws) { scripted_ = std::move(draws); pos_ = 0; }

private:
    std::mt19937_64 engine_;
    std::vector<double> scripted_;
    size_t pos_ = 0;
};

} // namespace kv
