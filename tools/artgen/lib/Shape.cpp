/*
 * Builds masks from geometry and turns them into shaded pixels. The primitives all go through
 * `apply`, which tests pixel centres, and they return the mask so that calls can be chained; later
 * calls draw over or cut into earlier ones. `paint` then takes the bounds of the finished mask,
 * asks `lightValue` for a brightness per pixel and maps it to a ramp index, adjusted by dither,
 * rim and inner line. The noise functions depend on their arguments alone, so repeated runs agree.
 */
#include "Shape.h"

#include <algorithm>
#include <cmath>

namespace kv::artgen {

bool Mask::empty() const {
  return std::none_of(m_.begin(), m_.end(), [](uint8_t v) { return v != 0; });
}

template <class F>
Mask& Mask::apply(float x0, float y0, float x1, float y1, bool on, F inside) {
  // The box gets a pixel of margin and is clipped to the mask, so shapes may hang over the edge.
  // Pixels that fail the test keep their value. For disk(2, 2, 1) the centres 1.5 and 2.5 pass and
  // 0.5 fails, which gives a 2 x 2 block.
  int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
  int ix1 = std::min(w_ - 1, int(std::ceil(x1)) + 1), iy1 = std::min(h_ - 1, int(std::ceil(y1)) + 1);
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x)
      if (inside(x + 0.5f, y + 0.5f)) put(x, y, on);
  return *this;
}

Mask& Mask::rect(float x, float y, float w, float h, bool on) {
  return apply(x, y, x + w, y + h, on, [&](float px, float py) { return px > x && px < x + w && py > y && py < y + h; });
}

Mask& Mask::roundRect(float x, float y, float w, float h, float r, bool on) {
  return apply(x, y, x + w, y + h, on, [&](float px, float py) {
    if (px <= x || px >= x + w || py <= y || py >= y + h) return false;
    // The nearest point of the rectangle inset by r; only near a corner do both coordinates differ
    // from it. std::clamp needs its low bound at or below the high one, so r may be at most half
    // of w and of h.
    float cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
    float dx = px - cx, dy = py - cy;
    return dx * dx + dy * dy <= r * r;
  });
}

Mask& Mask::disk(float cx, float cy, float r, bool on) {
  return apply(cx - r, cy - r, cx + r, cy + r, on, [&](float px, float py) {
    float dx = px - cx, dy = py - cy;
    return dx * dx + dy * dy <= r * r;
  });
}

Mask& Mask::ellipse(float cx, float cy, float rx, float ry, bool on) {
  return apply(cx - rx, cy - ry, cx + rx, cy + ry, on, [&](float px, float py) {
    float dx = (px - cx) / rx, dy = (py - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
  });
}

Mask& Mask::ring(float cx, float cy, float r0, float r1, bool on) {
  return apply(cx - r1, cy - r1, cx + r1, cy + r1, on, [&](float px, float py) {
    float d = std::hypot(px - cx, py - cy);
    return d >= r0 && d <= r1;
  });
}

Mask& Mask::polygon(const std::vector<Pt>& pts, bool on) {
  if (pts.size() < 3) return *this;
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (auto& p : pts) { x0 = std::min(x0, p.x); x1 = std::max(x1, p.x); y0 = std::min(y0, p.y); y1 = std::max(y1, p.y); }
  return apply(x0, y0, x1, y1, on, [&](float px, float py) {
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const Pt &a = pts[i], &b = pts[j];
      // Even-odd rule: each edge crossed to the right of the point flips `in`. Comparing with > on
      // both ends counts a shared vertex once and skips level edges, so the division never meets
      // b.y == a.y.
      if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
  });
}

Mask& Mask::capsule(Pt a, Pt b, float r, bool on) {
  float x0 = std::min(a.x, b.x) - r, x1 = std::max(a.x, b.x) + r;
  float y0 = std::min(a.y, b.y) - r, y1 = std::max(a.y, b.y) + r;
  return apply(x0, y0, x1, y1, on, [&](float px, float py) {
    float vx = b.x - a.x, vy = b.y - a.y, l2 = vx * vx + vy * vy;
    // t is the nearest place on the segment, 0 at a and 1 at b; the clamp makes the round ends.
    // When a equals b it stays 0 and the capsule becomes a disk.
    float t = l2 > 0 ? std::clamp(((px - a.x) * vx + (py - a.y) * vy) / l2, 0.0f, 1.0f) : 0.0f;
    float dx = px - (a.x + t * vx), dy = py - (a.y + t * vy);
    return dx * dx + dy * dy <= r * r;
  });
}

Mask& Mask::stroke(const std::vector<Pt>& pts, float r, bool on) {
  // Neighbouring capsules share an end point, which rounds the joints. A single point draws
  // nothing.
  for (size_t i = 0; i + 1 < pts.size(); ++i) capsule(pts[i], pts[i + 1], r, on);
  return *this;
}

Mask& Mask::add(const Mask& o) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (o.at(x, y)) put(x, y, true);
  return *this;
}

