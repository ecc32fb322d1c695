/*
 * Paints small emblems, from weapons and creatures to buildings and materials, onto an Icon. A
 * motif typically maps unit coordinates through its Box to canvas coordinates, fills a Mask of the
 * icon's size and hands it with a colour ramp and a light to Icon::layer or Icon::flat. The icon's
 * canvas is the shared state and calls paint in order, so a part that must hide a joint comes
 * after the parts it joins. Motifs reuse one another for details by passing a smaller box from
 * Box::sub. None of them calls finish, so the outline and shadow stay with the caller.
 */
#include "Motifs.h"

#include <cmath>

#include "Font.h"

namespace kv::artgen::motif {

using namespace pal;

namespace {

constexpr float kPi = 3.14159265f;

Light lin(float bias = 0, float contrast = 1) { return linearLight(bias, contrast); }

// The points are fractions of the box, with v growing downwards: in a box at (0, 0) of size 32,
// the point {0.5f, 0.25f} lands on (16, 8). The mask covers the whole icon, not just the box, so
// masks from different boxes can be added, cut and intersected with each other.
Mask poly(const Icon& ic, Box b, std::initializer_list<Pt> unit) {
  std::vector<Pt> pts;
  for (Pt p : unit) pts.push_back(b.p(p.x, p.y));
  return ic.mask().polygon(pts);
}

// Does the same mapping as poly but returns the points, for shapes that still have to be rotated,
// stroked or used as capsule ends.
std::vector<Pt> mapped(Box b, const std::vector<Pt>& unit) {
  std::vector<Pt> pts;
  for (Pt p : unit) pts.push_back(b.p(p.x, p.y));
  return pts;
}

Mask disk(const Icon& ic, Box b, float u, float v, float r) { return ic.mask().disk(b.p(u, v).x, b.p(u, v).y, b.l(r)); }

Mask cap(const Icon& ic, Box b, Pt a, Pt c, float r) { return ic.mask().capsule(b.p(a.x, a.y), b.p(c.x, c.y), b.l(r)); }

// An arc of a ring from angle a0 to a1 (degrees, 0 = right, growing clockwise).
Mask arc(const Icon& ic, Box b, float cu, float cv, float r0, float r1, float a0, float a1) {
  // Every pixel of the icon is tested by its centre, hence the 0.5f below, against both radii
  // (limits included) and then against the angle range.
  Mask m = ic.mask();
  Pt c = b.p(cu, cv);
  for (int y = 0; y < m.h(); ++y)
    for (int x = 0; x < m.w(); ++x) {
      float dx = x + 0.5f - c.x, dy = y + 0.5f - c.y, d = std::hypot(dx, dy);
      if (d < b.l(r0) || d > b.l(r1)) continue;
      float a = std::atan2(dy, dx) * 180 / kPi;
      // atan2 gives -180 to 180, so an angle below a0 is lifted by one turn before the test. With
      // a0 = 190 and a1 = 300, a pixel straight above the centre gives -90, becomes 270 and is
      // kept. A span that crosses the left side is therefore written with a1 above 180, such as 20
      // to 190, not as 20 to -170.
      if (a < a0) a += 360;
      if (a >= a0 && a <= a1) m.put(x, y, true);
    }
  return m;
}

// Gives 2 * n corners in unit coordinates, alternating between the outer radius r and r * inner,
// starting with an outer tip at angle rot; -90 points up. For n = 5 the corners are 36 degrees
// apart, and r = 0.48 with inner = 0.45 puts the inner ones at 0.216. The result must still go
// through mapped before it can fill a mask.
std::vector<Pt> starPts(float cu, float cv, float r, float inner, int n, float rot = -90) {
  std::vector<Pt> pts;
  for (int i = 0; i < 2 * n; ++i) {
    float a = (rot + i * 180.0f / n) * kPi / 180;
    float rr = i % 2 ? r * inner : r;
    pts.push_back({cu + rr * std::cos(a), cv + rr * std::sin(a)});
  }
  return pts;
}

}  // namespace

// ---------------------------------------------------------------- weapons and armour

void sword(Icon& ic, Box b, const Ramp& blade, const Ramp& hilt) {
  // Built pointing right, then turned to point to the top right.
  Pt c = b.p(0.5f, 0.5f);
  // Every part is turned by the same -45 degrees about the same centre, which keeps them in line
  // along the blade. As y grows downwards, a negative angle turns anticlockwise on screen, from
  // right to top right.
  auto blade_pts = rotated(mapped(b, {{0.30f, 0.44f}, {0.84f, 0.44f}, {0.96f, 0.5f}, {0.84f, 0.56f}, {0.30f, 0.56f}}), c, -45);
  Mask bl = ic.mask().polygon(blade_pts);
  // The light needs its axis in canvas coordinates after the turn, so both ends of the centre line
  // are rotated just like the blade.
  ic.layer(bl, blade, cylinderLight(rotated({b.p(0.3f, 0.5f)}, c, -45)[0], rotated({b.p(0.96f, 0.5f)}, c, -45)[0], b.l(0.06f)));
  // A fuller down the blade.
  auto fuller = rotated(mapped(b, {{0.34f, 0.5f}, {0.80f, 0.5f}}), c, -45);
  // The half-pixel minimum keeps the groove from vanishing: at box size 32, 0.012 is only 0.38 of
  // a pixel. Below size 24 the groove is left out, as it would take up too much of the narrow
  // blade.
  Mask fl = ic.mask().capsule(fuller[0], fuller[1], std::max(0.5f, b.l(0.012f)));
  if (b.s >= 24) ic.flat(fl, blade[1]);
  auto guard = rotated(mapped(b, {{0.27f, 0.30f}, {0.27f, 0.70f}}), c, -45);
  // The guard reaches from about 0.215 to 0.325 along the sword and so hides the blunt blade end
  // at 0.30. The grip is painted next and overlaps the guard, and the pommel covers the grip's far
  // end.
  ic.layer(ic.mask().capsule(guard[0], guard[1], b.l(0.055f)), hilt, lin(0.05f));
  auto grip = rotated(mapped(b, {{0.10f, 0.5f}, {0.24f, 0.5f}}), c, -45);
  ic.layer(ic.mask().capsule(grip[0], grip[1], b.l(0.045f)), kLeather, lin());
  auto pom = rotated(mapped(b, {{0.07f, 0.5f}}), c, -45)[0];
  ic.layer(ic.mask().disk(pom.x, pom.y, b.l(0.065f)), hilt, sphereLight(pom, b.l(0.07f)));
}

// Paints one sword on a scratch icon of the same size, then uses that picture twice, mirrored
// below and as it is on top. flippedH mirrors the whole canvas and not the box, so the two cross
// in the middle of the box only when the box is centred horizontally in the icon.
void crossedSwords(Icon& ic, Box b) {
  Icon a(ic.w(), ic.h());
  sword(a, b);
  Canvas one = a.canvas();
  ic.canvas().draw(one.flippedH(), 0, 0);
  // Separate the second sword from the first.
  Mask m = ic.mask();
  for (int y = 0; y < one.h(); ++y)
    for (int x = 0; x < one.w(); ++x)
      if (one.opaque(x, y)) m.put(x, y, true);
  // Repeats the separating line of Icon::layer by hand, because the second sword is a finished
  // picture rather than a mask with a ramp. It has to run before the sword is drawn, and it inks
  // whatever already lies on the icon around the sword, not just the first blade.
  Mask line = m.grown(1);
  line.cut(m);
  for (int y = 0; y < one.h(); ++y)
    for (int x = 0; x < one.w(); ++x)
      if (line.at(x, y) && ic.canvas().opaque(x, y)) ic.canvas().set(x, y, kInk);
  ic.canvas().draw(one, 0, 0);
}

void shield(Icon& ic, Box b, const Ramp& face, const Ramp& rim, bool emblem) {
  Mask outer = poly(ic, b, {{0.14f, 0.08f}, {0.5f, 0.14f}, {0.86f, 0.08f}, {0.88f, 0.46f}, {0.80f, 0.68f}, {0.66f, 0.83f},
                            {0.5f, 0.94f}, {0.34f, 0.83f}, {0.20f, 0.68f}, {0.12f, 0.46f}});
  ic.layer(outer, rim, lin(0.05f));
  // The rim width is rounded to whole pixels and is at least one: size 32 gives 2.24, so 2, and
  // size 8 gives 0.56, so 1. Shrinking the outer mask by it, instead of listing a second polygon,
  // lets the face follow the shield's outline.
  int t = std::max(1, int(b.l(0.07f) + 0.5f));
  Mask inner = outer.shrunk(t);
  ic.layer(inner, face, lin(0.0f, 1.1f), false);
  if (emblem && b.s >= 20) {
    // A gold boss and a cross band.
    Mask band = ic.mask().rect(b.p(0.45f, 0).x, b.p(0, 0.2f).y, b.l(0.1f), b.l(0.65f));
    band.add(ic.mask().rect(b.p(0.22f, 0).x, b.p(0, 0.40f).y, b.l(0.56f), b.l(0.1f)));
    // Clipping to the face keeps the band off the rim however wide the rounding above made it.
    // Both bars are in one mask, so no edge shows where they cross.
    band.intersect(inner);
    ic.layer(band, kGold, lin(0.05f), false);
  }
}

void roundShield(Icon& ic, Box b, const Ramp& face, const Ramp& rim) {
  // Each smaller disk leaves a ring of the one below. The rim shows 0.42 - 0.33 = 0.09 of the box,
  // nearly 3 pixels at size 32, and the dark line round the face takes one of them.
  ic.layer(disk(ic, b, 0.5f, 0.5f, 0.42f), rim, sphereLight(b.p(0.5f, 0.5f), b.l(0.44f)));
  ic.layer(disk(ic, b, 0.5f, 0.5f, 0.33f), face, lin(0.0f, 0.9f));
  ic.layer(disk(ic, b, 0.5f, 0.5f, 0.11f), kGold, sphereLight(b.p(0.5f, 0.5f), b.l(0.12f)));
}

// The ramp needs at least three colours: the rim uses slice(2, size - 1), which is empty for a
// shorter one, and an empty Ramp has no entry to return. The body is blended rather than layered,
// so the picture below shows through; on clear pixels it stays at alpha 110. That still counts as
// opaque() there, so finish outlines the bubble like a solid part.
void bubble(Icon& ic, Box b, const Ramp& r) {
  Mask m = disk(ic, b, 0.5f, 0.5f, 0.42f);
  Canvas& c = ic.canvas();
  // A see-through sphere: light rim, faint body, bright glint.
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x)
      if (m.at(x, y)) c.blend(x, y, withAlpha(r[3], 110));
  Mask rimM = m;
  // Removing the shrunk copy leaves a ring that is at least one pixel wide. The width is cut down
  // to whole pixels, so size 32 gives int(1.92) = 1.
  rimM.cut(m.shrunk(std::max(1, int(b.l(0.06f)))));
  paint(c, rimM, r.slice(2, r.size() - 1), lin(0.1f, 1.2f), {.rim = false});
  Mask glint = cap(ic, b, {0.32f, 0.30f}, {0.40f, 0.24f}, 0.05f);
  ic.flat(glint, r.lightest());
}

