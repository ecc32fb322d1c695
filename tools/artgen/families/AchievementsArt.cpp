// Achievement icons "image/achs/<n>.png" (1 to 36) and the fallback "_noico.png": a badge whose
// rim shows the tier (bronze, silver, gold, violet), the motif of the feat and, for ranked
// series, the rank in roman numerals. Drawn at 32 x 32 and doubled to 64 x 64.
#include <functional>
#include <string>
#include <vector>

#include "families/Families.h"
#include "lib/Font.h"
#include "lib/Motifs.h"

namespace kv::artgen {

namespace {

using namespace motif;
using Draw = std::function<void(Icon&, Box)>;

// Paints the numbered achievement badges and the fallback badge and hands them to the Writer as
// PNG files. A table in makeAchievements pairs a tier and a numeral with a Draw callback. For each
// row badge paints the frame, calls the callback with the Icon and the Box the motif should fill,
// and then lays the numeral on a small plate over the finished picture. The rim and that plate
// take their colours from tierRamp, so they match. Motifs are placed in fractions of the Box,
// which lets one callback work with and without a numeral.
const Ramp& tierRamp(int tier) {
  switch (tier) {
    case 1: return pal::kBronze;
    case 2: return pal::kSilver;
    case 3: return pal::kGold;
    default: return pal::kViolet;
  }
}

// An empty numeral gives the motif an 18-pixel box in the middle of the badge. With a numeral the
// box shrinks to 16 pixels and covers rows 4 to 20, which keeps it clear of the numeral plate that
// starts at row 22.
Canvas badge(int tier, const std::string& numeral, const Draw& d) {
  Icon ic(32, 32);
  Mask outer = ic.mask().polygon({{16, 1}, {30, 7}, {30, 22}, {16, 31}, {2, 22}, {2, 7}});
  ic.layer(outer, tierRamp(tier), linearLight(0.05f, 1.1f));
  // Shrinking the outline by two pixels leaves the tier colour visible as a rim round the dark
  // field. The motif is drawn after this layer, otherwise the field would cover it.
  ic.layer(outer.shrunk(2), Ramp{hex(0x16141c), hex(0x221e2a), hex(0x2e2838), hex(0x3a3246)}, sphereLight({13, 11}, 20), true);
  d(ic, numeral.empty() ? Box{7, 6, 18} : Box{8, 4, 16});
  Canvas out = ic.finish(true, true);
  if (!numeral.empty()) {
    // The numeral gets an Icon of its own, finished separately and drawn onto the finished badge,
    // so it lies over the motif and is not merged into its shapes.
    Icon n(32, 32);
    int tw = fontTextWidth(numeral);
    // The plate is the text plus two pixels on either side, centred on column 16. A text 11 pixels
    // wide gives a left edge of 16 - 5.5 - 2 = 8.5 and a width of 15, so the plate ends at 23.5.
    // The text itself starts at a whole column, 16 - 11 / 2 = 11 in integer division.
    Mask plate = n.mask().roundRect(16 - tw / 2.0f - 2, 22, tw + 4, 9, 1);
    n.layer(plate, tierRamp(tier).slice(0, 3), flatLight(), false);
    Mask t = n.mask();
    fontText(t, numeral, 16 - tw / 2, 23);
    n.layer(t, pal::kParchment.slice(3, 4), flatLight(0.3f), false);
    out.draw(n.finish(true, false), 0, 0);
  }
  return out.scaledUp(2);
}

}  // namespace

// The callbacks below are either plain drawers or factories, such as animalD and actD, which take
// a parameter and return the drawer. Later layers cover earlier ones, so the order of calls inside
// a drawer decides what is in front.
void makeAchievements(Writer& w) {
  using namespace pal;
  struct A {
    int tier;
    std::string numeral;
    Draw d;
  };
  auto skullD = [](Icon& ic, Box b) { skull(ic, b); };
  auto heroD = [](Icon& ic, Box b) { helmet(ic, b); };
  auto lvlD = [](Icon& ic, Box b) { star(ic, b.sub(0, 0, 0.86f), kGold); arrowUp(ic, b.sub(0.5f, 0.44f, 0.5f), kGreen); };
  auto mentorD = [](Icon& ic, Box b) { book(ic, b, kGreen); };
  // The returned drawer runs long after this call has ended, so it captures kind by value; a
  // reference would dangle.
  auto animalD = [](int kind) {
    return [=](Icon& ic, Box b) {
      altarStone(ic, b.sub(0.0f, 0.36f, 0.64f));
      animalHead(ic, b.sub(0.28f, 0.0f, 0.72f), kind);
    };
  };
  auto craftD = [](Icon& ic, Box b) { anvil(ic, b.sub(0, 0.1f, 0.9f)); hammer(ic, b.sub(0.4f, 0, 0.6f)); };
  // The capture by value copies the Ramp behind the reference, so the drawer owns its colours for
  // as long as the list keeps it.
  auto qualityD = [](const Ramp& g) { return [=](Icon& ic, Box b) { gem(ic, b, g); }; };
  // Each act's land under a banner of its colour: the swamps, the hills, the plains, the mountains.
  auto actD = [](int act) {
    return [=](Icon& ic, Box b) {
      auto at = [&](float u, float v) { return b.p(u, v); };
      switch (act) {
        case 1: {
          Mask pool = ic.mask().ellipse(at(0.5f, 0.86f).x, at(0.5f, 0.86f).y, b.l(0.48f), b.l(0.14f));
          ic.layer(pool, kTeal.slice(0, 4), flatLight(0.1f));
          Mask stone = ic.mask().roundRect(at(0.66f, 0.58f).x, at(0.66f, 0.58f).y, b.l(0.18f), b.l(0.26f), b.l(0.08f));
          ic.layer(stone, kStone.slice(2, 6), linearLight());
          break;
        }
        case 2: {
          Mask hills = ic.mask().ellipse(at(0.30f, 0.96f).x, at(0.30f, 0.96f).y, b.l(0.34f), b.l(0.26f));
          hills.ellipse(at(0.74f, 0.98f).x, at(0.74f, 0.98f).y, b.l(0.30f), b.l(0.34f));
          // The ellipses hang below the box, so everything from the box's lower edge down is cut
          // away to give the hills a flat foot. The rectangle is as tall as the icon and therefore
          // reaches past its bottom wherever it starts.
          hills.cut(ic.mask().rect(0, at(0, 1.0f).y, float(ic.w()), float(ic.h())));
          ic.layer(hills, kGrass, sphereLight(at(0.4f, 0.7f), b.l(0.5f)));
          break;
        }
        case 3: {
          Mask ground = ic.mask().rect(at(0.02f, 0.88f).x, at(0, 0.88f).y, b.l(0.96f), b.l(0.12f));
          ic.layer(ground, kParchment.slice(1, 5), flatLight(0.1f));
          // The foot at 0.90 lies slightly below the top of the ground strip at 0.88, so no gap
          // can open between the pyramid and the sand.
          Mask pyramid = ic.mask().polygon({at(0.44f, 0.90f), at(0.70f, 0.50f), at(0.96f, 0.90f)});
          ic.layer(pyramid, kYellow.slice(1, 6), linearLight(0.1f, 1.0f));
          break;
        }
        default: {
          Mask peaks = ic.mask().polygon({at(0.02f, 1.0f), at(0.34f, 0.52f), at(0.56f, 0.80f), at(0.74f, 0.44f), at(1.0f, 1.0f)});
          ic.layer(peaks, kStone.slice(2, 7), linearLight(0.05f, 1.0f));
          // The snow shares its tip with the right peak. At height 0.58 the slopes of that peak
          // are at about 0.67 and 0.805, so the cap's corners at 0.66 and 0.82 follow them
          // closely; if the peak moves, these points must move with it.
          Mask snow = ic.mask().polygon({at(0.74f, 0.44f), at(0.66f, 0.58f), at(0.82f, 0.58f)});
          ic.flat(snow, kIce[5]);
          break;
        }
      }
      // The acts count from 1, so act 4 picks index 3, the blue cloth. The remainder wraps acts
      // above 4 round to the first colour, but act must not be below 1, as the index would turn
      // negative.
      static const Ramp* cloth[] = {&kTeal, &kGreen, &kFire, &kBlue};
      banner(ic, b.sub(0.0f, -0.06f, 0.68f), *cloth[(act - 1) % 4]);
    };
  };
  // The position in this list is the file number: the first row becomes 1.png. A row inserted in
  // the middle renumbers the icons after it, so the order has to stay as it is.
  const std::vector<A> list = {
      {1, "I", skullD}, {2, "II", skullD}, {3, "III", skullD}, {4, "IV", skullD},                    // 1-4 kills
      {3, "", [](Icon& ic, Box b) { castle(ic, b); }},                                               // 5 castle
      {3, "", [](Icon& ic, Box b) {                                                                  // 6 mine
         // A timbered mine mouth in the hillside, gold glinting in the dark.
         Mask hill = ic.mask().ellipse(b.p(0.5f, 0.78f).x, b.p(0.5f, 0.78f).y, b.l(0.5f), b.l(0.42f));
         // The hill, the frame and the mouth reach down to 1.20, 1.02 and 1.02 of the box. Cutting
         // them at the same height, 0.98, makes them stand on one ground line.
         hill.cut(ic.mask().rect(0, b.p(0, 0.98f).y, float(ic.w()), float(ic.h())));
         ic.layer(hill, kStone.slice(1, 6), sphereLight(b.p(0.35f, 0.45f), b.l(0.55f)));
         Mask frame = ic.mask().roundRect(b.p(0.16f, 0.3f).x, b.p(0, 0.3f).y, b.l(0.68f), b.l(0.72f), b.l(0.2f));
         frame.cut(ic.mask().rect(0, b.p(0, 0.98f).y, float(ic.w()), float(ic.h())));
         Mask mouth = ic.mask().roundRect(b.p(0.28f, 0.42f).x, b.p(0, 0.42f).y, b.l(0.44f), b.l(0.6f), b.l(0.12f));
         mouth.cut(ic.mask().rect(0, b.p(0, 0.98f).y, float(ic.w()), float(ic.h())));
         // Taking the mouth out of the frame leaves a beam 0.12 of the box thick on the left, the
         // right and the top, for example 0.28 - 0.16 on the left.
         frame.cut(mouth);
         ic.layer(frame, kWood, linearLight(0.1f, 1.1f));
         ic.flat(mouth, kInk);
         Mask glint = ic.mask().disk(b.p(0.44f, 0.84f).x, b.p(0.44f, 0.84f).y, b.l(0.07f));
         glint.disk(b.p(0.58f, 0.72f).x, b.p(0.58f, 0.72f).y, b.l(0.05f));
         ic.layer(glint, kGold, flatLight(0.35f), false);
       }},
      {3, "", [](Icon& ic, Box b) { holyCross(ic, b); }},                                            // 7 holy party
      {3, "", [](Icon& ic, Box b) { skull(ic, b, kBone.tinted(hex(0xb080ff), 0.5f)); }},             // 8 dark party
      {3, "", [](Icon& ic, Box b) {                                                                  // 9 dwarf party
         // The dwarf is built from back to front: face, eyes, beard, horns, cap, rim. The cap
         // hides the roots of the horns, and the rim hides the lower edge of the cap.
         Mask face = ic.mask().rect(b.p(0.26f, 0.46f).x, b.p(0, 0.46f).y, b.l(0.48f), b.l(0.2f));
         ic.layer(face, kSkin, flatLight(0.1f));
         Mask eyes = ic.mask().rect(b.p(0.34f, 0.52f).x, b.p(0, 0.52f).y, b.l(0.08f), b.l(0.07f));
         eyes.rect(b.p(0.58f, 0.52f).x, b.p(0, 0.52f).y, b.l(0.08f), b.l(0.07f));
         ic.flat(eyes, kInk);
         Mask beard = ic.mask().polygon({b.p(0.14f, 0.6f), b.p(0.86f, 0.6f), b.p(0.78f, 0.86f), b.p(0.5f, 1.04f), b.p(0.22f, 0.86f)});
         // Leaves an opening for the mouth in the beard. It starts at 0.62 and the face reaches
         // down to 0.66, so a strip of skin shows through.
         beard.cut(ic.mask().rect(b.p(0.4f, 0.62f).x, b.p(0, 0.62f).y, b.l(0.2f), b.l(0.07f)));
         ic.layer(beard, kCopper, linearLight(0.05f, 1.0f));
         Mask hornL = ic.mask().polygon({b.p(0.18f, 0.30f), b.p(0.0f, 0.02f), b.p(0.10f, 0.36f)});
         Mask hornR = ic.mask().polygon({b.p(0.82f, 0.30f), b.p(1.0f, 0.02f), b.p(0.90f, 0.36f)});
         ic.layer(hornL.add(hornR), kBone, linearLight());
         Mask cap = ic.mask().ellipse(b.p(0.5f, 0.42f).x, b.p(0.5f, 0.42f).y, b.l(0.34f), b.l(0.32f));
         // The cap ends at 0.47 and the rim covers 0.40 to 0.48, so the straight cut never shows.
         // Moving one of them means moving the other.
         cap.cut(ic.mask().rect(0, b.p(0, 0.47f).y, float(ic.w()), float(ic.h())));
         ic.layer(cap, kIron, sphereLight(b.p(0.42f, 0.2f), b.l(0.4f)));
         Mask rim = ic.mask().rect(b.p(0.14f, 0.4f).x, b.p(0, 0.4f).y, b.l(0.72f), b.l(0.08f));
         ic.layer(rim, kBronze, flatLight(0.1f));
       }},
      {1, "I", heroD}, {2, "II", heroD}, {3, "III", heroD},                                          // 10-12 heroes
      {1, "I", lvlD}, {2, "II", lvlD}, {3, "III", lvlD},                                             // 13-15 levels
      {1, "I", mentorD}, {2, "II", mentorD}, {3, "III", mentorD}, {4, "IV", mentorD},                // 16-19 training
      {2, "", animalD(0)}, {2, "", animalD(1)}, {2, "", animalD(2)}, {2, "", animalD(3)},            // 20-23 altar
      {1, "I", craftD}, {2, "II", craftD}, {3, "III", craftD}, {4, "IV", craftD},                    // 24-27 craft
      {1, "I", qualityD(kBlue)}, {2, "II", qualityD(kGreen)}, {3, "III", qualityD(kFire)}, {4, "IV", qualityD(kViolet)},  // 28-31
      {3, "", [](Icon& ic, Box b) {                                                                  // 32 fully armored
         // A full suit: breastplate with pauldrons under a plumed helm.
         Mask plate = ic.mask().polygon({b.p(0.22f, 0.46f), b.p(0.78f, 0.46f), b.p(0.74f, 0.84f), b.p(0.5f, 1.0f), b.p(0.26f, 0.84f)});
         ic.layer(plate, kSteel, cylinderLight(b.p(0.2f, 0.7f), b.p(0.8f, 0.7f), b.l(0.3f)));
         Mask pauldrons = ic.mask().ellipse(b.p(0.2f, 0.5f).x, b.p(0.2f, 0.5f).y, b.l(0.14f), b.l(0.1f));
         pauldrons.ellipse(b.p(0.8f, 0.5f).x, b.p(0.8f, 0.5f).y, b.l(0.14f), b.l(0.1f));
         ic.layer(pauldrons, kGold, sphereLight(b.p(0.3f, 0.42f), b.l(0.5f)));
         Mask belt = ic.mask().rect(b.p(0.28f, 0).x, b.p(0, 0.78f).y, b.l(0.44f), b.l(0.06f));
         ic.layer(belt, kLeather, flatLight(0.1f), false);
         // The box starts at 0.27 and is 0.46 wide, which centres the helm on 0.5. It ends at
         // 0.40, above the breastplate's top edge at 0.46, and rises about one pixel over the
         // motif's box.
         helmet(ic, b.sub(0.27f, -0.06f, 0.46f));
       }},
      {1, "I", actD(1)}, {2, "II", actD(2)}, {3, "III", actD(3)}, {4, "IV", actD(4)},                // 33-36 acts
  };
  for (size_t i = 0; i < list.size(); ++i)
    w.png("image/achs/" + std::to_string(i + 1) + ".png", badge(list[i].tier, list[i].numeral, list[i].d));
  // The fallback has the silver rim and no numeral, so the question mark gets the larger box.
  w.png("image/achs/_noico.png", badge(2, "", [](Icon& ic, Box b) { letter(ic, b, "?", kSilver, 2); }));
}

}  // namespace kv::artgen
