// Developer preview: puts the written pictures together the way the game's screens do (frames
// from their three pieces, rows, title row, top bar, bottom menu, dialog) so that the art can be
// judged in place rather than piece by piece.
#include "Preview.h"

#include <stdexcept>
#include <string>

#include "lib/Palette.h"
#include "lib/Reader.h"
#include "lib/Writer.h"

namespace kv::artgen {

namespace {

// Reads the picture from disk on each call and keeps nothing, so every load hands out a fresh
// canvas that the caller may change.
class Res {
 public:
  explicit Res(std::string root) : root_(std::move(root)) {}
  Canvas load(const std::string& rel) const { return readPicture(root_ + "/" + rel); }

 private:
  std::string root_;
};

// Draws src centred at (cx, cy) at a size.
void put(Canvas& dst, const Canvas& src, int cx, int cy, int w = -1, int h = -1, float alpha = 1) {
  if (src.w() == 0) return;
  if (w < 0) w = src.w();
  if (h < 0) h = src.h();
  dst.draw(src.resized(w, h), cx - w / 2, cy - h / 2, alpha);
}

// A frame of a kind as the game's frame helper builds it, centred at (cx, cy).
void frame(Canvas& dst, const Res& res, const std::string& kind, int cx, int cy, int w, int h, bool fill = true) {
  Canvas m = res.load("image/gui/" + kind + "_m.png");
  Canvas c = res.load("image/gui/" + kind + "_c.png");
  Canvas f = res.load("image/gui/" + kind + "_f.png");
  int e = m.h();
  int iw = w - 2 * e, ih = h - 2 * e;
  // Two pixels larger than the inner box, so the filling reaches one pixel under each edge and
  // leaves no gap. A kind without a filling picture gets flat ink instead.
  if (fill && f.w()) put(dst, f, cx, cy, iw + 2, ih + 2);
  else if (fill) dst.fillRect(cx - iw / 2, cy - ih / 2, iw, ih, pal::kInk);
  if (iw > 0) {
    put(dst, m, cx, cy - ih / 2 - e / 2 - (ih & 1 ? 0 : 0), iw, e);
    // Rounding up matters for an odd inner height: with ih 81 the inner box ends at cy + 40, and
    // the edge starts at cy + 41 instead of covering the last row.
    put(dst, m.flippedV(), cx, cy + (ih + 1) / 2 + e / 2, iw, e);
  }
  if (ih > 0) {
    // Three clockwise turns make one turn to the left, so the strip's outer side faces left; a
    // single clockwise turn serves the right side.
    Canvas l = m.rotatedCW().rotatedCW().rotatedCW();
    put(dst, l, cx - iw / 2 - e / 2, cy, e, ih);
    put(dst, m.rotatedCW(), cx + (iw + 1) / 2 + e / 2, cy, e, ih);
  }
  int cw = c.w(), ch = c.h();
  // Corners keep their own size and are placed from the inner box outwards. The right and lower
  // ones use cx - iw / 2 + iw rather than cx + iw / 2, which stays exact when iw is odd.
  dst.draw(c, cx - iw / 2 - cw, cy - ih / 2 - ch);
  dst.draw(c.flippedH(), cx - iw / 2 + iw, cy - ih / 2 - ch);
  dst.draw(c.flippedV(), cx - iw / 2 - cw, cy - ih / 2 + ih);
  dst.draw(c.flippedH().flippedV(), cx - iw / 2 + iw, cy - ih / 2 + ih);
}

// The pieces are drawn at half their height, and the coloured part goes first so that the frame
// covers its rim. With w 240 and p 0.6 the colour is 234 * 0.6, cut to 140 pixels. p is a share
// from 0 to 1 and is not clamped.
void bar(Canvas& dst, const Res& res, const std::string& stem, int x0, int cy, int w, float p, Rgba col) {
  Canvas l = res.load("image/" + stem + "_l.png"), m = res.load("image/" + stem + "_m.png"), r = res.load("image/" + stem + "_r.png");
  int h = l.h() / 2;
  dst.fillRect(x0 + 3, cy - h / 2 + 1, int((w - 6) * p), h - 2, col);
  dst.draw(l.resized(l.w(), h), x0, cy - h / 2);
  dst.draw(m.resized(w - l.w() - r.w(), h), x0 + l.w(), cy - h / 2);
  dst.draw(r.resized(r.w(), h), x0 + w - r.w(), cy - h / 2);
}

// Takes the canvas by value, so the multiplication works on a copy and the caller's picture keeps
// its colours.
Canvas tinted(Canvas c, Rgba t) {
  c.multiply(t);
  return c;
}

}  // namespace

// Everything is laid out on a 960 by 540 canvas in painting order, later parts covering earlier
// ones, and is enlarged only when written.
void writePreview(const std::string& root, const std::string& out) {
  Res res(root);
  const int W = 960, H = 540;
  Canvas s(W, H, hex(0x000000));
  Canvas back = res.load("image/back1.jpg");
  if (back.w()) s.draw(back.resized(W, H), 0, 0);
  // Alpha 204 of 255 is 80 percent, so the background stays faintly visible behind the windows.
  s.blendRect(0, 0, W, H, hex(0x3c3c3c, 204));

  // A window column: frame, title plate, title buttons, rows.
  auto window = [&](int cx, const std::string& title) {
    // bh is 540 - 70 - 86 = 384, so the frame runs from 66 to 450 and ends just above the bottom
    // menu, which begins at 454.
    int top = 70, bh = H - top - 86;
    frame(s, res, "kv_1", cx, top - 4 + bh / 2, 300, bh);
    frame(s, res, "kv_3", cx - 150 + 16 + 40, top, 96, 34);
    put(s, res.load("image/gui/kv_x.png"), cx + 160 - 33, top);
    put(s, res.load("image/gui/kv_red_question.png"), cx + 160 - 65, top);
    put(s, res.load("image/gui/kv_red_relocate.png"), cx + 160 - 97, top);
    (void)title;
    const Rgba q[] = {hex(0xffffff), hex(0x4ab5f9), hex(0x87f94a), hex(0xffa800)};
    for (int i = 0; i < 3; ++i) {
      // Row centres fall at 143, 253 and 363; rows of 106 at a pitch of 110 leave four pixels
      // between them.
      int cy = top + 18 + 55 + i * 110;
      frame(s, res, "kv_2", cx, cy, 284, 106);
      int ax = cx - 142 + 54;
      put(s, tinted(res.load("image/unitsFaces/_bg2.png"), q[i]), ax, cy, 96, 96);
      frame(s, res, "kv_5", ax, cy, 96, 96, false);
      const char* keys[] = {"dmg", "armor", "reload", "dodge"};
      for (int k = 0; k < 3; ++k) {
        int ix = cx + 46 + (k - 1) * 60 - 16;
        // Adding i shifts the choice by one icon per row, so the three rows together show all four
        // icons.
        put(s, res.load(std::string("image/mini2/") + keys[(k + i) % 4] + ".png"), ix, cy - 6);
        frame(s, res, "kv_5", ix, cy - 6, 34, 34, false);
      }
      frame(s, res, i == 2 ? "kv_btn1_blue" : "kv_btn1_green", cx + 46, cy + 31, 114, 30);
      put(s, res.load(i == 2 ? "image/materials/diamonds.png" : "image/materials/money.png"), cx + 46 - 57 + 22, cy + 31, 32, 32);
    }
  };
  window(160, "barrack");
  window(480, "crafters");

  // Right part: dialog with banner, bars, icons.
  int dx = 790;
  frame(s, res, "bg_3", dx, 250, 300, 200);
  // The black area is three pixels inside the dialog's outline on each side, so it may cover part
  // of the border; the border is therefore drawn again over it.
  s.fillRect(dx - 147, 253 - 100, 294, 194, hex(0x000000));
  frame(s, res, "bg_3", dx, 250, 300, 200, false);
  {
    Canvas l = res.load("image/gui/bar_title_l.png"), m = res.load("image/gui/bar_title_m.png");
    int by = 250 - 100 - 3, tw = 120;
    put(s, m, dx, by, tw, m.h());
    // The offset of half the height difference lines up the top edges of the end pieces and the
    // middle piece, so taller ends hang down below it.
    put(s, l, dx - tw / 2 - l.w() / 2, by + (l.h() - m.h()) / 2);
    put(s, l.flippedH(), dx + tw / 2 + l.w() / 2, by + (l.h() - m.h()) / 2);
  }
  bar(s, res, "gui/kv_bar1", dx - 120, 200, 240, 0.6f, hex(0xe61a1a));
  bar(s, res, "gui/kv_bar1", dx - 120, 222, 240, 0.35f, hex(0xa032ee));
  bar(s, res, "gui/kv_bar2", dx - 120, 244, 110, 0.8f, hex(0xe61a1a));
  bar(s, res, "gui/kv_bar2", dx + 10, 244, 110, 0.5f, hex(0xb3e64d));
  frame(s, res, "kv_btn1_red", dx - 60, 320, 114, 30);
  frame(s, res, "kv_btn1_green", dx + 60, 320, 114, 30);
  put(s, res.load("image/gui/kv_btn_ico_close.png"), dx - 60, 320);
  put(s, res.load("image/gui/kv_btn_ico_ready.png"), dx + 60, 320);
  put(s, res.load("image/gui/check_bot.png"), dx - 100, 280, 24, 24);
  put(s, res.load("image/gui/check_top.png"), dx - 100, 280, 24, 24);
  put(s, res.load("image/gui/arrow_down_2.png"), dx - 40, 280);
  put(s, res.load("image/spells/heal.png"), dx + 20, 280, 44, 44);
  put(s, res.load("image/spells/meteor.png"), dx + 70, 280, 44, 44);

  // Top bar: boxes hanging on chains.
  const char* mats[] = {"money", "diamonds", "potion", "pine", "iron", "silk", "fire", "lotus"};
  int x = 30;
  for (const char* m : mats) {
    int ts = 44 + 13 * 3;
    int cx = x + ts / 2;
    Canvas chain = res.load("image/gui/chain4.png");
    // The chains run from the screen's top to the box's centre line and must be drawn before the
    // box, which hides their lower ends.
    for (int side = -1; side <= 1; side += 2)
      for (int y = 0; y < 28; y += chain.h()) s.draw(chain, cx + side * (ts / 2 - 10) - chain.w() / 2, y);
    frame(s, res, "bg_3", cx, 28, ts, 40);
    put(s, res.load(std::string("image/materials/") + m + ".png"), cx - ts / 2 + 3 + 16, 28, 32, 32);
    x += ts;
  }
  put(s, res.load("image/gui/fullscreen.png"), W - 24, 28, 28, 28);

  // Bottom menu.
  const char* tags[] = {"barrack", "castle", "quests", "outland", "crafters", "inventory", "shortcuts", "options"};
  int n = 8, step = 60;
  frame(s, res, "kv_brd1", W / 2, H - 43, n * step + 20, 86);
  for (int i = 0; i < n; ++i) {
    // Centres the row on the screen: i = 0 lies 210 to the left of the middle and i = 7 lies 210
    // to the right.
    int bx = W / 2 + int((i + 1 - n / 2.0f - 0.5f) * step), by = H - 43;
    frame(s, res, "kv_brd2", bx, by, 55, 55);
    bool locked = i == 1 || i == 3;
    // Two places show the lock instead of their own icon, and the first uses the picture with the
    // underscore ending, so the different looks of a button appear side by side.
    put(s, res.load(locked ? "image/buildingsIco/lock2.png" : std::string("image/buildingsIco/") + tags[i] + (i == 0 ? "_.png" : ".png")), bx, by, 43, 43);
  }
  Writer(".").png(out, s.scaledUp(2));
}

}  // namespace kv::artgen
