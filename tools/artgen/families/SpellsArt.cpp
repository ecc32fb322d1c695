// Spell icons "image/spells/<id>.png": a rune tile in the spell's colour with its sign. Drawn at
// 22 x 22 and tripled to 66 x 66: the hero sheet shows them at two thirds, two pixels a dot.
#include <functional>
#include <string>
#include <vector>

#include "families/Families.h"
#include "lib/Motifs.h"

namespace kv::artgen {

namespace {

using namespace motif;
using Draw = std::function<void(Icon&, Box)>;

Canvas make(const Ramp& tile, const Draw& d) {
  Icon ic(22, 22);
  Mask plate = ic.mask().roundRect(1, 1, 20, 20, 3);
  ic.layer(plate, pal::kGold.slice(1, 4), linearLight(0.05f));
  ic.layer(plate.shrunk(1), tile, sphereLight({9, 8}, 14, -0.1f), true);
  d(ic, Box{3, 3, 16});
  return ic.finish(true, false).scaledUp(3);
}

}  // namespace

void makeSpells(Writer& w) {
  using namespace pal;
  w.png("image/spells/heal.png", make(kGreen.slice(0, 3), [](Icon& ic, Box b) { plus(ic, b.sub(0.1f, 0.1f, 0.8f), kGreen.slice(2, 5)); }));
  w.png("image/spells/sheal.png", make(kGreen.slice(0, 3), [](Icon& ic, Box b) {
          heart(ic, b, kRed);
          plus(ic, b.sub(0.5f, 0.5f, 0.5f), kYellow.slice(2, 5));
        }));
  w.png("image/spells/burn.png", make(kRed.slice(0, 3), [](Icon& ic, Box b) { flame(ic, b); }));
  w.png("image/spells/meteor.png", make(kViolet.slice(0, 3), [](Icon& ic, Box b) { meteor(ic, b); }));
  w.png("image/spells/protect.png", make(kBlue.slice(0, 3), [](Icon& ic, Box b) { shield(ic, b, kBlue, kSilver, false); }));
  w.png("image/spells/_noico.png", make(kStone.slice(1, 4), [](Icon& ic, Box b) { letter(ic, b, "?", kSilver, 2); }));
}

}  // namespace kv::artgen
