#pragma once
// Colours and colour ramps of the art generator.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kv::artgen {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

constexpr Rgba hex(uint32_t v, uint8_t a = 255) {
  return {uint8_t((v >> 16) & 0xff), uint8_t((v >> 8) & 0xff), uint8_t(v & 0xff), a};
}

constexpr Rgba kClear{0, 0, 0, 0};

inline uint8_t clampByte(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

inline Rgba lerp(Rgba a, Rgba b, float t) {
  return {clampByte(a.r + (b.r - a.r) * t), clampByte(a.g + (b.g - a.g) * t),
          clampByte(a.b + (b.b - a.b) * t), clampByte(a.a + (b.a - a.a) * t)};
}

inline Rgba withAlpha(Rgba c, uint8_t a) { return {c.r, c.g, c.b, a}; }

// Multiplies the colour channels; k < 1 darkens, k > 1 brightens.
inline Rgba scaled(Rgba c, float k) { return {clampByte(c.r * k), clampByte(c.g * k), clampByte(c.b * k), c.a}; }

// Source-over composition of straight-alpha colours.
inline Rgba over(Rgba dst, Rgba src) {
  if (src.a == 255 || dst.a == 0) return src;
  if (src.a == 0) return dst;
  float sa = src.a / 255.0f, da = dst.a / 255.0f;
  float oa = sa + da * (1 - sa);
  auto ch = [&](uint8_t s, uint8_t d) { return clampByte((s * sa + d * da * (1 - sa)) / oa); };
  return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), clampByte(oa * 255)};
}

// A ramp runs from its darkest colour (index 0) to its lightest.
class Ramp {
 public:
  Ramp() = default;
  Ramp(std::initializer_list<Rgba> c) : c_(c) {}
  explicit Ramp(std::vector<Rgba> c) : c_(std::move(c)) {}
  int size() const { return int(c_.size()); }
  Rgba operator[](int i) const { return c_[std::clamp(i, 0, size() - 1)]; }
  Rgba darkest() const { return c_.front(); }
  Rgba lightest() const { return c_.back(); }
  // Colour at t in [0, 1] without blending between entries.
  Rgba at(float t) const { return (*this)[int(t * (size() - 1) + 0.5f)]; }
  // The ramp with every colour multiplied by a tint (t = 1 means the full tint).
  Ramp tinted(Rgba tint, float t) const {
    std::vector<Rgba> v;
    for (Rgba c : c_) {
      Rgba m{uint8_t(c.r * tint.r / 255), uint8_t(c.g * tint.g / 255), uint8_t(c.b * tint.b / 255), c.a};
      v.push_back(lerp(c, m, t));
    }
    return Ramp(v);
  }
  // A sub-ramp from index a to b inclusive.
  Ramp slice(int a, int b) const {
    std::vector<Rgba> v;
    for (int i = a; i <= b; ++i) v.push_back((*this)[i]);
    return Ramp(v);
  }

 private:
  std::vector<Rgba> c_;
};

}  // namespace kv::artgen
