// Currency and material icons "image/materials/<id>.png". Drawn at 32 x 32 and doubled to
// 64 x 64: the game mostly shows them at half size, where the doubled pixels stay crisp.
#include <functional>
#include <string>
#include <vector>

#include "families/Families.h"
#include "lib/Motifs.h"

namespace kv::artgen {

namespace {

using namespace motif;
using Draw = std::function<void(Icon&, Box)>;

// Each call starts a fresh Icon, so nothing drawn for one id can show up in the next.
Canvas make(const Draw& d) {
  Icon ic(32, 32);
  // The box starts at (2, 2) with side 28, so it ends at 30 and leaves two pixels free on each
  // side of the 32-pixel canvas.
  d(ic, Box{2, 2, 28});
  // Finishing comes before the enlargement, so whatever it adds sits on the 32-pixel grid and is
  // doubled with the rest.
  return ic.finish().scaledUp(2);
}

// A ticket with an emblem stamped on it.
Draw ticketWith(const Ramp& paper, Draw emblem) {
  // Captures must be by value: paper may refer to a temporary, such as a tinted ramp, that is gone
  // by the time makeMaterials runs the returned Draw.
  return [=](Icon& ic, Box b) {
    ticket(ic, b, paper);
    // Drawn after the ticket so that it lies on top. In the 28-pixel box the emblem gets a square
    // of about 13.4 pixels (28 * 0.48), placed right of the left edge by 11.2.
    emblem(ic, b.sub(0.40f, 0.26f, 0.48f));
  };
}

}  // namespace

// Builds a table of ids and drawing functions, then renders and writes the pictures in table
// order. Nothing is drawn while the table is being built.
void makeMaterials(Writer& w) {
  using namespace pal;
  // The first member becomes the file name, so ids must stay unique: a repeated one would write to
  // the same path twice.
  std::vector<std::pair<std::string, Draw>> list = {
      // Currencies.
      {"money", [](Icon& ic, Box b) { coins(ic, b); }},
      {"diamonds", [](Icon& ic, Box b) { gem(ic, b, kBlue); }},
      {"honor", [](Icon& ic, Box b) { medal(ic, b, kSilver); }},
      {"morale", [](Icon& ic, Box b) { banner(ic, b, kBlue); }},
      {"potion", [](Icon& ic, Box b) { flask(ic, b, kRed); }},
      // Wood, from soft pale pine to deep red redwood.
      {"pine", [](Icon& ic, Box b) { log(ic, b, kWood.tinted(hex(0xd8c090), 0.4f), kParchment.slice(1, 4)); }},
      {"teak", [](Icon& ic, Box b) { log(ic, b, kWood, kWood.slice(3, 5).tinted(hex(0xf0c080), 0.3f)); }},
      {"hickory", [](Icon& ic, Box b) { log(ic, b, kWood.tinted(hex(0x909090), 0.5f), kCloth.slice(1, 4)); }},
      {"oak", [](Icon& ic, Box b) { log(ic, b, kWood.slice(0, 4), kWood.slice(2, 5)); }},
      {"redwood", [](Icon& ic, Box b) { log(ic, b, kWood.tinted(hex(0xff8070), 0.6f), kCopper.slice(2, 5)); }},
      // Metals.
      {"copper", [](Icon& ic, Box b) { ingot(ic, b, kCopper); }},
      {"iron", [](Icon& ic, Box b) { ingot(ic, b, kIron.slice(1, 6)); }},
      {"steel", [](Icon& ic, Box b) { ingot(ic, b, kSteel); }},
      {"adamantin", [](Icon& ic, Box b) { ingot(ic, b, kTeal); }},
      {"mithril", [](Icon& ic, Box b) { ingot(ic, b, kIce); }},
      // Fibres and cloth.
      {"cotton", [](Icon& ic, Box b) { cottonBoll(ic, b); }},
      {"rope", [](Icon& ic, Box b) { ropeCoil(ic, b); }},
      {"linen", [](Icon& ic, Box b) { clothBolt(ic, b, kCloth); }},
      {"flax", [](Icon& ic, Box b) { sheaf(ic, b); }},
      {"silk", [](Icon& ic, Box b) { clothBolt(ic, b, kViolet); }},
      // Elements.
      {"fire", [](Icon& ic, Box b) { flame(ic, b); }},
      {"water", [](Icon& ic, Box b) { drop(ic, b, kBlue); }},
      {"earth", [](Icon& ic, Box b) { rock(ic, b); }},
      {"air", [](Icon& ic, Box b) { swirl(ic, b, kIce); }},
      {"energy", [](Icon& ic, Box b) {
         // The orb goes first, as the bolt has to lie over it.
         orb(ic, b.sub(0.04f, 0.04f, 0.92f), kYellow);
         lightning(ic, b.sub(0.22f, 0.12f, 0.6f), kIce);
       }},
      // Herbs and rarities.
      {"lotus", [](Icon& ic, Box b) {
         // The leaves reach 1.06 of the box height (0.46 + 0.6), which is about pixel 31.7: past
         // the box but still on the canvas. The flower comes last and covers their inner ends.
         leaf(ic, b.sub(0.0f, 0.46f, 0.6f), kGreen, 10);
         leaf(ic, b.sub(0.4f, 0.46f, 0.6f), kGreen, -10);
         flower(ic, b.sub(0.14f, 0.04f, 0.72f), kPink);
       }},
      {"austras", [](Icon& ic, Box b) {
         // The stem ends at half height, inside the star's square (0 to 0.64 down), so the star
         // drawn last hides the join.
         ic.layer(ic.mask().capsule(b.p(0.5f, 0.96f), b.p(0.5f, 0.5f), b.l(0.04f)), kGreen, linearLight());
         leaf(ic, b.sub(0.08f, 0.46f, 0.46f), kGreen, 30);
         leaf(ic, b.sub(0.46f, 0.50f, 0.46f), kGreen, -30);
         star(ic, b.sub(0.18f, 0.0f, 0.64f), kYellow, 6, 0.5f);
       }},
      {"barnacle", [](Icon& ic, Box b) { shell(ic, b); }},
      {"raskovnik", [](Icon& ic, Box b) {
         // Three points give the stem a slight bend. It is laid down first so that the leaves
         // cover it where they meet.
         ic.layer(ic.mask().stroke({b.p(0.5f, 0.96f), b.p(0.46f, 0.6f), b.p(0.56f, 0.3f)}, b.l(0.04f)), kGreen, linearLight());
         leaf(ic, b.sub(0.04f, 0.34f, 0.5f), kTeal, 35);
         leaf(ic, b.sub(0.46f, 0.44f, 0.5f), kTeal, -25);
         leaf(ic, b.sub(0.30f, 0.0f, 0.5f), kTeal, -70);
         sparkle(ic, b.sub(0.0f, 0.0f, 0.36f), kIce);
         sparkle(ic, b.sub(0.66f, 0.10f, 0.3f), kIce);
       }},
      {"yggdrasil", [](Icon& ic, Box b) {
         // The twig runs from the lower left to the upper right; the green leaf is drawn last and
         // overlaps the gold ones.
         ic.layer(ic.mask().stroke({b.p(0.16f, 0.9f), b.p(0.46f, 0.6f), b.p(0.6f, 0.3f)}, b.l(0.05f)), kWood, linearLight());
         leaf(ic, b.sub(0.40f, 0.04f, 0.56f), kGold, -50);
         leaf(ic, b.sub(0.0f, 0.30f, 0.56f), kGold, 20);
         leaf(ic, b.sub(0.44f, 0.40f, 0.5f), kGreen, -10);
       }},
      // Tickets.
      {"tickets_arena", ticketWith(kParchment, [](Icon& ic, Box b) { crossedSwords(ic, b); })},
      {"tickets_enslavement", ticketWith(kCloth, [](Icon& ic, Box b) { shackles(ic, b); })},
      {"tickets_halloween", ticketWith(kParchment.tinted(hex(0xffb060), 0.5f), [](Icon& ic, Box b) { pumpkin(ic, b); })},
      {"tickets_northpole", ticketWith(kIce.slice(2, 5), [](Icon& ic, Box b) { pineTree(ic, b, true); })},
      // Perks taken from consumed heroes.
      {"consumed", [](Icon& ic, Box b) {
         // The skull is shifted down and kept to 0.82 of the width, leaving the upper right corner
         // for the sparkle, which overlaps it only slightly.
         skull(ic, b.sub(0.0f, 0.12f, 0.82f), kBone);
         sparkle(ic, b.sub(0.56f, 0.0f, 0.44f), kViolet);
       }},
  };
  // The id "oak", for example, ends up as "image/materials/oak.png".
  for (const auto& [id, d] : list) w.png("image/materials/" + id + ".png", make(d));
}

}  // namespace kv::artgen
