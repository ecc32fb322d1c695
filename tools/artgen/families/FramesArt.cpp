// Frame kinds (edge "_m", corner "_c", inside "_f"), title banners, progress bars, chains,
// check boxes and the small arrows of the interface.
//
// How the game assembles a frame: the edge image is stretched along each side (the top edge as
// drawn, the others mirrored or turned), so an edge is a one-colour-per-row profile from the
// outer side (row 0) to the inner side; the corner image sits in each corner, mirrored; the
// inside image is stretched over the inner area. Edges therefore carry no pattern along their
// length, and corners repeat the edge profile around a rounded outer corner, with an ornament.
#include <cmath>
#include <string>
#include <vector>

#include "families/Families.h"
#include "lib/Font.h"
#include "lib/Palette.h"
#include "lib/Shape.h"

namespace kv::artgen {

namespace {

using Profile = std::vector<Rgba>;

Canvas edgeImage(const Profile& p, int len = 4) {
  Canvas c(len, int(p.size()));
  for (int y = 0; y < c.h(); ++y) c.hline(0, len - 1, y, p[y]);
  return c;
}

// The profile turned round a rounded corner of radius r.
Canvas cornerImage(const Profile& p, float r) {
  int e = int(p.size());
  Canvas c(e, e);
  for (int y = 0; y < e; ++y)
    for (int x = 0; x < e; ++x) {
      float d = float(std::min(x, y));
      if (x < r && y < r) d = r - std::hypot(r - (x + 0.5f), r - (y + 0.5f)) - 0.15f;
      if (d < 0) continue;
      c.set(x, y, p[std::min(e - 1, int(d))]);
    }
  return c;
}

// A vertical gradient, `w` wide, from `top` to `bottom` over `h` rows.
Canvas gradient(int w, int h, Rgba top, Rgba bottom) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y) c.hline(0, w - 1, y, lerp(top, bottom, h > 1 ? float(y) / (h - 1) : 0));
  return c;
}

// A round shaded stud (rivet) of radius r centred at (cx, cy).
void stud(Canvas& c, float cx, float cy, float r, const Ramp& ramp) {
  Mask m(c.w(), c.h());
  m.disk(cx, cy, r);
  Mask ring = m.grown(1);
  paintFlat(c, ring, pal::kInk);
  paint(c, m, ramp, sphereLight({cx, cy}, r + 0.5f, 0.1f), {.rim = false});
}

struct Kind {
  std::string name;
  Profile edge;
  float radius;
  int studAt;       // stud centre (pixels from the outer corner); 0 for none
  float studR;
  const Ramp* studRamp;
};

void writeKind(Writer& w, const Kind& k, const Canvas* fill) {
  w.png("image/gui/" + k.name + "_m.png", edgeImage(k.edge));
  Canvas corner = cornerImage(k.edge, k.radius);
  if (k.studAt > 0) stud(corner, k.studAt, k.studAt, k.studR, *k.studRamp);
  w.png("image/gui/" + k.name + "_c.png", corner);
  if (fill) w.png("image/gui/" + k.name + "_f.png", *fill);
}