void helmet(Icon& ic, Box b, const Ramp& metal) {
  // The ellipse supplies the rounded top, and the rectangle from 0.5 to 0.86, exactly as wide as
  // the ellipse, turns the lower half into straight cheeks. The cut then removes everything below
  // 0.88.
  Mask dome = ic.mask().ellipse(b.p(0.5f, 0.5f).x, b.p(0.5f, 0.5f).y, b.l(0.36f), b.l(0.38f));
  dome.rect(b.p(0.14f, 0.5f).x, b.p(0, 0.5f).y, b.l(0.72f), b.l(0.36f));
  dome.cut(ic.mask().rect(0, b.p(0, 0.88f).y, float(ic.w()), float(ic.h())));
  ic.layer(dome, metal, sphereLight(b.p(0.5f, 0.45f), b.l(0.45f)));
  // Eye slit and nose guard.
  Mask slit = ic.mask().rect(b.p(0.22f, 0).x, b.p(0, 0.5f).y, b.l(0.56f), std::max(1.0f, b.l(0.08f)));
  // The nose guard is not painted: taking a strip out of the slit leaves the metal underneath
  // visible between the two eye holes. The slit itself is at least one pixel high, so it survives
  // at small sizes.
  slit.cut(ic.mask().rect(b.p(0.46f, 0).x, 0, b.l(0.08f), float(ic.h())));
  ic.flat(slit, kInk);
  Mask crest = cap(ic, b, {0.5f, 0.12f}, {0.5f, 0.40f}, 0.05f);
  ic.layer(crest, kGold, lin(), false);
}

void bow(Icon& ic, Box b) {
  Mask limb = arc(ic, b, 0.30f, 0.50f, 0.36f, 0.44f, -75, 75);
  ic.layer(limb, kWood, lin(0.05f));
  // The string ends sit at the same 75 degrees as the limb's ends and at radius 0.40, midway
  // between its radii 0.36 and 0.44. Changing the arc means changing both points too. The first
  // comes out near (0.40, 0.11) in box units.
  Pt t = b.p(0.30f + 0.40f * std::cos(-75 * kPi / 180), 0.5f + 0.40f * std::sin(-75 * kPi / 180));
  Pt d = b.p(0.30f + 0.40f * std::cos(75 * kPi / 180), 0.5f + 0.40f * std::sin(75 * kPi / 180));
  // The radius is half a pixel and not a share of the box, so the string stays thin at every icon
  // size.
  Mask string = ic.mask().capsule(t, d, 0.5f);
  ic.flat(string, kCloth[4]);
  Mask grip = cap(ic, b, {0.66f, 0.44f}, {0.66f, 0.56f}, 0.06f);
  ic.layer(grip, kLeather, lin());
}

// At 0 degrees the arrow points right and positive angles turn it clockwise, so -45 points to the
// top right. Shaft, feathers and head turn about the box centre together. The head comes last and
// covers the shaft's end, which reaches to 0.78, just past the notch at 0.77 in the head's back.
void arrow(Icon& ic, Box b, float degrees, const Ramp& head) {
  Pt c = b.p(0.5f, 0.5f);
  auto shaft = rotated(mapped(b, {{0.12f, 0.5f}, {0.78f, 0.5f}}), c, degrees);
  ic.layer(ic.mask().capsule(shaft[0], shaft[1], std::max(0.7f, b.l(0.03f))), kWood, lin(0.1f));
  auto fl = rotated(mapped(b, {{0.08f, 0.38f}, {0.26f, 0.46f}, {0.26f, 0.54f}, {0.08f, 0.62f}, {0.14f, 0.5f}}), c, degrees);
  ic.layer(ic.mask().polygon(fl), kRed, lin());
  auto hd = rotated(mapped(b, {{0.72f, 0.38f}, {0.96f, 0.5f}, {0.72f, 0.62f}, {0.77f, 0.5f}}), c, degrees);
  ic.layer(ic.mask().polygon(hd), head, lin(0.05f));
}

void spear(Icon& ic, Box b) {
  Pt c = b.p(0.5f, 0.5f);
  auto shaft = rotated(mapped(b, {{0.04f, 0.5f}, {0.72f, 0.5f}}), c, -45);
  ic.layer(ic.mask().capsule(shaft[0], shaft[1], b.l(0.04f)), kWood, lin());
  auto hd = rotated(mapped(b, {{0.66f, 0.5f}, {0.78f, 0.40f}, {0.98f, 0.5f}, {0.78f, 0.60f}}), c, -45);
  ic.layer(ic.mask().polygon(hd), kSteel, lin(0.05f));
  // The red binding is painted last because it covers the joint: the shaft runs under the head up
  // to 0.72, and the head's rear point starts at 0.66.
  auto tie = rotated(mapped(b, {{0.62f, 0.5f}, {0.66f, 0.5f}}), c, -45);
  ic.layer(ic.mask().capsule(tie[0], tie[1], b.l(0.055f)), kRed, lin());
}

void axe(Icon& ic, Box b) {
  ic.layer(cap(ic, b, {0.26f, 0.92f}, {0.62f, 0.12f}, 0.045f), kWood, lin());
  Mask head = poly(ic, b, {{0.48f, 0.20f}, {0.84f, 0.10f}, {0.92f, 0.34f}, {0.86f, 0.56f}, {0.54f, 0.40f}});
  ic.layer(head, kSteel, lin(0.0f, 1.2f));
}

void hammer(Icon& ic, Box b) {
  ic.layer(cap(ic, b, {0.22f, 0.90f}, {0.60f, 0.30f}, 0.05f), kWood, lin());
  // The head is a level rectangle turned about its own centre (0.6, 0.25), which lies near the
  // handle's top end. The handle leans about 32 degrees from upright (0.38 across for 0.60 up), so
  // the same angle sets the head square to it; a new handle slope needs a new angle.
  auto hd = rotated(mapped(b, {{0.34f, 0.10f}, {0.86f, 0.10f}, {0.86f, 0.40f}, {0.34f, 0.40f}}), b.p(0.6f, 0.25f), 32);
  // slice counts both ends and clamps indices, so slice(1, 6) always has six entries; if the ramp
  // is shorter, its lightest colour repeats instead of failing.
  ic.layer(ic.mask().polygon(hd), kIron.slice(1, 6), lin(0.05f, 1.1f));
}

void pickaxe(Icon& ic, Box b) {
  ic.layer(cap(ic, b, {0.20f, 0.90f}, {0.62f, 0.30f}, 0.05f), kWood, lin());
  // The head is part of a ring centred low and right of the box centre. The angles 190 to 300 run
  // from just above the ring's left side over its top, and the handle's end at (0.62, 0.30) meets
  // it from inside.
  Mask head = arc(ic, b, 0.66f, 0.66f, 0.38f, 0.52f, 190, 300);
  ic.layer(head, kIron.slice(1, 6), lin(0.05f));
}

void bomb(Icon& ic, Box b) {
  // The light is centred 0.04 up and left of the disk, not on it. The neck, fuse and spark follow
  // in that order, each starting on the end of the part before.
  ic.layer(disk(ic, b, 0.46f, 0.58f, 0.34f), kIron.slice(0, 5), sphereLight(b.p(0.42f, 0.54f), b.l(0.36f)));
  Mask neck = ic.mask().rect(b.p(0.56f, 0).x, b.p(0, 0.20f).y, b.l(0.16f), b.l(0.14f));
  ic.layer(neck, kIron, lin());
  ic.layer(cap(ic, b, {0.66f, 0.20f}, {0.80f, 0.10f}, 0.03f), kCloth, lin(), false);
  ic.layer(poly(ic, b, {{0.80f, 0.0f}, {0.90f, 0.08f}, {0.84f, 0.18f}, {0.74f, 0.10f}}), kFire, lin(0.2f), false);
}

void gauntlet(Icon& ic, Box b) {
  Mask cuff = ic.mask().roundRect(b.p(0.26f, 0).x, b.p(0, 0.66f).y, b.l(0.44f), b.l(0.28f), b.l(0.05f));
  ic.layer(cuff, kIron, lin());
  Mask fist = ic.mask().roundRect(b.p(0.18f, 0).x, b.p(0, 0.22f).y, b.l(0.62f), b.l(0.48f), b.l(0.12f));
  ic.layer(fist, kSteel, lin(0.05f));
  for (int i = 1; i < 4; ++i) {
    // Three lines at steps of 0.155 divide the fist, 0.62 wide, into four equal fingers. They are
    // one pixel wide at any size and are drawn before the thumb, which covers the lower ends of
    // the first two.
    Mask k = ic.mask().rect(b.p(0.18f + i * 0.155f, 0).x, b.p(0, 0.24f).y, 1, b.l(0.24f));
    ic.flat(k, kSteel[1]);
  }
  Mask thumb = ic.mask().roundRect(b.p(0.12f, 0).x, b.p(0, 0.44f).y, b.l(0.40f), b.l(0.16f), b.l(0.07f));
  ic.layer(thumb, kSteel, lin(0.1f));
}

void target(Icon& ic, Box b) {
  ic.layer(disk(ic, b, 0.46f, 0.54f, 0.40f), kCloth, lin(0.1f));
  // The inner rings pass false for the separator, so the colours touch directly. With dark lines
  // between bands only about 0.11 of the box wide, little colour would be left at small sizes.
  ic.layer(disk(ic, b, 0.46f, 0.54f, 0.29f), kRed, lin(), false);
  ic.layer(disk(ic, b, 0.46f, 0.54f, 0.18f), kCloth, lin(0.1f), false);
  ic.layer(disk(ic, b, 0.46f, 0.54f, 0.08f), kRed, lin(), false);
  arrow(ic, b.sub(0.30f, -0.04f, 0.74f), -135);
}

void boot(Icon& ic, Box b, bool wing) {
  Mask m = poly(ic, b, {{0.30f, 0.14f}, {0.62f, 0.14f}, {0.60f, 0.62f}, {0.90f, 0.70f}, {0.92f, 0.88f}, {0.26f, 0.88f}});
  ic.layer(m, kLeather, lin(0.05f));
  Mask cuff = ic.mask().rect(b.p(0.28f, 0).x, b.p(0, 0.12f).y, b.l(0.36f), b.l(0.12f));
  ic.layer(cuff, kWood.slice(2, 5), lin(), true);
  Mask sole = ic.mask().rect(b.p(0.26f, 0).x, b.p(0, 0.82f).y, b.l(0.66f), b.l(0.08f));
  ic.layer(sole, kStone, lin(), false);
  if (wing) {
    Mask w = poly(ic, b, {{0.28f, 0.30f}, {0.02f, 0.16f}, {0.08f, 0.30f}, {0.0f, 0.36f}, {0.10f, 0.46f}, {0.04f, 0.52f}, {0.28f, 0.56f}});
    ic.layer(w, kCloth, lin(0.15f));
  }
}

void feather(Icon& ic, Box b, const Ramp& r) {
  Pt c = b.p(0.5f, 0.5f);
  auto vane = rotated(mapped(b, {{0.16f, 0.5f}, {0.40f, 0.36f}, {0.80f, 0.38f}, {0.96f, 0.5f}, {0.80f, 0.62f}, {0.40f, 0.64f}}), c, -50);
  ic.layer(ic.mask().polygon(vane), r, lin(0.05f));
  auto quill = rotated(mapped(b, {{0.04f, 0.5f}, {0.90f, 0.5f}}), c, -50);
  // Quill and notch have fixed pixel radii and use flat, so they draw neither shading nor a dark
  // line over the vane.
  ic.flat(ic.mask().capsule(quill[0], quill[1], 0.55f), r[1]);
  // Notches in the vane.
  auto n1 = rotated(mapped(b, {{0.55f, 0.36f}, {0.62f, 0.45f}}), c, -50);
  ic.flat(ic.mask().capsule(n1[0], n1[1], 0.5f), r[1]);
}

// ---------------------------------------------------------------- life and magic

void heart(Icon& ic, Box b, const Ramp& r) {
  Mask m = disk(ic, b, 0.32f, 0.36f, 0.22f);
  m.add(disk(ic, b, 0.68f, 0.36f, 0.22f));
  // Two disks and a triangle are merged into one mask before painting. Layered one by one, each
  // would draw its dark line across the part before it. The triangle's top corners, 0.11 and 0.89,
  // stay just within the outer sides of the disks, 0.10 and 0.90.
  m.add(poly(ic, b, {{0.11f, 0.42f}, {0.89f, 0.42f}, {0.5f, 0.90f}}));
  ic.layer(m, r, sphereLight(b.p(0.45f, 0.45f), b.l(0.5f), 0.05f));
  Mask glint = cap(ic, b, {0.26f, 0.30f}, {0.30f, 0.26f}, 0.04f);
  ic.flat(glint, r.lightest());
}

