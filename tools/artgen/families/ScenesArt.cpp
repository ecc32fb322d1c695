// Backgrounds "image/back<n>.jpg" (hills, forest, mountains, swamp, desert, winter) (painted at 480 x 270 and enlarged four times to 1920 x 1080;
// the game darkens them with a veil), the castle pictures of the prestige map
// "image/castles/<target>.png" and the altar stone "image/altar0.png".
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "families/Families.h"
#include "lib/Motifs.h"

namespace kv::artgen {

namespace {

using namespace motif;

constexpr int kW = 480, kH = 270;

// Fractal value noise in [0, 1).
float fbm(float x, float y, float cell, unsigned seed, int octaves = 4) {
  float v = 0, amp = 0.5f, total = 0;
  for (int o = 0; o < octaves; ++o) {
    v += amp * smoothNoise(x, y, cell, seed + o * 101);
    total += amp;
    amp *= 0.5f;
    cell *= 0.5f;
  }
  return v / total;
}

// Sky: bands between the colours of a ramp, dithered where they meet.
void sky(Canvas& c, const std::vector<Rgba>& bands, int horizon) {
  for (int y = 0; y < c.h(); ++y) {
    float t = std::clamp(float(y) / horizon, 0.0f, 1.0f) * (bands.size() - 1);
    for (int x = 0; x < c.w(); ++x) {
      int i = int(std::floor(t + bayer4(x, y) - 0.5f));
      i = std::clamp(i, 0, int(bands.size()) - 1);
      c.set(x, y, bands[i]);
    }
  }
}

void stars(Canvas& c, int maxY, unsigned seed, int count) {
  for (int i = 0; i < count; ++i) {
    int x = int(hashNoise(i, 1, seed) * c.w()), y = int(hashNoise(i, 2, seed) * maxY);
    float b = hashNoise(i, 3, seed);
    Rgba s = lerp(hex(0x6a7090), hex(0xfff6d8), b);
    c.set(x, y, s);
    if (b > 0.93f) {
      c.set(x - 1, y, withAlpha(s, 120)); c.set(x + 1, y, withAlpha(s, 120));
      c.set(x, y - 1, withAlpha(s, 120)); c.set(x, y + 1, withAlpha(s, 120));
    }
  }
}

void moon(Canvas& c, float cx, float cy, float r) {
  Mask m(c.w(), c.h());
  m.disk(cx, cy, r);
  Mask halo(c.w(), c.h());
  halo.disk(cx, cy, r * 1.8f);
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x)
      if (halo.at(x, y) && !m.at(x, y)) c.blend(x, y, withAlpha(hex(0xfff0c0), 18));
  paint(c, m, Ramp{hex(0xb8a888), hex(0xd8ccae), hex(0xf0e8d0), hex(0xfffbec)}, sphereLight({cx - r * 0.2f, cy - r * 0.2f}, r * 1.2f, 0.2f));
  Mask crater(c.w(), c.h());
  crater.disk(cx + r * 0.3f, cy + r * 0.1f, r * 0.22f);
  crater.disk(cx - r * 0.25f, cy + r * 0.35f, r * 0.14f);
  paintFlat(c, crater.intersect(m), hex(0xc8bc9c));
}

// A ridge of hills or mountains: everything below the height line in one colour, with a lit
// rim along its top.
std::vector<int> ridge(Canvas& c, float base, float amp, float cell, unsigned seed, Rgba body, Rgba rim, float sharp = 0) {
  std::vector<int> top(c.w());
  for (int x = 0; x < c.w(); ++x) {
    float n = fbm(float(x), 0.0f, cell, seed);
    if (sharp > 0) n = 1 - std::abs(n * 2 - 1) * sharp;
    top[x] = int(base - amp * n);
    for (int y = std::max(0, top[x]); y < c.h(); ++y) c.set(x, y, body);
    c.set(x, top[x], rim);
  }
  return top;
}

void pine(Canvas& c, int x, int baseY, int h, Rgba col) {
  for (int y = 0; y < h; ++y) {
    int half = int((y % (h / 3 + 1) + y / 3.0f) * 0.45f) + 1;
    c.hline(x - half, x + half, baseY - h + y, col);
  }
  c.vline(x, baseY - 1, baseY + 1, col);
}

void forestLine(Canvas& c, const std::vector<int>& top, unsigned seed, int every, int hmin, int hmax, Rgba col) {
  for (int x = 0; x < c.w(); x += every) {
    int xx = x + int(hashNoise(x, 7, seed) * every);
    if (xx >= c.w()) continue;
    int h = hmin + int(hashNoise(x, 8, seed) * (hmax - hmin));
    pine(c, xx, top[xx] + 2, h, col);
  }
}

void fog(Canvas& c, int y0, int y1, Rgba col, unsigned seed) {
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < c.w(); ++x) {
      float n = fbm(float(x), float(y) * 3, 60, seed, 3);
      float t = 1 - std::abs((y - y0) / float(y1 - y0) * 2 - 1);
      if (n * t > 0.28f + bayer4(x, y) * 0.2f) c.blend(x, y, col);
    }
}

