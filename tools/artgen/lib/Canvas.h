#pragma once
// A straight-alpha RGBA picture and the pixel operations the families build on.
#include <vector>

#include "Color.h"

namespace kv::artgen {

struct Pt {
  float x = 0, y = 0;
};

class Canvas {
 public:
  Canvas() = default;
  Canvas(int w, int h, Rgba fill = kClear);

  int w() const { return w_; }
  int h() const { return h_; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  // Outside the picture reads as clear.
  Rgba get(int x, int y) const { return inside(x, y) ? px_[size_t(y) * w_ + x] : kClear; }
  void set(int x, int y, Rgba c) {
    if (inside(x, y)) px_[size_t(y) * w_ + x] = c;
  }
  void blend(int x, int y, Rgba c) {
    if (inside(x, y)) px_[size_t(y) * w_ + x] = over(px_[size_t(y) * w_ + x], c);
  }
  bool opaque(int x, int y) const { return get(x, y).a > 0; }
  const std::vector<Rgba>& pixels() const { return px_; }

  void fill(Rgba c);
  void fillRect(int x, int y, int w, int h, Rgba c);
  void blendRect(int x, int y, int w, int h, Rgba c);
  void strokeRect(int x, int y, int w, int h, Rgba c);
  void hline(int x0, int x1, int y, Rgba c);
  void vline(int x, int y0, int y1, Rgba c);
  // Bresenham line, both end points included.
  void line(int x0, int y0, int x1, int y1, Rgba c);
  // Pixels whose centres lie inside the circle.
  void disk(float cx, float cy, float r, Rgba c);
  void polygon(const std::vector<Pt>& pts, Rgba c);

  // Composes src over this picture with its top-left corner at (dx, dy).
  void draw(const Canvas& src, int dx, int dy, float opacity = 1.0f);
  // Replaces pixels (no blending) with src's opaque pixels.
  void stamp(const Canvas& src, int dx, int dy);

  Canvas scaledUp(int k) const;             // nearest neighbour, k >= 1
  Canvas resized(int w, int h) const;       // nearest neighbour to any size
  Canvas flippedH() const;
  Canvas flippedV() const;
  Canvas rotatedCW() const;
  Canvas cropped(int x, int y, int w, int h) const;

  // Puts a one-pixel line of colour c on every clear pixel that touches an opaque one
  // (4-neighbourhood, plus diagonals when `diagonal`).
  void outline(Rgba c, bool diagonal = false);
  // Multiplies every pixel with a colour.
  void multiply(Rgba c);
  // Scales every alpha.
  void fade(float k);
  // A copy in one colour keeping the alpha (shadows, silhouettes).
  Canvas silhouette(Rgba c) const;

 private:
  int w_ = 0, h_ = 0;
  std::vector<Rgba> px_;
};

}  // namespace kv::artgen
