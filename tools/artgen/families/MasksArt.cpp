// Clip masks and the tutorial's turning glow.
//
// Masks are grey pictures: white shows, black hides, and the edge colour of a mask continues
// beyond its borders (as when its edge is clamped).
//  - "masks/rect100.png" clips a window's lists. The window scales it by (window width / 100)
//    across and (body height / 123) down, centred on the body, so the picture is 100 x 123: its
//    clear part starts below the title row and stops just inside the frame.
//  - "masks/rev100.png" cuts a hole for the tutorial: scaled by (w / 110, h / 110) its clear
//    middle (110 x 110 of the picture) covers a control of w x h; the white border dims the rest
//    of the screen.
#include <cmath>

#include "families/Families.h"
#include "lib/Palette.h"
#include "lib/Shape.h"

namespace kv::artgen {

namespace {

Rgba grey(float v) {
  uint8_t g = clampByte(v * 255);
  return {g, g, g, 255};
}

Canvas rect100() {
  Canvas c(100, 123, grey(0));
  // Black rows at the top hide the title row; a two-pixel border keeps lists off the frame.
  c.fillRect(2, 5, 96, 115, grey(1));
  return c;
}

Canvas rev100() {
  const int S = 128, hole = 110, off = (S - hole) / 2;
  Canvas c(S, S, grey(1));
  c.fillRect(off, off, hole, hole, grey(0));
  // A two-pixel soft rim round the hole.
  for (int k = 1; k <= 2; ++k) c.strokeRect(off - k, off - k, hole + 2 * k, hole + 2 * k, grey(k / 3.0f));
  return c;
}

// Warm rays round a soft gold core; two copies turning at different speeds ring a control.
Canvas glow() {
  const int S = 96;
  const float c = S / 2.0f;
  Canvas g(S, S);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      float dx = x + 0.5f - c, dy = y + 0.5f - c, d = std::hypot(dx, dy) / c;
      if (d >= 1) continue;
      float a = std::atan2(dy, dx);
      float ray = std::pow(std::abs(std::cos(a * 6)), 2.0f);  // twelve rays
      float core = std::max(0.0f, 1 - d / 0.55f);
      float v = std::min(1.0f, ray * (1 - d) * 1.3f + core * 0.9f);
      // Stepped levels keep the glow in the game's pixel look.
      float q = std::floor(v * 5) / 5;
      if (q <= 0) continue;
      Rgba col = lerp(hex(0xd07a18), hex(0xfff0a0), q);
      g.set(x, y, withAlpha(col, clampByte(q * 230)));
    }
  return g;
}

}  // namespace

void makeMasks(Writer& w) {
  w.png("image/masks/rect100.png", rect100());
  w.png("image/masks/rev100.png", rev100());
  w.png("image/glow_3.png", glow());
}

}  // namespace kv::artgen
