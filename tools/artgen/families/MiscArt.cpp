// Small pictures of single screens: the equip window's marks ("image/mini/"), the rating stars,
// the avatar backings and the unknown face ("image/unitsFaces/_bg.png", "_bg2.png",
// "_empty.png"), the hero sheet's empty-slot pictures and the shop tiles ("image/arts/"), and
// the cloud-save and controller-button pictures under "gfx/", and the archers' arrows.
#include <string>

#include "families/Families.h"
#include "lib/Font.h"
#include "lib/Motifs.h"

namespace kv::artgen {

namespace {

using namespace motif;

template <class F>
Canvas icon(int size, Box b, F draw, int scale = 1, bool shadow = true) {
  Icon ic(size, size);
  draw(ic, b);
  return ic.finish(true, shadow).scaledUp(scale);
}

void makeMarks(Writer& w) {
  using namespace pal;
  const Box b{2, 2, 20};
  // On the avatar of the item worn now.
  w.png("image/mini/hand.png", icon(24, b, [](Icon& ic, Box bb) { gauntlet(ic, bb); }));
  // A favourite weapon of the hero.
  w.png("image/mini/love.png", icon(24, b, [](Icon& ic, Box bb) { heart(ic, bb, kPink); }));
  // A weapon the hero fights badly with.
  w.png("image/mini/pain.png", icon(24, b, [](Icon& ic, Box bb) {
          heart(ic, bb, kRed);
          crack(ic, bb);
        }));
  // A second-hand item that clashes with one already worn.
  w.png("image/mini/secondhand.png", icon(24, b, [](Icon& ic, Box bb) {
          roundShield(ic, bb.sub(0.0f, 0.0f, 0.8f));
          Mask x = ic.mask().capsule(bb.p(0.56f, 0.56f), bb.p(0.96f, 0.96f), bb.l(0.09f));
          x.capsule(bb.p(0.96f, 0.56f), bb.p(0.56f, 0.96f), bb.l(0.09f));
          ic.layer(x, kRed.slice(2, 5), linearLight(0.1f));
        }));
  // The super quest's row.
  w.png("image/mini/reward.png", icon(24, b, [](Icon& ic, Box bb) { crown(ic, bb); }));
}

void makeStars(Writer& w) {
  using namespace pal;
  w.png("image/rate_star.png", icon(28, Box{1, 1, 26}, [](Icon& ic, Box bb) { star(ic, bb, kYellow); }, 2));
  w.png("image/rate_star_.png", icon(28, Box{1, 1, 26}, [](Icon& ic, Box bb) { star(ic, bb, kStone.slice(1, 5)); }, 2));
}

void makeAvatarBackings(Writer& w) {
  using namespace pal;
  // Hero portraits stand on a dark stone niche.
  {
    Icon ic(48, 48);
    Mask m = ic.mask().roundRect(0, 0, 48, 48, 4);
    ic.layer(m, Ramp{hex(0x1a1720), hex(0x221e29), hex(0x2b2634), hex(0x352f40), hex(0x403848)}, sphereLight({24, 16}, 40, -0.05f), false,
             {.rim = true, .dither = true});
    Mask arch = ic.mask().roundRect(6, 4, 36, 44, 16);
    ic.layer(arch, Ramp{hex(0x2a2533), hex(0x332d3e), hex(0x3e3749), hex(0x4a4256)}, sphereLight({24, 18}, 34, -0.05f), false,
             {.rim = false, .dither = true});
    w.png("image/unitsFaces/_bg.png", ic.finish(false, false));
  }
  // Item pictures stand on a light, neutral plate: the game tints it with the item's quality.
  {
    Icon ic(48, 48);
    Mask m = ic.mask().roundRect(0, 0, 48, 48, 4);
    ic.layer(m, Ramp{hex(0x9a9a9a), hex(0xb4b4b4), hex(0xcccccc), hex(0xe2e2e2), hex(0xf2f2f2)}, linearLight(0.0f, 1.0f), false,
             {.rim = true});
    Mask in = ic.mask().roundRect(3, 3, 42, 42, 3);
    ic.layer(in, Ramp{hex(0x747474), hex(0x7e7e7e), hex(0x888888), hex(0x929292), hex(0x9c9c9c)}, sphereLight({24, 18}, 40, 0.0f), false,
             {.rim = false});
    w.png("image/unitsFaces/_bg2.png", ic.finish(false, false));
  }
  // A face not yet known: a hooded shadow with a question mark.
  {
    Icon ic(40, 40);
    Mask hood = ic.mask().ellipse(20, 18, 13, 14);
    hood.rect(7, 18, 26, 22);
    hood.polygon({{2, 40}, {8, 26}, {32, 26}, {38, 40}});
    ic.layer(hood, Ramp{hex(0x15121a), hex(0x221d29), hex(0x2e2838), hex(0x3a3346)}, sphereLight({17, 14}, 24), false);
    Mask face = ic.mask().ellipse(20, 22, 8, 9);
    ic.flat(face, hex(0x0a090c));
    Mask q = ic.mask();
    fontText(q, "?", 18, 18, 1);
    ic.flat(q, kGold[3]);
    w.png("image/unitsFaces/_empty.png", ic.finish(true, false));
  }
}

// Pictures of empty equipment slots, shown inverted and half transparent: dark shapes here.
void makeSlots(Writer& w) {
  using namespace pal;
  const Ramp dark{hex(0x202020), hex(0x282828), hex(0x303030), hex(0x383838)};
  auto slot = [&](auto draw) {
    Icon ic(48, 48);
    draw(ic, Box{6, 6, 36});
    // One flat tone: the game inverts the picture, so shading would read back to front.
    Canvas c = ic.canvas().silhouette(hex(0x303030));
    return c;
  };
  w.png("image/arts/_slot1.png", slot([&](Icon& ic, Box b) { sword(ic, b); }));
  w.png("image/arts/_slot2.png", slot([&](Icon& ic, Box b) { shield(ic, b, dark, dark, false); }));
  w.png("image/arts/_slot3.png", slot([&](Icon& ic, Box b) { helmet(ic, b); }));
  w.png("image/arts/_slot4.png", slot([&](Icon& ic, Box b) { boot(ic, b, false); }));
  w.png("image/arts/_slot5.png", slot([&](Icon& ic, Box b) {
          ic.layer(ic.mask().ring(b.p(0.5f, 0.6f).x, b.p(0, 0.6f).y, b.l(0.2f), b.l(0.32f)), dark, flatLight());
          gem(ic, b.sub(0.32f, 0.02f, 0.36f), dark);
        }));
  w.png("image/arts/_slot6.png", slot([&](Icon& ic, Box b) {
          ic.layer(ic.mask().ring(b.p(0.5f, 0.3f).x, b.p(0, 0.3f).y, b.l(0.26f), b.l(0.32f)), dark, flatLight());
          gem(ic, b.sub(0.3f, 0.5f, 0.4f), dark);
        }));
  // Shop tiles: sell everything listed, and give the listed items back.
  w.png("image/arts/all.png", icon(48, Box{4, 4, 40}, [](Icon& ic, Box b) {
          coinBag(ic, b.sub(0.0f, 0.06f, 0.9f));
          arrow(ic, b.sub(0.4f, 0.0f, 0.6f), -45, kGold);
        }));
  w.png("image/arts/restore.png", icon(48, Box{4, 4, 40}, [](Icon& ic, Box b) {
          chest(ic, b.sub(0.2f, 0.3f, 0.8f));
          Mask m = ic.mask().polygon({b.p(0.0f, 0.24f), b.p(0.26f, 0.02f), b.p(0.26f, 0.14f), b.p(0.60f, 0.14f), b.p(0.60f, 0.34f),
                                      b.p(0.26f, 0.34f), b.p(0.26f, 0.46f)});
          ic.layer(m, kGreen, linearLight(0.05f));
        }));
}

void makeGfx(Writer& w) {
  using namespace pal;
  auto cloud = [](Icon& ic, Box b) {
    Mask m = ic.mask().disk(b.p(0.32f, 0.58f).x, b.p(0, 0.58f).y, b.l(0.2f));
    m.disk(b.p(0.52f, 0.44f).x, b.p(0, 0.44f).y, b.l(0.26f));
    m.disk(b.p(0.74f, 0.58f).x, b.p(0, 0.58f).y, b.l(0.2f));
    m.roundRect(b.p(0.12f, 0).x, b.p(0, 0.56f).y, b.l(0.8f), b.l(0.22f), b.l(0.1f));
    ic.layer(m, kIce.slice(2, 5), sphereLight(b.p(0.45f, 0.4f), b.l(0.6f), 0.1f));
  };
  // Shown at a fifth of the scale: 32 dots of 5 x 5 pixels.
  w.png("gfx/cloud.png", icon(32, Box{2, 2, 28}, [&](Icon& ic, Box b) {
          cloud(ic, b);
          ic.layer(ic.mask().stroke({b.p(0.34f, 0.58f), b.p(0.46f, 0.70f), b.p(0.68f, 0.44f)}, b.l(0.06f)), kGreen.slice(2, 5), linearLight(0.1f));
        }, 5));
  w.png("gfx/cloud_off.png", icon(32, Box{2, 2, 28}, [&](Icon& ic, Box b) {
          Icon grey(ic.w(), ic.h());
          cloud(grey, b);
          Canvas g = grey.canvas();
          g.multiply(hex(0x8a8a8a));
          ic.canvas().draw(g, 0, 0);
          Mask slash = ic.mask().capsule(b.p(0.14f, 0.14f), b.p(0.86f, 0.86f), b.l(0.06f));
          ic.layer(slash, kRed.slice(2, 5), linearLight(0.1f));
        }, 5));
  // Controller buttons, shown at half scale.
  auto padButton = [](const Ramp& r, const std::string& letterText) {
    return icon(24, Box{1, 1, 22}, [&](Icon& ic, Box b) {
      ic.layer(ic.mask().disk(12, 12, 10.5f), r, sphereLight({10, 9}, 12, 0.0f));
      letter(ic, b, letterText, pal::kSilver.slice(3, 5), 1);
    }, 2);
  };
  w.png("gfx/console/xbox/green.png", padButton(kGreen.slice(1, 5), "A"));
  w.png("gfx/console/xbox/red.png", padButton(kRed.slice(1, 5), "B"));
}

// Arrows that archers shoot, pointing right (the battle turns them towards the target).
void makeBullets(Writer& w) {
  using namespace pal;
  auto bullet = [](const Ramp& fletch) {
    Icon ic(22, 9);
    ic.layer(ic.mask().rect(4, 4, 13, 1), kWood, flatLight(0.2f), false);
    ic.layer(ic.mask().polygon({{16, 2}, {21, 4.5f}, {16, 7}}), kSteel, linearLight(0.1f), false);
    ic.layer(ic.mask().polygon({{1, 2}, {6, 4}, {6, 5}, {1, 7}, {3, 4.5f}}), fletch, linearLight(0.1f), false);
    return ic.finish(true, false);
  };
  w.png("image/bullets/arrow_1.png", bullet(kRed.slice(2, 5)));
  w.png("image/bullets/arrow_2.png", bullet(kGreen.slice(2, 5)));
}

}  // namespace

void makeMisc(Writer& w) {
  makeBullets(w);
  makeMarks(w);
  makeStars(w);
  makeAvatarBackings(w);
  makeSlots(w);
  makeGfx(w);
}

}  // namespace kv::artgen