// A castle silhouette with lit windows, standing on a hill top at (cx, baseY).
void castleSilhouette(Canvas& c, int cx, int baseY, Rgba body, Rgba windows) {
  auto tower = [&](int x, int w, int h) {
    c.fillRect(x, baseY - h, w, h, body);
    for (int i = 0; i < w; i += 3) c.fillRect(x + i, baseY - h - 2, 2, 2, body);
    c.set(x + w / 2, baseY - h + 4, windows);
    c.set(x + w / 2, baseY - h + 5, windows);
  };
  c.fillRect(cx - 30, baseY - 14, 60, 14, body);
  for (int i = -30; i < 30; i += 4) c.fillRect(cx + i, baseY - 16, 2, 2, body);
  tower(cx - 36, 9, 26);
  tower(cx + 27, 9, 26);
  tower(cx - 8, 16, 40);
  Mask roof(c.w(), c.h());
  roof.polygon({{float(cx - 10), float(baseY - 40)}, {float(cx), float(baseY - 54)}, {float(cx + 10), float(baseY - 40)}});
  paintFlat(c, roof, body);
  c.vline(cx, baseY - 60, baseY - 54, body);
  c.fillRect(cx + 1, baseY - 60, 5, 3, body);
  c.set(cx - 3, baseY - 30, windows); c.set(cx + 3, baseY - 30, windows);
  c.set(cx - 3, baseY - 29, windows); c.set(cx + 3, baseY - 29, windows);
  for (int i = -22; i <= 22; i += 11) c.set(cx + i, baseY - 8, windows);
}

Canvas backHills() {
  Canvas c(kW, kH);
  sky(c, {hex(0x0c0f1e), hex(0x141a32), hex(0x232848), hex(0x3a3358), hex(0x5e4260), hex(0x8a5560), hex(0xb86e5a)}, 200);
  stars(c, 130, 11, 160);
  moon(c, 372, 58, 16);
  ridge(c, 190, 60, 140, 3, hex(0x2c2844), hex(0x3c3656), 0.9f);
  auto mid = ridge(c, 215, 40, 110, 5, hex(0x1e1c30), hex(0x2c2a40));
  forestLine(c, mid, 21, 9, 8, 14, hex(0x1a1828));
  fog(c, 200, 235, hex(0x8a7090, 40), 9);
  auto front = ridge(c, 250, 45, 180, 8, hex(0x120f1c), hex(0x1e1a2a));
  int cx = 150;
  castleSilhouette(c, cx, front[cx] + 4, hex(0x120f1c), hex(0xf2c94c));
  forestLine(c, front, 31, 7, 12, 22, hex(0x0c0a14));
  return c;
}

