// Item pictures "image/arts/item_<id>.png" for every item of the catalogue, 32 x 32. Most come
// from the flare-game item icons (CC-BY-SA 3.0): the icon's black tile is cleared so the game's
// quality-tinted backing shows through, and a tier beyond the icons an item type has gets a glow
// in the tier's colour. Types the icons lack (scythe, spear, cape, quiver, diadem, bomb, musket,
// blunderbuss) are drawn here, with the tier's metal or cloth.
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "families/Families.h"
#include "lib/Motifs.h"
#include "lib/Palette.h"
#include "lib/Reader.h"

#ifndef KV_FLARE_ICONS
#define KV_FLARE_ICONS "/usr/share/games/flare/mods/fantasycore/images/icons/icons.png"
#endif
#ifndef KV_ITEMS_CATALOGUE
#define KV_ITEMS_CATALOGUE "res/stuff/kavor_vensik_items.json"
#endif

namespace kv::artgen {

namespace {

// This is both the tile size of the icon sheet and the size of the written picture, so changing it
// moves the crop in clearTile as well. The drawing box in makeItems is written out as 2 + 28 + 2 =
// 32 and has to follow it by hand.
constexpr int kSize = 32;

// Icon numbers of the flare sheet (8 to a row of 32 x 32 tiles), per item type, weakest first.
const std::map<std::string, std::vector<int>>& flareIcons() {
  // The position in a list is the step, not the icon number, so the order matters: staff has 106
  // before 105 on purpose of rank. No list may be empty, since fromFlare takes the last entry as
  // its upper limit. The keys must match the catalogue's "rtype" exactly.
  static const std::map<std::string, std::vector<int>> m = {
      {"sword", {97, 98, 99, 100}},   {"hammer", {101, 102, 103}},   {"axe", {117, 118}},
      {"daxe", {119}},                {"bow", {113, 114}},           {"crossbow", {115}},
      {"staff", {104, 106, 105}},     {"shield", {120, 121, 122}},   {"armor", {145, 153, 161}},
      {"helm", {152, 160}},           {"boots", {148, 156, 164, 176}}, {"sandals", {132}},
      {"shoes", {140, 188, 196}},     {"robe", {137, 185, 193}},     {"cap", {136, 184, 192}},
      {"ring", {198, 199, 201, 203, 205, 207}}, {"amulet", {214, 212, 215, 213}},
      {"potion", {64, 80, 82, 83, 84, 86}},
  };
  return m;
}

// The glow of a tier that lies `beyond` steps past the strongest icon of its type.
Rgba glowColour(int beyond) {
  // Only called with beyond above 0. From the third step on the colour stays the same, and
  // fromFlare tells higher steps apart by a second outline.
  switch (beyond) {
    case 1: return hex(0x6cc8ff);
    case 2: return hex(0xffd54a);
    default: return hex(0xc47cff);
  }
}

// The tile with its black background made clear: every dark pixel reached from the border.
Canvas clearTile(const Canvas& sheet, int icon) {
  // The number is split into column and row: icon 97 is column 1, row 12, so the crop starts at
  // (32, 384).
  Canvas c = sheet.cropped((icon % 8) * kSize, (icon / 8) * kSize, kSize, kSize);
  std::vector<bool> seen(size_t(kSize) * kSize, false);
  std::vector<std::pair<int, int>> todo;
  // A pixel counts as background when it is nearly transparent or its three channels add up to 42
  // or less, so (14, 14, 14) is still dark and (15, 14, 14) is not.
  auto dark = [&](int x, int y) {
    Rgba p = c.get(x, y);
    return p.a < 40 || int(p.r) + p.g + p.b <= 42;
  };
  // The whole border is queued whatever its colour, with the corners twice; the loop below drops
  // pixels that are not dark or were already handled.
  for (int i = 0; i < kSize; ++i)
    for (auto [x, y] : {std::pair{i, 0}, {i, kSize - 1}, {0, i}, {kSize - 1, i}}) todo.emplace_back(x, y);
  // Pure black inside the picture is background too (between a bow and its string).
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (Rgba p = c.get(x, y); int(p.r) + p.g + p.b <= 3) todo.emplace_back(x, y);
  // A flood fill with its own stack instead of recursion. It spreads to the four direct neighbours
  // only, so a dark area touching the background just at a corner is kept unless it holds a
  // near-black starting pixel of its own.
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    // The bounds test has to come first: neighbours are queued unchecked, so x or y can be -1 or
    // 32 here, and the index into seen would be wrong.
    if (!c.inside(x, y) || seen[size_t(y) * kSize + x] || !dark(x, y)) continue;
    seen[size_t(y) * kSize + x] = true;
    c.set(x, y, kClear);
    todo.emplace_back(x + 1, y);
    todo.emplace_back(x - 1, y);
    todo.emplace_back(x, y + 1);
    todo.emplace_back(x, y - 1);
  }
  return c;
}

// step: the item's tier counted from the weakest tier of its type (0 for the weakest).
Canvas fromFlare(const Canvas& sheet, const std::vector<int>& icons, int step) {
  // A step past the list keeps the strongest icon and adds a glow. Sword has four icons, so step 3
  // shows icon 100 plain, while step 5 shows icon 100 again with beyond = 2 and the second glow
  // colour.
  const int n = int(icons.size());
  Canvas c = clearTile(sheet, icons[std::clamp(step, 0, n - 1)]);
  c.outline(withAlpha(pal::kInk, 200));
  const int beyond = step - (n - 1);
  if (beyond > 0) c.outline(withAlpha(glowColour(beyond), 220), true);
  // Steps 3 and 4 beyond share one colour, so this fainter second outline is what sets the fourth
  // apart from the third.
  if (beyond > 3) c.outline(withAlpha(glowColour(beyond), 120), false);
  return c;
}

// The metal of a tier for the pictures drawn here.
Ramp tierMetal(int tier) {
  // Takes the catalogue's tier itself, not the step from the weakest one that fromFlare uses.
  // Anything outside 1 to 5, zero included, gets the default.
  switch (tier) {
    case 1: return pal::kCopper;
    case 2: return pal::kIron;
    case 3: return pal::kSteel;
    case 4: return pal::kIce;
    case 5: return pal::kGold;
    default: return pal::kViolet;
  }
}

Ramp tierCloth(int tier) {
  switch (tier) {
    case 1: return pal::kLeather;
    case 2: return pal::kGreen;
    case 3: return pal::kBlue;
    case 4: return pal::kRed;
    case 5: return pal::kViolet;
    default: return pal::kGold;
  }
}

using namespace motif;

void scythe(Icon& ic, const Box& b, int tier) {
  ic.layer(ic.mask().capsule(b.p(0.22f, 0.96f), b.p(0.64f, 0.08f), b.l(0.035f)), pal::kWood, linearLight());
  ic.layer(ic.mask().capsule(b.p(0.30f, 0.62f), b.p(0.42f, 0.66f), b.l(0.04f)), pal::kWood, linearLight());
  Mask blade = ic.mask().polygon({b.p(0.62f, 0.06f), b.p(0.40f, 0.04f), b.p(0.14f, 0.14f), b.p(0.02f, 0.30f),
                                  b.p(0.22f, 0.20f), b.p(0.46f, 0.15f), b.p(0.63f, 0.16f)});
  // Layers cover one another in call order, so the blade comes last and hides the top of the
  // shaft.
  ic.layer(blade, tierMetal(tier), linearLight(0.05f, 1.2f));
}

void spearOf(Icon& ic, const Box& b, int tier) {
  ic.layer(ic.mask().capsule(b.p(0.10f, 0.94f), b.p(0.70f, 0.30f), b.l(0.035f)), pal::kWood, linearLight());
  Mask head = ic.mask().polygon({b.p(0.64f, 0.30f), b.p(0.70f, 0.18f), b.p(0.96f, 0.04f), b.p(0.82f, 0.30f),
                                 b.p(0.70f, 0.36f)});
  ic.layer(head, tierMetal(tier), linearLight(0.05f, 1.2f));
  // The cloth wrap is drawn last to cover the joint where the shaft's end at (0.70, 0.30) meets
  // the head.
  ic.layer(ic.mask().capsule(b.p(0.60f, 0.38f), b.p(0.66f, 0.32f), b.l(0.05f)), tierCloth(tier), linearLight());
}

void cape(Icon& ic, const Box& b, int tier) {
  Mask cloth = ic.mask().polygon({b.p(0.32f, 0.14f), b.p(0.68f, 0.14f), b.p(0.90f, 0.92f), b.p(0.66f, 0.86f),
                                  b.p(0.50f, 0.94f), b.p(0.34f, 0.86f), b.p(0.10f, 0.92f)});
  ic.layer(cloth, tierCloth(tier), verticalLight(0.05f), true, PaintStyle{true, true});
  Mask fold = ic.mask().polygon({b.p(0.47f, 0.30f), b.p(0.53f, 0.30f), b.p(0.52f, 0.88f), b.p(0.48f, 0.88f)});
  ic.flat(fold, withAlpha(pal::kInk, 90));
  // The collar goes over the cloth's straight top edge, and the clasp over the collar, so these
  // two must stay after the cloth and in this order.
  ic.layer(ic.mask().capsule(b.p(0.30f, 0.15f), b.p(0.70f, 0.15f), b.l(0.06f)), tierCloth(tier), linearLight(0.15f));
  ic.layer(ic.mask().disk(b.p(0.5f, 0.16f).x, b.p(0.5f, 0.16f).y, b.l(0.08f)), tierMetal(tier), linearLight(0.1f));
}

void quiver(Icon& ic, const Box& b, int tier) {
  // The arrows come before the body so that it hides their lower ends. Their u runs 0.44, 0.54,
  // 0.64, which keeps all three within the slanted mouth.
  for (int i = 0; i < 3; ++i) {
    float u = 0.44f + i * 0.1f;
    ic.layer(ic.mask().capsule(b.p(u - 0.06f, 0.40f), b.p(u + 0.08f, 0.06f), b.l(0.02f)), pal::kWood, linearLight());
    ic.layer(ic.mask().polygon({b.p(u + 0.04f, 0.10f), b.p(u + 0.14f, 0.0f), b.p(u + 0.12f, 0.14f)}), pal::kRed,
             linearLight(0.1f), false);
  }
  Mask body = ic.mask().polygon({b.p(0.30f, 0.34f), b.p(0.66f, 0.40f), b.p(0.52f, 0.98f), b.p(0.20f, 0.92f)});
  ic.layer(body, tierCloth(tier), linearLight(), true, PaintStyle{true, false, true, 1});
  ic.layer(ic.mask().polygon({b.p(0.29f, 0.36f), b.p(0.67f, 0.42f), b.p(0.65f, 0.50f), b.p(0.27f, 0.44f)}),
           tierMetal(tier), linearLight(0.1f));
}

void diadem(Icon& ic, const Box& b, int tier) {
  Mask band = ic.mask().ellipse(b.p(0.5f, 0.62f).x, b.p(0, 0.62f).y, b.l(0.44f), b.l(0.22f));
  // The inner ellipse sits higher than the outer one, which makes the band uneven: 0.04 thick at
  // the top (0.40 to 0.44) and 0.12 at the bottom (0.72 to 0.84). The points are added after this
  // cut, or it would take a piece out of them.
  band.cut(ic.mask().ellipse(b.p(0.5f, 0.58f).x, b.p(0, 0.58f).y, b.l(0.36f), b.l(0.14f)));
  band.add(ic.mask().polygon({b.p(0.38f, 0.44f), b.p(0.5f, 0.16f), b.p(0.62f, 0.44f)}));
  band.add(ic.mask().polygon({b.p(0.16f, 0.52f), b.p(0.22f, 0.32f), b.p(0.32f, 0.48f)}));
  band.add(ic.mask().polygon({b.p(0.68f, 0.48f), b.p(0.78f, 0.32f), b.p(0.84f, 0.52f)}));
  ic.layer(band, tier >= 5 ? pal::kGold : pal::kSilver, linearLight(0.05f, 1.2f));
  const Ramp gems[] = {pal::kGreen, pal::kBlue, pal::kRed, pal::kViolet, pal::kIce, pal::kRed};
  // The clamp keeps the index within the six gems: tier 0 uses the first, tier 9 the last.
  gem(ic, b.sub(0.40f, 0.28f, 0.2f), gems[std::clamp(tier - 1, 0, 5)]);
}

void bombOf(Icon& ic, const Box& b, int tier) {
  bomb(ic, b.sub(0.04f, 0.06f, 0.92f));
  if (tier > 1) {
    Mask band = ic.mask().rect(b.p(0.1f, 0).x, b.p(0, 0.58f).y, b.l(0.76f), b.l(0.06f));
    // The strip is wider than the bomb's body, so it is cut to a disc to keep its ends from
    // sticking out at the sides.
    band.intersect(ic.mask().disk(b.p(0.46f, 0.6f).x, b.p(0, 0.6f).y, b.l(0.30f)));
    ic.layer(band, tierMetal(tier), linearLight(0.1f), false);
  }
}

// A long gun seen from the side, lying from lower left to upper right; flared for the
// blunderbuss.
void gun(Icon& ic, const Box& b, int tier, bool flared) {
  // The gun is laid out level, which keeps the coordinates easy to read, and every outline is then
  // turned by the same angle round the box's centre, so the parts stay aligned.
  const Pt c = b.p(0.5f, 0.5f);
  auto rot = [&](std::vector<Pt> pts) { return rotated(std::move(pts), c, -35); };
  auto m = [&](std::initializer_list<std::pair<float, float>> uv) {
    std::vector<Pt> pts;
    for (auto [u, v] : uv) pts.push_back(b.p(u, v));
    return rot(pts);
  };
  ic.layer(ic.mask().polygon(m({{0.0f, 0.50f}, {0.30f, 0.46f}, {0.56f, 0.48f}, {0.56f, 0.58f}, {0.30f, 0.58f},
                                {0.06f, 0.70f}, {0.0f, 0.62f}})),
           pal::kWood, linearLight());
  // The flared barrel stops at 0.86 and its mouth starts at 0.84; the overlap leaves no gap
  // between them after the turn.
  const float end = flared ? 0.86f : 1.0f;
  ic.layer(ic.mask().polygon(m({{0.26f, 0.44f}, {end, 0.44f}, {end, 0.50f}, {0.26f, 0.50f}})), tierMetal(tier),
           linearLight(0.05f, 1.2f));
  if (flared)
    ic.layer(ic.mask().polygon(m({{0.84f, 0.45f}, {1.0f, 0.38f}, {1.0f, 0.56f}, {0.84f, 0.50f}})), tierMetal(tier),
             linearLight(0.1f));
  ic.layer(ic.mask().polygon(m({{0.30f, 0.50f}, {0.38f, 0.50f}, {0.38f, 0.56f}, {0.30f, 0.56f}})), pal::kGold,
           linearLight(0.1f));
}

using Drawer = std::function<void(Icon&, const Box&, int)>;

// Only asked for types that flareIcons lacks: a type listed in both tables would take its icon
// from the sheet.
const std::map<std::string, Drawer>& drawn() {
  static const std::map<std::string, Drawer> m = {
      {"scythe", scythe},
      {"spear", spearOf},
      {"cape", cape},
      {"quiver", quiver},
      {"diadem", diadem},
      {"bomb", bombOf},
      {"musket", [](Icon& ic, const Box& b, int t) { gun(ic, b, t, false); }},
      {"blunder", [](Icon& ic, const Box& b, int t) { gun(ic, b, t, true); }},
  };
  return m;
}

}  // namespace