void drop(Icon& ic, Box b, const Ramp& r) {
  Mask m = disk(ic, b, 0.5f, 0.64f, 0.28f);
  // The triangle's base at 0.56 is 0.08 above the disk's centre, where the disk is still 0.268
  // wide to each side. The base needs only 0.26, so its corners stay inside and the outline has no
  // steps.
  m.add(poly(ic, b, {{0.5f, 0.06f}, {0.76f, 0.56f}, {0.24f, 0.56f}}));
  ic.layer(m, r, sphereLight(b.p(0.5f, 0.62f), b.l(0.32f), 0.05f));
  ic.flat(cap(ic, b, {0.38f, 0.56f}, {0.38f, 0.66f}, 0.035f), r.lightest());
}

void flask(Icon& ic, Box b, const Ramp& liquid) {
  Mask body = disk(ic, b, 0.5f, 0.64f, 0.30f);
  Mask neck = ic.mask().rect(b.p(0.40f, 0).x, b.p(0, 0.18f).y, b.l(0.20f), b.l(0.24f));
  Mask glass = body;
  glass.add(neck);
  ic.layer(glass, Ramp{hex(0x3c4a5a), hex(0x5c6e80), hex(0x8aa0b4), hex(0xc2d4e0)}, lin(0.05f));
  // The liquid is shrunk from the round body alone, so the neck stays empty and a wall of at least
  // one pixel of glass remains around it.
  Mask liq = body.shrunk(std::max(1, int(b.l(0.05f) + 0.5f)));
  // Cuts away all above 0.54 to give the liquid a level surface. The rectangle starts at the
  // canvas top, so its height is simply the canvas y of that level.
  liq.cut(ic.mask().rect(0, 0, float(ic.w()), b.p(0, 0.54f).y));
  ic.layer(liq, liquid, sphereLight(b.p(0.46f, 0.62f), b.l(0.30f), 0.05f), false);
  Mask cork = ic.mask().rect(b.p(0.38f, 0).x, b.p(0, 0.08f).y, b.l(0.24f), b.l(0.12f));
  ic.layer(cork, kWood, lin(0.1f));
  ic.flat(cap(ic, b, {0.34f, 0.56f}, {0.36f, 0.70f}, 0.03f), hex(0xeef6ff));
}

void orb(Icon& ic, Box b, const Ramp& r) {
  ic.layer(disk(ic, b, 0.5f, 0.5f, 0.36f), r, sphereLight(b.p(0.5f, 0.5f), b.l(0.38f), 0.05f));
  ic.flat(cap(ic, b, {0.36f, 0.34f}, {0.42f, 0.30f}, 0.05f), r.lightest());
  sparkle(ic, b.sub(0.56f, 0.04f, 0.4f), kYellow);
}

void wand(Icon& ic, Box b, const Ramp& gem) {
  ic.layer(cap(ic, b, {0.18f, 0.86f}, {0.66f, 0.38f}, 0.045f), kWood, lin());
  ic.layer(cap(ic, b, {0.62f, 0.42f}, {0.70f, 0.34f}, 0.07f), kGold, lin(), true);
  ic.layer(disk(ic, b, 0.74f, 0.28f, 0.13f), gem, sphereLight(b.p(0.72f, 0.26f), b.l(0.14f)));
  sparkle(ic, b.sub(0.02f, 0.02f, 0.42f), kYellow);
}

// Three nested shapes step from the ramp's middle colours to its lightest and then to white. The
// ramp needs at least four entries, since slice(3, size - 1) is empty for three. Only the outer
// shape has a dark line, so the inner ones read as glow and not as separate parts.
void flame(Icon& ic, Box b, const Ramp& r) {
  Mask outer = disk(ic, b, 0.5f, 0.64f, 0.30f);
  outer.add(poly(ic, b, {{0.22f, 0.60f}, {0.30f, 0.30f}, {0.42f, 0.40f}, {0.52f, 0.04f}, {0.66f, 0.34f}, {0.74f, 0.24f}, {0.80f, 0.60f}}));
  ic.layer(outer, r.slice(1, r.size() - 2), verticalLight(-0.1f, 1.0f));
  Mask mid = disk(ic, b, 0.5f, 0.70f, 0.19f);
  mid.add(poly(ic, b, {{0.32f, 0.68f}, {0.44f, 0.42f}, {0.52f, 0.30f}, {0.60f, 0.48f}, {0.68f, 0.68f}}));
  ic.layer(mid, r.slice(3, r.size() - 1), verticalLight(0.1f), false);
  ic.layer(disk(ic, b, 0.5f, 0.76f, 0.09f), Ramp{r[r.size() - 1], kWhite}, flatLight(0.3f), false);
}

void lightning(Icon& ic, Box b, const Ramp& r) {
  Mask m = poly(ic, b, {{0.58f, 0.02f}, {0.20f, 0.56f}, {0.46f, 0.56f}, {0.36f, 0.98f}, {0.82f, 0.40f}, {0.54f, 0.40f}, {0.70f, 0.02f}});
  ic.layer(m, r, lin(0.1f, 0.8f));
}

// A four-pointed star filling its whole box, which callers place with Box::sub. It uses the last
// three ramp colours; for a shorter ramp the negative index is clamped to the darkest one. No
// separator is drawn, so it can lie over other parts without a dark ring.
void sparkle(Icon& ic, Box b, const Ramp& r) {
  Mask m = poly(ic, b, {{0.5f, 0.0f}, {0.6f, 0.4f}, {1.0f, 0.5f}, {0.6f, 0.6f}, {0.5f, 1.0f}, {0.4f, 0.6f}, {0.0f, 0.5f}, {0.4f, 0.4f}});
  ic.layer(m, r.slice(r.size() - 3, r.size() - 1), flatLight(0.3f), false);
}

void plus(Icon& ic, Box b, const Ramp& r) {
  Mask m = ic.mask().roundRect(b.p(0.36f, 0).x, b.p(0, 0.10f).y, b.l(0.28f), b.l(0.80f), b.l(0.06f));
  m.add(ic.mask().roundRect(b.p(0.10f, 0).x, b.p(0, 0.36f).y, b.l(0.80f), b.l(0.28f), b.l(0.06f)));
  ic.layer(m, r, lin(0.05f));
}

void holyCross(Icon& ic, Box b) {
  // Rays behind a gold cross.
  Mask rays = ic.mask().polygon(mapped(b, starPts(0.5f, 0.46f, 0.48f, 0.38f, 8, -90)));
  ic.layer(rays, kYellow.slice(3, 5), flatLight(0.0f), false);
  Mask m = ic.mask().rect(b.p(0.42f, 0).x, b.p(0, 0.08f).y, b.l(0.16f), b.l(0.84f));
  m.add(ic.mask().rect(b.p(0.20f, 0).x, b.p(0, 0.28f).y, b.l(0.60f), b.l(0.16f)));
  ic.layer(m, kGold, lin(0.1f));
}

void fangs(Icon& ic, Box b) {
  // An upper jaw with two long fangs, and a drop of blood falling from one of them.
  Mask lip = ic.mask().ellipse(b.p(0.5f, 0.18f).x, b.p(0, 0.18f).y, b.l(0.44f), b.l(0.20f));
  // Cutting the ellipse at 0.26 gives the jaw a straight lower edge. The fangs start at 0.24 and
  // are painted later, so they overlap that edge and leave no gap.
  lip.cut(ic.mask().rect(0, b.p(0, 0.26f).y, float(ic.w()), float(ic.h())));
  ic.layer(lip, kBlood, linearLight(0.05f));
  Mask f = poly(ic, b, {{0.20f, 0.24f}, {0.40f, 0.24f}, {0.30f, 0.66f}});
  f.add(poly(ic, b, {{0.60f, 0.24f}, {0.80f, 0.24f}, {0.70f, 0.66f}}));
  ic.layer(f, kBone, linearLight(0.1f));
  Mask teeth = ic.mask().rect(b.p(0.40f, 0).x, b.p(0, 0.24f).y, b.l(0.20f), b.l(0.08f));
  ic.layer(teeth, kBone, flatLight(0.2f));
  // In this sub-box the drop's point falls at about (0.72, 0.58), on the right fang, whose tip is
  // at (0.70, 0.66). Moving one means moving the other.
  drop(ic, b.sub(0.52f, 0.56f, 0.40f), kBlood);
}

// One head with parts chosen by kind. Ears are painted before the head so that it hides their
// roots; wool and horns come after it and lie on top. Any other value gives a plain head in the
// sheep's and ram's fur colours, without ears, horns or wool.
void animalHead(Icon& ic, Box b, int kind) {
  // 0 ram, 1 sheep, 2 rabbit, 3 fox.
  const Ramp fur = kind == 3 ? kFire.slice(1, 4) : kind == 2 ? kCloth.slice(1, 4).tinted(hex(0xc8a888), 0.6f) : kCloth.slice(1, 5);
  if (kind == 2) {
    ic.layer(ic.mask().ellipse(b.p(0.36f, 0.24f).x, b.p(0, 0.24f).y, b.l(0.08f), b.l(0.24f)), fur, linearLight(0.05f));
    ic.layer(ic.mask().ellipse(b.p(0.64f, 0.24f).x, b.p(0, 0.24f).y, b.l(0.08f), b.l(0.24f)), fur, linearLight(0.05f));
  }
  if (kind == 3) {
    ic.layer(poly(ic, b, {{0.18f, 0.10f}, {0.42f, 0.34f}, {0.20f, 0.46f}}), fur, linearLight(0.05f));
    ic.layer(poly(ic, b, {{0.82f, 0.10f}, {0.58f, 0.34f}, {0.80f, 0.46f}}), fur, linearLight(0.05f));
  }
  Mask head = ic.mask().ellipse(b.p(0.5f, 0.58f).x, b.p(0, 0.58f).y, b.l(0.30f), b.l(0.28f));
  // The fox's snout is added to the head mask itself, so head and snout are shaded as one shape.
  // It reaches down to 0.94, which is why the fox's nose is drawn at 0.84 and not at 0.72.
  if (kind == 3) head.polygon(mapped(b, {{0.22f, 0.50f}, {0.78f, 0.50f}, {0.5f, 0.94f}}));
  ic.layer(head, fur, sphereLight(b.p(0.46f, 0.52f), b.l(0.36f), 0.05f));
  if (kind == 1) {
    Mask wool = ic.mask();
    // The disks are 0.13 apart with radius 0.10, so neighbours overlap and form one bumpy fringe
    // from 0.14 to 0.86.
    for (int i = 0; i < 5; ++i) wool.disk(b.p(0.24f + i * 0.13f, 0.36f).x, b.p(0, 0.36f).y, b.l(0.10f));
    ic.layer(wool, kCloth.slice(2, 5), linearLight(0.1f));
  }
  if (kind == 0) {
    ic.layer(ic.mask().ring(b.p(0.20f, 0.50f).x, b.p(0, 0.50f).y, b.l(0.06f), b.l(0.16f)), kBone.tinted(hex(0xc0a070), 0.5f), linearLight());
    ic.layer(ic.mask().ring(b.p(0.80f, 0.50f).x, b.p(0, 0.50f).y, b.l(0.06f), b.l(0.16f)), kBone.tinted(hex(0xc0a070), 0.5f), linearLight());
  }
  Mask eyes = ic.mask().rect(b.p(0.36f, 0).x, b.p(0, 0.56f).y, std::max(1.0f, b.l(0.06f)), std::max(1.0f, b.l(0.06f)));
  eyes.rect(b.p(0.58f, 0).x, b.p(0, 0.56f).y, std::max(1.0f, b.l(0.06f)), std::max(1.0f, b.l(0.06f)));
  ic.flat(eyes, kInk);
  ic.flat(ic.mask().rect(b.p(0.46f, 0).x, b.p(0, kind == 3 ? 0.84f : 0.72f).y, b.l(0.08f), std::max(1.0f, b.l(0.05f))), kInk);
}

