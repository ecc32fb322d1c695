// Parameter icons "image/mini2/<key>.png": one per bonus key of the parameter strings, the
// party forms, the crafter bonuses, the stat-grid extras, the castle halls and the guild card.
// 32 x 32, the picture kept inside the middle 28 x 28 so that the small square frame drawn
// over it does not hide it.
#include <functional>
#include <string>
#include <vector>

#include "families/Families.h"
#include "lib/Motifs.h"

namespace kv::artgen {

namespace {

using namespace motif;
using Draw = std::function<void(Icon&, Box)>;

constexpr int kSize = 32;
const Box kBox{2, 2, 28};

bool fitsFrame(const Canvas& c) {
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x)
      if (c.get(x, y).a && (x < 1 || y < 1 || x > kSize - 2 || y > kSize - 2)) return false;
  return true;
}

// Draws the icon in the standard box, or a little smaller when a part of it would reach the
// edge of the picture (under the small frame drawn over it).
Canvas make(const Draw& d) {
  Canvas out;
  for (float s = kBox.s; s >= 20; s -= 1) {
    Icon ic(kSize, kSize);
    float o = (kSize - s) / 2;
    d(ic, Box{o, o, s});
    out = ic.finish();
    if (fitsFrame(out)) break;
  }
  return out;
}

// A base picture with a small badge in the lower right corner.
Draw withBadge(Draw base, Draw badge) {
  return [=](Icon& ic, Box b) {
    base(ic, b.sub(0.0f, 0.0f, 0.86f));
    Icon small(ic.w(), ic.h());
    badge(small, b.sub(0.52f, 0.52f, 0.48f));
    Canvas s = small.finish(true, false);
    // A dark ring round the badge keeps it apart from the base picture.
    Canvas ring = s.silhouette(pal::kInk);
    ring.outline(pal::kInk);
    ic.canvas().draw(ring, 0, 0);
    ic.canvas().draw(s, 0, 0);
  };
}

struct Entry {
  std::string key;
  Draw draw;
};

std::vector<Entry> entries() {
  using namespace pal;
  std::vector<Entry> e;
  auto add = [&](const std::string& k, Draw d) { e.push_back({k, std::move(d)}); };

  // Combat values.
  add("dmg", [](Icon& ic, Box b) { sword(ic, b); });
  add("armor", [](Icon& ic, Box b) { shield(ic, b, kRed, kIron); });
  add("resist", [](Icon& ic, Box b) {
    shield(ic, b, kBlue, kSilver, false);
    sparkle(ic, b.sub(0.28f, 0.22f, 0.44f), kIce);
  });
  add("dodge", [](Icon& ic, Box b) { feather(ic, b, kCloth); });
  add("block", [](Icon& ic, Box b) { roundShield(ic, b); });
  add("reload", [](Icon& ic, Box b) { cycle(ic, b, kGold); });
  add("range", [](Icon& ic, Box b) { bow(ic, b.sub(0.02f, 0, 0.8f)); arrow(ic, b.sub(0.1f, 0.1f, 0.9f), 0); });
  add("magic_dmg", [](Icon& ic, Box b) { orb(ic, b, kViolet); });
  add("healing", [](Icon& ic, Box b) {
    heart(ic, b.sub(0, 0.04f, 0.9f), kRed);
    plus(ic, b.sub(0.50f, 0.46f, 0.5f), kGreen);
  });
  add("vamp", [](Icon& ic, Box b) { fangs(ic, b); });
  add("dmg_crit_c", [](Icon& ic, Box b) { burst(ic, b, kRed); });
  add("dmg_crit_v", [](Icon& ic, Box b) {
    burst(ic, b.sub(0.2f, 0.0f, 0.8f), kFire);
    sword(ic, b.sub(0.0f, 0.2f, 0.8f));
  });
  add("stun_c", [](Icon& ic, Box b) { stunStars(ic, b); });
  add("stun_v", [](Icon& ic, Box b) {
    hourglass(ic, b.sub(0.0f, 0.0f, 0.8f));
    star(ic, b.sub(0.52f, 0.50f, 0.48f), kYellow);
  });
  add("finisher", [](Icon& ic, Box b) {
    skull(ic, b.sub(0.2f, 0.16f, 0.8f));
    sword(ic, b.sub(0.0f, 0.0f, 0.7f), kSteel, kIron);
  });
  add("poison_power", [](Icon& ic, Box b) { flask(ic, b, kPoison); });
  add("exp", [](Icon& ic, Box b) { book(ic, b, kBlue); });
  add("s", [](Icon& ic, Box b) { boot(ic, b); });
  add("hp", [](Icon& ic, Box b) { heart(ic, b, kRed); });
  add("shield", [](Icon& ic, Box b) { bubble(ic, b, kIce); });
  add("regen", [](Icon& ic, Box b) {
    heart(ic, b.sub(0, 0.04f, 0.9f), kRed);
    cycle(ic, b.sub(0.48f, 0.48f, 0.52f), kGreen);
  });
  add("longreach", [](Icon& ic, Box b) { spear(ic, b); });
  add("holy", [](Icon& ic, Box b) { holyCross(ic, b); });
  add("mp", [](Icon& ic, Box b) { flask(ic, b, kBlue); });
  add("spells_lvl", [](Icon& ic, Box b) {
    scroll(ic, b.sub(0.0f, 0.0f, 0.86f));
    arrowUp(ic, b.sub(0.56f, 0.46f, 0.44f), kGreen);
  });
  add("chain", [](Icon& ic, Box b) { lightning(ic, b, kIce); });
  add("potions", [](Icon& ic, Box b) {
    flask(ic, b.sub(0.0f, 0.1f, 0.8f), kRed);
    flask(ic, b.sub(0.3f, 0.0f, 0.7f), kBlue);
  });
  add("penetration", [](Icon& ic, Box b) {
    shield(ic, b.sub(0.14f, 0.14f, 0.8f), kWood, kIron, false);
    arrow(ic, b, -45);
  });
  add("regenreducion", [](Icon& ic, Box b) {
    heart(ic, b, kRed);
    crack(ic, b);
  });
  add("suicide", [](Icon& ic, Box b) { bomb(ic, b); });
  add("armorreducion", [](Icon& ic, Box b) {
    shield(ic, b, kRed, kIron);
    crack(ic, b);
  });
  add("dmg_per", [](Icon& ic, Box b) {
    sword(ic, b.sub(0, 0, 0.84f));
    percent(ic, b.sub(0.54f, 0.54f, 0.44f), kGold);
  });
  add("spell", [](Icon& ic, Box b) { scroll(ic, b); sparkle(ic, b.sub(0.56f, 0.0f, 0.44f), kYellow); });

  // Party forms: the bonus a hero gives the whole party, shown with a banner badge.
  auto party = [&](const std::string& base) {
    for (auto& x : e)
      if (x.key == base) return withBadge(x.draw, [](Icon& ic, Box b) { banner(ic, b, kRed); });
    return Draw();
  };
  for (const char* k : {"hp", "dmg", "armor", "resist", "dodge", "block", "s", "exp", "vamp", "healing", "magic_dmg",
                        "range", "dmg_crit_c", "dmg_crit_v", "regen", "reload"})
    add(std::string(k) + "_party", party(k));

  // Crafter bonuses: sale value (a purse) and speed (a gear), for all crafters or one kind.
  Draw value = [](Icon& ic, Box b) { coinBag(ic, b); };
  Draw speed = [](Icon& ic, Box b) {
    gear(ic, b.sub(0.0f, 0.0f, 0.9f), kIron);
    arrow(ic, b.sub(0.2f, 0.3f, 0.8f), 0, kGold);
  };
  add("value_crafters", value);
  add("speed_crafters", speed);
  const std::pair<const char*, Draw> kinds[] = {
      {"druid", [](Icon& ic, Box b) { leaf(ic, b, kGreen, -40); }},
      {"weaponsmith", [](Icon& ic, Box b) { sword(ic, b); }},
      {"blacksmith", [](Icon& ic, Box b) { hammer(ic, b); }},
      {"carpenter", [](Icon& ic, Box b) { axe(ic, b); }},
      {"tailor", [](Icon& ic, Box b) { clothBolt(ic, b, kRed); }},
      {"jewelry", [](Icon& ic, Box b) { gem(ic, b, kViolet); }},
      {"tinkerer", [](Icon& ic, Box b) { gear(ic, b, kCopper); }},
      {"enchanter", [](Icon& ic, Box b) { orb(ic, b, kBlue); }},
      {"manager", [](Icon& ic, Box b) { scroll(ic, b); }},
  };
  for (const auto& [tag, badge] : kinds) {
    add(std::string("value_") + tag, withBadge(value, badge));
    add(std::string("speed_") + tag, withBadge(speed, badge));
  }

  // Stat-grid extras and castle halls.
  add("lvl", [](Icon& ic, Box b) {
    star(ic, b.sub(0, 0.04f, 0.92f), kGold);
    arrowUp(ic, b.sub(0.56f, 0.46f, 0.44f), kGreen);
  });
  add("sparring", [](Icon& ic, Box b) { crossedSwords(ic, b); });
  add("shooting", [](Icon& ic, Box b) { target(ic, b); });
  add("casting", [](Icon& ic, Box b) { wand(ic, b, kViolet); });
  add("mining", [](Icon& ic, Box b) { pickaxe(ic, b); });
  add("time", [](Icon& ic, Box b) { hourglass(ic, b); });
  add("kills", [](Icon& ic, Box b) { skull(ic, b); });

  // Guild card values.
  add("rank", [](Icon& ic, Box b) { medal(ic, b); });
  add("castle_lvl", [](Icon& ic, Box b) { castle(ic, b); });
  add("earnings", [](Icon& ic, Box b) { coins(ic, b); });
  add("heroes", [](Icon& ic, Box b) { helmet(ic, b); });
  add("power", [](Icon& ic, Box b) { gauntlet(ic, b); });
  add("mentor", [](Icon& ic, Box b) { book(ic, b, kGreen); });
  add("crafted", [](Icon& ic, Box b) {
    anvil(ic, b.sub(0, 0.1f, 0.9f));
    hammer(ic, b.sub(0.36f, 0.0f, 0.64f));
  });
  add("looted", [](Icon& ic, Box b) { chest(ic, b); });
  add("achievements", [](Icon& ic, Box b) { trophy(ic, b); });
  add("scores", [](Icon& ic, Box b) { star(ic, b, kYellow); });
  return e;
}

// The fallback for a key without an icon: a question mark on a dark plate.
Canvas noIcon() {
  Icon ic(kSize, kSize);
  Mask plate = ic.mask().roundRect(5, 5, 22, 22, 4);
  ic.layer(plate, pal::kStone.slice(1, 5), linearLight(0.0f, 0.9f));
  letter(ic, Box{5, 5, 22}, "?", pal::kGold, 2);
  return ic.finish();
}

}  // namespace

void makeParamIcons(Writer& w) {
  for (const auto& e : entries()) w.png("image/mini2/" + e.key + ".png", make(e.draw));
  w.png("image/mini2/__noico.png", noIcon());
}

}  // namespace kv::artgen