void makeItems(Writer& w) {
  std::ifstream in(KV_ITEMS_CATALOGUE);
  if (!in) throw std::runtime_error(std::string("items: cannot read ") + KV_ITEMS_CATALOGUE);
  // With exceptions switched off, broken JSON gives a discarded value, which is not an object, so
  // the next test catches both bad syntax and a wrong top level.
  const nlohmann::json items = nlohmann::json::parse(in, nullptr, false);
  if (!items.is_object()) throw std::runtime_error("items: the catalogue does not decode");
  const Canvas sheet = readPicture(KV_FLARE_ICONS);
  // 256 is eight tiles of 32. The highest icon listed, 215, lies in row 26 and ends at 864, within
  // the 1024 rows asked for.
  if (sheet.w() < 256 || sheet.h() < 1024)
    throw std::runtime_error(std::string("items: the item icons are missing: ") + KV_FLARE_ICONS);
  // The lowest tier of each type needs a full pass before any picture is made, because items come
  // in no promised order of tier. A type with tiers 3, 4 and 5 then gets steps 0, 1 and 2.
  std::map<std::string, int> weakest;
  for (auto it = items.begin(); it != items.end(); ++it) {
    const std::string rtype = it->value("rtype", "");
    const int tier = it->value("lvl", 1);
    auto [pos, fresh] = weakest.emplace(rtype, tier);
    // When the type is already there, emplace changes nothing and pos points at the existing
    // entry, which is lowered if needed.
    if (!fresh) pos->second = std::min(pos->second, tier);
  }
  for (auto it = items.begin(); it != items.end(); ++it) {
    const std::string rtype = it->value("rtype", "");
    const int tier = it->value("lvl", 1);
    Canvas c;
    if (auto f = flareIcons().find(rtype); f != flareIcons().end()) {
      // The first pass entered every type, so this lookup adds nothing and the step is never
      // negative.
      c = fromFlare(sheet, f->second, tier - weakest[rtype]);
    } else if (auto d = drawn().find(rtype); d != drawn().end()) {
      Icon ic(kSize, kSize);
      d->second(ic, Box{2, 2, 28}, tier);
      c = ic.finish(true, true);
    } else {
      // A missing "rtype" reads as an empty string and ends here too. Pictures of earlier items
      // have already been passed to the writer by then.
      throw std::runtime_error("items: no picture for the item type \"" + rtype + "\"");
    }
    w.png("image/arts/item_" + it.key() + ".png", c);
  }
}

}  // namespace kv::artgen
