/*
 * Packs posed frames into one sheet picture per tint, together with a JSON descriptor that they
 * share. Each frame is trimmed to its opaque box and placed on a shelf, while the descriptor
 * records where the trimmed piece sits in a box common to the whole sheet. Because the ground
 * point has the same place in that box for every frame, an animation does not jitter. The text
 * goes through a temporary file that is renamed when complete.
 */
#include "families/UnitsSheet.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kv::artgen {

namespace fs = std::filesystem;

void writeText(Writer& w, const std::string& rel, const std::string& text) {
  fs::path p(rel);
  for (const auto& part : p)
    if (part == ".." || part == ".") throw std::runtime_error("resource path leaves its folder: " + rel);
  fs::path full = w.root() / p;
  fs::create_directories(full.parent_path());
  fs::path tmp = full;
  tmp += ".part";
  {
    // The inner scope closes the stream before the rename, so the text is flushed by then.
    std::ofstream out(tmp, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + full.string());
  }
  fs::rename(tmp, full);
}

OpaqueBox opaqueBox(const Canvas& c) {
  // Starts inside out, so the first pixel with a non-zero alpha sets all four edges.
  OpaqueBox b{c.w(), c.h(), 0, 0};
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x)
      if (c.get(x, y).a) {
        b.l = std::min(b.l, x);
        b.t = std::min(b.t, y);
        b.r = std::max(b.r, x + 1);
        b.b = std::max(b.b, y + 1);
      }
  if (b.r <= b.l) b = {0, 0, 1, 1};
  return b;
}

namespace {
Rgba mul(Rgba c, Rgba t) {
  // The pixel keeps its own alpha; that of the tint is not used.
  return {uint8_t(c.r * t.r / 255), uint8_t(c.g * t.g / 255), uint8_t(c.b * t.b / 255), c.a};
}
}  // namespace

SheetBox writeSheet(Writer& w, const std::string& folder, const std::string& atlas, const std::string& prefix,
                    const std::vector<SheetRun>& runs, const std::vector<std::pair<std::string, Rgba>>& sprites,
                    bool centreY) {
  struct Item {
    const Posed* p;
    OpaqueBox box;
    std::string name;
    int x = 0, y = 0;
  };
  std::vector<Item> items;
  // Starting from 0 keeps the ground point inside the box even when a picture lies wholly to one
  // side of it.
  int left = 0, right = 0, up = 0, down = 0;
  for (const auto& r : runs)
    for (size_t i = 0; i < r.frames.size(); ++i) {
      const Posed& p = r.frames[i];
      OpaqueBox b = opaqueBox(p.pic);
      left = std::max(left, p.gx - b.l);
      right = std::max(right, b.r - p.gx);
      up = std::max(up, p.gy - b.t);
      down = std::max(down, b.b - p.gy);
      char nn[24];
      std::snprintf(nn, sizeof nn, "%02zu", i);
      items.push_back({&p, b, prefix + r.name + "/" + nn});
    }
  if (items.empty()) throw std::runtime_error("sheet without frames: " + atlas);
  SheetBox box;
  // The larger side counts for both, plus a pixel of margin: left 20 and right 31 give half 32 and
  // a box 64 wide.
  int half = std::max(left, right) + 1;
  box.w = 2 * half;
  box.gx = half;
  if (centreY) {
    int hv = std::max(up, down) + 1;
    box.h = 2 * hv;
    box.gy = hv;
  } else {
    // Without centring the height is just what is needed: up 50 and down 6 give 58, with the
    // ground point at 51.
    box.h = up + down + 2;
    box.gy = up + 1;
  }
  // Shelves of 1024 pixels, frames in their order.
  const int sheetW = 1024;
  int x = 0, y = 0, shelf = 0, usedW = 0;
  for (auto& it : items) {
    int fw = it.box.r - it.box.l, fh = it.box.b - it.box.t;
    // At x 1000 a frame 40 wide would end at 1040, so it opens a new shelf. One blank pixel
    // separates neighbours and shelves.
    if (x + fw > sheetW) {
      x = 0;
      y += shelf + 1;
      shelf = 0;
    }
    it.x = x;
    it.y = y;
    x += fw + 1;
    usedW = std::max(usedW, x);
    shelf = std::max(shelf, fh);
  }
  // The last shelf has not been added to y yet.
  int sheetH = y + shelf;
  std::string json = "{\"width\":" + std::to_string(usedW) + ",\"height\":" + std::to_string(sheetH) + ",\"frames\":[";
  std::string names = "\"names\":{";
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    int fw = it.box.r - it.box.l, fh = it.box.b - it.box.t;
    // Moves the trimmed piece so that its ground point falls on the box's: with box.gx 32, gx 40
    // and a left edge of 25, sx is 17.
    int sx = box.gx - (it.p->gx - it.box.l), sy = box.gy - (it.p->gy - it.box.t);
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s{\"x\":%d,\"y\":%d,\"w\":%d,\"h\":%d,\"sx\":%d,\"sy\":%d,\"sw\":%d,\"sh\":%d}",
                  i ? "," : "", it.x, it.y, fw, fh, sx, sy, box.w, box.h);
    json += buf;
    // Names map to frame numbers counted from 1, in the order of the frames array.
    names += std::string(i ? "," : "") + "\"" + it.name + "\":" + std::to_string(i + 1);
  }
  json += "]," + names + "}}\n";
  writeText(w, folder + atlas + ".json", json);
  // The layout is the same for each sprite and only the tint differs, which is why one descriptor
  // serves them all.
  for (const auto& [sprite, tint] : sprites) {
    Canvas sheet(usedW, sheetH);
    for (const auto& it : items)
      for (int yy = it.box.t; yy < it.box.b; ++yy)
        for (int xx = it.box.l; xx < it.box.r; ++xx) {
          Rgba c = it.p->pic.get(xx, yy);
          if (c.a) sheet.set(it.x + xx - it.box.l, it.y + yy - it.box.t, mul(c, tint));
        }
    w.png(folder + sprite + ".png", sheet);
  }
  return box;
}

}  // namespace kv::artgen