void skull(Icon& ic, Box b, const Ramp& r) {
  Mask m = ic.mask().ellipse(b.p(0.5f, 0.42f).x, b.p(0.5f, 0.42f).y, b.l(0.36f), b.l(0.34f));
  // The jaw joins the cranium's mask before painting, so no line separates them. The eyes, nose
  // and tooth gaps are flat marks that have to come afterwards.
  m.add(ic.mask().roundRect(b.p(0.30f, 0).x, b.p(0, 0.56f).y, b.l(0.40f), b.l(0.30f), b.l(0.06f)));
  ic.layer(m, r, sphereLight(b.p(0.46f, 0.40f), b.l(0.44f), 0.05f));
  Mask eyes = ic.mask().ellipse(b.p(0.36f, 0.46f).x, b.p(0.36f, 0.46f).y, b.l(0.09f), b.l(0.10f));
  eyes.ellipse(b.p(0.64f, 0.46f).x, b.p(0.64f, 0.46f).y, b.l(0.09f), b.l(0.10f));
  ic.flat(eyes, kInk);
  Mask nose = poly(ic, b, {{0.5f, 0.58f}, {0.56f, 0.68f}, {0.44f, 0.68f}});
  ic.flat(nose, kInk);
  for (int i = 0; i < 3; ++i) {
    Mask t = ic.mask().rect(b.p(0.39f + i * 0.1f, 0).x, b.p(0, 0.76f).y, 1, b.l(0.10f));
    ic.flat(t, r[1]);
  }
}

void stunStars(Icon& ic, Box b) {
  Mask ring = ic.mask().ellipse(b.p(0.5f, 0.6f).x, b.p(0.5f, 0.6f).y, b.l(0.42f), b.l(0.16f));
  // A wide flat ellipse minus a smaller one gives a ring that looks tilted. The stars are painted
  // later, so they cover parts of it and seem to circle in front.
  ring.cut(ic.mask().ellipse(b.p(0.5f, 0.6f).x, b.p(0.5f, 0.6f).y, b.l(0.34f), b.l(0.09f)));
  ic.layer(ring, kIce.slice(2, 5), flatLight(), false);
  star(ic, b.sub(0.02f, 0.30f, 0.40f), kYellow);
  star(ic, b.sub(0.56f, 0.18f, 0.42f), kYellow);
  star(ic, b.sub(0.34f, 0.52f, 0.34f), kGold);
}

void swirl(Icon& ic, Box b, const Ramp& r) {
  Mask m = arc(ic, b, 0.5f, 0.5f, 0.28f, 0.40f, -200, 60);
  m.add(arc(ic, b, 0.44f, 0.50f, 0.10f, 0.20f, 0, 250));
  ic.layer(m, r, lin(0.05f));
}

void meteor(Icon& ic, Box b) {
  Mask trail = poly(ic, b, {{0.98f, 0.02f}, {0.62f, 0.66f}, {0.34f, 0.40f}});
  ic.layer(trail, kFire.slice(2, 5), lin(0.1f), false);
  Mask trail2 = poly(ic, b, {{0.86f, 0.10f}, {0.56f, 0.60f}, {0.42f, 0.46f}});
  ic.layer(trail2, kFire.slice(4, 5), flatLight(), false);
  // The rock goes on after both trails because it hides their blunt ends: the corners such as
  // (0.62, 0.66) and (0.34, 0.40) all lie within 0.26 of its centre. Moving the rock would bare
  // those edges.
  ic.layer(disk(ic, b, 0.38f, 0.62f, 0.26f), kEarth.slice(0, 4), sphereLight(b.p(0.42f, 0.56f), b.l(0.28f), 0.1f));
  Mask cr = disk(ic, b, 0.30f, 0.66f, 0.06f);
  cr.add(disk(ic, b, 0.44f, 0.74f, 0.04f));
  ic.flat(cr, kFire[3]);
}

// ---------------------------------------------------------------- things

void star(Icon& ic, Box b, const Ramp& r, int points, float inner) {
  // The centre is at 0.54 because a five-pointed star reaches its full radius upwards but only
  // about 0.81 of it downwards. The tips then span about 0.06 to 0.93, nearly even margins in the
  // box.
  Mask m = ic.mask().polygon(mapped(b, starPts(0.5f, 0.54f, 0.48f, inner, points)));
  ic.layer(m, r, lin(0.1f, 0.9f));
}

void burst(Icon& ic, Box b, const Ramp& r) {
  Mask m = ic.mask().polygon(mapped(b, starPts(0.5f, 0.5f, 0.48f, 0.52f, 9, -80)));
  ic.layer(m, r, lin(0.05f));
  // Nine spikes are 40 degrees apart. The core starts at -60 against the outer star's -80, half a
  // step further, so its tips point between the outer ones.
  Mask core = ic.mask().polygon(mapped(b, starPts(0.5f, 0.5f, 0.26f, 0.5f, 9, -60)));
  ic.layer(core, kYellow.slice(3, 5), flatLight(0.2f), false);
}

void gem(Icon& ic, Box b, const Ramp& r) {
  // A cut stone: a table, crown facets and a pavilion, each facet one flat shade.
  Canvas& c = ic.canvas();
  Mask whole = poly(ic, b, {{0.22f, 0.20f}, {0.78f, 0.20f}, {0.96f, 0.40f}, {0.5f, 0.94f}, {0.04f, 0.40f}});
  // The whole stone is painted first, for its dark line and as a ground: a pixel on a shared edge
  // that no facet claims keeps this paint instead of showing a hole.
  ic.layer(whole, r, flatLight(), true);
  // pts only refers to a list held elsewhere. The lists live as long as the local facets array, so
  // an F must not be returned or stored beyond this function.
  struct F {
    std::initializer_list<Pt> pts;
    int shade;
  };
  // Shades are ramp indices, clamped by Ramp, so a short ramp loses contrast but does not fail.
  // The table gets the lightest colour, and the lower facets go 3, 2, 1 from left to right, which
  // keeps the light on the left.
  const F facets[] = {
      {{{0.22f, 0.20f}, {0.40f, 0.20f}, {0.30f, 0.40f}, {0.04f, 0.40f}}, 4},
      {{{0.40f, 0.20f}, {0.60f, 0.20f}, {0.70f, 0.40f}, {0.30f, 0.40f}}, r.size() - 1},
      {{{0.60f, 0.20f}, {0.78f, 0.20f}, {0.96f, 0.40f}, {0.70f, 0.40f}}, 3},
      {{{0.04f, 0.40f}, {0.30f, 0.40f}, {0.5f, 0.94f}}, 3},
      {{{0.30f, 0.40f}, {0.70f, 0.40f}, {0.5f, 0.94f}}, 2},
      {{{0.70f, 0.40f}, {0.96f, 0.40f}, {0.5f, 0.94f}}, 1},
  };
  for (const F& f : facets) {
    Mask m = poly(ic, b, f.pts);
    m.intersect(whole);
    paintFlat(c, m, r[f.shade]);
  }
  Mask glint = cap(ic, b, {0.42f, 0.26f}, {0.50f, 0.26f}, 0.035f);
  ic.flat(glint, kWhite);
}

void coin(Icon& ic, Box b, const Ramp& r) {
  ic.layer(ic.mask().ellipse(b.p(0.5f, 0.5f).x, b.p(0.5f, 0.5f).y, b.l(0.42f), b.l(0.42f)), r, lin(0.0f, 1.1f));
  Mask face = ic.mask().ellipse(b.p(0.5f, 0.5f).x, b.p(0.5f, 0.5f).y, b.l(0.30f), b.l(0.30f));
  // Rim and face share the ramp and have no dark line between them. What sets them apart is the
  // contrast, 1.1 for the rim and the opposite sign here.
  ic.layer(face, r, lin(0.05f, -0.8f), false);
  Mask mark = ic.mask().polygon(mapped(b, starPts(0.5f, 0.52f, 0.17f, 0.45f, 5)));
  ic.layer(mark, r.slice(3, r.size() - 1), flatLight(0.3f), false);
}

void coins(Icon& ic, Box b) {
  // A stack of coins seen from the side, with one coin in front.
  for (int i = 0; i < 4; ++i) {
    // The stack grows upwards, at 0.72, 0.60, 0.48 and 0.36, so each coin is painted over the one
    // beneath and its dark line marks the edge. Counting the other way would hide the upper faces.
    float y = 0.72f - i * 0.12f;
    Mask m = ic.mask().ellipse(b.p(0.36f, y).x, b.p(0.36f, y).y, b.l(0.28f), b.l(0.12f));
    m.rect(b.p(0.08f, 0).x, b.p(0, y).y, b.l(0.56f), b.l(0.08f));
    ic.layer(m, kGold, verticalLight(0.05f, 0.8f));
  }
  coin(ic, b.sub(0.40f, 0.38f, 0.58f));
}

void coinBag(Icon& ic, Box b) {
  Mask bag = disk(ic, b, 0.5f, 0.64f, 0.32f);
  bag.add(poly(ic, b, {{0.34f, 0.16f}, {0.66f, 0.16f}, {0.58f, 0.36f}, {0.42f, 0.36f}}));
  ic.layer(bag, kLeather.slice(1, 4).tinted(hex(0xe0c090), 0.3f), sphereLight(b.p(0.46f, 0.6f), b.l(0.36f), 0.1f));
  // The gold tie covers the place where the disk and the flared neck meet, and the coin is painted
  // after it to stand in front of the bag.
  ic.layer(cap(ic, b, {0.36f, 0.34f}, {0.64f, 0.34f}, 0.04f), kGold, lin(), true);
  coin(ic, b.sub(0.46f, 0.50f, 0.46f));
}

void hourglass(Icon& ic, Box b) {
  Mask glass = poly(ic, b, {{0.24f, 0.14f}, {0.76f, 0.14f}, {0.54f, 0.50f}, {0.76f, 0.86f}, {0.24f, 0.86f}, {0.46f, 0.50f}});
  ic.layer(glass, Ramp{hex(0x3c4a5a), hex(0x6c8094), hex(0xa4bccc)}, lin(0.1f));
  Mask sand = poly(ic, b, {{0.30f, 0.20f}, {0.70f, 0.20f}, {0.52f, 0.46f}, {0.48f, 0.46f}});
  // Levels the sand in the upper bulb by cutting everything above 0.30. It must come before the
  // lower heap and the stream are added, so that it acts on the upper sand alone.
  sand.cut(ic.mask().rect(0, 0, float(ic.w()), b.p(0, 0.30f).y));
  sand.add(poly(ic, b, {{0.5f, 0.62f}, {0.70f, 0.82f}, {0.30f, 0.82f}}));
  // The falling stream is one pixel wide at any size. It runs from 0.46, where the upper sand
  // ends, to 0.76, inside the heap that starts at 0.62.
  sand.add(ic.mask().rect(b.p(0.48f, 0).x, b.p(0, 0.46f).y, 1, b.l(0.3f)));
  ic.layer(sand, kYellow.slice(2, 5), lin(0.1f), false);
  Mask caps = ic.mask().roundRect(b.p(0.16f, 0).x, b.p(0, 0.04f).y, b.l(0.68f), b.l(0.12f), 1);
  caps.add(ic.mask().roundRect(b.p(0.16f, 0).x, b.p(0, 0.84f).y, b.l(0.68f), b.l(0.12f), 1));
  ic.layer(caps, kWood, lin(0.05f));
}