Mask& Mask::cut(const Mask& o) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (o.at(x, y)) put(x, y, false);
  return *this;
}

// A pixel outside `o` reads as off, so a smaller `o` also clears everything beyond its own size.
Mask& Mask::intersect(const Mask& o) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (!o.at(x, y)) put(x, y, false);
  return *this;
}

Mask Mask::shifted(int dx, int dy) const {
  Mask out(w_, h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (at(x, y)) out.put(x + dx, y + dy, true);
  return out;
}

Mask Mask::grown(int n) const {
  Mask cur = *this;
  for (int k = 0; k < n; ++k) {
    // Reads `cur` and writes `next`, or a new pixel would spread further within the same step. One
    // pixel becomes a plus of 5, then a diamond of 13.
    Mask next = cur;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (!cur.at(x, y) && (cur.at(x - 1, y) || cur.at(x + 1, y) || cur.at(x, y - 1) || cur.at(x, y + 1))) next.put(x, y, true);
    cur = next;
  }
  return cur;
}

Mask Mask::shrunk(int n) const {
  Mask cur = *this;
  // The border is complete before the cut starts, so a step takes exactly one layer. The picture's
  // edge counts as outside and is eroded too.
  for (int k = 0; k < n; ++k) cur.cut(cur.border());
  return cur;
}

Mask Mask::flippedH() const {
  Mask out(w_, h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) out.put(w_ - 1 - x, y, at(x, y));
  return out;
}

Mask Mask::border() const {
  Mask out(w_, h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (at(x, y) && (!at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1))) out.put(x, y, true);
  return out;
}

void Mask::bounds(int& x0, int& y0, int& x1, int& y1) const {
  // The bounds are inclusive. An empty mask leaves x1 = -1 below x0, which is what `paint` checks
  // for.
  x0 = w_; y0 = h_; x1 = -1; y1 = -1;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (at(x, y)) { x0 = std::min(x0, x); x1 = std::max(x1, x); y0 = std::min(y0, y); y1 = std::max(y1, y); }
}

float bayer4(int x, int y) {
  static constexpr int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // Masking with 3 repeats the matrix every four pixels, for negative coordinates as well.
  return (m[y & 3][x & 3] + 0.5f) / 16.0f;
}

float hashNoise(int x, int y, unsigned seed) {
  unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // 24 bits fit a float exactly, so the result cannot round up to 1.
  return (h & 0xffffff) / float(0x1000000);
}

float smoothNoise(float x, float y, float cell, unsigned seed) {
  float gx = x / cell, gy = y / cell;
  int ix = int(std::floor(gx)), iy = int(std::floor(gy));
  float fx = gx - ix, fy = gy - iy;
  // Eases the fraction so that the slope is zero at the lattice points and cells join without
  // creases.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = hashNoise(ix, iy, seed), b = hashNoise(ix + 1, iy, seed);
  float c = hashNoise(ix, iy + 1, seed), d = hashNoise(ix + 1, iy + 1, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

namespace {

float lightValue(const Light& l, float px, float py, float cx, float cy, float ext) {
  // Roughly a unit vector to the upper left and the viewer. Sphere and cylinder use it; `dx` and
  // `dy` steer only the linear light and the rim.
  static const float Lx = -0.45f, Ly = -0.6f, Lz = 0.66f;
  switch (l.kind) {
    case Light::Flat:
      return 0.5f;
    case Light::Linear: {
      float t = ((px - cx) * l.dx + (py - cy) * l.dy) / std::max(ext, 1.0f);
      return 0.5f + 0.5f * t;
    }
    case Light::Sphere: {
      float nx = (px - l.a.x) / l.r, ny = (py - l.a.y) / l.r;
      float d2 = std::min(1.0f, nx * nx + ny * ny);
      float nz = std::sqrt(1 - d2);
      return std::clamp(nx * Lx + ny * Ly + nz * Lz, 0.0f, 1.0f);
    }
    case Light::Cylinder: {
      float ux = l.b.x - l.a.x, uy = l.b.y - l.a.y, len = std::hypot(ux, uy);
      if (len <= 0) return 0.5f;
      ux /= len; uy /= len;
      float nx = -uy, ny = ux;
      float s = std::clamp(((px - l.a.x) * nx + (py - l.a.y) * ny) / l.r, -1.0f, 1.0f);
      float nz = std::sqrt(1 - s * s);
      return std::clamp(s * nx * Lx + s * ny * Ly + nz * Lz, 0.0f, 1.0f);
    }
  }
  return 0.5f;
}

}  // namespace

void paint(Canvas& c, const Mask& m, const Ramp& ramp, const Light& light, PaintStyle st) {
  int x0, y0, x1, y1;
  m.bounds(x0, y0, x1, y1);
  if (x1 < x0) return;
  float cx = (x0 + x1 + 1) / 2.0f, cy = (y0 + y1 + 1) / 2.0f;
  float ext = std::max(x1 - x0 + 1, y1 - y0 + 1) / 2.0f;
  int n = ramp.size();
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      if (!m.at(x, y)) continue;
      float v = lightValue(light, x + 0.5f, y + 0.5f, cx, cy, ext);
      v = 0.5f + (v - 0.5f) * light.contrast + light.bias;
      float level = std::clamp(v, 0.0f, 1.0f) * (n - 1);
      // Dither turns the fraction of a level into a share of pixels: at 2.25 four of sixteen
      // thresholds reach 3, so a quarter of the pixels take the lighter step.
      int idx = st.dither ? int(std::floor(level + bayer4(x, y))) : int(std::floor(level + 0.5f));
      if (st.rim) {
        bool lit = !m.at(x + (light.dx < -0.2f ? -1 : light.dx > 0.2f ? 1 : 0), y + (light.dy < -0.2f ? -1 : light.dy > 0.2f ? 1 : 0)) ||
                   !m.at(x, y + (light.dy < 0 ? -1 : 1));
        bool dark = !m.at(x + (light.dx < -0.2f ? 1 : light.dx > 0.2f ? -1 : 0), y + (light.dy < -0.2f ? 1 : light.dy > 0.2f ? -1 : 0)) ||
                    !m.at(x, y + (light.dy < 0 ? 1 : -1));
        // A pixel open on both sides, as in a line one pixel wide, keeps its body shade.
        if (lit && !dark) idx += 1;
        if (dark && !lit) idx -= 1;
      }
      idx = std::clamp(idx, 0, n - 1);
      // Replaces the rim result and comes after the clamp, so `innerShade` must itself be a valid
      // ramp index.
      if (st.inner && (!m.at(x - 1, y) || !m.at(x + 1, y) || !m.at(x, y - 1) || !m.at(x, y + 1))) idx = st.innerShade;
      c.set(x, y, ramp[idx]);
    }
}

void paintFlat(Canvas& c, const Mask& m, Rgba colour) {
  for (int y = 0; y < m.h(); ++y)
    for (int x = 0; x < m.w(); ++x)
      if (m.at(x, y)) c.set(x, y, colour);
}

}  // namespace kv::artgen