void makeFrameKinds(Writer& w) {
  using namespace pal;
  // Window frames: iron with a gold inner trim.
  writeKind(w, {"kv_1", {kInk, kIron[5], kIron[4], kIron[3], kIron[2], kGold[3], kGold[1], kInk}, 2.5f, 4, 1.9f, &kGold},
            nullptr);
  {
    // The window's fill lies behind its list: a quiet, slightly warm dark slate.
    Canvas f = gradient(16, 256, hex(0x24212a), hex(0x16141a));
    w.png("image/gui/kv_1_f.png", f);
  }
  // List rows: carved stone with a thin bronze line on the inner side.
  writeKind(w, {"kv_2", {kInk, kStone[6], kStone[4], kStone[3], kBronze[2], kInk}, 2.5f, 3, 1.3f, &kBronze},
            nullptr);
  w.png("image/gui/kv_2_f.png", gradient(8, 64, hex(0x35303a), hex(0x25212a)));
  // Title plates: a gold rim around deep wine red.
  writeKind(w, {"kv_3", {kInk, kGold[4], kGold[3], kGold[1]}, 1.5f, 0, 0, nullptr}, nullptr);
  {
    Canvas f = gradient(8, 32, hex(0x6a2024), hex(0x3a1014));
    f.hline(0, 7, 0, hex(0x8a3430));
    w.png("image/gui/kv_3_f.png", f);
  }
  // Recessed wells (scroll track, item slots): a light lip round a dark hollow.
  writeKind(w, {"kv_4", {kStone[4], kInk, kSlate[0], kSlate[1]}, 1.5f, 0, 0, nullptr}, nullptr);
  w.png("image/gui/kv_4_f.png", gradient(8, 64, hex(0x100f14), hex(0x1a181f)));
  // Small squares round icons: neutral silver so that a quality colour can tint them.
  writeKind(w, {"kv_5", {kInk, kSilver[4], kSilver[2]}, 1.0f, 0, 0, nullptr}, nullptr);
  // Dialog frames: gold outside, iron inside.
  writeKind(w, {"bg_3", {kInk, kGold[4], kGold[2], kIron[2], kIron[1], kInk}, 2.5f, 3, 1.4f, &kGold}, nullptr);
  w.png("image/gui/bg_3_f.png", gradient(8, 64, hex(0x211e26), hex(0x141218)));
  // Bottom-menu frame: heavy stone with gold trim.
  writeKind(w, {"kv_brd1", {kInk, kStone[6], kStone[5], kStone[4], kStone[3], kGold[3], kGold[1], kInk}, 3.0f, 4, 1.9f,
                &kGold},
            nullptr);
  w.png("image/gui/kv_brd1_f.png", gradient(8, 64, hex(0x2a2630), hex(0x17151b)));
  // Bottom-menu buttons: an iron bevel round a stone face.
  writeKind(w, {"kv_brd2", {kInk, kIron[5], kIron[3], kInk}, 2.0f, 0, 0, nullptr}, nullptr);
  {
    Canvas f = gradient(8, 40, hex(0x4a4452), hex(0x28242e));
    f.hline(0, 7, 0, hex(0x5e5766));
    w.png("image/gui/kv_brd2_f.png", f);
  }
  // Coloured buttons: a bevel in the button's colour and a glossy face.
  struct Btn {
    const char* name;
    const Ramp* r;
  };
  const Btn btns[] = {{"green", &kGreen}, {"blue", &kBlue},  {"red", &kRed},      {"violet", &kViolet},
                      {"pink", &kPink},   {"teal", &kTeal},  {"yellow", &kYellow}};
  for (const Btn& b : btns) {
    const Ramp& r = *b.r;
    writeKind(w, {std::string("kv_btn1_") + b.name, {kInk, r[5], r[4], r[1]}, 2.0f, 0, 0, nullptr}, nullptr);
    Canvas f(8, 24);
    for (int y = 0; y < 24; ++y) {
      Rgba c = y < 2 ? r[4] : y < 11 ? lerp(r[4], r[3], (y - 2) / 9.0f) : lerp(r[3], r[2], (y - 11) / 12.0f);
      f.hline(0, 7, y, c);
    }
    w.png(std::string("image/gui/kv_btn1_") + b.name + "_f.png", f);
  }
}

