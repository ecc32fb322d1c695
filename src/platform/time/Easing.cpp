/*
 * Pure curves from time share to progress, each running from 0 to 1, and a lookup that turns a
 * name into one of them. Inputs are not clamped, so callers keep t within 0..1.
 */
#include "platform/time/Easing.h"

#include <cmath>

namespace kv::easing {

double linear(double t) { return t; }
double inQuad(double t) { return t * t; }
double outQuad(double t) { return t * (2 - t); }
// Both halves meet at t = 0.5 with the value 0.5.
double inOutQuad(double t) { return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t; }
double inCubic(double t) { return t * t * t; }
double outCubic(double t) { double u = t - 1; return u * u * u + 1; }
double inOutCubic(double t) { return t < 0.5 ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1; }
double inSine(double t) { return 1 - std::cos(t * M_PI / 2); }
double outSine(double t) { return std::sin(t * M_PI / 2); }
double inOutSine(double t) { return -(std::cos(M_PI * t) - 1) / 2; }
// Overshoots before settling: t = 0.5 gives u = -0.5 and 1 - 0.338 + 0.425, about 1.088.
double outBack(double t)
{
    const double c1 = 1.70158, c3 = c1 + 1;
    double u = t - 1;
    return 1 + c3 * u * u * u + c1 * u * u;
}

// Names match exactly, including case; the result is never null.
Easing byName(std::string_view n)
{
    struct Entry { std::string_view name; Easing fn; };
    static constexpr Entry table[] = {
        {"linear", linear}, {"inQuad", inQuad}, {"outQuad", outQuad}, {"inOutQuad", inOutQuad},
        {"inCubic", inCubic}, {"outCubic", outCubic}, {"inOutCubic", inOutCubic}, {"inSine", inSine},
        {"outSine", outSine}, {"inOutSine", inOutSine}, {"outBack", outBack}};
    for (auto& e : table)
        if (e.name == n) return e.fn;
    return linear;
}

} // namespace kv::easing