void cycle(Icon& ic, Box b, const Ramp& r) {
  Mask m = arc(ic, b, 0.5f, 0.5f, 0.26f, 0.40f, -160, 10);
  // The arcs leave two gaps of 10 degrees, at 10 to 20 and at 190 to 200. The second arc ends at
  // 190 and so runs past the left side, which works because arc lifts negative angles by 360.
  m.add(arc(ic, b, 0.5f, 0.5f, 0.26f, 0.40f, 20, 190));
  ic.layer(m, r, lin(0.05f));
  // The two arrowheads are half turns of each other: each point (u, v) of h1 is (1 - u, 1 - v) in
  // h2. The right one points down and the left one up, so both turn clockwise, and they are
  // painted over the gaps.
  Mask h1 = poly(ic, b, {{0.72f, 0.40f}, {0.98f, 0.40f}, {0.85f, 0.62f}});
  Mask h2 = poly(ic, b, {{0.28f, 0.60f}, {0.02f, 0.60f}, {0.15f, 0.38f}});
  ic.layer(h1, r, lin(0.1f));
  ic.layer(h2, r, lin(0.0f));
}

void book(Icon& ic, Box b, const Ramp& cover) {
  Mask pages = ic.mask().rect(b.p(0.20f, 0).x, b.p(0, 0.20f).y, b.l(0.66f), b.l(0.68f));
  ic.layer(pages, kParchment.slice(2, 4), flatLight(0.2f));
  // The cover is as wide as the pages but sits 0.06 further left and ends 0.06 higher, so a strip
  // of paper shows on the right and at the bottom.
  Mask m = ic.mask().roundRect(b.p(0.14f, 0).x, b.p(0, 0.10f).y, b.l(0.66f), b.l(0.72f), b.l(0.04f));
  ic.layer(m, cover, lin(0.0f, 0.9f));
  Mask spine = ic.mask().rect(b.p(0.14f, 0).x, b.p(0, 0.10f).y, b.l(0.10f), b.l(0.72f));
  ic.layer(spine, cover.slice(0, 2), flatLight(), false);
  Mask clasp = ic.mask().polygon(mapped(b, starPts(0.50f, 0.46f, 0.18f, 0.45f, 5)));
  ic.layer(clasp, kGold, lin(0.1f));
}

void scroll(Icon& ic, Box b) {
  Mask sheet = ic.mask().rect(b.p(0.22f, 0).x, b.p(0, 0.18f).y, b.l(0.56f), b.l(0.64f));
  ic.layer(sheet, kParchment, lin(0.05f, 0.6f));
  // The comparison counts as 0 or 1, so only the third line of writing is shorter: 0.38, 0.38,
  // then 0.26. Each line is one pixel high.
  for (int i = 0; i < 3; ++i) ic.flat(ic.mask().rect(b.p(0.30f, 0).x, b.p(0, 0.34f + i * 0.14f).y, b.l(0.38f - (i == 2) * 0.12f), 1), kParchment[1]);
  // The rolls are painted after the sheet because they cover its top and bottom edges, at 0.18 and
  // 0.82.
  ic.layer(cap(ic, b, {0.16f, 0.16f}, {0.84f, 0.16f}, 0.08f), kParchment, cylinderLight(b.p(0, 0.16f), b.p(1, 0.16f), b.l(0.08f)));
  ic.layer(cap(ic, b, {0.16f, 0.84f}, {0.84f, 0.84f}, 0.08f), kParchment, cylinderLight(b.p(0, 0.84f), b.p(1, 0.84f), b.l(0.08f)));
}

void chainLinks(Icon& ic, Box b) {
  for (int i = 0; i < 3; ++i) {
    float u = 0.22f + i * 0.28f, v = 0.78f - i * 0.28f;
    Pt c = b.p(u, v);
    Mask m = ic.mask();
    for (int y = 0; y < m.h(); ++y)
      for (int x = 0; x < m.w(); ++x) {
        float dx = x + 0.5f - c.x, dy = y + 0.5f - c.y;
        // Turning the offset by 45 degrees (0.7071 is its sine and cosine) lets a slanted link be
        // tested with plain ellipse formulas. A pixel belongs to the link when it is inside the
        // outer ellipse, 0.22 by 0.13, and outside the hole, 0.13 by 0.05. Through the hole, what
        // lies below stays visible.
        float rx = (dx + dy) * 0.7071f, ry = (dy - dx) * 0.7071f;
        float e1 = (rx * rx) / (b.l(0.22f) * b.l(0.22f)) + (ry * ry) / (b.l(0.13f) * b.l(0.13f));
        float e2 = (rx * rx) / (b.l(0.13f) * b.l(0.13f)) + (ry * ry) / (b.l(0.05f) * b.l(0.05f));
        if (e1 <= 1 && e2 > 1) m.put(x, y, true);
      }
    ic.layer(m, kIron.slice(1, 6), lin(0.05f));
  }
}

void crack(Icon& ic, Box b) {
  // The 0.6 minimum takes over below a box size of about 17 and keeps the crack visible there.
  // flat adds no dark line, so the crack can be laid over a finished motif.
  Mask m = ic.mask().stroke(mapped(b, {{0.56f, 0.02f}, {0.44f, 0.30f}, {0.60f, 0.46f}, {0.42f, 0.70f}, {0.52f, 0.98f}}), std::max(0.6f, b.l(0.035f)));
  ic.flat(m, kInk);
}

void arrowUp(Icon& ic, Box b, const Ramp& r) {
  Mask m = poly(ic, b, {{0.5f, 0.04f}, {0.92f, 0.46f}, {0.66f, 0.46f}, {0.66f, 0.94f}, {0.34f, 0.94f}, {0.34f, 0.46f}, {0.08f, 0.46f}});
  ic.layer(m, r, lin(0.05f));
}

void chevronDown(Icon& ic, Box b, const Ramp& r) {
  Mask m = poly(ic, b, {{0.08f, 0.24f}, {0.30f, 0.24f}, {0.5f, 0.48f}, {0.70f, 0.24f}, {0.92f, 0.24f}, {0.5f, 0.76f}});
  ic.layer(m, r, lin(0.05f));
}

void banner(Icon& ic, Box b, const Ramp& cloth) {
  ic.layer(cap(ic, b, {0.20f, 0.06f}, {0.20f, 0.96f}, 0.04f), kWood, lin());
  // The cloth starts at 0.24, the right edge of the pole (0.20 plus radius 0.04), and the corner
  // pulled in to 0.80 makes the swallowtail.
  Mask flag = poly(ic, b, {{0.24f, 0.10f}, {0.90f, 0.10f}, {0.80f, 0.34f}, {0.90f, 0.58f}, {0.24f, 0.58f}});
  ic.layer(flag, cloth, lin(0.0f, 0.9f));
  Mask mark = ic.mask().polygon(mapped(b, starPts(0.50f, 0.36f, 0.13f, 0.45f, 5)));
  ic.layer(mark, kGold, flatLight(0.2f), false);
  ic.layer(disk(ic, b, 0.20f, 0.06f, 0.06f), kGold, lin());
}

void gear(Icon& ic, Box b, const Ramp& r) {
  Mask m = disk(ic, b, 0.5f, 0.5f, 0.32f);
  for (int i = 0; i < 8; ++i) {
    // Each tooth is the top one turned by a multiple of 45 degrees. Its base at 0.26 lies inside
    // the disk, whose top is at 0.18, so no gap opens between them.
    auto t = rotated(mapped(b, {{0.42f, 0.04f}, {0.58f, 0.04f}, {0.60f, 0.26f}, {0.40f, 0.26f}}), b.p(0.5f, 0.5f), i * 45.0f);
    m.add(ic.mask().polygon(t));
  }
  // The hole is cut last, after the teeth are merged, and is a true opening: the picture below
  // shows through, and on clear ground finish draws its outline inside it as well.
  m.cut(disk(ic, b, 0.5f, 0.5f, 0.12f));
  ic.layer(m, r, lin(0.05f, 1.1f));
}

void trophy(Icon& ic, Box b, const Ramp& r) {
  Mask handles = ic.mask().ring(b.p(0.24f, 0.34f).x, b.p(0.24f, 0.34f).y, b.l(0.08f), b.l(0.15f));
  handles.ring(b.p(0.76f, 0.34f).x, b.p(0.76f, 0.34f).y, b.l(0.08f), b.l(0.15f));
  // The handles are full rings painted before the cup, which then hides their inner halves.
  ic.layer(handles, r, lin());
  Mask cup = poly(ic, b, {{0.22f, 0.10f}, {0.78f, 0.10f}, {0.72f, 0.44f}, {0.58f, 0.58f}, {0.42f, 0.58f}, {0.28f, 0.44f}});
  ic.layer(cup, r, cylinderLight(b.p(0.5f, 0), b.p(0.5f, 1), b.l(0.3f), 0.05f));
  ic.layer(ic.mask().rect(b.p(0.44f, 0).x, b.p(0, 0.56f).y, b.l(0.12f), b.l(0.18f)), r, lin());
  ic.layer(ic.mask().roundRect(b.p(0.26f, 0).x, b.p(0, 0.74f).y, b.l(0.48f), b.l(0.16f), 1), kWood, lin());
}

void medal(Icon& ic, Box b, const Ramp& r) {
  ic.layer(poly(ic, b, {{0.24f, 0.02f}, {0.44f, 0.02f}, {0.58f, 0.46f}, {0.40f, 0.50f}}), kBlue, lin());
  ic.layer(poly(ic, b, {{0.56f, 0.02f}, {0.76f, 0.02f}, {0.60f, 0.50f}, {0.42f, 0.46f}}), kRed, lin());
  // The disk comes after both ribbons because it covers their crossing ends: its top is at 0.38
  // and the ribbons stop between 0.46 and 0.50.
  ic.layer(disk(ic, b, 0.5f, 0.66f, 0.28f), r, lin(0.0f, 1.1f));
  Mask s = ic.mask().polygon(mapped(b, starPts(0.5f, 0.68f, 0.17f, 0.45f, 5)));
  ic.layer(s, r.slice(3, r.size() - 1), flatLight(0.2f), false);
}

void crown(Icon& ic, Box b) {
  Mask m = poly(ic, b, {{0.08f, 0.30f}, {0.30f, 0.52f}, {0.5f, 0.18f}, {0.70f, 0.52f}, {0.92f, 0.30f}, {0.84f, 0.80f}, {0.16f, 0.80f}});
  ic.layer(m, kGold, lin(0.05f));
  ic.layer(ic.mask().rect(b.p(0.16f, 0).x, b.p(0, 0.70f).y, b.l(0.68f), b.l(0.12f)), kGold.slice(1, 4), lin(), true);
  ic.layer(disk(ic, b, 0.5f, 0.76f, 0.05f), kRed, lin(0.2f), false);
  Mask tips = disk(ic, b, 0.08f, 0.28f, 0.06f);
  tips.add(disk(ic, b, 0.5f, 0.16f, 0.06f));
  tips.add(disk(ic, b, 0.92f, 0.28f, 0.06f));
  ic.layer(tips, kGold, lin(0.2f));
}