// Title banner: a wine-red ribbon with gold borders; the middle is stretched along the text.
void makeBanner(Writer& w) {
  using namespace pal;
  const int H = 30;
  auto rowColour = [&](int y) -> Rgba {
    if (y == 0 || y == H - 1) return kInk;
    if (y == 1) return kGold[4];
    if (y == 2) return kGold[3];
    if (y == 3 || y == H - 4) return kGold[1];
    if (y == H - 3) return kGold[2];
    if (y == H - 2) return kGold[1];
    if (y == 4) return kRed[4];
    float t = (y - 5) / float(H - 10);
    return lerp(kRed[3], kRed[1], t);
  };
  Canvas mid(4, H);
  for (int y = 0; y < H; ++y) mid.hline(0, 3, y, rowColour(y));
  w.png("image/gui/bar_title_m.png", mid);

  // Left end: the ribbon runs on to a folded swallowtail that hangs a little lower than the
  // band. The picture is centred on the band (the game centres the ends on the middle piece), so
  // the band sits two rows down from its top and the tail reaches two rows past its bottom.
  const int W = 18, D = 2;
  Canvas end(W, H + 2 * D);
  Mask tail(W, H + 2 * D);
  tail.rect(0, 2 * D, 10, H);
  tail.polygon({{0, 2.0f * D}, {6, 2 * D + H / 2.0f}, {0, 2.0f * D + H}}, false);
  paint(end, tail, Ramp{kRed[0], kRed[1], kRed[2], kRed[3]}, verticalLight(0.0f, 0.8f));
  Mask tailBorder = tail.border();
  paintFlat(end, tailBorder, kInk);
  // The band itself, ending with a gold cap.
  for (int y = 0; y < H; ++y) end.hline(8, W - 1, y + D, rowColour(y));
  end.vline(8, D, D + H - 1, kInk);
  for (int y = 1; y < H - 1; ++y) end.set(9, y + D, y < H / 2 ? kGold[4] : kGold[2]);
  end.vline(10, D + 1, D + H - 2, kGold[1]);
  stud(end, 13.5f, D + H / 2.0f, 1.6f, kGold);
  w.png("image/gui/bar_title_l.png", end);
}

// A progress bar frame: the fill shows through a clear middle. Drawn at twice the height it is
// shown at, each row doubled, since the game halves bars vertically.
void makeBar(Writer& w, const std::string& stem, int h, const Ramp& rim) {
  using namespace pal;
  auto rowKind = [&](int y) -> int {  // 0 ink, 1 rim light, 2 rim dark, 3 inner line, 4 glass top, 5 clear, 6 glass bottom
    if (y == 0 || y == h - 1) return 0;
    if (y == 1) return 1;
    if (y == h - 2) return 2;
    if (y == 2 || y == h - 3) return 3;
    if (y == 3 || y == 4) return 4;
    if (y >= h - 5) return 6;
    return 5;
  };
  auto colour = [&](int k) -> Rgba {
    switch (k) {
      case 0: return kInk;
      case 1: return rim[4];
      case 2: return rim[2];
      case 3: return kInkSoft;
      case 4: return withAlpha(kWhite, 70);
      case 6: return withAlpha(hex(0x000000), 60);
      default: return kClear;
    }
  };
  auto doubled = [](const Canvas& c) { return Canvas(c).resized(c.w(), c.h() * 2); };
  Canvas mid(4, h);
  for (int y = 0; y < h; ++y) mid.hline(0, 3, y, colour(rowKind(y)));
  w.png("image/" + stem + "_m.png", doubled(mid));
  const int E = 6;
  Canvas left(E, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < E; ++x) {
      Rgba c = colour(rowKind(y));
      if (x == 0) c = kInk;
      else if (x == 1) c = rowKind(y) == 0 ? kInk : rim[4];
      else if (x == 2) c = rowKind(y) == 0 ? kInk : rim[3];
      else if (x == 3 && rowKind(y) >= 3) c = kInkSoft;
      left.set(x, y, c);
    }
  // Round the outer corners.
  left.set(0, 0, kClear); left.set(1, 0, kClear); left.set(0, 1, kClear);
  left.set(0, h - 1, kClear); left.set(1, h - 1, kClear); left.set(0, h - 2, kClear);
  left.set(1, 1, kInk); left.set(1, h - 2, kInk);
  w.png("image/" + stem + "_l.png", doubled(left));
  w.png("image/" + stem + "_r.png", doubled(left.flippedH()));
}

// One chain link face on and half of the next edge on, so that stacked copies form a chain.
void makeChain(Writer& w) {
  using namespace pal;
  Canvas c(6, 10);
  Mask ring(6, 10);
  ring.ellipse(3, 5, 3, 4);
  ring.ellipse(3, 5, 1.1f, 2.2f, false);
  paint(c, ring, kIron.slice(1, 6), linearLight(0.05f, 1.2f), {.rim = true});
  Mask edge(6, 10);
  edge.rect(2, 0, 2, 2);
  edge.rect(2, 8, 2, 2);
  paint(c, edge, kIron.slice(2, 5), flatLight(0.2f), {.rim = false});
  c.set(2, 0, kIron[4]); c.set(3, 0, kIron[2]);
  c.set(2, 9, kIron[4]); c.set(3, 9, kIron[2]);
  // Dark edges left and right of the link, so the chain reads against the background.
  Canvas out(8, 10);
  out.draw(c, 1, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 8; ++x)
      if (!out.opaque(x, y) && (out.opaque(x - 1, y) || out.opaque(x + 1, y))) out.set(x, y, kInk);
  w.png("image/gui/chain4.png", out);
}

