/*
 * Turns masks into shaded parts on the icon's canvas and composes the final picture: call order is
 * paint order, and finish works on a copy, so painting can go on after it.
 */
#include "Icon.h"

#include "Palette.h"

namespace kv::artgen {

std::vector<Pt> rotated(std::vector<Pt> pts, Pt c, float degrees) {
  float a = degrees * 3.14159265f / 180.0f, cs = std::cos(a), sn = std::sin(a);
  for (auto& p : pts) {
    float dx = p.x - c.x, dy = p.y - c.y;
    p = {c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
  }
  return pts;
}

void Icon::layer(const Mask& m, const Ramp& r, const Light& l, bool sep, PaintStyle st) {
  if (sep) {
    Mask line = m.grown(1);
    line.cut(m);
    // Only where something lies below: against clear pixels the final outline does the work.
    for (int y = 0; y < c_.h(); ++y)
      for (int x = 0; x < c_.w(); ++x)
        if (line.at(x, y) && c_.opaque(x, y)) c_.set(x, y, pal::kInk);
  }
  paint(c_, m, r, l, st);
}

Canvas Icon::finish(bool outline, bool shadow) const {
  Canvas out = c_;
  if (outline) out.outline(pal::kInk);
  if (!shadow) return out;
  // The silhouette is taken after the outline, so the shadow includes the ink line; shadow pixels
  // pushed past the right or bottom edge are lost.
  Canvas s(out.w(), out.h());
  s.draw(out.silhouette(withAlpha(hex(0x000000), 90)), 1, 1);
  s.draw(out, 0, 0);
  return s;
}

}  // namespace kv::artgen
