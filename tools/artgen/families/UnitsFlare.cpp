/*
 * Turns flare-game animation files into composed figures. A sheet's text is parsed first, with its
 * includes, then its picture is decoded and animations without frames of their own are cut into
 * uniform cells. The finished sheet goes into a process-wide cache that composeFrame draws from,
 * putting the layers in slot order, aligning them on their ground points and tinting them. Sheets
 * and single pictures have separate caches under one mutex, and entries stay for the life of the
 * program, so returned references remain valid.
 */
#include "families/UnitsFlare.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "lib/Reader.h"

namespace kv::artgen {

namespace fs = std::filesystem;

std::vector<std::string> flareRoots() {
  const char* env = std::getenv("KV_FLARE_DIR");
  // An empty variable counts as unset.
  std::string base = env && *env ? env : "/usr/share/games/flare/mods";
  return {base + "/fantasycore", base + "/empyrean_campaign"};
}

bool flareInstalled() {
  // Only the core mod is probed; a missing campaign mod does not show here.
  return fs::exists(flareRoots().front() + "/animations/hero.txt");
}

namespace {

std::string find(const std::string& rel) {
  // The first root holding the file wins, so a core file hides a campaign file of the same name.
  for (const auto& r : flareRoots()) {
    std::string p = r + "/" + rel;
    if (fs::exists(p)) return p;
  }
  throw std::runtime_error("flare-game file missing: " + rel + " (run scripts/install-deps.sh)");
}

// Parts that are not numbers become 0, so "80,,5" gives 80, 0, 5. An empty string gives an empty
// list.
std::vector<int> ints(const std::string& s) {
  std::vector<int> out;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, ',')) out.push_back(std::atoi(part.c_str()));
  return out;
}

void readInto(FlareSheet& sh, const std::string& file, std::string& image) {
  std::ifstream in(find(file));
  std::string line, cur;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("INCLUDE ", 0) == 0) {
      // The included file fills the same sheet and image name but tracks its own section, so it
      // starts outside any section and leaves the current one here untouched. Lines after the
      // include override what it set.
      readInto(sh, line.substr(8), image);
      continue;
    }
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      cur = line.substr(1, line.size() - 2);
      continue;
    }
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string k = line.substr(0, eq), v = line.substr(eq + 1);
    if (cur.empty()) {
      if (k == "image") image = v;
      if (k == "color_mod") {
        auto c = ints(v);
        // The alpha is carried over so that "color_mod" and "alpha_mod" can come in either order.
        if (c.size() >= 3) sh.colorMod = {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), sh.colorMod.a};
      }
      if (k == "alpha_mod") sh.colorMod.a = uint8_t(std::atoi(v.c_str()));
      if (k == "render_size" || k == "render_offset") {
        auto c = ints(v);
        if (c.size() >= 2) (k == "render_size" ? sh.renderW : sh.renderOX) = c[0], (k == "render_size" ? sh.renderH : sh.renderOY) = c[1];
      }
      continue;
    }
    FlareAnim& a = sh.anims[cur];
    if (k == "frames") a.frames = std::atoi(v.c_str());
    // Values without "ms" are taken as seconds: "600ms" gives 600 and "2s" gives 2000.
    if (k == "duration") a.durationMs = std::atof(v.c_str()) * (v.find("ms") == std::string::npos ? 1000 : 1);
    if (k == "type") a.type = v;
    if (k == "position") a.position = std::atoi(v.c_str());
    if (k == "frame") {
      auto f = ints(v);
      // The fields are frame, direction (0 to 7), x, y, w, h and the ground point. Short or
      // out-of-range lines are skipped.
      if (f.size() < 8 || f[0] < 0 || f[1] < 0 || f[1] > 7) continue;
      // Frames may come in any order. If the first line is for frame 3, four frames are made, and
      // the cells not yet filled have zero size, which composeFrame skips.
      if (int(a.cells.size()) <= f[0]) a.cells.resize(size_t(f[0]) + 1, std::vector<FlareFrame>(8));
      a.cells[size_t(f[0])][size_t(f[1])] = {f[2], f[3], f[4], f[5], f[6], f[7]};
    }
  }
}

}  // namespace

const FlareAnim* FlareSheet::anim(const std::string& name) const {
  auto it = anims.find(name);
  // An animation without cells counts as absent, so a caller given a pointer can rely on at least
  // one frame.
  return it == anims.end() || it->second.cells.empty() ? nullptr : &it->second;
}

namespace {
std::mutex& cacheMutex() {
  static std::mutex m;
  return m;
}

std::unique_ptr<FlareSheet> loadSheet(const std::string& rel) {
  auto sh = std::make_unique<FlareSheet>();
  std::string image;
  readInto(*sh, "animations/" + rel + ".txt", image);
  sh->image = readPicture(find(image));
  if (sh->image.w() == 0) throw std::runtime_error("flare-game picture unreadable: " + image);
  // Sheets cut into equal cells side by side name no frames of their own.
  for (auto& [name, a] : sh->anims)
    if (a.cells.empty() && sh->renderW > 0)
      for (int i = 0; i < a.frames; ++i)
        a.cells.push_back(std::vector<FlareFrame>(
            8, FlareFrame{(a.position + i) * sh->renderW, 0, sh->renderW, sh->renderH, sh->renderOX, sh->renderOY}));
  return sh;
}

std::map<std::string, std::unique_ptr<FlareSheet>>& sheetCache() {
  static std::map<std::string, std::unique_ptr<FlareSheet>> cache;
  return cache;
}
}  // namespace

