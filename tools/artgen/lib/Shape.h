#pragma once
// Shapes as pixel masks, and painting a mask with a colour ramp under a light: the step that
// turns flat geometry into shaded pixel art (body gradient, rim light, rim shadow, inner line).
#include <vector>

#include "Canvas.h"

namespace kv::artgen {

class Mask {
 public:
  Mask() = default;
  Mask(int w, int h) : w_(w), h_(h), m_(size_t(w) * h, 0) {}

  int w() const { return w_; }
  int h() const { return h_; }
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_ && m_[size_t(y) * w_ + x]; }
  void put(int x, int y, bool on) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) m_[size_t(y) * w_ + x] = on;
  }
  bool empty() const;

  // Shape primitives; `on` false cuts the shape out instead of adding it. A pixel belongs to a
  // shape when its centre lies inside.
  Mask& rect(float x, float y, float w, float h, bool on = true);
  Mask& roundRect(float x, float y, float w, float h, float r, bool on = true);
  Mask& disk(float cx, float cy, float r, bool on = true);
  Mask& ellipse(float cx, float cy, float rx, float ry, bool on = true);
  Mask& ring(float cx, float cy, float r0, float r1, bool on = true);
  Mask& polygon(const std::vector<Pt>& pts, bool on = true);
  // A thick segment with round ends.
  Mask& capsule(Pt a, Pt b, float r, bool on = true);
  // A thick polyline.
  Mask& stroke(const std::vector<Pt>& pts, float r, bool on = true);

  Mask& add(const Mask& o);
  Mask& cut(const Mask& o);
  Mask& intersect(const Mask& o);
  Mask shifted(int dx, int dy) const;
  Mask grown(int n = 1) const;   // dilation, 4-neighbourhood per step
  Mask shrunk(int n = 1) const;  // erosion
  Mask flippedH() const;
  // Pixels of the mask that touch a pixel outside it.
  Mask border() const;
  // Bounding box; w = 0 when empty.
  void bounds(int& x0, int& y0, int& x1, int& y1) const;

 private:
  template <class F>
  Mask& apply(float x0, float y0, float x1, float y1, bool on, F inside);
  int w_ = 0, h_ = 0;
  std::vector<uint8_t> m_;
};

struct Light {
  enum Kind { Flat, Linear, Sphere, Cylinder } kind = Linear;
  Pt a{}, b{};
  float r = 0;
  float bias = 0;      // shifts every value, in ramp fractions
  float contrast = 1;  // spreads the values around the middle
  // Direction towards the light in the picture plane (top left by default).
  float dx = -0.55f, dy = -0.83f;
};

inline Light flatLight(float bias = 0) { Light l; l.kind = Light::Flat; l.bias = bias; return l; }
inline Light linearLight(float bias = 0, float contrast = 1) { Light l; l.bias = bias; l.contrast = contrast; return l; }
inline Light verticalLight(float bias = 0, float contrast = 1) { Light l; l.bias = bias; l.contrast = contrast; l.dx = 0; l.dy = -1; return l; }
inline Light sphereLight(Pt c, float r, float bias = 0, float contrast = 1) {
  Light l; l.kind = Light::Sphere; l.a = c; l.r = r; l.bias = bias; l.contrast = contrast; return l;
}
// A rod from a to b of half-width r, lit across its width.
inline Light cylinderLight(Pt a, Pt b, float r, float bias = 0, float contrast = 1) {
  Light l; l.kind = Light::Cylinder; l.a = a; l.b = b; l.r = r; l.bias = bias; l.contrast = contrast; return l;
}

struct PaintStyle {
  bool rim = true;      // brighter edge towards the light, darker edge away from it
  bool dither = false;  // ordered dither between ramp steps (large surfaces)
  bool inner = false;   // darkest colour along the whole border of the shape
  int innerShade = 0;   // ramp index used by `inner`
};

void paint(Canvas& c, const Mask& m, const Ramp& ramp, const Light& light, PaintStyle st = {});
void paintFlat(Canvas& c, const Mask& m, Rgba colour);
// Value of the 4x4 ordered-dither matrix at a pixel, in [0, 1).
float bayer4(int x, int y);
// Deterministic value noise in [0, 1) for a pixel and a seed.
float hashNoise(int x, int y, unsigned seed);
// Smooth value noise at a point, period `cell` pixels.
float smoothNoise(float x, float y, float cell, unsigned seed);

}  // namespace kv::artgen