void chest(Icon& ic, Box b) {
  Mask lid = ic.mask().roundRect(b.p(0.08f, 0).x, b.p(0, 0.18f).y, b.l(0.84f), b.l(0.30f), b.l(0.12f));
  // Cutting at 0.42 removes the lid's rounded lower corners and leaves a straight edge where the
  // body begins. The iron band from 0.40 to 0.45 is painted later across that joint.
  lid.cut(ic.mask().rect(0, b.p(0, 0.42f).y, float(ic.w()), float(ic.h())));
  ic.layer(lid, kWood, verticalLight(0.1f));
  Mask body = ic.mask().rect(b.p(0.08f, 0).x, b.p(0, 0.42f).y, b.l(0.84f), b.l(0.44f));
  ic.layer(body, kWood, lin(0.0f));
  Mask bands = ic.mask().rect(b.p(0.20f, 0).x, b.p(0, 0.18f).y, b.l(0.10f), b.l(0.68f));
  bands.add(ic.mask().rect(b.p(0.70f, 0).x, b.p(0, 0.18f).y, b.l(0.10f), b.l(0.68f)));
  bands.add(ic.mask().rect(b.p(0.08f, 0).x, b.p(0, 0.40f).y, b.l(0.84f), std::max(1.0f, b.l(0.05f))));
  ic.layer(bands, kIron, lin(), false);
  ic.layer(ic.mask().rect(b.p(0.43f, 0).x, b.p(0, 0.40f).y, b.l(0.14f), b.l(0.16f)), kGold, lin(0.1f));
}

void anvil(Icon& ic, Box b) {
  Mask top = poly(ic, b, {{0.02f, 0.30f}, {0.22f, 0.30f}, {0.26f, 0.26f}, {0.92f, 0.26f}, {0.92f, 0.44f}, {0.70f, 0.50f},
                          {0.30f, 0.50f}, {0.20f, 0.42f}});
  Mask foot = poly(ic, b, {{0.38f, 0.48f}, {0.66f, 0.48f}, {0.70f, 0.70f}, {0.84f, 0.80f}, {0.20f, 0.80f}, {0.34f, 0.70f}});
  // The foot is painted first and in darker colours; the top then overlaps it between 0.48 and
  // 0.50, so no gap shows at the neck.
  ic.layer(foot, kIron.slice(0, 4), lin());
  ic.layer(top, kIron.slice(1, 6), lin(0.05f, 1.1f));
}

void lock(Icon& ic, Box b, const Ramp& body) {
  Mask shackle = arc(ic, b, 0.5f, 0.40f, 0.16f, 0.27f, 180, 360);
  // The legs continue the half ring: 0.5 - 0.27 = 0.23 is its outer left edge, and 0.27 - 0.16 =
  // 0.11 its width. They end at 0.52, and the body, which starts at 0.46, is painted over their
  // ends.
  shackle.rect(b.p(0.23f, 0).x, b.p(0, 0.40f).y, b.l(0.11f), b.l(0.12f));
  shackle.rect(b.p(0.66f, 0).x, b.p(0, 0.40f).y, b.l(0.11f), b.l(0.12f));
  ic.layer(shackle, kIron.slice(1, 6), lin(0.05f));
  Mask m = ic.mask().roundRect(b.p(0.16f, 0).x, b.p(0, 0.46f).y, b.l(0.68f), b.l(0.46f), b.l(0.07f));
  ic.layer(m, body, lin(0.05f));
  Mask hole = disk(ic, b, 0.5f, 0.64f, 0.07f);
  hole.rect(b.p(0.47f, 0).x, b.p(0, 0.64f).y, b.l(0.06f), b.l(0.16f));
  ic.flat(hole, kInk);
}

void mug(Icon& ic, Box b) {
  // The ring is centred on the body's right edge, 0.72, and is painted before the body, so only
  // its right half remains as the handle.
  ic.layer(ic.mask().ring(b.p(0.72f, 0.56f).x, b.p(0.72f, 0.56f).y, b.l(0.10f), b.l(0.19f)), kWood, lin());
  Mask body = ic.mask().roundRect(b.p(0.16f, 0).x, b.p(0, 0.28f).y, b.l(0.56f), b.l(0.62f), b.l(0.05f));
  ic.layer(body, kWood, lin(0.05f));
  Mask hoops = ic.mask().rect(b.p(0.16f, 0).x, b.p(0, 0.40f).y, b.l(0.56f), std::max(1.0f, b.l(0.06f)));
  hoops.add(ic.mask().rect(b.p(0.16f, 0).x, b.p(0, 0.74f).y, b.l(0.56f), std::max(1.0f, b.l(0.06f))));
  ic.layer(hoops, kIron, lin(), false);
  Mask foam = disk(ic, b, 0.26f, 0.24f, 0.12f);
  foam.add(disk(ic, b, 0.44f, 0.18f, 0.14f));
  foam.add(disk(ic, b, 0.62f, 0.24f, 0.12f));
  foam.add(ic.mask().rect(b.p(0.16f, 0).x, b.p(0, 0.22f).y, b.l(0.56f), b.l(0.1f)));
  ic.layer(foam, kCloth.slice(2, 4), lin(0.2f));
}

void gift(Icon& ic, Box b) {
  ic.layer(ic.mask().rect(b.p(0.12f, 0).x, b.p(0, 0.40f).y, b.l(0.76f), b.l(0.52f)), kRed, lin());
  ic.layer(ic.mask().rect(b.p(0.06f, 0).x, b.p(0, 0.28f).y, b.l(0.88f), b.l(0.16f)), kRed, lin(0.1f));
  Mask rib = ic.mask().rect(b.p(0.44f, 0).x, b.p(0, 0.28f).y, b.l(0.12f), b.l(0.64f));
  ic.layer(rib, kGold, lin(0.05f), false);
  Mask bowM = ic.mask().ellipse(b.p(0.34f, 0.18f).x, b.p(0.34f, 0.18f).y, b.l(0.14f), b.l(0.09f));
  bowM.ellipse(b.p(0.66f, 0.18f).x, b.p(0.66f, 0.18f).y, b.l(0.14f), b.l(0.09f));
  ic.layer(bowM, kGold, lin(0.1f));
}

void ticket(Icon& ic, Box b, const Ramp& paper) {
  Mask m = ic.mask().rect(b.p(0.04f, 0).x, b.p(0, 0.24f).y, b.l(0.92f), b.l(0.52f));
  // The notches are centred on the ticket's short edges, so half of each disk bites into the
  // paper. They are cut from the mask before painting, which leaves real gaps that the final
  // outline follows.
  m.cut(disk(ic, b, 0.04f, 0.50f, 0.09f));
  m.cut(disk(ic, b, 0.96f, 0.50f, 0.09f));
  ic.layer(m, paper, lin(0.05f, 0.7f));
  Mask perf = ic.mask();
  // Gives four marks, at 0.30, 0.42, 0.54 and 0.66; the next, 0.78, is past the limit. The limit
  // lies well between two steps, so float rounding cannot change the count.
  for (float v = 0.30f; v < 0.72f; v += 0.12f) perf.rect(b.p(0.30f, 0).x, b.p(0, v).y, 1, std::max(1.0f, b.l(0.05f)));
  ic.flat(perf, paper[1]);
}

void shackles(Icon& ic, Box b) {
  ic.layer(ic.mask().ring(b.p(0.30f, 0.62f).x, b.p(0.30f, 0.62f).y, b.l(0.12f), b.l(0.22f)), kIron.slice(1, 6), lin(0.05f));
  ic.layer(ic.mask().ring(b.p(0.70f, 0.62f).x, b.p(0.70f, 0.62f).y, b.l(0.12f), b.l(0.22f)), kIron.slice(1, 6), lin(0.05f));
  Mask ch = ic.mask();
  // The comparison adds 0.04 for the middle link only, so the chain sags there. The link centres
  // stand at 0.22, 0.26 and 0.22.
  for (int i = 0; i < 3; ++i) ch.ellipse(b.p(0.36f + i * 0.14f, 0.22f + (i == 1) * 0.04f).x, b.p(0, 0.22f + (i == 1) * 0.04f).y, b.l(0.08f), b.l(0.05f));
  ic.layer(ch, kIron.slice(1, 6), lin());
  ic.layer(cap(ic, b, {0.30f, 0.40f}, {0.36f, 0.24f}, 0.03f), kIron, lin());
  ic.layer(cap(ic, b, {0.70f, 0.40f}, {0.64f, 0.24f}, 0.03f), kIron, lin());
}

void mapScroll(Icon& ic, Box b) {
  Mask m = poly(ic, b, {{0.06f, 0.16f}, {0.36f, 0.08f}, {0.64f, 0.16f}, {0.94f, 0.08f}, {0.94f, 0.84f}, {0.64f, 0.92f}, {0.36f, 0.84f}, {0.06f, 0.92f}});
  ic.layer(m, kParchment, lin(0.05f, 0.6f));
  Mask folds = poly(ic, b, {{0.36f, 0.08f}, {0.64f, 0.16f}, {0.64f, 0.92f}, {0.36f, 0.84f}});
  // The middle panel gets one flat shade so that the sheet looks folded. intersect changes folds
  // itself and keeps the shade inside the sheet's mask.
  ic.flat(folds.intersect(m), kParchment[2]);
  Mask path = ic.mask().stroke(mapped(b, {{0.16f, 0.74f}, {0.30f, 0.56f}, {0.50f, 0.62f}, {0.66f, 0.40f}}), 0.55f);
  ic.flat(path, kRed[2]);
  Mask x = ic.mask().capsule(b.p(0.68f, 0.26f), b.p(0.84f, 0.42f), std::max(0.8f, b.l(0.03f)));
  x.capsule(b.p(0.84f, 0.26f), b.p(0.68f, 0.42f), std::max(0.8f, b.l(0.03f)));
  ic.flat(x, kRed[3]);
}

void compass(Icon& ic, Box b) {
  ic.layer(disk(ic, b, 0.5f, 0.5f, 0.42f), kGold, lin(0.0f, 1.1f));
  ic.layer(disk(ic, b, 0.5f, 0.5f, 0.33f), kParchment, lin(0.1f, 0.5f));
  // The two needle halves share the base line at 0.5 and have no dark line, so they meet as one
  // needle, red up and iron down.
  ic.layer(poly(ic, b, {{0.5f, 0.18f}, {0.58f, 0.5f}, {0.42f, 0.5f}}), kRed, lin(0.1f), false);
  ic.layer(poly(ic, b, {{0.5f, 0.82f}, {0.58f, 0.5f}, {0.42f, 0.5f}}), kIron, lin(), false);
}

void percent(Icon& ic, Box b, const Ramp& r) {
  Mask m = ic.mask().capsule(b.p(0.78f, 0.14f), b.p(0.22f, 0.86f), b.l(0.07f));
  m.ring(b.p(0.28f, 0.26f).x, b.p(0.28f, 0.26f).y, b.l(0.07f), b.l(0.16f));
  m.ring(b.p(0.72f, 0.74f).x, b.p(0.72f, 0.74f).y, b.l(0.07f), b.l(0.16f));
  ic.layer(m, r, lin(0.05f));
}

void letter(Icon& ic, Box b, const std::string& text, const Ramp& r, int px) {
  int tw = fontTextWidth(text, px), th = kFontHeight * px;
  Mask m = ic.mask();
  // Centres the text in the box, rounded to the nearest pixel: in a box at 0 of size 32 with px =
  // 2, the height is 14 and the top row is (32 - 14) / 2 = 9. px is not derived from the box, so a
  // text wider than the box sticks out on both sides; the caller has to pick a px that fits.
  fontText(m, text, int(b.x + (b.s - tw) / 2 + 0.5f), int(b.y + (b.s - th) / 2 + 0.5f), px);
  ic.layer(m, r, verticalLight(0.05f, 0.8f));
}

// ---------------------------------------------------------------- buildings and places

