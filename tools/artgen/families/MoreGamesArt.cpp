// The more-games package's pictures "moreZerizuDoriv/image/": the loading icon, the top and
// bottom strips, the tile highlight, the makers' logo, the "new" badge, the fallback game icon and
// the back and get-it buttons.
#include <cmath>
#include <string>

#include "families/Families.h"
#include "lib/Font.h"
#include "lib/Motifs.h"

namespace kv::artgen {

namespace {

using namespace motif;
const std::string kDir = "moreZerizuDoriv/image/";

Canvas strip(int w, int h, bool top) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y) {
    float t = float(y) / float(h - 1);
    Rgba a = hex(0x2a2232), b = hex(0x16121c);
    Rgba col = lerp(top ? b : a, top ? a : b, t);
    c.hline(0, w - 1, y, col);
  }
  // A gold seam on the edge that faces the screen's middle.
  c.hline(0, w - 1, top ? h - 2 : 1, pal::kGold[2]);
  c.hline(0, w - 1, top ? h - 1 : 0, pal::kGold[4]);
  for (int x = 3; x < w; x += 8) c.set(x, top ? h - 4 : 3, pal::kGold[1]);
  return c;
}

Canvas plateButton(int w, int h, const Ramp& r) {
  Icon ic(w, h);
  Mask m = ic.mask().roundRect(1, 1, float(w - 2), float(h - 2), 3);
  ic.layer(m, r, linearLight(0.05f, 1.1f), false, {.rim = true});
  return ic.finish(true, false);
}

}  // namespace

void makeMoreGames(Writer& w) {
  using namespace pal;
  // A ring of eight dots that brighten around it; the screen turns the whole picture.
  {
    Canvas c(32, 32);
    for (int i = 0; i < 8; ++i) {
      float a = float(i) * 3.14159265f / 4;
      float x = 16 + 10 * std::cos(a), y = 16 + 10 * std::sin(a);
      Rgba col = lerp(kIron[2], kGold[5], float(i) / 7);
      c.disk(x, y, 1.6f + 0.25f * float(i) / 2, col);
    }
    w.png(kDir + "icoLoading.png", c.scaledUp(2));
  }
  w.png(kDir + "bgBorderUp.png", strip(64, 20, true).scaledUp(2));
  w.png(kDir + "bgBorder.png", strip(64, 75, false).scaledUp(2));
  {
    Icon ic(50, 50);
    Mask ring = ic.mask().roundRect(1, 1, 48, 48, 5);
    ring.cut(ic.mask().roundRect(4, 4, 42, 42, 3));
    ic.layer(ring, kGold, linearLight(0.1f, 1.1f), false, {.rim = true});
    w.png(kDir + "bgSelectGames.png", ic.finish(true, false).scaledUp(2));
  }
  {
    // The makers' mark: a little crowned tower and the name in gold.
    Canvas c(96, 32);
    Icon ic(32, 32);
    tower(ic, Box{4, 4, 24}, kStone, kRed);
    c.draw(ic.finish(true, true), 0, 0);
    Icon t(64, 32);
    Mask letters = t.mask();
    fontText(letters, "ZERIZU", 2, 6);
    fontText(letters, "DORIV", 6, 18);
    t.layer(letters, kGold.slice(2, 6), linearLight(0.1f), false);
    c.draw(t.finish(true, true), 30, 0);
    w.png(kDir + "logoZerizudoriv.png", c.scaledUp(2));
  }
  {
    Icon ic(36, 18);
    Mask m = ic.mask().roundRect(1, 1, 34, 16, 4);
    ic.layer(m, kRed, linearLight(0.05f), false, {.rim = true});
    Mask t = ic.mask();
    fontText(t, "NEW", 18 - fontTextWidth("NEW") / 2, 5);
    ic.layer(t, kParchment.slice(3, 5), flatLight(0.3f), false);
    w.png(kDir + "new.png", ic.finish(true, true).scaledUp(2));
  }
  {
    // A game with no picture of its own: a boxed game under a question mark.
    Icon ic(50, 50);
    Mask box = ic.mask().roundRect(3, 3, 44, 44, 6);
    ic.layer(box, Ramp{hex(0x1c1822), hex(0x262030), hex(0x322a3e), hex(0x3e344c), hex(0x4a3e5a)}, sphereLight({18, 14}, 40), false, {.rim = true});
    letter(ic, Box{10, 8, 30}, "?", kSilver, 3);
    w.png(kDir + "ostrel_100x100.png", ic.finish(true, false).scaledUp(2));
  }
  w.png(kDir + "btnBack.png", plateButton(32, 14, kBlue).scaledUp(2));
  w.png(kDir + "btnGetIt.png", plateButton(42, 16, kGreen).scaledUp(2));
}

}  // namespace kv::artgen
