/*
 * Implements drawing and copying on a plain pixel grid. Shapes and copies go through set or blend
 * pixel by pixel, where set replaces a pixel and blend mixes into it. Transformations such as
 * scaling, flipping, rotating and cropping leave the source alone and return a new canvas, while
 * outline, multiply and fade change the canvas in place.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv::artgen {

// Negative sizes become 0 and give an empty canvas. The pixel store is sized from the clamped
// members, so w_ and h_ have to be initialised before it.
Canvas::Canvas(int w, int h, Rgba fill) : w_(std::max(0, w)), h_(std::max(0, h)), px_(size_t(w_) * h_, fill) {}

void Canvas::fill(Rgba c) { std::fill(px_.begin(), px_.end(), c); }

void Canvas::fillRect(int x, int y, int w, int h, Rgba c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) set(i, j, c);
}

void Canvas::blendRect(int x, int y, int w, int h, Rgba c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) blend(i, j, c);
}

void Canvas::strokeRect(int x, int y, int w, int h, Rgba c) {
  hline(x, x + w - 1, y, c);
  hline(x, x + w - 1, y + h - 1, c);
  vline(x, y, y + h - 1, c);
  vline(x + w - 1, y, y + h - 1, c);
}

void Canvas::hline(int x0, int x1, int y, Rgba c) {
  if (x0 > x1) std::swap(x0, x1);
  for (int x = x0; x <= x1; ++x) set(x, y, c);
}

void Canvas::vline(int x, int y0, int y1, Rgba c) {
  if (y0 > y1) std::swap(y0, y1);
  for (int y = y0; y <= y1; ++y) set(x, y, c);
}

// Integer line walk that includes both ends. One round may step in x and y together, which gives
// the diagonal moves: from (0,0) to (2,1) it sets (0,0), (1,1) and (2,1).
void Canvas::line(int x0, int y0, int x1, int y1, Rgba c) {
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
}

void Canvas::disk(float cx, float cy, float r, Rgba c) {
  for (int y = int(std::floor(cy - r)); y <= int(std::ceil(cy + r)); ++y)
    for (int x = int(std::floor(cx - r)); x <= int(std::ceil(cx + r)); ++x) {
      // Measures from the pixel's centre, so a disk at (0.5, 0.5) with radius 0.5 sets exactly one
      // pixel.
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      if (dx * dx + dy * dy <= r * r) set(x, y, c);
    }
}

void Canvas::polygon(const std::vector<Pt>& pts, Rgba c) {
  if (pts.size() < 3) return;
  float miny = pts[0].y, maxy = pts[0].y;
  for (auto& p : pts) { miny = std::min(miny, p.y); maxy = std::max(maxy, p.y); }
  for (int y = int(std::floor(miny)); y <= int(std::ceil(maxy)); ++y) {
    float sy = y + 0.5f;
    std::vector<float> xs;
    for (size_t i = 0; i < pts.size(); ++i) {
      Pt a = pts[i], b = pts[(i + 1) % pts.size()];
      // Each edge counts its upper end but not its lower one, so a corner shared by two edges is
      // not counted twice. Horizontal edges never pass the test, which also keeps the division
      // from hitting zero.
      if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    std::sort(xs.begin(), xs.end());
    // Fills between pairs of crossings where the pixel centre lies inside: crossings at 1.2 and
    // 4.5 fill pixels 1 to 3.
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      for (int x = int(std::ceil(xs[i] - 0.5f)); x + 0.5f < xs[i + 1]; ++x) set(x, y, c);
  }
}

void Canvas::draw(const Canvas& src, int dx, int dy, float opacity) {
  for (int y = 0; y < src.h(); ++y)
    for (int x = 0; x < src.w(); ++x) {
      Rgba c = src.get(x, y);
      if (c.a == 0) continue;
      if (opacity < 1.0f) c.a = clampByte(c.a * opacity);
      blend(dx + x, dy + y, c);
    }
}

// Unlike draw, this overwrites the target, alpha included, wherever the source is not fully clear.
void Canvas::stamp(const Canvas& src, int dx, int dy) {
  for (int y = 0; y < src.h(); ++y)
    for (int x = 0; x < src.w(); ++x)
      if (src.get(x, y).a) set(dx + x, dy + y, src.get(x, y));
}

Canvas Canvas::scaledUp(int k) const {
  Canvas out(w_ * k, h_ * k);
  for (int y = 0; y < out.h(); ++y)
    for (int x = 0; x < out.w(); ++x) out.set(x, y, get(x / k, y / k));
  return out;
}

// Picks one source pixel for each target pixel without averaging; halving a width of 4 keeps
// columns 0 and 2.
Canvas Canvas::resized(int w, int h) const {
  Canvas out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.set(x, y, get(x * w_ / w, y * h_ / h));
  return out;
}

Canvas Canvas::flippedH() const {
  Canvas out(w_, h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) out.set(w_ - 1 - x, y, get(x, y));
  return out;
}

Canvas Canvas::flippedV() const {
  Canvas out(w_, h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) out.set(x, h_ - 1 - y, get(x, y));
  return out;
}

Canvas Canvas::rotatedCW() const {
  Canvas out(h_, w_);
  // The top row becomes the right-hand column, so width and height swap.
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) out.set(h_ - 1 - y, x, get(x, y));
  return out;
}

Canvas Canvas::cropped(int x0, int y0, int w, int h) const {
  Canvas out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.set(x, y, get(x0 + x, y0 + y));
  return out;
}

void Canvas::outline(Rgba c, bool diagonal) {
  // Neighbours are tested on a copy; otherwise freshly drawn outline pixels would count as figure
  // and the line would spread across the canvas.
  Canvas src = *this;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      if (src.opaque(x, y)) continue;
      bool touch = src.opaque(x - 1, y) || src.opaque(x + 1, y) || src.opaque(x, y - 1) || src.opaque(x, y + 1);
      if (!touch && diagonal)
        touch = src.opaque(x - 1, y - 1) || src.opaque(x + 1, y - 1) || src.opaque(x - 1, y + 1) || src.opaque(x + 1, y + 1);
      if (touch) set(x, y, c);
    }
}

void Canvas::multiply(Rgba c) {
  // Alpha is multiplied too, and the integer division rounds down.
  for (auto& p : px_) p = {uint8_t(p.r * c.r / 255), uint8_t(p.g * c.g / 255), uint8_t(p.b * c.b / 255), uint8_t(p.a * c.a / 255)};
}

void Canvas::fade(float k) {
  for (auto& p : px_) p.a = clampByte(p.a * k);
}

// Keeps the shape and its soft edges but takes the colour from c, whose alpha scales the source's.
Canvas Canvas::silhouette(Rgba c) const {
  Canvas out(w_, h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (get(x, y).a) out.set(x, y, withAlpha(c, uint8_t(get(x, y).a * c.a / 255)));
  return out;
}

}  // namespace kv::artgen