void castle(Icon& ic, Box b, const Ramp& stone, const Ramp& roof) {
  Mask wall = ic.mask().rect(b.p(0.14f, 0).x, b.p(0, 0.46f).y, b.l(0.72f), b.l(0.46f));
  // The four battlements start at 0.40 and are 0.08 high, so they reach into the wall, which
  // begins at 0.46. Being part of the same mask, they are painted without a seam.
  for (int i = 0; i < 4; ++i) wall.rect(b.p(0.14f + i * 0.2f, 0).x, b.p(0, 0.40f).y, b.l(0.1f), b.l(0.08f));
  ic.layer(wall, stone.slice(1, stone.size() - 1), lin(0.0f, 0.8f));
  Mask towers = ic.mask().rect(b.p(0.04f, 0).x, b.p(0, 0.30f).y, b.l(0.22f), b.l(0.62f));
  towers.rect(b.p(0.74f, 0).x, b.p(0, 0.30f).y, b.l(0.22f), b.l(0.62f));
  ic.layer(towers, stone.slice(1, stone.size() - 1), lin(0.05f, 0.8f));
  Mask keep = ic.mask().rect(b.p(0.36f, 0).x, b.p(0, 0.22f).y, b.l(0.28f), b.l(0.70f));
  ic.layer(keep, stone.slice(1, stone.size() - 1), lin(0.1f, 0.8f));
  Mask roofs = poly(ic, b, {{0.01f, 0.31f}, {0.15f, 0.04f}, {0.29f, 0.31f}});
  roofs.add(poly(ic, b, {{0.71f, 0.31f}, {0.85f, 0.04f}, {0.99f, 0.31f}}));
  // The keep's roof peaks at -0.04, above the box. If the box touches the top of the canvas, that
  // tip is cut off, so the caller should leave some room.
  roofs.add(poly(ic, b, {{0.33f, 0.23f}, {0.50f, -0.04f}, {0.67f, 0.23f}}));
  ic.layer(roofs, roof, lin(0.05f));
  Mask door = ic.mask().roundRect(b.p(0.42f, 0).x, b.p(0, 0.66f).y, b.l(0.16f), b.l(0.30f), b.l(0.07f));
  ic.layer(door, kWood.slice(0, 3), flatLight(), true);
  Mask win = ic.mask().rect(b.p(0.12f, 0).x, b.p(0, 0.44f).y, std::max(1.0f, b.l(0.06f)), b.l(0.1f));
  win.rect(b.p(0.82f, 0).x, b.p(0, 0.44f).y, std::max(1.0f, b.l(0.06f)), b.l(0.1f));
  win.rect(b.p(0.47f, 0).x, b.p(0, 0.34f).y, std::max(1.0f, b.l(0.06f)), b.l(0.1f));
  ic.flat(win, kYellow[4]);
}

void tower(Icon& ic, Box b, const Ramp& stone, const Ramp& roof) {
  Mask body = ic.mask().rect(b.p(0.28f, 0).x, b.p(0, 0.34f).y, b.l(0.44f), b.l(0.60f));
  ic.layer(body, stone.slice(1, stone.size() - 1), lin(0.05f, 0.8f));
  ic.layer(poly(ic, b, {{0.20f, 0.36f}, {0.5f, 0.02f}, {0.80f, 0.36f}}), roof, lin(0.05f));
  ic.flat(ic.mask().roundRect(b.p(0.44f, 0).x, b.p(0, 0.46f).y, b.l(0.12f), b.l(0.16f), b.l(0.05f)), kYellow[4]);
  ic.layer(ic.mask().roundRect(b.p(0.40f, 0).x, b.p(0, 0.72f).y, b.l(0.20f), b.l(0.24f), b.l(0.08f)), kWood.slice(0, 3), flatLight());
}

void tent(Icon& ic, Box b) {
  Mask m = poly(ic, b, {{0.5f, 0.08f}, {0.96f, 0.88f}, {0.04f, 0.88f}});
  ic.layer(m, kRed, lin(0.05f));
  Mask stripe = poly(ic, b, {{0.5f, 0.08f}, {0.62f, 0.88f}, {0.38f, 0.88f}});
  ic.layer(stripe.intersect(m), kCloth, lin(0.1f), false);
  Mask door = poly(ic, b, {{0.5f, 0.46f}, {0.64f, 0.88f}, {0.36f, 0.88f}});
  ic.layer(door, Ramp{kInk, kInkSoft, hex(0x2a1c1c)}, flatLight(), false);
  // The pole and pennant are painted last, so the pole's foot, reaching to 0.12, stands in front
  // of the tent's peak at 0.08.
  ic.layer(cap(ic, b, {0.5f, 0.0f}, {0.5f, 0.12f}, 0.03f), kWood, lin());
  ic.layer(poly(ic, b, {{0.52f, 0.0f}, {0.76f, 0.05f}, {0.52f, 0.1f}}), kGold, lin());
}

void portal(Icon& ic, Box b) {
  // A corner radius of 0.36 is half the width, which makes the top a semicircle. The inner opening
  // follows the same rule with 0.24. It leaves 0.12 of stone at the sides and top but none at the
  // foot, as both shapes end at 0.96.
  Mask arch = ic.mask().roundRect(b.p(0.14f, 0).x, b.p(0, 0.06f).y, b.l(0.72f), b.l(0.90f), b.l(0.36f));
  ic.layer(arch, kStone.slice(2, 6), lin(0.05f));
  Mask in = ic.mask().roundRect(b.p(0.26f, 0).x, b.p(0, 0.18f).y, b.l(0.48f), b.l(0.78f), b.l(0.24f));
  ic.layer(in, kViolet, sphereLight(b.p(0.5f, 0.5f), b.l(0.4f), 0.1f), false);
  Mask sw = arc(ic, b, 0.5f, 0.56f, 0.10f, 0.16f, -160, 100);
  sw.intersect(in);
  ic.flat(sw, kViolet[5]);
}

void colosseum(Icon& ic, Box b) {
  Mask m = ic.mask().rect(b.p(0.04f, 0).x, b.p(0, 0.30f).y, b.l(0.92f), b.l(0.62f));
  m.add(ic.mask().ellipse(b.p(0.5f, 0.30f).x, b.p(0.5f, 0.30f).y, b.l(0.46f), b.l(0.10f)));
  ic.layer(m, kBone.slice(1, 5), cylinderLight(b.p(0, 0.5f), b.p(1, 0.5f), b.l(100), 0.0f), true);
  // Repaints the walls without a dark line, over the first pass that drew the whole outline. What
  // stays of the first pass is the upper half of the ellipse, which shows as the far rim above
  // 0.30.
  ic.layer(ic.mask().rect(b.p(0.04f, 0).x, b.p(0, 0.30f).y, b.l(0.92f), b.l(0.62f)), kBone.slice(1, 5), lin(0.0f, 0.7f), false);
  Mask arches = ic.mask();
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 4; ++i)
      arches.roundRect(b.p(0.10f + i * 0.22f, 0).x, b.p(0, 0.40f + row * 0.26f).y, b.l(0.12f), b.l(0.20f), b.l(0.05f));
  ic.flat(arches, kEarth[1]);
  ic.layer(cap(ic, b, {0.5f, 0.02f}, {0.5f, 0.22f}, 0.025f), kWood, lin());
  ic.layer(poly(ic, b, {{0.52f, 0.02f}, {0.76f, 0.07f}, {0.52f, 0.12f}}), kRed, lin());
}

void altarStone(Icon& ic, Box b) {
  Mask base = ic.mask().rect(b.p(0.20f, 0).x, b.p(0, 0.50f).y, b.l(0.60f), b.l(0.38f));
  ic.layer(base, kStone.slice(1, 6), lin(0.0f, 0.8f));
  Mask slab = ic.mask().rect(b.p(0.08f, 0).x, b.p(0, 0.38f).y, b.l(0.84f), b.l(0.16f));
  ic.layer(slab, kStone.slice(2, 6), lin(0.1f));
  Mask steps = ic.mask().rect(b.p(0.10f, 0).x, b.p(0, 0.86f).y, b.l(0.80f), b.l(0.10f));
  ic.layer(steps, kStone.slice(1, 5), lin());
  Mask blood = ic.mask().rect(b.p(0.40f, 0).x, b.p(0, 0.50f).y, b.l(0.08f), b.l(0.14f));
  // The stain runs from 0.50 to 0.64, crossing the slab's lower edge at 0.54 and going on down the
  // base. It must follow both parts and uses flat, so no dark line cuts it off from the stone.
  ic.flat(blood, kBlood[3]);
  flame(ic, b.sub(0.30f, -0.04f, 0.40f));
}

void pumpkin(Icon& ic, Box b) {
  Mask m = ic.mask().ellipse(b.p(0.32f, 0.60f).x, b.p(0, 0.60f).y, b.l(0.22f), b.l(0.30f));
  m.ellipse(b.p(0.68f, 0.60f).x, b.p(0, 0.60f).y, b.l(0.22f), b.l(0.30f));
  // The side lobes share one mask and are painted first. The middle lobe follows with its own dark
  // line, and that line forms the two ribs.
  ic.layer(m, kFire.slice(1, 4), sphereLight(b.p(0.45f, 0.55f), b.l(0.5f)));
  ic.layer(ic.mask().ellipse(b.p(0.5f, 0.60f).x, b.p(0, 0.60f).y, b.l(0.20f), b.l(0.31f)), kFire.slice(1, 5),
           sphereLight(b.p(0.46f, 0.52f), b.l(0.34f)));
  ic.layer(cap(ic, b, {0.50f, 0.30f}, {0.56f, 0.14f}, 0.05f), kGreen, lin());
  Mask face = poly(ic, b, {{0.30f, 0.52f}, {0.42f, 0.48f}, {0.38f, 0.58f}});
  face.add(poly(ic, b, {{0.70f, 0.52f}, {0.58f, 0.48f}, {0.62f, 0.58f}}));
  face.add(poly(ic, b, {{0.30f, 0.68f}, {0.70f, 0.68f}, {0.62f, 0.78f}, {0.5f, 0.74f}, {0.38f, 0.78f}}));
  ic.flat(face, kYellow[4]);
}

void pineTree(Icon& ic, Box b, bool snow) {
  ic.layer(ic.mask().rect(b.p(0.44f, 0).x, b.p(0, 0.78f).y, b.l(0.12f), b.l(0.18f)), kWood, lin());
  for (int i = 0; i < 3; ++i) {
    // Each tier starts lower and is wider: 0.04 to 0.40 with half width 0.20, then 0.26 to 0.60
    // with 0.30, then 0.48 to 0.80 with 0.40. A tier's tip is painted over the tier above, and the
    // last one covers the top of the trunk.
    float top = 0.04f + i * 0.22f, bot = 0.40f + i * 0.20f, half = 0.20f + i * 0.10f;
    Mask t = poly(ic, b, {{0.5f, top}, {0.5f + half, bot}, {0.5f - half, bot}});
    ic.layer(t, kGreen.slice(0, 4), lin(0.0f));
    if (snow) {
      // Scaling height and half width by the same 0.6 keeps the snow's sides exactly on the tier's
      // slopes.
      Mask s = poly(ic, b, {{0.5f, top}, {0.5f + half * 0.6f, top + (bot - top) * 0.6f}, {0.5f - half * 0.6f, top + (bot - top) * 0.6f}});
      // Trims the snow so that it ends higher at the sides than in the middle. For the first tier
      // the cut line is at 0.22 at the sides and 0.278 in the centre; the snow ends at 0.256, so
      // the middle is left alone.
      s.cut(poly(ic, b, {{0.5f - half, top + (bot - top) * 0.5f}, {0.5f, top + (bot - top) * 0.66f}, {0.5f + half, top + (bot - top) * 0.5f},
                         {0.5f + half, 1}, {0.5f - half, 1}}));
      ic.layer(s, kIce.slice(3, 5), flatLight(0.2f), false);
    }
  }
}

