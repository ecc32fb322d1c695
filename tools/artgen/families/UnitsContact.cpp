// The contact sheet of the unit art: every skin's idle and attack frames facing "sw" and its
// mirror, each on its shadow where the game puts it, then every effect; read back from the
// written resource tree through the game's own readers.
#include "families/UnitsContact.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "battles/rules/ArtDescriptors.h"
#include "battles/rules/ArtFiles.h"
#include "families/UnitsSkins.h"
#include "lib/Font.h"
#include "lib/Reader.h"
#include "lib/Shape.h"
#include "lib/Writer.h"

namespace kv::artgen {

namespace {

// A file that cannot be opened comes back as an empty string; no error is raised here.
std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The untrimmed picture of frame n (from 1) of a sheet.
Canvas framePicture(const Canvas& sheet, const ArtDescriptor& d, int n) {
  // Numbers outside the sheet are clamped to its first or last frame, and a frame without a source
  // size falls back to its trimmed size. With w 20, sourceW 64 and sourceX 22 the result is 64
  // wide and the cut fills columns 22 to 41.
  const ArtFrame& f = d.frames[size_t(std::clamp(n, 1, int(d.frames.size())) - 1)];
  int w = f.sourceW > 0 ? f.sourceW : f.w, h = f.sourceH > 0 ? f.sourceH : f.h;
  Canvas c(std::max(w, 1), std::max(h, 1));
  c.draw(sheet.cropped(f.x, f.y, f.w, f.h), f.sourceX, f.sourceY);
  return c;
}

void label(Canvas& c, const std::string& text, int x, int y, Rgba col) {
  // The mask is as large as the canvas so that both share coordinates. Text running past the right
  // edge is cut off.
  Mask m(c.w(), c.h());
  fontText(m, text, x, y, 1);
  for (int yy = y; yy < y + kFontHeight; ++yy)
    for (int xx = x; xx < std::min(c.w(), x + fontTextWidth(text)); ++xx)
      if (m.at(xx, yy)) c.set(xx, yy, col);
}

std::string upper(std::string s) {
  for (auto& ch : s) ch = char(std::toupper((unsigned char)ch));
  return s;
}

}  // namespace

// Sizes the whole sheet first, then draws the skins and after them the effects. Problems with
// skins are gathered on the way and thrown together before the picture is written, while a missing
// effect sheet throws at once.
ContactSheetStats writeContactSheet(const std::string& root, const std::string& out) {
  ArtDescriptors reader(root);
  std::string problems;
  // Whatever the reader logs counts as a problem, so a single logged line makes the call throw at
  // the end.
  reader.setLog([&](const std::string& l) { problems += l + "\n"; });
  ArtOffsets deltas;
  load_offsets(deltas, slurp(root + "/data/quendal_export.txt"), 0);
  load_offsets(deltas, slurp(root + "/data/quendal_export_2.txt"), 1);
  load_offsets(deltas, slurp(root + "/data/quendal_export_3.txt"), 1);
  load_kavor_offsets(deltas, slurp(root + "/data/kavor_deltas_4.txt"));
  // Runs after the files are loaded, so a grid actor's own offset replaces a loaded one under the
  // same key.
  for (const auto& g : gridActors())
    for (const auto& [action, row] : gridRows())
      for (int s = 1; s <= 8; ++s) deltas[g.id + "_" + action + "_" + art_sides[s]] = {g.dx, g.dy};

  // One cell per picture: the actor's origin in its middle, 20 pixels below the centre.
  const int cell = 96, perRow = 8;  // two skins a row, four pictures each
  std::vector<std::string> ids;
  for (const auto& s : unitSkins()) ids.push_back(s.id);
  for (const auto& g : gridActors()) ids.push_back(g.id);
  std::map<std::string, std::string> shadows;
  for (const auto& s : {"spiderling", "dragon", "minotaur", "orc_beast", "trol", "airgolem", "renekton", "ent", "veigar", "azir",
                        "tornado"})
    shadows[s] = "shadow_big";
  for (const auto& s : {"genie", "airbow_blue", "airsword", "airbow", "sorcerer", "knight"}) shadows[s] = "shadow_small";
  for (const auto& s : {"dragonheads3", "dragonheads2", "dragonheads1"}) shadows[s] = "shadow_super";
  for (const auto& g : gridActors()) shadows[g.id] = g.shadow;

  const int pics = int(ids.size()) * 4;
  // Rounds up to whole rows: 5 ids give 20 pictures, and (20 + 7) / 8 is 3 rows.
  const int rows = (pics + perRow - 1) / perRow;
  // effects below: one row of cells per sheet
  std::vector<std::pair<std::string, std::vector<EffectRun>>> sheets;
  // The effect runs are built before any drawing because their number decides the height of the
  // canvas.
  for (const char* sheet : {"gfx_all", "gfx_hh"}) {
    auto d = ArtDescriptor::parse(slurp(root + "/image/" + sheet + ".json"));
    if (!d) throw std::runtime_error(std::string("contact sheet: no effect sheet ") + sheet);
    sheets.push_back({sheet, buildEffects(sheet, *d)});
  }
  int fxRows = 0;
  for (const auto& [name, fx] : sheets) fxRows += int((fx.size() + perRow - 1) / perRow);
  Canvas sheet(perRow * cell, (rows + fxRows) * cell, hex(0x3a3f34));

  ContactSheetStats stats;
  int k = 0;
  for (const auto& id : ids) {
    std::string atlas = ArtDescriptors::atlasOf(id);
    const ArtSequenceSet* set = reader.sequences(id);
    bool grid = ArtDescriptors::isGridActor(id);
    // Grid actors are cut by their fixed cell size below and so need no descriptor.
    const ArtDescriptor* d = grid ? nullptr : reader.descriptor(atlas);
    Canvas img = readPicture(root + "/image/units/" + id + ".png");
    Canvas shadow = readPicture(root + "/image/units/" + (shadows.count(id) ? shadows[id] : "shadow_mid") + ".png");
    if (!set || img.w() == 0) {
      problems += id + ": no sheet\n";
      // The four cells stay blank, so the skins that follow keep their places.
      k += 4;
      continue;
    }
    ++stats.skins;
    std::string idle = set->find("idle_sw") ? "idle_sw" : set->find("go_sw") ? "go_sw" : "death_sw";
    // A skin without an attack shows its death instead, and failing that repeats the idle choice.
    std::string attack = set->find("attack_sw") ? "attack_sw" : set->find("death_sw") ? "death_sw" : idle;
    for (int p = 0; p < 4; ++p, ++k) {
      const ArtSequence* seq = set->find(p < 2 ? idle : attack);
      // Pictures 0 and 1 take the first idle frame, 2 and 3 the middle of the attack: a run
      // starting at 9 with 8 frames shows frame 13.
      int frame = seq->start + (p < 2 ? 0 : seq->count / 2);
      Canvas pic;
      if (grid) {
        const GridActor& g = *std::find_if(gridActors().begin(), gridActors().end(), [&](const GridActor& x) { return x.id == id; });
        // Grid sheets have four columns and frames count from 1, so frame 6 is cut from column 1,
        // row 1, both counted from 0.
        pic = img.cropped(((frame - 1) % 4) * g.cellW, ((frame - 1) / 4) * g.cellH, g.cellW, g.cellH);
      } else {
        pic = framePicture(img, *d, frame);
      }
      bool mirror = p % 2 == 1;
      if (mirror) pic = pic.flippedH();
      ArtOffset off{};
      auto it = deltas.find(atlas + "_" + seq->name);
      if (it != deltas.end()) off = it->second;
      // big figures are shown at half size so the sheet stays readable
      int scale = (pic.w() > cell * 1.3 || pic.h() > cell * 1.3) ? 2 : 1;
      // The origin stands 48 pixels across and 64 down in its 96 pixel cell.
      int ox = (k % perRow) * cell + cell / 2, oy = (k / perRow) * cell + cell * 2 / 3;
      Canvas sh = scale == 2 ? resample({shadow, 0, 0}, 0.5f, 0.5f).pic : shadow;
      sheet.draw(sh, ox - sh.w() / 2, oy + 12 / scale - sh.h() / 2);
      Canvas shown = scale == 2 ? resample({pic, 0, 0}, 0.5f, 0.5f).pic : pic;
      // Both facings look up the same "sw" offset, so the mirrored one needs its x negated to turn
      // about the origin. The offset leads to the centre of the untrimmed picture.
      int cx = ox + int((mirror ? -off.x : off.x) / scale), cy = oy + int(off.y / scale);
      sheet.draw(shown, cx - shown.w() / 2, cy - shown.h() / 2);
      if (p == 0) label(sheet, upper(id), (k % perRow) * cell + 2, (k / perRow) * cell + 2, hex(0xf0e8c8));
      ++stats.pictures;
    }
  }
  // Effects start on the row below the last skin row, and each sheet begins a new row.
  int row = rows;
  for (const auto& [name, fx] : sheets) {
    Canvas img = readPicture(root + "/image/" + name + ".png");
    auto d = ArtDescriptor::parse(slurp(root + "/image/" + name + ".json"));
    for (size_t i = 0; i < fx.size(); ++i) {
      int cx = int(i % perRow) * cell, cy = (row + int(i / perRow)) * cell;
      Canvas pic = framePicture(img, *d, fx[i].start + fx[i].count / 2);
      // Effects more than 86 pixels high are halved too, which leaves room for the label. They are
      // halved once, however large they are.
      if (pic.w() > cell || pic.h() > cell - 10) pic = resample({pic, 0, 0}, 0.5f, 0.5f).pic;
      sheet.draw(pic, cx + cell / 2 - pic.w() / 2, cy + cell / 2 + 4 - pic.h() / 2);
      label(sheet, upper(fx[i].id.substr(0, 15)), cx + 2, cy + 2, hex(0xc8e8f0));
      ++stats.effects;
    }
    row += int((fx.size() + perRow - 1) / perRow);
  }
  if (!problems.empty()) throw std::runtime_error("contact sheet:\n" + problems);
  // A bare file name has no parent path, so the picture then goes to the current folder.
  Writer w(std::filesystem::path(out).parent_path().empty() ? "." : std::filesystem::path(out).parent_path());
  w.png(std::filesystem::path(out).filename().string(), sheet);
  stats.width = sheet.w();
  stats.height = sheet.h();
  return stats;
}

}  // namespace kv::artgen
