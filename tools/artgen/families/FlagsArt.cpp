// Language flags "gfx/langs/lang_<id>.png" for the options window's language list: a 30 x 20
// cloth inside a one-pixel dark frame with clipped corners, drawn at 32 x 22 and written doubled
// (64 x 44) so that the list can show it at half size and stay crisp.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "families/Families.h"
#include "lib/Palette.h"

namespace kv::artgen {

namespace {

constexpr int kW = 30, kH = 20;  // the cloth
constexpr float kPi = 3.14159265f;

using Paint = std::function<void(Canvas&)>;

// Sets every pixel whose centre (in cloth coordinates) passes the test.
template <class F>
void where(Canvas& c, Rgba col, F inside) {
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x)
      if (inside(x + 0.5f, y + 0.5f)) c.set(x, y, col);
}

void star(Canvas& c, float cx, float cy, float r, Rgba col, float turn = 0) {
  std::vector<Pt> pts;
  for (int i = 0; i < 10; ++i) {
    float a = -kPi / 2 + turn + i * kPi / 5;
    float rr = i % 2 ? r * 0.42f : r;
    pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
  }
  c.polygon(pts, col);
}

void bands(Canvas& c, bool vertical, const std::vector<std::pair<int, Rgba>>& parts) {
  int at = 0;
  for (auto [n, col] : parts) {
    if (vertical) c.fillRect(at, 0, n, kH, col);
    else c.fillRect(0, at, kW, n, col);
    at += n;
  }
}

void english(Canvas& c) {
  const Rgba blue = hex(0x1f2f7a), red = hex(0xc8182e), white = hex(0xf4f4f0);
  c.fill(blue);
  const float cx = kW / 2.0f, cy = kH / 2.0f, len = std::hypot(float(kW), float(kH));
  const float ax = kW / len, ay = kH / len;
  // Both diagonals: white, with the red stripe turned round the centre like a pinwheel, so that
  // the broad white lies uppermost next to the staff.
  auto saltire = [&](bool redPart) {
    return [=](float x, float y) {
      float px = x - cx, py = y - cy;
      for (int d = 0; d < 2; ++d) {
        float dx = ax, dy = d ? -ay : ay;
        float along = dx * px + dy * py, across = dx * py - dy * px;
        if (!redPart && std::fabs(across) < 2.0f) return true;
        if (redPart) {
          bool positive = d == 0 ? along < 0 : along < 0;
          if (d == 1) positive = along < 0;
          float lo = positive ? 0.0f : -1.15f, hi = positive ? 1.15f : 0.0f;
          if (across > lo && across < hi) return true;
        }
      }
      return false;
    };
  };
  where(c, white, saltire(false));
  where(c, red, saltire(true));
  c.fillRect(0, 7, kW, 6, white);
  c.fillRect(12, 0, 6, kH, white);
  c.fillRect(0, 8, kW, 4, red);
  c.fillRect(13, 0, 4, kH, red);
}

void spanish(Canvas& c) {
  const Rgba red = hex(0xb8161e), gold = hex(0xf2c000);
  bands(c, false, {{5, red}, {10, gold}, {5, red}});
  // The arms, kept to a crowned shield between two pillars.
  const Rgba pillar = hex(0xd8d8d0), dark = hex(0x7a4a0c), crown = hex(0xc8901a);
  c.fillRect(6, 8, 1, 5, pillar);
  c.fillRect(12, 8, 1, 5, pillar);
  c.set(6, 7, crown);
  c.set(12, 7, crown);
  c.fillRect(8, 6, 3, 1, crown);
  c.set(8, 5, crown);
  c.set(10, 5, crown);
  c.fillRect(8, 7, 3, 5, red);
  c.set(9, 12, red);
  c.fillRect(9, 8, 1, 3, gold);
  c.set(7, 7, dark);
  c.set(11, 7, dark);
  c.vline(7, 8, 11, dark);
  c.vline(11, 8, 11, dark);
  c.set(8, 12, dark);
  c.set(10, 12, dark);
  c.set(9, 13, dark);
}

void portuguese(Canvas& c) {
  const Rgba green = hex(0x0a6a3a), red = hex(0xd62a1e), gold = hex(0xf6dc1c), white = hex(0xf4f4f0),
             blue = hex(0x1a3a9a);
  bands(c, true, {{12, green}, {18, red}});
  // The sphere on the border of the two colours, and the shield on it.
  const float cx = 12, cy = 10;
  where(c, gold, [&](float x, float y) {
    float d = std::hypot(x - cx, y - cy);
    return (d < 5.2f && d > 3.9f) || (std::fabs(y - cy) < 0.5f && d < 5.2f);
  });
  c.fillRect(10, 7, 4, 6, red);
  c.fillRect(11, 8, 2, 3, white);
  c.set(11, 9, blue);
  c.set(12, 9, blue);
  c.set(11, 11, red);
  c.set(12, 11, red);
  c.set(10, 12, kClear);
  c.set(13, 12, kClear);
  c.fillRect(11, 12, 2, 1, red);
  // The clipped corners show the cloth behind.
  c.set(10, 12, green);
  c.set(13, 12, red);
}

void turkish(Canvas& c) {
  const Rgba red = hex(0xe0141e), white = hex(0xf6f4f0);
  c.fill(red);
  c.disk(10.5f, 10, 5.2f, white);
  c.disk(11.9f, 10, 4.2f, red);
  star(c, 17.2f, 10, 2.9f, white, -kPi / 2);
}

void japanese(Canvas& c) {
  c.fill(hex(0xf6f4f0));
  c.disk(kW / 2.0f, kH / 2.0f, 6.1f, hex(0xc0102e));
}

void korean(Canvas& c) {
  const Rgba white = hex(0xf6f4f0), red = hex(0xcd2e3a), blue = hex(0x1a48a0), black = hex(0x141414);
  c.fill(white);
  const float cx = kW / 2.0f, cy = kH / 2.0f, r = 5.2f;
  const float len = std::hypot(float(kW), float(kH));
  const float ax = kW / len, ay = kH / len;  // along the top-left to bottom-right diagonal
  // Red above the curve, its round head towards the staff; blue below, its head towards the fly.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      float px = x + 0.5f - cx, py = y + 0.5f - cy;
      if (px * px + py * py > r * r) continue;
      float along = ax * px + ay * py, up = ay * px - ax * py;
      float hl = along + r / 2, hr = along - r / 2;
      bool redHead = hl * hl + up * up < r * r / 4, blueHead = hr * hr + up * up < r * r / 4;
      bool isRed = redHead || (!blueHead && up > 0);
      c.set(x, y, isRed ? red : blue);
    }
  // The four bar signs in the corners, across the diagonals; a broken bar has a gap in its middle.
  auto sign = [&](float sx, float sy, float dx, float dy, const char* bars) {
    // (dx, dy) points from the centre to the sign; the bars lie across it.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        float px = x + 0.5f - sx, py = y + 0.5f - sy;
        float along = dx * px + dy * py, across = dx * py - dy * px;
        if (std::fabs(across) > 2.2f) continue;
        for (int b = 0; b < 3; ++b) {
          float at = (b - 1) * 1.6f;
          if (std::fabs(along - at) >= 0.6f) continue;
          if (bars[b] == '-' && std::fabs(across) < 0.55f) continue;
          c.set(x, y, black);
        }
      }
  };
  const float ox = ax * 10.2f, oy = ay * 10.2f;
  sign(cx - ox, cy - oy, -ax, -ay, "===");  // heaven
  sign(cx + ox, cy + oy, ax, ay, "---");    // earth
  sign(cx + ox, cy - oy, ax, -ay, "-=-");   // water
  sign(cx - ox, cy + oy, -ax, ay, "=-=");   // fire
}

