// Title-row buttons in both sizes ("image/gui/" for the small set, "image/gui/fat/" for the large
// one), the icons that sit on coloured buttons, and the stand-alone round buttons.
#include <functional>
#include <string>

#include "families/Families.h"
#include "lib/Font.h"
#include "lib/Motifs.h"

namespace kv::artgen {

namespace {

using namespace motif;
using Glyph = std::function<void(Icon&, Box)>;

// Builds the title-row buttons, the small icons for coloured buttons and the round row buttons. A
// glyph is a callback that draws into a Box in fractions of its side, so one function serves
// several sizes. button and roundPlate paint their plate and their glyph on separate Icons and put
// them together after finishing, which keeps the glyph's outline apart from the plate;
// makeButtonIcons uses a glyph without a plate. makeButtons runs the three groups, which share no
// state and write different files.
enum class Face { Red, Lit, Gold, Grey };

// A square button plate: iron rim round a gem-like face, lit from the top left.
void plate(Icon& ic, int size, Face face) {
  using namespace pal;
  const Ramp& r = face == Face::Gold ? kGold : face == Face::Grey ? kStone : kRed;
  // Sizes from 40 up get a wider margin, rounder corners and a thicker rim. At 46 the outer plate
  // is 42 wide and the face inside the rim 36; at 30 they are 28 and 24.
  float m = size >= 40 ? 2 : 1;
  float rad = size >= 40 ? 6 : 4;
  Mask outer = ic.mask().roundRect(m, m, size - 2 * m, size - 2 * m, rad);
  ic.layer(outer, face == Face::Lit ? kGold.slice(1, 5) : kIron.slice(1, 6), linearLight(0.05f, 1.1f));
  int t = size >= 40 ? 3 : 2;
  Mask in = outer.shrunk(t);
  // The lit face uses a brighter part of the red ramp and the grey one its own slice, so r matters
  // here only for the red and gold faces.
  Ramp fr = face == Face::Lit ? kRed.slice(2, 5) : face == Face::Grey ? kStone.slice(2, 6) : r.slice(1, 4);
  ic.layer(in, fr, sphereLight({size * 0.42f, size * 0.36f}, size * 0.62f, 0.05f), true);
  // A gloss along the top of the face.
  Mask gloss = in.shrunk(1);
  // Keeps the part of the face above 36 percent of the height, about row 11 on a 30-pixel button.
  // The extra shrink holds the gloss one pixel inside the edge of the face.
  gloss.cut(ic.mask().rect(0, size * 0.36f, float(size), float(size)));
  Canvas& c = ic.canvas();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (gloss.at(x, y)) c.blend(x, y, withAlpha(kWhite, 40));
}

// Glyphs are white (or coloured) shapes with a dark outline and a drop shadow.
Canvas glyphLayer(int size, const Glyph& g) {
  Icon ic(size, size);
  // The glyph box is 56 percent of the button and centred: on a 30-pixel button it is 16.8 wide
  // and starts at 6.6.
  float gs = size * 0.56f;
  g(ic, Box{(size - gs) / 2, (size - gs) / 2, gs});
  return ic.finish(true, true);
}

// The plate is finished before the glyph is drawn on it; the other way round the glyph would be
// hidden.
Canvas button(int size, Face face, const Glyph& g) {
  Icon ic(size, size);
  plate(ic, size, face);
  Canvas out = ic.finish(true, false);
  out.draw(glyphLayer(size, g), 0, 0);
  return out;
}

// The plain glyphs take their colour from here, so a change reaches them together.
const Ramp& white() { return pal::kSilver; }

void glyphX(Icon& ic, Box b) {
  Mask m = ic.mask().capsule(b.p(0.16f, 0.16f), b.p(0.84f, 0.84f), b.l(0.11f));
  m.capsule(b.p(0.84f, 0.16f), b.p(0.16f, 0.84f), b.l(0.11f));
  ic.layer(m, white(), linearLight(0.2f));
}
void glyphPlus(Icon& ic, Box b, const Ramp& r) {
  Mask m = ic.mask().rect(b.p(0.39f, 0).x, b.p(0, 0.1f).y, b.l(0.22f), b.l(0.8f));
  m.rect(b.p(0.1f, 0).x, b.p(0, 0.39f).y, b.l(0.8f), b.l(0.22f));
  ic.layer(m, r, linearLight(0.2f));
}
// The same bar as the horizontal one in glyphPlus, so the two signs line up when they stand side
// by side.
void glyphMinus(Icon& ic, Box b, const Ramp& r) {
  ic.layer(ic.mask().rect(b.p(0.1f, 0).x, b.p(0, 0.39f).y, b.l(0.8f), b.l(0.22f)), r, linearLight(0.2f));
}
void glyphCheck(Icon& ic, Box b, const Ramp& r) {
  ic.layer(ic.mask().stroke({b.p(0.12f, 0.52f), b.p(0.40f, 0.80f), b.p(0.90f, 0.20f)}, b.l(0.1f)), r, linearLight(0.2f));
}
// The loop tests the next size before taking it, so px ends at the largest scale that fits in both
// width and height. It starts at 1, so a text too wide even at that scale is still drawn at 1 and
// runs over the box.
void glyphText(Icon& ic, Box b, const std::string& t, const Ramp& r) {
  // Letters as large as fit the glyph box, in whole font pixels.
  int px = 1;
  while (fontTextWidth(t, px + 1) <= b.s && kFontHeight * (px + 1) <= b.s) ++px;
  letter(ic, b, t, r, px);
}
// The shafts run from 0.16 to 0.84 and the arrowheads have their bases at 0.22 and 0.78, so they
// overlap. Being one mask, they come out as a single shape without inner edges.
void glyphArrows(Icon& ic, Box b) {
  // Four arrows: the relocate mode.
  Mask m = ic.mask().rect(b.p(0.44f, 0).x, b.p(0, 0.16f).y, b.l(0.12f), b.l(0.68f));
  m.rect(b.p(0.16f, 0).x, b.p(0, 0.44f).y, b.l(0.68f), b.l(0.12f));
  m.polygon({b.p(0.5f, 0.0f), b.p(0.72f, 0.22f), b.p(0.28f, 0.22f)});
  m.polygon({b.p(0.5f, 1.0f), b.p(0.72f, 0.78f), b.p(0.28f, 0.78f)});
  m.polygon({b.p(0.0f, 0.5f), b.p(0.22f, 0.28f), b.p(0.22f, 0.72f)});
  m.polygon({b.p(1.0f, 0.5f), b.p(0.78f, 0.28f), b.p(0.78f, 0.72f)});
  ic.layer(m, white(), linearLight(0.2f));
}
void glyphQuill(Icon& ic, Box b) {
  feather(ic, b.sub(0.1f, -0.05f, 0.9f), pal::kCloth);
  ic.layer(ic.mask().capsule(b.p(0.12f, 0.88f), b.p(0.24f, 0.76f), b.l(0.06f)), pal::kIron, linearLight());
}
void glyphArrowUp(Icon& ic, Box b) { arrowUp(ic, b, white()); }
// Draws the upward arrow on a spare Icon and turns the whole canvas over. The flip is about the
// middle of the canvas, not of the box, so the arrow stays in place only when the box is centred
// vertically, as it is in glyphLayer.
void glyphArrowDown(Icon& ic, Box b) {
  Icon t(ic.w(), ic.h());
  arrowUp(t, b, white());
  Canvas f = t.canvas().flippedV();
  // The raw canvas is copied, not a finished one, so the caller's finish is applied once, as for
  // the other glyphs.
  ic.canvas().draw(f, 0, 0);
}
void glyphLevel(Icon& ic, Box b) {
  star(ic, b.sub(0.0f, 0.0f, 0.8f), pal::kGold);
  arrowUp(ic, b.sub(0.5f, 0.42f, 0.56f), pal::kGreen);
}

struct TitleButton {
  // The bare name; the folder and the extension are added when the file is written.
  const char* file;
  Face face;
  Glyph glyph;
};

void makeTitleButtons(Writer& w) {
  using namespace pal;
  // The trailing underscore marks a second state of the same button, but not the same look: the
  // plus turns grey, the relocate button lights up.
  const TitleButton list[] = {
      {"kv_x", Face::Red, glyphX},
      {"kv_red_question", Face::Red, [](Icon& ic, Box b) { glyphText(ic, b, "?", white()); }},
      {"kv_red_plus", Face::Red, [](Icon& ic, Box b) { glyphPlus(ic, b, white()); }},
      {"kv_red_plus_", Face::Grey, [](Icon& ic, Box b) { glyphPlus(ic, b, white()); }},
      {"kv_red_plus_yellow", Face::Red, [](Icon& ic, Box b) { glyphPlus(ic, b, kYellow); }},
      {"kv_red_minus", Face::Red, [](Icon& ic, Box b) { glyphMinus(ic, b, white()); }},
      {"kv_red_relocate", Face::Red, glyphArrows},
      {"kv_red_relocate_", Face::Lit, glyphArrows},
      {"kv_red_rename", Face::Red, glyphQuill},
      {"kv_red_up", Face::Red, glyphArrowUp},
      {"kv_red_down", Face::Red, glyphArrowDown},
      {"kv_red_time", Face::Red, [](Icon& ic, Box b) { hourglass(ic, b); }},
      {"kv_red_lvl", Face::Red, glyphLevel},
      {"kv_red_class", Face::Red, [](Icon& ic, Box b) { crossedSwords(ic, b); }},
      {"kv_red_abc", Face::Red, [](Icon& ic, Box b) { glyphText(ic, b.sub(-0.05f, -0.05f, 1.1f), "AZ", white()); }},
  };
  for (const auto& t : list) {
    // The two sizes fall on either side of the limit of 40 in plate, so the small and the large
    // set differ in their rim as well as in scale.
    w.png(std::string("image/gui/") + t.file + ".png", button(30, t.face, t.glyph));
    w.png(std::string("image/gui/fat/") + t.file + ".png", button(46, t.face, t.glyph));
  }
}

// Icons on coloured buttons (crafter batches, quest rows): white, outlined.
void makeButtonIcons(Writer& w) {
  using namespace pal;
  auto icon = [](const Glyph& g) {
    Icon ic(20, 20);
    g(ic, Box{2, 2, 16});
    return ic.finish(true, true);
  };
  w.png("image/gui/kv_btn_ico_close.png", icon(glyphX));
  w.png("image/gui/kv_btn_ico_plus.png", icon([](Icon& ic, Box b) { glyphPlus(ic, b, white()); }));
  w.png("image/gui/kv_btn_ico_minus.png", icon([](Icon& ic, Box b) { glyphMinus(ic, b, white()); }));
  w.png("image/gui/kv_btn_ico_ready.png", icon([](Icon& ic, Box b) { glyphCheck(ic, b, white()); }));
  w.png("image/gui/kv_btn_ico_ff.png", icon([](Icon& ic, Box b) {
          // The first triangle ends at 0.50 and the second starts at 0.46. The overlap joins them
          // into one shape.
          Mask m = ic.mask().polygon({b.p(0.04f, 0.16f), b.p(0.50f, 0.5f), b.p(0.04f, 0.84f)});
          m.polygon({b.p(0.46f, 0.16f), b.p(0.92f, 0.5f), b.p(0.46f, 0.84f)});
          ic.layer(m, white(), linearLight(0.2f));
        }));
}

// Row icons (the add row, the selling rules, the next step of a reset): a round plate with a
// symbol, 32 x 32.
Canvas roundPlate(int size, const Ramp& face, const Glyph& g) {
  Icon ic(size, size);
  float c = size / 2.0f;
  // Both radii are fixed distances from the edge, so the gold ring is 2.5 pixels wide at either
  // size: 14.5 and 12 on a 32-pixel plate, 22.5 and 20 on a 48-pixel one.
  ic.layer(ic.mask().disk(c, c, c - 1.5f), pal::kGold.slice(1, 5), linearLight(0.05f, 1.1f));
  ic.layer(ic.mask().disk(c, c, c - 4.0f), face, sphereLight({c * 0.85f, c * 0.75f}, c * 1.1f), true);
  Canvas out = ic.finish(true, true);
  Icon gl(size, size);
  // Half of the size, so a 32-pixel plate gives the glyph a 16-pixel box that starts at 8.
  float gs = size * 0.5f;
  g(gl, Box{(size - gs) / 2, (size - gs) / 2, gs});
  out.draw(gl.finish(true, false), 0, 0);
  return out;
}

void makeRowIcons(Writer& w) {
  using namespace pal;
  w.png("image/gui/kv_plus.png", roundPlate(32, kGreen.slice(1, 4), [](Icon& ic, Box b) { glyphPlus(ic, b, white()); }));
  w.png("image/gui/kv_minus.png", roundPlate(32, kRed.slice(1, 4), [](Icon& ic, Box b) { glyphMinus(ic, b, white()); }));
  w.png("image/gui/kv_next.png", roundPlate(32, kBlue.slice(1, 4), [](Icon& ic, Box b) {
          Mask m = ic.mask().polygon({b.p(0.10f, 0.10f), b.p(0.55f, 0.5f), b.p(0.10f, 0.90f)});
          m.polygon({b.p(0.46f, 0.10f), b.p(0.92f, 0.5f), b.p(0.46f, 0.90f)});
          ic.layer(m, white(), linearLight(0.2f));
        }));
  // The quest-end window's buttons.
  w.png("image/gui/ok.png", roundPlate(48, kGreen.slice(1, 4), [](Icon& ic, Box b) { glyphCheck(ic, b, white()); }));
  w.png("image/gui/restart.png", roundPlate(48, kBlue.slice(1, 4), [](Icon& ic, Box b) { cycle(ic, b, kSilver); }));
  w.png("image/gui/auto.png", roundPlate(48, kViolet.slice(1, 4), [](Icon& ic, Box b) {
          cycle(ic, b, kSilver);
          // The letter lies over the arrows in the middle half of the glyph box. On the 48-pixel
          // plate that box is 24 wide, which leaves 12 pixels for glyphText to fit the letter
          // into.
          glyphText(ic, b.sub(0.25f, 0.25f, 0.5f), "A", kYellow);
        }));
}

}  // namespace

void makeButtons(Writer& w) {
  makeTitleButtons(w);
  makeButtonIcons(w);
  makeRowIcons(w);
}

}  // namespace kv::artgen