Canvas backForest() {
  Canvas c(kW, kH);
  sky(c, {hex(0x060a10), hex(0x0c1620), hex(0x142430), hex(0x1e3440), hex(0x2c4850)}, 170);
  stars(c, 90, 17, 90);
  moon(c, 96, 48, 12);
  auto far = ridge(c, 170, 30, 90, 41, hex(0x16262c), hex(0x20343a));
  forestLine(c, far, 43, 5, 14, 26, hex(0x12202a));
  fog(c, 150, 200, hex(0x9ac0c0, 36), 13);
  auto mid = ridge(c, 215, 20, 120, 47, hex(0x0c161c), hex(0x142026));
  forestLine(c, mid, 49, 6, 24, 44, hex(0x0a1218));
  fog(c, 205, 250, hex(0x9ac0c0, 30), 15);
  auto front = ridge(c, 262, 16, 160, 53, hex(0x060a0e), hex(0x0c1216));
  forestLine(c, front, 59, 11, 40, 80, hex(0x05080b));
  // Fireflies.
  for (int i = 0; i < 40; ++i) {
    int x = int(hashNoise(i, 4, 71) * kW), y = 150 + int(hashNoise(i, 5, 71) * 110);
    c.set(x, y, hex(0xd8f070));
    c.blend(x + 1, y, hex(0xd8f070, 90));
  }
  return c;
}

Canvas backMountains() {
  Canvas c(kW, kH);
  sky(c, {hex(0x101830), hex(0x1c2a4c), hex(0x2c4070), hex(0x4a5c8a), hex(0x7a7ca0), hex(0xc0a0a0), hex(0xe8c0a0)}, 190);
  stars(c, 80, 23, 60);
  auto peaks = ridge(c, 215, 150, 80, 61, hex(0x3a4468), hex(0xc8d4e8), 1.0f);
  // Snow caps: the upper part of the peaks in pale blue.
  for (int x = 0; x < kW; ++x)
    for (int y = peaks[x] + 1; y < std::min(kH, peaks[x] + 14); ++y)
      if (y < 150 && hashNoise(x, y, 5) < 0.9f - (y - peaks[x]) * 0.06f) c.set(x, y, hex(0x9aa8c8));
  fog(c, 170, 210, hex(0xe0d0d8, 40), 19);
  auto mid = ridge(c, 225, 50, 100, 67, hex(0x222a44), hex(0x323c5a), 0.7f);
  forestLine(c, mid, 69, 8, 10, 18, hex(0x1a2036));
  auto front = ridge(c, 258, 30, 150, 73, hex(0x10141f), hex(0x1c2230));
  forestLine(c, front, 79, 9, 16, 30, hex(0x0a0d15));
  return c;
}

Canvas backSwamp() {
  Canvas c(kW, kH);
  sky(c, {hex(0x0a0c0c), hex(0x141a16), hex(0x1e2a20), hex(0x2c3c2a), hex(0x405234), hex(0x5c6a3c)}, 180);
  moon(c, 330, 70, 20);
  auto far = ridge(c, 180, 24, 100, 83, hex(0x1c2618), hex(0x263222));
  forestLine(c, far, 89, 12, 10, 22, hex(0x161e14));
  // Still water reflecting the sky below the far bank.
  for (int y = 200; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      Rgba s = c.get(x, std::max(0, 400 - y - 20));
      Rgba water = lerp(s, hex(0x0a100c), 0.55f + (y - 200) / 200.0f);
      if ((y + int(fbm(float(x), float(y), 30, 5) * 8)) % 7 == 0) water = lerp(water, hex(0x6a7a4a), 0.25f);
      c.set(x, y, water);
    }
  fog(c, 185, 225, hex(0xa0b090, 40), 29);
  // Dead trees and reeds in front.
  auto tree = [&](int x, int base, int h) {
    Rgba col = hex(0x080a08);
    c.fillRect(x, base - h, 3, h, col);
    for (int i = 0; i < 4; ++i) {
      int y = base - h + 6 + i * h / 5;
      int len = 6 + int(hashNoise(x, i, 3) * 10);
      int dir = i % 2 ? 1 : -1;
      for (int k = 0; k < len; ++k) c.set(x + 1 + dir * k, y - k / 2, col);
    }
  };
  tree(60, 262, 90);
  tree(410, 268, 110);
  tree(300, 250, 50);
  for (int i = 0; i < 90; ++i) {
    int x = int(hashNoise(i, 1, 97) * kW), h = 6 + int(hashNoise(i, 2, 97) * 14);
    c.vline(x, kH - 1 - h, kH - 1, hex(0x0c120a));
  }
  return c;
}

