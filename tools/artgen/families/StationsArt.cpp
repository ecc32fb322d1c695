// Crafter avatars "image/stations_icos/<tag>.png": each crafter's workplace, 44 x 44 (shown at
// twice the size on the rows' portrait backing).
#include <functional>
#include <string>
#include <vector>

#include "families/Families.h"
#include "lib/Motifs.h"

namespace kv::artgen {

namespace {

using namespace motif;
using Draw = std::function<void(Icon&, Box)>;

Canvas make(const Draw& d) {
  Icon ic(44, 44);
  // A shadow on the floor under the station.
  Mask floor = ic.mask().ellipse(22, 38, 17, 4);
  ic.flat(floor, withAlpha(pal::kInk, 110));
  d(ic, Box{3, 2, 38});
  return ic.finish(true, false);
}

}  // namespace

void makeStations(Writer& w) {
  using namespace pal;
  const std::vector<std::pair<std::string, Draw>> list = {
      {"druid", [](Icon& ic, Box b) {
         leaf(ic, b.sub(0.0f, 0.06f, 0.5f), kGreen, -30);
         leaf(ic, b.sub(0.5f, 0.0f, 0.5f), kGreen, -140);
         flask(ic, b.sub(0.16f, 0.2f, 0.7f), kPoison);
       }},
      {"weaponsmith", [](Icon& ic, Box b) {
         anvil(ic, b.sub(0.0f, 0.28f, 0.8f));
         sword(ic, b.sub(0.3f, 0.0f, 0.7f));
       }},
      {"blacksmith", [](Icon& ic, Box b) {
         anvil(ic, b.sub(0.0f, 0.28f, 0.8f));
         shield(ic, b.sub(0.46f, 0.0f, 0.54f), kBlue, kIron);
         hammer(ic, b.sub(0.0f, 0.0f, 0.5f));
       }},
      {"carpenter", [](Icon& ic, Box b) {
         log(ic, b.sub(0.0f, 0.3f, 0.7f), kWood, kWood.slice(3, 5));
         axe(ic, b.sub(0.34f, 0.0f, 0.66f));
       }},
      {"tailor", [](Icon& ic, Box b) {
         clothBolt(ic, b.sub(0.0f, 0.3f, 0.72f), kRed);
         ropeCoil(ic, b.sub(0.5f, 0.06f, 0.48f));
       }},
      {"jewelry", [](Icon& ic, Box b) {
         Mask ring = ic.mask().ring(b.p(0.36f, 0.62f).x, b.p(0, 0.62f).y, b.l(0.14f), b.l(0.22f));
         ic.layer(ring, kGold, linearLight(0.05f));
         gem(ic, b.sub(0.24f, 0.28f, 0.24f), kRed);
         gem(ic, b.sub(0.46f, 0.04f, 0.5f), kViolet);
       }},
      {"tinkerer", [](Icon& ic, Box b) {
         gear(ic, b.sub(0.0f, 0.3f, 0.6f), kCopper);
         gear(ic, b.sub(0.46f, 0.12f, 0.46f), kIron);
         bomb(ic, b.sub(0.44f, 0.5f, 0.46f));
       }},
      {"enchanter", [](Icon& ic, Box b) {
         Mask stand = ic.mask().polygon({b.p(0.3f, 0.96f), b.p(0.7f, 0.96f), b.p(0.58f, 0.64f), b.p(0.42f, 0.64f)});
         ic.layer(stand, kStone.slice(1, 6), linearLight());
         orb(ic, b.sub(0.18f, 0.06f, 0.64f), kBlue);
         sparkle(ic, b.sub(0.0f, 0.4f, 0.26f), kIce);
       }},
      {"manager", [](Icon& ic, Box b) {
         scroll(ic, b.sub(0.0f, 0.0f, 0.76f));
         coins(ic, b.sub(0.42f, 0.42f, 0.58f));
       }},
  };
  for (const auto& [tag, d] : list) w.png("image/stations_icos/" + tag + ".png", make(d));
}

}  // namespace kv::artgen
