#pragma once
#include <string_view>

namespace kv {

// An easing maps the share of time passed (0..1) to the share of the change done.
using Easing = double (*)(double);

namespace easing {
double linear(double t);
double inQuad(double t);
double outQuad(double t);
double inOutQuad(double t);
double inCubic(double t);
double outCubic(double t);
double inOutCubic(double t);
double inSine(double t);
double outSine(double t);
double inOutSine(double t);
double outBack(double t);
// By name ("linear", "inQuad", ... as above); linear for an unknown name.
Easing byName(std::string_view name);
} // namespace easing

} // namespace kv
