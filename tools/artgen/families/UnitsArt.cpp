// image/units/: a sheet and a descriptor for every unit skin, made from the flare-game figures
// (and drawings of ours for the animals and the whirlwind); the shadows; the four grid actors;
// and the sprite offsets in data/ that stand every figure on its shadow.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "battles/rules/ArtDescriptors.h"
#include "families/Families.h"
#include "families/UnitsSheet.h"
#include "families/UnitsSkins.h"
#include "lib/Shape.h"

namespace kv::artgen {

namespace {

// The ground point of every figure stands this far below the actor's origin, on the shadow
// (which the actor puts at y 12).
constexpr int kGroundY = 11;

void shadow(Writer& w, const std::string& name, int rx, int ry) {
  Canvas c(rx * 2 + 2, ry * 2 + 2);
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x) {
      float dx = (x + 0.5f - c.w() / 2.0f) / rx, dy = (y + 0.5f - c.h() / 2.0f) / ry;
      float d = dx * dx + dy * dy;
      if (d < 1) c.set(x, y, {10, 8, 12, uint8_t(d < 0.55f ? 110 : 70)});
    }
  w.png("image/units/" + name + ".png", c);
}

// The offset entry that lifts a sheet's frames so their ground point lands at kGroundY: the
// files keep -2 y.
int offsetB(const SheetBox& b) {
  double y = kGroundY - (b.gy - b.h / 2.0);
  return int(std::lround(-2 * y));
}

// --- the grid actors ---------------------------------------------------------------------------

struct GridPose {
  float tilt = 0;  // lean in radians-ish (pixels per row at the top)
  float lift = 0;  // up from the ground
  float squash = 1;
  float broken = 0;  // 0 whole .. 1 fallen apart
  float flash = 0;
};

void barrel(Canvas& c, int gx, int gy, const GridPose& p) {
  const int bw = 26, bh = 32;
  Rgba wood = hex(0x9a6434), woodDark = hex(0x5e3a1c), woodLight = hex(0xc08448), hoop = hex(0x545c64);
  for (int y = 0; y < bh; ++y) {
    int yy = gy - int(p.lift) - y;
    float k = float(y) / bh;
    float bulge = 1 + 0.12f * std::sin(k * 3.14159f);
    int half = int(bw / 2 * bulge);
    int shift = int(p.tilt * y);
    for (int x = -half; x <= half; ++x) {
      int stave = (x + half) / 5;
      if (p.broken > 0 && (stave % 2) && y > bh * (1 - p.broken)) continue;
      float u = float(x) / half;
      Rgba col = std::abs(u) > 0.8f ? woodDark : (u < -0.3f ? woodLight : wood);
      if ((x + half) % 5 == 0) col = woodDark;
      if (y == 4 || y == 5 || y == bh - 5 || y == bh - 6) col = hoop;
      if (p.flash > 0) col = lerp(col, hex(0xffffff), p.flash);
      int px = gx + x + shift;
      c.set(px, yy, col);
    }
  }
  // lid
  for (int x = -bw / 2 + 2; x <= bw / 2 - 2; ++x) c.set(gx + x + int(p.tilt * bh), gy - int(p.lift) - bh, woodDark);
  c.outline(hex(0x20140a));
}

void dummy(Canvas& c, int gx, int gy, const GridPose& p) {
  Rgba pole = hex(0x6a4a2a), straw = hex(0xd8b860), strawDark = hex(0xa08038), cloth = hex(0xb03028);
  auto at = [&](float y) { return gx + int(p.tilt * y); };
  // pole and base
  for (int x = -6; x <= 6; ++x) c.set(gx + x, gy, pole);
  for (int y = 0; y < 44; ++y)
    if (p.broken < 0.5f || y < 12) {
      c.set(at(float(y)), gy - y, pole);
      c.set(at(float(y)) + 1, gy - y, pole);
    }
  if (p.broken >= 0.5f) {
    // lying on the ground
    Mask m(c.w(), c.h());
    m.ellipse(float(gx - 14), float(gy - 5), 13, 5);
    m.disk(float(gx + 4), float(gy - 6), 6);
    for (int y = 0; y < c.h(); ++y)
      for (int x = 0; x < c.w(); ++x)
        if (m.at(x, y)) c.set(x, y, (x + y) % 3 ? straw : strawDark);
  } else {
    float sq = p.squash;
    Mask body(c.w(), c.h()), head(c.w(), c.h()), arms(c.w(), c.h());
    float cy = gy - 30 * sq - p.lift;
    body.roundRect(float(at(30) - 9), cy - 12 * sq, 18, 24 * sq, 5);
    arms.capsule({float(at(34) - 17), cy - 6}, {float(at(34) + 17), cy - 6}, 2.5f);
    head.disk(float(at(48)), cy - 20 * sq, 6.5f);
    for (int y = 0; y < c.h(); ++y)
      for (int x = 0; x < c.w(); ++x) {
        Rgba col = (x * 7 + y * 3) % 5 ? straw : strawDark;
        if (p.flash > 0) col = lerp(col, hex(0xffffff), p.flash);
        if (arms.at(x, y) || body.at(x, y) || head.at(x, y)) c.set(x, y, col);
      }
    // a red target on the chest
    Mask ring(c.w(), c.h());
    ring.ring(float(at(30)), cy, 2, 4.5f);
    ring.disk(float(at(30)), cy, 1.2f);
    for (int y = 0; y < c.h(); ++y)
      for (int x = 0; x < c.w(); ++x)
        if (ring.at(x, y)) c.set(x, y, cloth);
  }
  c.outline(hex(0x2a1e10));
}

// Four frames of a grid row for the drawn actors.
std::vector<GridPose> gridPoses(const std::string& action) {
  if (action == "idle") return {{}, {0, 0, 0.98f}, {}, {0, 0, 1.02f}};
  if (action == "struck") return {{0.12f, 0, 1, 0, 0.6f}, {0.2f, 0, 1, 0, 0.3f}, {0.08f}, {-0.04f}};
  if (action == "attack" || action == "super_attack") return {{-0.05f}, {-0.12f, 2}, {0.1f, 1}, {}};
  if (action == "item" || action == "magic") return {{0, 0, 1, 0, 0.3f}, {0, 1, 1, 0, 0.5f}, {0, 1, 1, 0, 0.3f}, {}};
  if (action == "go") return {{0.05f, 1}, {}, {-0.05f, 1}, {}};
  if (action == "enter") return {{0, 6, 0.9f}, {0, 3}, {0, 0, 0.9f}, {}};
  if (action == "death") return {{0.1f, 0, 1, 0.25f}, {0.2f, 0, 0.9f, 0.5f}, {0.3f, 0, 0.8f, 0.75f}, {0.3f, 0, 0.8f, 1}};
  return {};
}

// The flare animation and its four frames for a grid row.
std::pair<std::string, std::vector<int>> gridFlare(const std::string& action) {
  if (action == "idle" || action == "enter") return {"stance", {0, 1, 2, 3}};
  if (action == "struck") return {"hit", {0, 1, 1, 0}};
  if (action == "attack" || action == "super_attack") return {"swing", {0, 1, 2, 3}};
  if (action == "item" || action == "magic") return {"cast", {0, 1, 2, 3}};
  if (action == "go") return {"run", {0, 2, 4, 6}};
  if (action == "death") return {"die", {0, 2, 4, 5}};
  return {"", {}};
}

// --- the offset files ----------------------------------------------------------------------------

struct OffsetFiles {
  std::string monsters, heroes, flyers, bare;
};

bool isHero(const Skin& s) { return s.kind == SkinKind::Flare && s.layers.front().anim.rfind("avatar/", 0) == 0; }

void addOffsets(OffsetFiles& f, const Skin& s, const SheetBox& box) {
  int b = offsetB(box);
  for (const auto& action : s.actions)
    for (const auto& side : drawnSides()) {
      std::string key = s.atlas + "_" + action + "_" + side.side;
      if (s.kind != SkinKind::Flare) {
        f.bare += key + ":0," + std::to_string(b) + ";";
      } else if (check_flyers(s.atlas)) {
        f.flyers += "units/flyers/" + s.atlas + "/" + key + ":0," + std::to_string(b) + ";\n";
      } else if (isHero(s)) {
        f.heroes += "units/heroes/" + s.atlas + "/" + key + ":0," + std::to_string(b) + ";\n";
      } else {
        // this file's x numbers are not read; they record the figure's width for the artist
        f.monsters += "units/" + s.atlas + "/" + key + ":" + std::to_string(box.w) + "," + std::to_string(b) + ";\n";
      }
    }
}

// Every art set holds the actions its callers play, on every drawn side.
void checkSets(const std::string& root) {
  ArtDescriptors reader(root);
  std::string missing;
  reader.setLog([&](const std::string& l) { missing += l + "\n"; });
  for (const auto& s : unitSkins()) {
    const ArtSequenceSet* set = reader.sequences(s.id);
    for (const auto& action : s.actions)
      for (const auto& side : drawnSides())
        if (!set || !set->find(action + "_" + side.side)) missing += s.id + " lacks " + action + "_" + side.side + "\n";
  }
  for (const auto& g : gridActors()) {
    const ArtSequenceSet* set = reader.sequences(g.id);
    for (const auto& [action, row] : gridRows())
      if (!set || !set->find(action + "_sw")) missing += g.id + " lacks " + action + "\n";
  }
  if (!missing.empty()) throw std::runtime_error("unit art incomplete:\n" + missing);
}

}  // namespace

