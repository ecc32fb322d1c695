// Building icons "image/buildingsIco/<tag>.png" for the bottom menu, the shortcuts window and the
// barrack's row buttons, each with an "open" variant "<tag>_.png" (lit from behind) that the
// bottom menu shows while the building's window is open; also the lock icons, the zone pictures
// and the pictures of the quests window's unlock tasks. 36 x 36.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "families/Families.h"
#include "lib/Motifs.h"

namespace kv::artgen {

namespace {

using namespace motif;
using Draw = std::function<void(Icon&, Box)>;

// Paints the icons for buildings, locks, zones and unlock tasks from two tables of tag and drawer.
// Each entry goes through make, which gives the drawer a fresh Icon and finishes the result.
// Entries of the first table are written twice, once plain and once through lit, which puts a glow
// behind the finished picture; entries of the second table are written plain only. The tag becomes
// the file name, so changing it changes the path.
constexpr int kSize = 36;

// The drawer gets a 30-pixel box with a margin of three pixels on each side of the 36-pixel icon.
Canvas make(const Draw& d) {
  Icon ic(kSize, kSize);
  d(ic, Box{3, 3, 30});
  return ic.finish();
}

// The open look: a warm glow behind the icon.
Canvas lit(const Canvas& icon) {
  // The glow goes onto an empty canvas first and the icon is drawn over it at the end, so the
  // input stays unchanged.
  Canvas out(icon.w(), icon.h());
  float c = icon.w() / 2.0f;
  for (int y = 0; y < out.h(); ++y)
    for (int x = 0; x < out.w(); ++x) {
      // Measures from the middle of the pixel and scales by half the width, so 1 is the circle
      // that touches the edges. The corners lie beyond it and stay empty.
      float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
      if (d >= 1) continue;
      // Rounds the glow down to quarters, which gives visible rings. At d = 0.3 the value 0.7
      // becomes 0.5, and the alpha is 90 + 82.5. Beyond d = 0.75 it becomes 0 and nothing is
      // painted, so on a 36-pixel icon the glow ends 13.5 pixels from the centre.
      float q = std::floor((1 - d) * 4) / 4;
      if (q > 0) out.set(x, y, withAlpha(lerp(hex(0xf0a030), hex(0xfff4b0), q), clampByte(90 + q * 165)));
    }
  out.draw(icon, 0, 0);
  return out;
}

}  // namespace

void makeBuildings(Writer& w) {
  using namespace pal;
  const std::vector<std::pair<std::string, Draw>> buildings = {
      {"barrack", [](Icon& ic, Box b) {
         tent(ic, b.sub(0.0f, 0.1f, 0.9f));
         sword(ic, b.sub(0.46f, 0.0f, 0.54f));
       }},
      {"tavern", [](Icon& ic, Box b) { mug(ic, b); }},
      {"castle", [](Icon& ic, Box b) { castle(ic, b); }},
      {"quests", [](Icon& ic, Box b) { crossedSwords(ic, b); }},
      {"outland", [](Icon& ic, Box b) { portal(ic, b); }},
      {"arena", [](Icon& ic, Box b) { colosseum(ic, b); }},
      {"slaves", [](Icon& ic, Box b) { shackles(ic, b); }},
      {"crafters", [](Icon& ic, Box b) {
         anvil(ic, b.sub(0.0f, 0.12f, 0.9f));
         hammer(ic, b.sub(0.38f, 0.0f, 0.62f));
       }},
      {"workshop", [](Icon& ic, Box b) {
         gear(ic, b.sub(0.0f, 0.14f, 0.74f), kCopper);
         hammer(ic, b.sub(0.34f, 0.0f, 0.66f));
       }},
      {"goals", [](Icon& ic, Box b) {
         scroll(ic, b.sub(0.0f, 0.0f, 0.9f));
         star(ic, b.sub(0.5f, 0.48f, 0.5f), kGold);
       }},
      {"inventory", [](Icon& ic, Box b) { chest(ic, b); }},
      {"prestige", [](Icon& ic, Box b) { crown(ic, b); }},
      {"altar", [](Icon& ic, Box b) { altarStone(ic, b); }},
      {"guild", [](Icon& ic, Box b) { banner(ic, b, kViolet); }},
      {"shortcuts", [](Icon& ic, Box b) {
         for (int i = 0; i < 4; ++i) {
           // The remainder gives the column and the integer division the row: i = 2 is column 0,
           // row 1, at 0.06 and 0.52. With a side of 0.42 and a step of 0.46 the tiles keep a gap
           // of 0.04.
           Box s = b.sub(0.06f + (i % 2) * 0.46f, 0.06f + (i / 2) * 0.46f, 0.42f);
           Mask m = ic.mask().roundRect(s.x, s.y, s.s, s.s, 2);
           ic.layer(m, i == 0 ? kGold.slice(1, 5) : kIron.slice(2, 6), linearLight(0.05f));
         }
       }},
      {"options", [](Icon& ic, Box b) { gear(ic, b, kIron); }},
  };
  for (const auto& [tag, d] : buildings) {
    // Drawn once and used for both files, so the icon does not shift when the open variant
    // replaces it.
    Canvas c = make(d);
    w.png("image/buildingsIco/" + tag + ".png", c);
    w.png("image/buildingsIco/" + tag + "_.png", lit(c));
  }
  const std::vector<std::pair<std::string, Draw>> others = {
      {"lock", [](Icon& ic, Box b) { lock(ic, b.sub(0.1f, 0.05f, 0.8f), kIron.slice(1, 6)); }},
      {"lock2", [](Icon& ic, Box b) { lock(ic, b.sub(0.1f, 0.05f, 0.8f), kGold); }},
      {"item_410", [](Icon& ic, Box b) { flask(ic, b, kRed); }},
      {"explore", [](Icon& ic, Box b) {
         mapScroll(ic, b);
         compass(ic, b.sub(0.5f, 0.5f, 0.5f));
       }},
      {"gift", [](Icon& ic, Box b) { gift(ic, b); }},
      {"mine", [](Icon& ic, Box b) {
         rock(ic, b.sub(0.0f, 0.2f, 0.8f), kStone.slice(1, 6));
         pickaxe(ic, b.sub(0.3f, 0.0f, 0.7f));
       }},
      {"elf_dead", [](Icon& ic, Box b) {
         tombstone(ic, b);
         leaf(ic, b.sub(0.54f, 0.52f, 0.4f), kGreen, -40);
       }},
      {"halloween", [](Icon& ic, Box b) { pumpkin(ic, b); }},
      {"northpole", [](Icon& ic, Box b) { pineTree(ic, b, true); }},
  };
  for (const auto& [tag, d] : others) w.png("image/buildingsIco/" + tag + ".png", make(d));
}

}  // namespace kv::artgen