void chineseSimplified(Canvas& c) {
  const Rgba red = hex(0xde2910), gold = hex(0xffd800);
  c.fill(red);
  star(c, 5, 5, 3.3f, gold);
  // The four small stars each turn one point towards the big one.
  const std::pair<float, float> small[] = {{10, 2}, {12, 4}, {12, 7}, {10, 9}};
  for (auto [x, y] : small) {
    float turn = std::atan2(5 - y, 5 - x) + kPi / 2;
    star(c, x, y, 1.35f, gold, turn);
  }
}

void chineseTraditional(Canvas& c) {
  const Rgba red = hex(0xe0141e), blue = hex(0x10208a), white = hex(0xf6f4f0);
  c.fill(red);
  c.fillRect(0, 0, 15, 10, blue);
  // A white sun of twelve rays with a blue ring round its disc.
  std::vector<Pt> rays;
  const float sx = 7.5f, sy = 5.0f;
  for (int i = 0; i < 24; ++i) {
    float a = -kPi / 2 + i * kPi / 12;
    float rr = i % 2 ? 2.4f : 3.9f;
    rays.push_back({sx + rr * std::cos(a), sy + rr * std::sin(a)});
  }
  c.polygon(rays, white);
  c.disk(sx, sy, 2.3f, blue);
  c.disk(sx, sy, 1.8f, white);
}

const std::vector<std::pair<std::string, Paint>>& flags() {
  const Rgba white = hex(0xf4f4f0);
  static const std::vector<std::pair<std::string, Paint>> list = {
      {"en", english},
      {"fr", [=](Canvas& c) { bands(c, true, {{10, hex(0x1f3f9a)}, {10, white}, {10, hex(0xe0303a)}}); }},
      {"de", [](Canvas& c) { bands(c, false, {{7, hex(0x1a1a1a)}, {6, hex(0xd8101a)}, {7, hex(0xf8c800)}}); }},
      {"es", spanish},
      {"pt", portuguese},
      {"it", [=](Canvas& c) { bands(c, true, {{10, hex(0x0a8a44)}, {10, white}, {10, hex(0xcc2a36)}}); }},
      {"tr", turkish},
      {"jp", japanese},
      {"ko", korean},
      {"ru", [=](Canvas& c) { bands(c, false, {{7, white}, {6, hex(0x1a40a8)}, {7, hex(0xd42a1e)}}); }},
      {"zh_cn", chineseSimplified},
      {"zh_tw", chineseTraditional},
  };
  return list;
}

// The cloth in its frame: a dark line round it, the corners cut, light along the top and the
// staff side and shade along the bottom and the fly.
Canvas framed(const Paint& paint) {
  Canvas cloth(kW, kH, kClear);
  paint(cloth);
  Canvas out(kW + 2, kH + 2, pal::kInk);
  out.stamp(cloth, 1, 1);
  out.blendRect(1, 1, kW, 1, withAlpha(hex(0xffffff), 60));
  out.blendRect(1, 2, 1, kH - 1, withAlpha(hex(0xffffff), 30));
  out.blendRect(1, kH, kW, 1, withAlpha(hex(0x000000), 70));
  out.blendRect(kW, 1, 1, kH - 1, withAlpha(hex(0x000000), 45));
  for (int x : {0, kW + 1})
    for (int y : {0, kH + 1}) out.set(x, y, kClear);
  return out;
}

}  // namespace

void makeFlags(Writer& w) {
  for (const auto& [id, paint] : flags()) w.png("gfx/langs/lang_" + id + ".png", framed(paint).scaledUp(2));
}

}  // namespace kv::artgen
