#pragma once
// An icon under construction: parts are painted one over the other, each separated from what
// lies below by a dark line, and the whole gets a dark outline and a soft drop shadow at the end.
// Geometry is given in unit coordinates of a Box, so one motif serves every icon size.
#include <cmath>
#include <vector>

#include "Shape.h"

namespace kv::artgen {

struct Box {
  float x = 0, y = 0, s = 1;
  Pt p(float u, float v) const { return {x + u * s, y + v * s}; }
  float l(float u) const { return u * s; }
  // A box inside this one: unit rectangle (u, v, size) of this box.
  Box sub(float u, float v, float size) const { return {x + u * s, y + v * s, size * s}; }
};

std::vector<Pt> rotated(std::vector<Pt> pts, Pt c, float degrees);

class Icon {
 public:
  Icon(int w, int h) : c_(w, h) {}
  int w() const { return c_.w(); }
  int h() const { return c_.h(); }
  Mask mask() const { return Mask(c_.w(), c_.h()); }
  Canvas& canvas() { return c_; }

  // Paints a part; `sep` first draws a one-pixel dark line round it over the parts below.
  void layer(const Mask& m, const Ramp& r, const Light& l, bool sep = true, PaintStyle st = {});
  void flat(const Mask& m, Rgba c) { paintFlat(c_, m, c); }
  // Outline round the whole icon and, optionally, a drop shadow below-right.
  Canvas finish(bool outline = true, bool shadow = true) const;

 private:
  Canvas c_;
};

}  // namespace kv::artgen
