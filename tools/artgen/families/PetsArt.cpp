// Faces of the outland pets that the creature art has no picture for
// ("image/unitsFaces/<pet>.png"): drawn at 24 x 24 on a light disc and doubled to 48 x 48, the
// size of the other faces.
#include "families/Families.h"
#include "lib/Motifs.h"

namespace kv::artgen {

namespace {

using namespace pal;

const Ramp kSnow{hex(0x6c7c94), hex(0x9cb0c8), hex(0xc8d8e8), hex(0xe8f2fa), hex(0xffffff)};
const Ramp kCarrot = kFire.slice(2, 5);
const Ramp kFur = kWood.slice(1, 5);

Light ball(float x, float y, float r) { return sphereLight({x, y}, r, 0.05f); }

void eyes(Icon& ic, float y, float x0 = 9.5f, float x1 = 13.5f, float s = 1.5f) {
  ic.flat(ic.mask().rect(x0, y, s, s).rect(x1, y, s, s), kInk);
}

Canvas face(void (*draw)(Icon&)) {
  Icon ic(24, 24);
  draw(ic);
  return ic.finish(true, true).scaledUp(2);
}

void spider(Icon& ic) {
  Mask legs = ic.mask();
  for (int i = 0; i < 4; ++i) {
    const float y = 9.0f + i * 3.0f;
    legs.stroke({{11, 12}, {4, y - 3}, {2, y + 3}}, 0.7f).stroke({{13, 12}, {20, y - 3}, {22, y + 3}}, 0.7f);
  }
  ic.layer(legs, kBone.slice(1, 4), flatLight());
  ic.layer(ic.mask().ellipse(12, 15, 5.5f, 5), kBone, ball(11, 13, 7));
  ic.layer(ic.mask().disk(12, 8.5f, 4), kBone, ball(11, 7, 5));
  ic.flat(ic.mask().disk(10.5f, 8.5f, 1.1f).disk(13.5f, 8.5f, 1.1f), hex(0xd03020));
  Mask ribs = ic.mask();
  for (int i = 0; i < 3; ++i) ribs.rect(8.5f, 13.0f + i * 2.0f, 7, 0.8f);
  ic.flat(ribs, kBone[1]);
}

void reindeer(Icon& ic) {
  Mask antlers = ic.mask()
                     .stroke({{9, 8}, {6, 3}, {3, 2}}, 0.8f)
                     .stroke({{6, 5}, {4, 6}}, 0.7f)
                     .stroke({{15, 8}, {18, 3}, {21, 2}}, 0.8f)
                     .stroke({{18, 5}, {20, 6}}, 0.7f);
  ic.layer(antlers, kWood.slice(2, 6), flatLight());
  ic.layer(ic.mask().ellipse(6.5f, 10, 2.5f, 1.3f).ellipse(17.5f, 10, 2.5f, 1.3f), kFur, flatLight());
  Mask head = ic.mask().ellipse(12, 12, 5, 5).ellipse(12, 17, 4, 4);
  ic.layer(head, kFur, ball(11, 11, 8));
  ic.layer(ic.mask().ellipse(12, 18, 2.5f, 2), kCloth.slice(2, 5), flatLight(0.1f));
  ic.layer(ic.mask().disk(12, 20, 1.8f), kRed.slice(3, 6), ball(11.5f, 19.5f, 2));
  eyes(ic, 11);
}

void seal(Icon& ic) {
  ic.layer(ic.mask().ellipse(12, 17, 9, 5), kIce.slice(0, 4), ball(10, 15, 9));
  ic.layer(ic.mask().ellipse(12, 11, 6.5f, 6), kSnow.slice(0, 4), ball(11, 9, 8));
  ic.layer(ic.mask().ellipse(12, 14, 3.5f, 2.2f), kSnow.slice(2, 5), flatLight(0.1f));
  ic.flat(ic.mask().ellipse(12, 12.5f, 1.3f, 0.9f), kInk);
  ic.flat(ic.mask().disk(9.5f, 10, 1.2f).disk(14.5f, 10, 1.2f), kInk);
  ic.flat(ic.mask().rect(9, 9.3f, 0.6f, 0.6f).rect(14, 9.3f, 0.6f, 0.6f), kWhite);
  ic.layer(ic.mask().ellipse(5, 19, 3, 1.5f).ellipse(19, 19, 3, 1.5f), kIce.slice(0, 3), flatLight());
}

void snowman(Icon& ic) {
  ic.layer(ic.mask().disk(12, 17, 6), kSnow, ball(10, 15, 8));
  ic.layer(ic.mask().disk(12, 9, 4.5f), kSnow, ball(10.5f, 7.5f, 6));
  ic.layer(ic.mask().rect(8.5f, 2, 7, 3).rect(6.5f, 4.5f, 11, 1.5f), Ramp{hex(0x18161e), hex(0x2a2632), hex(0x3c3644)}, flatLight());
  ic.layer(ic.mask().rect(8.5f, 3.8f, 7, 0.9f), kRed.slice(2, 5), flatLight());
  ic.layer(ic.mask().polygon({{12, 9.5f}, {16.5f, 10.5f}, {12, 11.2f}}), kCarrot, flatLight());
  eyes(ic, 7.5f, 10, 13, 1.2f);
  ic.layer(ic.mask().rect(7.5f, 12.5f, 9, 1.6f).rect(14, 12.5f, 1.8f, 5), kRed.slice(2, 5), linearLight());
  ic.flat(ic.mask().disk(12, 16, 0.8f).disk(12, 19, 0.8f), kInk);
}

void gull(Icon& ic) {
  ic.layer(ic.mask().ellipse(12, 16, 6, 6), kSnow.slice(1, 5), ball(10, 14, 8));
  ic.layer(ic.mask().polygon({{4, 14}, {11, 11}, {9, 20}}).polygon({{20, 14}, {13, 11}, {15, 20}}), kCloth.slice(0, 3),
           linearLight());
  ic.layer(ic.mask().disk(12, 8, 4.5f), kSnow, ball(11, 6.5f, 6));
  ic.layer(ic.mask().polygon({{14, 8.5f}, {21, 9.5f}, {14, 10.8f}}), kGold.slice(3, 6), flatLight());
  ic.flat(ic.mask().rect(20, 9.4f, 1, 1.2f), kRed[3]);
  ic.flat(ic.mask().disk(12.5f, 7, 0.9f), kInk);
}

void rabbitsanta(Icon& ic) {
  motif::animalHead(ic, Box{1, 4, 22}, 2);
  Mask hat = ic.mask().polygon({{5, 9}, {19, 9}, {16, 2}, {8, 4}});
  ic.layer(hat, kRed.slice(1, 5), linearLight());
  ic.layer(ic.mask().roundRect(4, 8, 16, 3, 1.2f), kSnow.slice(2, 5), flatLight(0.1f));
  ic.layer(ic.mask().disk(17, 2.5f, 1.8f), kSnow.slice(2, 5), ball(16.5f, 2, 2));
  ic.layer(ic.mask().ellipse(12, 21, 4, 2), kSnow.slice(2, 5), flatLight(0.1f));
}

void penguin(Icon& ic) {
  const Ramp dark{hex(0x101420), hex(0x1c2234), hex(0x2c3450), hex(0x404a6c)};
  ic.layer(ic.mask().ellipse(12, 13, 7.5f, 9.5f), dark, ball(10, 10, 11));
  ic.layer(ic.mask().ellipse(12, 15, 5, 7).ellipse(10, 9, 2.6f, 3).ellipse(14, 9, 2.6f, 3), kSnow.slice(1, 5),
           ball(11, 12, 9));
  ic.layer(ic.mask().polygon({{10.5f, 11}, {13.5f, 11}, {12, 13.5f}}), kGold.slice(3, 6), flatLight());
  eyes(ic, 8.5f, 9.8f, 13.2f, 1.3f);
  ic.layer(ic.mask().ellipse(9, 22, 2.2f, 1).ellipse(15, 22, 2.2f, 1), kGold.slice(3, 6), flatLight());
}

}  // namespace

void makePets(Writer& w) {
  w.png("image/unitsFaces/skelet_spider.png", face(spider));
  w.png("image/unitsFaces/reindeer.png", face(reindeer));
  w.png("image/unitsFaces/seal.png", face(seal));
  w.png("image/unitsFaces/snowman.png", face(snowman));
  w.png("image/unitsFaces/gull.png", face(gull));
  w.png("image/unitsFaces/rabbitsanta.png", face(rabbitsanta));
  w.png("image/unitsFaces/penguin.png", face(penguin));
}

}  // namespace kv::artgen