Canvas backDesert() {
  Canvas c(kW, kH);
  sky(c, {hex(0x1a1030), hex(0x3a1a40), hex(0x6a2a48), hex(0xa04444), hex(0xd06a40), hex(0xf0a050), hex(0xf8d078)}, 180);
  stars(c, 60, 101, 40);
  // A low sun sinking behind the far dunes.
  Mask sun(c.w(), c.h());
  sun.disk(300, 168, 26);
  paintFlat(c, sun, hex(0xffe8a0));
  auto far = ridge(c, 175, 18, 140, 103, hex(0x8a4a3a), hex(0xb86a48));
  // Pyramids on the far dunes.
  for (auto [px, ph] : {std::pair{110, 40}, std::pair{150, 26}, std::pair{390, 32}}) {
    Mask p(c.w(), c.h());
    int base = far[px] + 4;
    p.polygon({{float(px - ph), float(base)}, {float(px), float(base - ph)}, {float(px + ph), float(base)}});
    paintFlat(c, p, hex(0x5c2c2c));
    Mask lit(c.w(), c.h());
    lit.polygon({{float(px), float(base - ph)}, {float(px + ph), float(base)}, {float(px + ph / 3), float(base)}});
    paintFlat(c, lit.intersect(p), hex(0x7a3a32));
  }
  auto mid = ridge(c, 215, 26, 120, 107, hex(0x6a3428), hex(0x9a5638));
  fog(c, 190, 220, hex(0xf0b070, 30), 109);
  auto front = ridge(c, 255, 30, 170, 113, hex(0x3a1c18), hex(0x5a2e24));
  (void)mid;
  // Ripples on the front dune and a few dry bushes.
  for (int x = 0; x < kW; ++x)
    for (int y = front[x] + 3; y < kH; y += 5)
      if (hashNoise(x / 6, y, 17) < 0.35f) c.set(x, y + int(fbm(float(x), float(y), 40, 3) * 3), hex(0x4a2620));
  for (int i = 0; i < 12; ++i) {
    int x = int(hashNoise(i, 1, 131) * kW);
    int y = front[std::clamp(x, 0, kW - 1)] + 6 + int(hashNoise(i, 2, 131) * 10);
    for (int k = -3; k <= 3; ++k) c.set(x + k, y - (3 - std::abs(k)) / 2, hex(0x22100c));
  }
  return c;
}

Canvas backWinter() {
  Canvas c(kW, kH);
  sky(c, {hex(0x060812), hex(0x0c1224), hex(0x142040), hex(0x1e3058), hex(0x2c4670), hex(0x44608a)}, 190);
  stars(c, 120, 141, 140);
  moon(c, 80, 52, 14);
  auto far = ridge(c, 185, 70, 90, 143, hex(0x6a7a98), hex(0xd8e4f4), 0.9f);
  (void)far;
  auto mid = ridge(c, 222, 28, 110, 147, hex(0x9aaac4), hex(0xe8f0fa));
  forestLine(c, mid, 149, 7, 10, 20, hex(0x1a2a3a));
  fog(c, 205, 235, hex(0xc0d0e8, 36), 151);
  auto front = ridge(c, 254, 22, 160, 157, hex(0xc8d4e8), hex(0xf4f8ff));
  castleSilhouette(c, 350, front[350] + 4, hex(0x1a2436), hex(0xf2c94c));
  forestLine(c, front, 163, 13, 18, 34, hex(0x101c28));
  // Falling snow.
  for (int i = 0; i < 260; ++i) {
    int x = int(hashNoise(i, 1, 167) * kW), y = int(hashNoise(i, 2, 167) * kH);
    c.blend(x, y, hex(0xffffff, hashNoise(i, 3, 167) > 0.5f ? 220 : 120));
  }
  return c;
}

// Castle pictures of the prestige map: a castle on its own patch of ground.
Canvas castlePicture(const std::function<void(Icon&, Box)>& extra, const Ramp& stone, const Ramp& roof, const Ramp& ground) {
  Icon ic(64, 64);
  Mask patch = ic.mask().ellipse(32, 52, 28, 9);
  ic.layer(patch, ground, linearLight(0.0f, 0.8f));
  extra(ic, Box{4, 4, 56});
  castle(ic, Box{10, 8, 44}, stone, roof);
  return ic.finish(true, true);
}