void tombstone(Icon& ic, Box b) {
  Mask m = ic.mask().roundRect(b.p(0.22f, 0).x, b.p(0, 0.10f).y, b.l(0.56f), b.l(0.80f), b.l(0.26f));
  // Fills the lower corners that the large radius rounded off, so only the top of the stone stays
  // curved. The grass is painted later over the foot.
  m.rect(b.p(0.22f, 0).x, b.p(0, 0.5f).y, b.l(0.56f), b.l(0.40f));
  ic.layer(m, kStone.slice(2, 6), lin(0.05f));
  Mask cross = ic.mask().rect(b.p(0.46f, 0).x, b.p(0, 0.24f).y, b.l(0.08f), b.l(0.34f));
  cross.rect(b.p(0.36f, 0).x, b.p(0, 0.32f).y, b.l(0.28f), b.l(0.08f));
  ic.flat(cross, kStone[1]);
  Mask grass = ic.mask().rect(b.p(0.10f, 0).x, b.p(0, 0.86f).y, b.l(0.80f), b.l(0.10f));
  ic.layer(grass, kGrass.slice(1, 4), lin());
}

// ---------------------------------------------------------------- materials

void log(Icon& ic, Box b, const Ramp& bark, const Ramp& core) {
  Pt a = b.p(0.18f, 0.70f), e = b.p(0.78f, 0.30f);
  ic.layer(ic.mask().capsule(a, e, b.l(0.20f)), bark, cylinderLight(a, e, b.l(0.20f)));
  Mask grain = ic.mask().stroke(mapped(b, {{0.30f, 0.58f}, {0.50f, 0.46f}, {0.64f, 0.36f}}), 0.5f);
  ic.flat(grain, bark[1]);
  Pt c = b.p(0.18f, 0.70f);
  Mask end = ic.mask().ellipse(c.x, c.y, b.l(0.17f), b.l(0.19f));
  // The cut face is centred on the capsule's lower left end and painted over it, which turns the
  // round end into a sawn one. The rings have to follow it.
  ic.layer(end, core, lin(0.1f));
  ic.flat(ic.mask().ring(c.x, c.y, b.l(0.06f), b.l(0.10f)), core[1]);
  // A small twig.
  ic.layer(cap(ic, b, {0.56f, 0.30f}, {0.62f, 0.12f}, 0.04f), bark, lin());
  leaf(ic, b.sub(0.54f, -0.02f, 0.30f), kGreen, -20);
}

void ingot(Icon& ic, Box b, const Ramp& metal) {
  Mask top = poly(ic, b, {{0.22f, 0.28f}, {0.78f, 0.28f}, {0.92f, 0.46f}, {0.08f, 0.46f}});
  Mask front = poly(ic, b, {{0.08f, 0.46f}, {0.92f, 0.46f}, {0.96f, 0.74f}, {0.04f, 0.74f}});
  Mask whole = top;
  whole.add(front);
  // The joined shape is painted first to get one dark line round the ingot. The two faces below
  // then use paint directly, since layer would by default draw a line between them.
  ic.layer(whole, metal, flatLight());
  paint(ic.canvas(), top, metal.slice(metal.size() - 3, metal.size() - 1), lin(0.1f), {.rim = false});
  // Top and front take different parts of the ramp, the three lightest against the middle. The
  // metal needs at least three entries, because slice(1, size - 2) is empty for two.
  paint(ic.canvas(), front, metal.slice(1, metal.size() - 2), verticalLight(0.0f, 0.9f), {.rim = false});
  Mask edge = ic.mask().rect(b.p(0.08f, 0).x, b.p(0, 0.46f).y, b.l(0.84f), 1);
  ic.flat(edge, metal.lightest());
  ic.flat(cap(ic, b, {0.30f, 0.36f}, {0.50f, 0.36f}, 0.02f), kWhite);
}

void clothBolt(Icon& ic, Box b, const Ramp& cloth) {
  Mask roll = ic.mask().roundRect(b.p(0.06f, 0).x, b.p(0, 0.30f).y, b.l(0.72f), b.l(0.44f), b.l(0.2f));
  // The axis lies on the roll's top edge and the radius is the roll's full height, 0.44, so the
  // distance from the axis grows steadily from top to bottom instead of from the middle outwards.
  ic.layer(roll, cloth, cylinderLight(b.p(0, 0.30f), b.p(1, 0.30f), b.l(0.44f), 0.0f, 1.2f));
  Mask end = ic.mask().ellipse(b.p(0.78f, 0.52f).x, b.p(0, 0.52f).y, b.l(0.12f), b.l(0.22f));
  ic.layer(end, cloth.slice(1, cloth.size() - 1), lin(0.1f));
  ic.flat(ic.mask().ellipse(b.p(0.78f, 0.52f).x, b.p(0, 0.52f).y, b.l(0.04f), b.l(0.08f)), cloth[0]);
  Mask tail = poly(ic, b, {{0.16f, 0.68f}, {0.56f, 0.68f}, {0.62f, 0.92f}, {0.10f, 0.92f}});
  ic.layer(tail, cloth, lin(0.0f, 0.8f));
  ic.flat(ic.mask().rect(b.p(0.30f, 0).x, b.p(0, 0.30f).y, b.l(0.08f), b.l(0.44f)), kGold[3]);
}

void ropeCoil(Icon& ic, Box b) {
  for (int i = 0; i < 3; ++i) {
    // The rings have inner radii 0.40, 0.28 and 0.16 and are 0.09 wide, which leaves 0.03 between
    // neighbours. The outermost reaches 1.03, slightly below the box.
    Mask m = ic.mask().ring(b.p(0.5f, 0.54f).x, b.p(0, 0.54f).y, b.l(0.40f - i * 0.12f), b.l(0.40f - i * 0.12f) + b.l(0.09f));
    ic.layer(m, kCloth.tinted(hex(0xd8b070), 0.6f), lin(0.05f));
  }
  ic.layer(cap(ic, b, {0.86f, 0.56f}, {0.96f, 0.90f}, 0.05f), kCloth.tinted(hex(0xd8b070), 0.6f), lin());
  Mask twist = ic.mask();
  for (int i = 0; i < 12; ++i) {
    float a = i * 30 * kPi / 180;
    // Radius 0.445 is the middle of the outer ring, 0.40 to 0.49, so the twelve single-pixel marks
    // lie on the rope.
    Pt p = b.p(0.5f + 0.445f * std::cos(a), 0.54f + 0.445f * std::sin(a));
    twist.put(int(p.x), int(p.y), true);
  }
  ic.flat(twist, kCloth[1]);
}

void cottonBoll(Icon& ic, Box b) {
  ic.layer(cap(ic, b, {0.5f, 0.62f}, {0.5f, 0.96f}, 0.04f), kWood, lin());
  Mask leaves = poly(ic, b, {{0.22f, 0.62f}, {0.5f, 0.78f}, {0.78f, 0.62f}, {0.66f, 0.86f}, {0.34f, 0.86f}});
  ic.layer(leaves, kGreen.slice(0, 4), lin());
  Mask puff = disk(ic, b, 0.34f, 0.42f, 0.20f);
  puff.add(disk(ic, b, 0.66f, 0.42f, 0.20f));
  puff.add(disk(ic, b, 0.50f, 0.26f, 0.20f));
  puff.add(disk(ic, b, 0.50f, 0.54f, 0.18f));
  // The four overlapping disks form one mask, so the puff has no inner lines. It is painted last
  // to cover the tops of the stem and leaves.
  ic.layer(puff, kCloth.slice(1, 4).tinted(hex(0xffffff), 0.0f), sphereLight(b.p(0.46f, 0.36f), b.l(0.42f), 0.2f));
}

void sheaf(Icon& ic, Box b) {
  for (int i = -2; i <= 2; ++i) {
    // The stalks are 0.12 apart at the top but 0.04 at the foot, which fans them out. The blue
    // band comes after all of them and, from 0.30 to 0.70, spans the bundle at its height.
    Pt top = b.p(0.5f + i * 0.12f, 0.08f), bot = b.p(0.5f + i * 0.04f, 0.92f);
    ic.layer(ic.mask().capsule(top, bot, b.l(0.035f)), kYellow.slice(1, 4), lin(), false);
    Mask head = ic.mask().ellipse(top.x, top.y + b.l(0.08f), b.l(0.05f), b.l(0.10f));
    ic.layer(head, kYellow.slice(2, 5), lin(0.1f));
  }
  ic.layer(ic.mask().rect(b.p(0.30f, 0).x, b.p(0, 0.52f).y, b.l(0.40f), b.l(0.10f)), kBlue.slice(1, 4), lin());
}

void rock(Icon& ic, Box b, const Ramp& r) {
  Mask m = poly(ic, b, {{0.10f, 0.70f}, {0.22f, 0.34f}, {0.46f, 0.20f}, {0.74f, 0.28f}, {0.92f, 0.56f}, {0.84f, 0.84f}, {0.24f, 0.88f}});
  ic.layer(m, r, lin(0.05f, 1.1f));
  Mask facet = poly(ic, b, {{0.46f, 0.20f}, {0.74f, 0.28f}, {0.60f, 0.50f}, {0.36f, 0.44f}});
  ic.flat(facet.intersect(m), r[r.size() - 1]);
  Mask sprout = cap(ic, b, {0.62f, 0.30f}, {0.66f, 0.14f}, 0.03f);
  ic.layer(sprout, kGreen, lin(), false);
  leaf(ic, b.sub(0.60f, 0.0f, 0.26f), kGreen, -30);
}

void leaf(Icon& ic, Box b, const Ramp& r, float degrees) {
  Pt c = b.p(0.5f, 0.5f);
  auto pts = rotated(mapped(b, {{0.04f, 0.5f}, {0.30f, 0.26f}, {0.70f, 0.24f}, {0.98f, 0.5f}, {0.70f, 0.76f}, {0.30f, 0.74f}}), c, degrees);
  ic.layer(ic.mask().polygon(pts), r, lin(0.05f));
  auto vein = rotated(mapped(b, {{0.12f, 0.5f}, {0.86f, 0.5f}}), c, degrees);
  // Small leaves skip the vein. As a detail in log the leaf's box is 0.30 of the icon's, so size
  // 32 gives 9.6 and no vein, while size 64 gives 19.2 and draws it.
  if (b.s >= 10) ic.flat(ic.mask().capsule(vein[0], vein[1], 0.5f), r[1]);
}

void flower(Icon& ic, Box b, const Ramp& petals) {
  for (int i = 0; i < 6; ++i) {
    auto pts = rotated(mapped(b, {{0.5f, 0.5f}, {0.40f, 0.22f}, {0.5f, 0.04f}, {0.60f, 0.22f}}), b.p(0.5f, 0.5f), i * 60.0f);
    // Each petal gets its own dark line over the one before, so the overlap goes round in painting
    // order. All six start at the centre, where the yellow disk later hides the crowded lines.
    ic.layer(ic.mask().polygon(pts), petals, lin(0.1f));
  }
  ic.layer(disk(ic, b, 0.5f, 0.5f, 0.12f), kYellow, sphereLight(b.p(0.48f, 0.48f), b.l(0.13f)));
}

void shell(Icon& ic, Box b) {
  Mask m = poly(ic, b, {{0.5f, 0.92f}, {0.08f, 0.46f}, {0.20f, 0.20f}, {0.5f, 0.08f}, {0.80f, 0.20f}, {0.92f, 0.46f}});
  ic.layer(m, kBone.tinted(hex(0xf0c0b0), 0.5f), lin(0.05f));
  // The ribs fan out from one point near the hinge. Their upper ends drop by 0.06 per step from
  // the middle, to 0.16, 0.22 and 0.28, following the shell's curved edge.
  for (int i = -2; i <= 2; ++i) ic.flat(ic.mask().capsule(b.p(0.5f, 0.88f), b.p(0.5f + i * 0.17f, 0.16f + std::abs(i) * 0.06f), 0.5f), kBone[1]);
}

}  // namespace kv::artgen::motif
