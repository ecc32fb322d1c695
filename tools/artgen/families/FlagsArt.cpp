// Language flags "gfx/langs/lang_<id>.png" for the options window's language list: a 30 x 20
// cloth inside a one-pixel dark frame with clipped corners, drawn at 32 x 22 and written doubled
// (64 x 44) so that the list can show it at half size and stay crisp.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "families/Families.h"
#include "lib/Palette.h"

namespace kv::artgen {

namespace {

constexpr int kW = 30, kH = 20;  // the cloth

using Paint = std::function<void(Canvas&)>;

// Sets every pixel whose centre (in cloth coordinates) passes the test.
template <class F>
void where(Canvas& c, Rgba col, F inside) {
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x)
      if (inside(x + 0.5f, y + 0.5f)) c.set(x, y, col);
}

// Small shapes are set pixel by pixel: '#' takes the first colour, 'o' the second, others stay.
void pixels(Canvas& c, int x0, int y0, std::initializer_list<const char*> rows, Rgba a, Rgba b = kClear) {
  int y = y0;
  for (const char* row : rows) {
    for (int x = 0; row[x]; ++x) {
      if (row[x] == '#') c.set(x0 + x, y, a);
      else if (row[x] == 'o') c.set(x0 + x, y, b);
    }
    ++y;
  }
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
        // The staff half of a diagonal has its red on one side of the centre line, the fly half
        // on the other.
        if (redPart && (along < 0 ? across > 0 && across < 1.15f : across < 0 && across > -1.15f)) return true;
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
  c.fillRect(10, 7, 4, 5, red);
  c.fillRect(11, 12, 2, 1, red);  // the shield's rounded foot
  c.fillRect(11, 8, 2, 3, white);
  c.set(11, 9, blue);
  c.set(12, 9, blue);
}

void turkish(Canvas& c) {
  const Rgba red = hex(0xe0141e), white = hex(0xf6f4f0);
  c.fill(red);
  c.disk(10.5f, 10, 5.2f, white);
  c.disk(11.9f, 10, 4.2f, red);
  // The star, one point towards the crescent.
  pixels(c, 15, 8, {"..#..",
                    ".####",
                    "####.",
                    ".####",
                    "..#.."}, white);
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
  // The four bar signs in the corners, each of three bars across its diagonal; a broken bar has
  // a gap in its middle. The bars run at 45 degrees, two pixels thick, one clear line apart.
  auto sign = [&](int sx, int sy, int turn, const char* bars) {
    for (int py = -5; py <= 5; ++py)
      for (int px = -5; px <= 5; ++px) {
        int along = px + turn * py, across = px - turn * py;
        if (std::abs(across) > 3) continue;
        int band = along + 4;  // bars at 0-1, 3-4 and 6-7
        if (band < 0 || band > 7 || band % 3 == 2) continue;
        if (bars[band / 3] == '-' && std::abs(across) <= 1) continue;
        c.set(sx + px, sy + py, black);
      }
  };
  sign(5, 4, 1, "===");    // heaven
  sign(24, 15, 1, "---");  // earth
  sign(24, 4, -1, "-=-");  // water
  sign(5, 15, -1, "=-=");  // fire
}

void chineseSimplified(Canvas& c) {
  const Rgba red = hex(0xde2910), gold = hex(0xffd800);
  c.fill(red);
  pixels(c, 2, 2, {"...#...",
                   "..###..",
                   "#######",
                   ".#####.",
                   "..###..",
                   ".##.##.",
                   "##...##"}, gold);
  // The four small stars in an arc round the big one.
  // Their points are half tone so that the four stay apart.
  const Rgba point = lerp(gold, red, 0.45f);
  for (auto [x, y] : {std::pair{10, 2}, {12, 4}, {12, 7}, {10, 9}})
    pixels(c, x - 1, y - 1, {".o.", "o#o", ".o."}, gold, point);
}

void chineseTraditional(Canvas& c) {
  const Rgba red = hex(0xe0141e), blue = hex(0x10208a), white = hex(0xf6f4f0);
  c.fill(red);
  c.fillRect(0, 0, 15, 10, blue);
  // A white sun with rays and a blue ring round its disc.
  pixels(c, 3, 0, {"....#....",
                   ".#.###.#.",
                   "..#ooo#..",
                   ".#o###o#.",
                   "##o###o##",
                   ".#o###o#.",
                   "..#ooo#..",
                   ".#.###.#.",
                   "....#...."}, white, blue);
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
