// Faces and figures of every unit, cut from the same frames as its battle sheet, so a hero looks
// the same in the barrack, the tavern and the fight: "image/unitsFaces/<id>.png" (48 x 48, the
// head and shoulders), "image/unitsIco/<id>.png" (48 x 64, the whole figure), and the tomb.
#include <algorithm>
#include <cmath>

#include "battles/rules/ArtDescriptors.h"
#include "families/Families.h"
#include "families/UnitsSheet.h"
#include "families/UnitsSkins.h"
#include "lib/Shape.h"

namespace kv::artgen {

namespace {

// Scales a part of a picture to fit w x h (whole pixels up, area average down) and centres it.
Canvas fit(const Canvas& src, OpaqueBox part, int w, int h, bool bottom) {
  Canvas crop = src.cropped(part.l, part.t, part.r - part.l, part.b - part.t);
  float k = std::min(float(w) / crop.w(), float(h) / crop.h());
  Canvas scaled;
  if (k >= 1) {
    int ki = std::max(1, int(k));
    scaled = crop.scaledUp(ki);
  } else {
    scaled = resample({crop, 0, 0}, k, k).pic;
  }
  Canvas out(w, h);
  out.draw(scaled, (w - scaled.w()) / 2, bottom ? h - scaled.h() : (h - scaled.h()) / 2);
  return out;
}

bool upright(const Skin& s) {
  if (s.kind != SkinKind::Flare) return false;
  const std::string& a = s.layers.front().anim;
  for (const char* k : {"avatar/", "goblin", "skeleton", "zombie", "minotaur"})
    if (a.find(k) != std::string::npos) return true;
  return false;
}

Posed frontFrame(const Skin& skin, const std::string& action, bool bodyOnly) {
  // The figure turned towards the viewer ("s", down and left) so the face shows, at the size
  // it was painted: faces are shown larger than the battle figure.
  Skin s = skin;
  if (s.kind == SkinKind::Flare) s.scale = std::max(1.0f, s.scale);
  // a face without the weapon held over it
  if (bodyOnly)
    s.layers.erase(std::remove_if(s.layers.begin(), s.layers.end(), [](const Layer& l) { return l.slot == "main" || l.slot == "off"; }),
                   s.layers.end());
  auto frames = skinFrames(s, action, s.kind == SkinKind::Flare ? 7 : 0);
  Posed p = frames.empty() ? Posed{Canvas(1, 1), 0, 0} : frames.front();
  tintPosed(p, s.tint);
  return p;
}

void tomb(Writer& w) {
  Canvas c(48, 48);
  Mask stone(48, 48);
  stone.roundRect(13, 9, 22, 34, 9);
  stone.rect(13, 20, 22, 23);
  Mask ground(48, 48);
  ground.ellipse(24, 43, 18, 4);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      if (ground.at(x, y)) c.set(x, y, (x + y) % 4 ? hex(0x4a5a30) : hex(0x3a4a24));
      if (stone.at(x, y)) c.set(x, y, x < 18 ? hex(0xa0a0a8) : (x > 30 ? hex(0x606068) : hex(0x84848c)));
    }
  // a carved cross
  for (int y = 15; y < 31; ++y) c.set(24, y, hex(0x44444c)), c.set(25, y, hex(0x44444c));
  for (int x = 19; x < 31; ++x) c.set(x, 20, hex(0x44444c)), c.set(x, 21, hex(0x44444c));
  c.outline(hex(0x1a1a20));
  w.png("image/unitsFaces/_tomb.png", c);
}

}  // namespace

void makeFaces(Writer& w) {
  for (const auto& s : unitSkins()) {
    const bool head_ = upright(s);
    Posed p = frontFrame(s, s.id == "tornado" ? "go" : "idle", head_);
    OpaqueBox all = opaqueBox(p.pic);
    // Head and shoulders of an upright figure: a square from its top, centred on the head;
    // a creature wider than tall shows whole.
    int figH = all.b - all.t;
    OpaqueBox head = all;
    if (head_) {
      int side = std::max(12, int(figH * 0.45f));
      long sum = 0, count = 0;
      for (int y = all.t; y < all.t + side / 2; ++y)
        for (int x = all.l; x < all.r; ++x)
          if (p.pic.get(x, y).a) sum += x, ++count;
      int cx = count ? int(sum / count) : (all.l + all.r) / 2;
      head = {std::max(0, cx - side / 2), std::max(0, all.t - 1), std::min(p.pic.w(), cx + side / 2), std::min(p.pic.h(), all.t - 1 + side)};
    }
    Canvas face = fit(p.pic, head, 44, 44, false);
    Canvas f48(48, 48);
    f48.draw(face, 2, 2);
    f48.outline(hex(0x141018));
    w.png("image/unitsFaces/" + s.id + ".png", f48);
    // the figure with its weapon
    Posed whole = head_ ? frontFrame(s, s.id == "tornado" ? "go" : "idle", false) : p;
    Canvas fig = fit(whole.pic, opaqueBox(whole.pic), 46, 62, true);
    Canvas i48(48, 64);
    i48.draw(fig, 1, 1);
    i48.outline(hex(0x141018));
    w.png("image/unitsIco/" + s.id + ".png", i48);
  }
  // the grid actors: their idle frame
  for (const auto& g : gridActors()) {
    Canvas cell = gridCell(g, "idle", 0);
    OpaqueBox b = opaqueBox(cell);
    Canvas face = fit(cell, b, 44, 44, false);
    Canvas f48(48, 48);
    f48.draw(face, 2, 2);
    f48.outline(hex(0x141018));
    w.png("image/unitsFaces/" + g.id + ".png", f48);
    Canvas i48(48, 64);
    i48.draw(fit(cell, b, 46, 62, true), 1, 1);
    i48.outline(hex(0x141018));
    w.png("image/unitsIco/" + g.id + ".png", i48);
  }
  tomb(w);
}

}  // namespace kv::artgen