Canvas gridCell(const GridActor& g, const std::string& action, int i) {
  Canvas cell(g.cellW, g.cellH);
  // Ground point inside a cell: the cell's centre is lifted by -dy, the ground stands at kGroundY.
  const int gx = g.cellW / 2, gy = int(g.cellH / 2 - g.dy + kGroundY - 1);
  if (g.id == "barrel_simple" || g.id == "dummy") {
    auto poses = gridPoses(action);
    (g.id == "dummy" ? dummy : barrel)(cell, gx, gy, poses[size_t(i)]);
    return cell;
  }
  bool lava = g.id == "asimole_lava";
  std::vector<Layer> layers = {{lava ? "enemies/fire_ant" : "enemies/wyvern_air", lava ? hex(0xff9060) : hex(0x98f078), ""}};
  auto [anim, frames] = gridFlare(action);
  Posed p = stripGroundShadow(composeFrame(layers, anim, frames[size_t(i)], 0));
  Posed sc = resample(p, lava ? 0.9f : 0.45f, lava ? 0.9f : 0.45f);
  cell.draw(sc.pic, gx - sc.gx, gy - sc.gy);
  return cell;
}

void makeUnits(Writer& w) {
  if (!flareInstalled()) throw std::runtime_error("the flare-game package is not installed (scripts/install-deps.sh)");
  shadow(w, "shadow_small", 9, 3);
  shadow(w, "shadow_mid", 13, 4);
  shadow(w, "shadow_big", 22, 7);
  shadow(w, "shadow_super", 36, 11);

  // One job per atlas, on a few threads: composing and encoding the sheets is most of the
  // build's art time.
  std::vector<const Skin*> bases;
  std::set<std::string> done;
  for (const auto& s : unitSkins())
    if (done.insert(s.atlas).second) bases.push_back(&s);
  std::vector<SheetBox> boxes(bases.size());
  std::atomic<size_t> next{0};
  std::mutex failMutex;
  std::string failure;
  auto work = [&] {
    for (size_t i; (i = next++) < bases.size();) {
      try {
        const Skin& s = *bases[i];
        std::vector<SheetRun> runs;
        for (const auto& action : s.actions) {
          if (s.bare) {
            runs.push_back({action, skinFrames(s, action, 0)});
            continue;
          }
          for (const auto& side : drawnSides()) runs.push_back({action + "_" + side.side, skinFrames(s, action, side.dir)});
        }
        std::vector<std::pair<std::string, Rgba>> sprites;
        for (const auto& v : unitSkins())
          if (v.atlas == s.atlas) sprites.push_back({v.id, v.tint});
        boxes[i] = writeSheet(w, "image/units/", s.atlas, s.atlas + "_", runs, sprites, false);
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(failMutex);
        failure += std::string(e.what()) + "\n";
      }
    }
  };
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < n; ++t) pool.emplace_back(work);
  for (auto& t : pool) t.join();
  if (!failure.empty()) throw std::runtime_error(failure);
  OffsetFiles files;
  for (size_t i = 0; i < bases.size(); ++i) addOffsets(files, *bases[i], boxes[i]);
  for (const auto& g : gridActors()) {
    Canvas sheet(g.cellW * 4, g.cellH * 14);
    for (const auto& [action, row] : gridRows())
      for (int i = 0; i < 4; ++i) sheet.draw(gridCell(g, action, i), i * g.cellW, (row - 1) * g.cellH);
    w.png("image/units/" + g.id + ".png", sheet);
  }

  writeText(w, "data/quendal_export.txt", files.monsters);
  writeText(w, "data/quendal_export_2.txt", files.heroes);
  writeText(w, "data/quendal_export_3.txt", files.flyers);
  writeText(w, "data/kavor_deltas_4.txt", files.bare);
  checkSets(w.root().string());
}

}  // namespace kv::artgen