// Check box and its mark, drawn at twice the size they are shown at.
void makeCheck(Writer& w) {
  using namespace pal;
  const int S = 24;
  Canvas box(S, S);
  Mask outer(S, S);
  outer.roundRect(3, 3, 18, 18, 3);
  paintFlat(box, outer, kInk);
  Mask rim = Mask(S, S).roundRect(4, 4, 16, 16, 2);
  paint(box, rim, kIron.slice(2, 6), linearLight(0.0f, 1.0f));
  Mask well = Mask(S, S).rect(6, 6, 12, 12);
  paintFlat(box, well, kInk);
  Mask wellIn = Mask(S, S).rect(7, 7, 10, 10);
  paint(box, wellIn, Ramp{hex(0x0e0d12), hex(0x17151c), hex(0x201d26)}, linearLight(-0.3f, -1.0f));
  w.png("image/gui/check_bot.png", box.scaledUp(2));

  Canvas mark(S, S);
  Mask tick(S, S);
  tick.stroke({{7.5f, 12.0f}, {11.0f, 16.0f}, {19.0f, 5.0f}}, 1.9f);
  Mask shadow = tick.shifted(1, 1);
  paintFlat(mark, shadow.grown(1), withAlpha(kInk, 140));
  Mask line = tick.grown(1);
  paintFlat(mark, line, kInk);
  paint(mark, tick, kGreen.slice(2, 5), linearLight(0.1f, 1.0f));
  w.png("image/gui/check_top.png", mark.scaledUp(2));
}

// A chunky gold arrow pointing down; the game turns it to point left or right.
void makeArrow(Writer& w) {
  using namespace pal;
  Canvas c(20, 20);
  Mask m(20, 20);
  m.polygon({{2, 7}, {18, 7}, {10, 17}});
  m.rect(6.5f, 2, 7, 6);
  Mask line = m.grown(1);
  paintFlat(c, line, kInk);
  paint(c, m, kGold.slice(1, 5), linearLight(0.05f, 1.1f));
  w.png("image/gui/arrow_down_2.png", c);
}

// The full-screen switch: brackets pointing out (go full screen) or in (leave it).
void makeFullscreen(Writer& w) {
  using namespace pal;
  for (int inward = 0; inward < 2; ++inward) {
    const int S = 20;
    Canvas c(S, S);
    Mask m(S, S);
    for (int q = 0; q < 4; ++q) {
      Mask b(S, S);
      if (!inward) {
        b.rect(2, 2, 6, 2);
        b.rect(2, 2, 2, 6);
        b.stroke({{4.5f, 4.5f}, {8.0f, 8.0f}}, 0.9f);
      } else {
        b.rect(3, 7, 6, 2);
        b.rect(7, 3, 2, 6);
        b.stroke({{3.0f, 3.0f}, {7.0f, 7.0f}}, 0.9f);
      }
      if (q & 1) b = b.flippedH();
      if (q & 2) {
        Mask f(S, S);
        for (int y = 0; y < S; ++y)
          for (int x = 0; x < S; ++x) f.put(x, S - 1 - y, b.at(x, y));
        b = f;
      }
      m.add(b);
    }
    paintFlat(c, m.grown(1), kInk);
    paint(c, m, kGold.slice(2, 5), linearLight(0.1f, 1.0f), {.rim = false});
    w.png(inward ? "image/gui/fullscreen2.png" : "image/gui/fullscreen.png", c.scaledUp(2));
  }
}

}  // namespace

void makeFrames(Writer& w) {
  makeFrameKinds(w);
  makeBanner(w);
  makeBar(w, "gui/kv_bar1", 16, pal::kIron);
  makeBar(w, "gui/kv_bar2", 12, pal::kGold);
  makeChain(w);
  makeCheck(w);
  makeArrow(w);
  makeFullscreen(w);
}

}  // namespace kv::artgen