Canvas altar() {
  Icon ic(96, 72);
  Mask shadow = ic.mask().ellipse(48, 64, 40, 6);
  ic.flat(shadow, withAlpha(pal::kInk, 120));
  Mask steps = ic.mask().rect(10, 54, 76, 10);
  ic.layer(steps, pal::kStone.slice(1, 5), linearLight(0.0f, 0.8f));
  Mask base = ic.mask().rect(20, 30, 56, 26);
  ic.layer(base, pal::kStone.slice(1, 6), linearLight(0.0f, 0.8f));
  Mask slab = ic.mask().rect(12, 22, 72, 10);
  ic.layer(slab, pal::kStone.slice(2, 6), linearLight(0.1f));
  // Carved runes and old stains.
  Mask runes = ic.mask().rect(30, 38, 2, 8).rect(40, 36, 2, 10).rect(54, 38, 2, 8).rect(64, 36, 2, 10);
  runes.rect(30, 38, 6, 2).rect(52, 44, 6, 2);
  ic.flat(runes, pal::kStone[1]);
  Mask stain = ic.mask().rect(44, 32, 3, 10).rect(43, 24, 8, 3);
  ic.flat(stain, pal::kBlood[2]);
  // Candles at both ends.
  for (int x : {16, 76}) {
    ic.layer(ic.mask().rect(float(x), 12, 4, 10), pal::kBone.slice(2, 5), linearLight(0.1f));
    flame(ic, Box{float(x - 3), 2, 10});
  }
  return ic.finish(true, false);
}

}  // namespace

void makeScenes(Writer& w) {
  using namespace pal;
  w.jpg("image/back1.jpg", backHills().scaledUp(4), 88);
  w.jpg("image/back2.jpg", backForest().scaledUp(4), 88);
  w.jpg("image/back3.jpg", backMountains().scaledUp(4), 88);
  w.jpg("image/back4.jpg", backSwamp().scaledUp(4), 88);
  w.jpg("image/back5.jpg", backDesert().scaledUp(4), 88);
  w.jpg("image/back6.jpg", backWinter().scaledUp(4), 88);

  auto none = [](Icon&, Box) {};
  w.png("image/castles/castle1.png", castlePicture(none, kStone, kBlue, kGrass));
  w.png("image/castles/holy.png", castlePicture([](Icon& ic, Box b) { holyCross(ic, b.sub(0.34f, -0.08f, 0.32f)); }, kBone, kGold, kGrass));
  w.png("image/castles/elf.png", castlePicture(
                                     [](Icon& ic, Box b) {
                                       pineTree(ic, b.sub(0.0f, 0.3f, 0.4f), false);
                                       pineTree(ic, b.sub(0.62f, 0.28f, 0.4f), false);
                                     },
                                     kCloth.slice(1, 5), kGreen, kGrass));
  w.png("image/castles/dwarf.png", castlePicture(
                                       [](Icon& ic, Box b) {
                                         Mask m = ic.mask().polygon({b.p(0.0f, 0.86f), b.p(0.3f, 0.1f), b.p(0.5f, 0.3f), b.p(0.72f, 0.04f), b.p(1.0f, 0.86f)});
                                         ic.layer(m, kStone.slice(1, 5), linearLight(0.0f, 0.9f));
                                       },
                                       kStone.slice(0, 5), kCopper, kEarth));
  w.png("image/castles/dark.png", castlePicture(
                                      [](Icon& ic, Box b) {
                                        Mask spikes = ic.mask();
                                        for (int i = 0; i < 5; ++i)
                                          spikes.polygon({b.p(0.06f + i * 0.2f, 0.84f), b.p(0.1f + i * 0.2f, 0.64f), b.p(0.14f + i * 0.2f, 0.84f)});
                                        ic.layer(spikes, kIron.slice(0, 3), linearLight());
                                      },
                                      kSlate, kViolet, kEarth.slice(0, 3)));
  w.png("image/altar0.png", altar());
}

}  // namespace kv::artgen
