// Advisor faces "image/face_<n>.png" (192 x 192, painted at 48 and enlarged four times) and the
// link buttons of the options window "gfx/stores/<id>.png" (112, painted at 28). The altar's
// animals and executioner are unit actors, drawn with the unit sheets.
#include <string>

#include "families/Families.h"
#include "lib/Motifs.h"

namespace kv::artgen {

namespace {

using namespace motif;

// Paints the six advisor portraits from one parameter record each, and the link tiles for the
// options window. For a portrait, face builds a bust from back to front on a fixed 48-pixel grid:
// plate, body, neck, long hair, head, features, beard and finally the hair or headgear. Each step
// may cover the ones before it, so the order of the blocks matters as much as their coordinates.
// The tiles share storeTile, which paints the coloured ground and leaves the symbol to a callback.
// Small pictures are enlarged only after they are finished, which keeps the pixels square.
struct Advisor {
  Ramp backdrop;  // the round plate behind the bust
  Ramp skin;
  // Used for the hair and the beard, while entry 1 draws the eyebrows, so the ramp needs at least
  // two colours.
  Ramp hair;
  Ramp clothes;
  // Values 3 to 5 also switch on the long hair behind the head. A value without a case of its own
  // ends in the default branch and gets the crown.
  int hat;        // 0 none, 1 pointed hat, 2 helmet, 3 hood, 4 circlet, 5 crown
  // Not used when hat is 0, but the row still has to supply a ramp because the fields are filled
  // in order.
  Ramp hatRamp;
  bool beard;
  int eyes;       // 0 round, 1 narrow, 2 closed
};

// The numbers in here are pixels of the 48 x 48 grid with the face centred on column 24. The parts
// are fitted to each other, so moving the head means moving the features, beard and headgear too.
Canvas face(const Advisor& a) {
  Icon ic(48, 48);
  // Round plate.
  Mask plate = ic.mask().disk(24, 24, 22);
  ic.layer(plate, a.backdrop, sphereLight({18, 14}, 30, 0.0f, 0.7f), false);
  // Shoulders and chest.
  Mask body = ic.mask().ellipse(24, 50, 19, 14).intersect(plate);
  // The body ellipse is centred at row 50, below the canvas, so only its top shows as shoulders.
  // The intersection with the plate keeps it inside the round edge.
  ic.layer(body, a.clothes, linearLight(0.0f, 0.9f));
  Mask collar = ic.mask().polygon({{18, 37}, {24, 44}, {30, 37}, {28, 36}, {24, 40}, {20, 36}}).intersect(body);
  ic.layer(collar, a.clothes.slice(2, a.clothes.size() - 1), flatLight(0.3f));
  // Neck and head.
  Mask neck = ic.mask().rect(20, 30, 8, 8);
  ic.layer(neck, a.skin.slice(0, 3), flatLight());
  Mask head = ic.mask().ellipse(24, 22, 10, 12);
  // Hair behind the head (long for the hooded and crowned, short otherwise).
  if (a.hat == 3 || a.hat == 4 || a.hat == 5) {
    // This is two pixels wider than the head on either side, and the head is painted after it, so
    // the hair shows only as a fringe and a fall down to row 36.
    Mask back = ic.mask().ellipse(24, 24, 12, 14).add(ic.mask().rect(13, 24, 22, 12));
    ic.layer(back, a.hair, linearLight(0.0f, 0.8f));
  }
  ic.layer(head, a.skin, sphereLight({20, 17}, 14, 0.1f));
  Mask ears = ic.mask().ellipse(14, 23, 2, 3).ellipse(34, 23, 2, 3);
  ic.layer(ears, a.skin.slice(1, 3), flatLight(), false);
  // Eyes, brows, nose and mouth.
  Rgba ink = pal::kInk;
  for (int x : {19, 28}) {
    if (a.eyes == 2) {
      ic.canvas().hline(x, x + 2, 22, ink);
    } else {
      ic.canvas().fillRect(x, 21, 2, a.eyes == 1 ? 1 : 2, pal::kWhite);
      // The pupil sits on the side of the nose in both eyes: the left eye covers columns 19 and 20
      // with the pupil at 20, the right one 28 and 29 with the pupil at 28. A round eye has its
      // pupil in the lower row, 22; a narrow eye has just row 21.
      ic.canvas().set(x + (x < 24 ? 1 : 0), 21 + (a.eyes == 1 ? 0 : 1), ink);
    }
    ic.canvas().hline(x - 1, x + 2, 19, a.hair[1]);
  }
  // Nose and mouth are single pixels set straight on the canvas. They have to follow the head
  // layer, which would paint over them.
  ic.canvas().vline(24, 23, 26, a.skin[1]);
  ic.canvas().set(23, 26, a.skin[1]);
  ic.canvas().hline(22, 26, 29, a.skin[0]);
  ic.canvas().set(21, 28, a.skin[1]);
  ic.canvas().set(27, 28, a.skin[1]);
  // Beard.
  if (a.beard) {
    Mask beard = ic.mask().polygon({{14, 24}, {17, 30}, {21, 38}, {24, 41}, {27, 38}, {31, 30}, {34, 24}, {30, 28}, {18, 28}});
    // The beard covers the lower face, so a slot is cut at row 29, exactly where the mouth line
    // was drawn, to keep the mouth visible.
    beard.cut(ic.mask().ellipse(24, 29, 3, 1));
    ic.layer(beard, a.hair, linearLight(0.0f, 0.8f));
  }
  // Hair on top or the headgear.
  switch (a.hat) {
    case 0: {
      Mask top = ic.mask().ellipse(24, 14, 11, 6).cut(ic.mask().rect(0, 17, 48, 31));
      // The sideburns are added after the cut at row 17. They reach down to row 22 and would lose
      // their lower part if they were joined to the hair earlier.
      top.add(ic.mask().rect(14, 14, 3, 8)).add(ic.mask().rect(31, 14, 3, 8));
      ic.layer(top, a.hair, linearLight(0.1f, 0.8f));
      break;
    }
    case 1: {
      Mask brim = ic.mask().ellipse(24, 14, 15, 3);
      Mask cone = ic.mask().polygon({{13, 14}, {27, 0}, {31, 3}, {35, 14}});
      ic.layer(cone, a.hatRamp, linearLight(0.0f, 0.9f));
      // The brim is painted over the foot of the cone, which ends at row 14, the middle of the
      // brim.
      ic.layer(brim, a.hatRamp, linearLight(0.1f, 0.9f));
      Mask band = ic.mask().rect(16, 11, 17, 2);
      ic.layer(band, pal::kGold, flatLight(0.2f), false);
      ic.canvas().set(27, 5, pal::kGold[5]);
      break;
    }
    case 2: {
      Mask helm = ic.mask().ellipse(24, 16, 12, 9).cut(ic.mask().rect(0, 17, 48, 31));
      // The brow band, nose guard and cheek guards go below row 17, so they must be added after
      // the dome has been cut there.
      helm.add(ic.mask().rect(12, 15, 24, 3)).add(ic.mask().rect(23, 15, 3, 12));
      helm.add(ic.mask().rect(12, 15, 3, 12)).add(ic.mask().rect(33, 15, 3, 12));
      ic.layer(helm, a.hatRamp, sphereLight({19, 10}, 14, 0.1f));
      Mask crest = ic.mask().rect(22, 2, 5, 6);
      ic.layer(crest, pal::kRed, linearLight(), true);
      break;
    }
    case 3: {
      // The opening has the size of the head but sits one pixel lower, so the hood overlaps the
      // top of the forehead.
      Mask hood = ic.mask().ellipse(24, 20, 15, 16).cut(ic.mask().ellipse(24, 23, 10, 12));
      hood.add(ic.mask().polygon({{9, 24}, {13, 40}, {18, 34}})).add(ic.mask().polygon({{39, 24}, {35, 40}, {30, 34}}));
      hood = hood.intersect(ic.mask().rect(0, 0, 48, 42));
      ic.layer(hood, a.hatRamp, sphereLight({18, 10}, 22, 0.0f, 0.8f));
      break;
    }
    case 4: {
      Mask top = ic.mask().ellipse(24, 14, 11, 6).cut(ic.mask().rect(0, 17, 48, 31));
      ic.layer(top, a.hair, linearLight(0.1f, 0.8f));
      Mask circ = ic.mask().rect(13, 14, 22, 2);
      ic.layer(circ, a.hatRamp, flatLight(0.2f), false);
      // The box runs from 21.5 to 26.5, which puts the stone on the centre column 24, over the
      // band.
      gem(ic, Box{21.5f, 11, 5}, pal::kBlue);
      break;
    }
    default: {
      Mask top = ic.mask().ellipse(24, 14, 11, 6).cut(ic.mask().rect(0, 17, 48, 31));
      ic.layer(top, a.hair, linearLight(0.1f, 0.8f));
      Mask crown = ic.mask().polygon({{14, 13}, {14, 5}, {18, 9}, {21, 3}, {24, 8}, {27, 3}, {30, 9}, {34, 5}, {34, 13}});
      // Painted after the hair, so the crown's base at row 13 rests on it and the hair shows
      // below.
      ic.layer(crown, a.hatRamp, linearLight(0.1f));
      ic.canvas().set(24, 10, pal::kRed[4]);
      break;
    }
  }
  return ic.finish(true, false).scaledUp(4);
}

// A link button: a rounded tile in the link's colour with its glyph.
template <class F>
Canvas storeTile(const Ramp& r, F glyph) {
  // A tile is 28 pixels and enlarged four times, which gives 112. The callback receives just the
  // Icon, so it must place its symbol itself, within the tile from 2 to 26.
  Icon ic(28, 28);
  Mask tile = ic.mask().roundRect(2, 2, 24, 24, 6);
  ic.layer(tile, r, sphereLight({9, 7}, 22, 0.0f, 0.8f), false);
  glyph(ic);
  return ic.finish(true, true).scaledUp(4);
}

}  // namespace

void makeAdvisors(Writer& w) {
  using namespace pal;
  // The row order gives the file numbers: the first row becomes face_1.png.
  const Advisor advisors[] = {
      {kBlue.slice(0, 4), kSkin, kSilver, kBlue, 1, kBlue.slice(1, 5), true, 0},          // the old mage
      {kRed.slice(0, 4), kSkin, kWood, kSteel.slice(0, 4), 2, kSteel, false, 1},          // the knight
      {kGreen.slice(0, 4), kSkin.slice(1, 4), kGold, kGreen, 3, kGreen.slice(0, 4), false, 0},  // the elf ranger
      {kEarth, kSkin, kCopper, kLeather, 0, kCopper, true, 1},                            // the dwarf smith
      {kViolet.slice(0, 4), kSkin.slice(0, 3), kNight, kViolet, 4, kGold, false, 2},      // the seer
      {kTeal.slice(0, 4), kSkin, kBronze, kRed, 5, kGold, true, 0},                       // the old king, adviser of new players
  };
  // The bound is written out, so a seventh advisor needs a change here as well as a new row.
  for (int i = 0; i < 6; ++i) w.png("image/face_" + std::to_string(i + 1) + ".png", face(advisors[i]));

  w.png("gfx/stores/google_play.png", storeTile(kGreen, [](Icon& ic) {
          Mask play = ic.mask().polygon({{10, 7}, {21, 14}, {10, 21}});
          ic.layer(play, Ramp{hex(0xd8e8d0), hex(0xfffbea)}, flatLight());
        }));
  w.png("gfx/stores/itunes.png", storeTile(kBlue, [](Icon& ic) { star(ic, Box{6, 6, 16}, kIce); }));
  w.png("gfx/stores/steam.png", storeTile(kNight.slice(1, 5), [](Icon& ic) { gear(ic, Box{6, 6, 16}, kSilver); }));
  w.png("gfx/stores/reddit.png", storeTile(kFire.slice(1, 5), [](Icon& ic) {
          Mask headM = ic.mask().ellipse(14, 16, 8, 6);
          ic.layer(headM, Ramp{hex(0xe8e4dc), hex(0xfffbea)}, flatLight());
          ic.canvas().fillRect(11, 15, 2, 2, kFire[2]);
          ic.canvas().fillRect(16, 15, 2, 2, kFire[2]);
          // The stalk starts at row 10, the top of the head ellipse (16 - 6), so it is joined to
          // the head.
          Mask ant = ic.mask().capsule({14, 10}, {18, 6}, 0.8f).disk(19, 6, 1.6f);
          ic.layer(ant, Ramp{hex(0xe8e4dc), hex(0xfffbea)}, flatLight(), false);
        }));
  w.png("gfx/stores/discord.png", storeTile(kViolet.slice(1, 5), [](Icon& ic) {
          Mask pad = ic.mask().roundRect(6, 10, 16, 10, 4);
          ic.layer(pad, Ramp{hex(0xe8e4dc), hex(0xfffbea)}, flatLight());
          ic.canvas().fillRect(10, 14, 2, 2, kViolet[2]);
          ic.canvas().fillRect(16, 14, 2, 2, kViolet[2]);
        }));
}

}  // namespace kv::artgen