const FlareSheet& flareSheet(const std::string& rel) {
  {
    std::lock_guard<std::mutex> lock(cacheMutex());
    auto it = sheetCache().find(rel);
    if (it != sheetCache().end()) return *it->second;
  }
  // Decoded outside the lock, so other threads go on composing meanwhile.
  auto sh = loadSheet(rel);
  std::lock_guard<std::mutex> lock(cacheMutex());
  auto& slot = sheetCache()[rel];
  // Two threads may have decoded the same sheet meanwhile. The first one stored is kept and the
  // other copy dropped, so both callers get the same object.
  if (!slot) slot = std::move(sh);
  return *slot;
}

const Canvas& flarePicture(const std::string& rel) {
  static std::map<std::string, Canvas> cache;
  // Unlike flareSheet, this holds the lock while decoding, so other threads wait for it. A throw
  // stores nothing, and the next call tries again.
  std::lock_guard<std::mutex> lock(cacheMutex());
  auto it = cache.find(rel);
  if (it == cache.end()) {
    Canvas c = readPicture(find(rel));
    if (c.w() == 0) throw std::runtime_error("flare-game picture unreadable: " + rel);
    it = cache.emplace(rel, std::move(c)).first;
  }
  return it->second;
}

namespace {
// The avatar drawing order by flare direction (first drawn first).
const std::vector<std::string>& slotOrder(int dir) {
  static const std::vector<std::string> a = {"main", "feet", "legs", "hands", "chest", "head", "off"};
  static const std::vector<std::string> b = {"off", "feet", "legs", "hands", "chest", "head", "main"};
  static const std::vector<std::string> c = {"feet", "legs", "hands", "chest", "head", "off", "main"};
  // The off hand lies behind the body in directions 2 to 4 and the main hand in front; in 5 both
  // are in front, and in the rest the main hand lies behind.
  if (dir >= 2 && dir <= 4) return b;
  if (dir == 5) return c;
  return a;
}

Rgba mul(Rgba p, Rgba t) {
  return {uint8_t(p.r * t.r / 255), uint8_t(p.g * t.g / 255), uint8_t(p.b * t.b / 255), uint8_t(p.a * t.a / 255)};
}

// Recolours a pixel towards the tint by its lightness, keeping some of its own colour, so dark
// tints do not drown the shading.
Rgba colorize(Rgba p, Rgba t) {
  if (t.r == 255 && t.g == 255 && t.b == 255) return {p.r, p.g, p.b, uint8_t(p.a * t.a / 255)};
  float lum = (0.3f * p.r + 0.59f * p.g + 0.11f * p.b) / 255.0f;
  // The factor is capped at 1.25 to limit highlights. A grey of 100 under a tint channel of 200
  // has k near 0.71 and comes out at about 131.
  float k = std::min(1.6f * lum + 0.08f, 1.25f);
  auto ch = [&](uint8_t own, uint8_t tint) { return clampByte(0.75f * tint * k + 0.25f * own); };
  return {ch(p.r, t.r), ch(p.g, t.g), ch(p.b, t.b), uint8_t(p.a * t.a / 255)};
}
}  // namespace

Posed composeFrame(const std::vector<Layer>& layers, const std::string& anim, int frame, int dir) {
  struct Part {
    const FlareSheet* sh;
    FlareFrame f;
    Rgba tint, mod;
    int order;
  };
  std::vector<Part> parts;
  const auto& order = slotOrder(dir);
  for (size_t li = 0; li < layers.size(); ++li) {
    const auto& L = layers[li];
    const FlareSheet& sh = flareSheet(L.anim);
    const FlareAnim* a = sh.anim(anim);
    if (!a) continue;
    // A layer with fewer frames than asked for holds its last one. The direction is not clamped
    // and must be 0 to 7.
    int fi = std::clamp(frame, 0, int(a->cells.size()) - 1);
    FlareFrame f = a->cells[size_t(fi)][size_t(dir)];
    if (f.w <= 0 || f.h <= 0) continue;
    int o = int(li);
    auto pos = std::find(order.begin(), order.end(), L.slot);
    // Slot position outweighs layer index: "legs" is at position 2 for direction 0, so as layer 1
    // it gets 201. A layer without a known slot keeps its bare index.
    if (!L.slot.empty() && pos != order.end()) o = int(pos - order.begin()) * 100 + int(li);
    parts.push_back({&sh, f, L.tint, sh.colorMod, o});
  }
  std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.order < b.order; });
  if (parts.empty()) return {Canvas(1, 1), 0, 0};
  int l = 1 << 20, t = 1 << 20, r = -(1 << 20), b = -(1 << 20);
  for (const auto& p : parts) {
    // Edges are measured from the shared ground point. Layers 60 wide with ox 20 and 50 wide with
    // ox 30 span -20 to 40 and -30 to 20, giving a canvas 70 wide with gx 30; the first is then
    // drawn from x 10.
    l = std::min(l, -p.f.ox);
    t = std::min(t, -p.f.oy);
    r = std::max(r, p.f.w - p.f.ox);
    b = std::max(b, p.f.h - p.f.oy);
  }
  Posed out{Canvas(r - l, b - t), -l, -t};
  for (const auto& p : parts) {
    int dx = out.gx - p.f.ox, dy = out.gy - p.f.oy;
    for (int y = 0; y < p.f.h; ++y)
      for (int x = 0; x < p.f.w; ++x) {
        Rgba c = p.sh->image.get(p.f.x + x, p.f.y + y);
        if (c.a == 0) continue;
        out.pic.blend(dx + x, dy + y, colorize(mul(c, p.mod), p.tint));
      }
  }
  return out;
}

}  // namespace kv::artgen
