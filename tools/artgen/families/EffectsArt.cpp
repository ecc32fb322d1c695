// The two effect sheets "image/gfx_all" and "image/gfx_hh": spell and hit effects made from the
// flare-game power animations, each named run one effect.
#include <cmath>
#include <stdexcept>

#include "families/Families.h"
#include "families/UnitsSheet.h"
#include "families/UnitsSkins.h"

namespace kv::artgen {

namespace {

// Turns two tables of effect specs into the two effect sheets. runsOf makes one named run of
// frames per spec, in table order: it loads the power animation, tints and scales its frames, or
// calls stunStars for the effect that is drawn in code. makeEffects then passes the runs to
// writeSheet, once per sheet. A power can serve several effects that differ in tint and scale, as
// "heal" does.
struct EffectSpec {
  const char* id;
  const char* power;  // flare power animation
  uint32_t tint;
  float scale;
  int maxFrames;      // 0: all
};

// Stars that circle over a stunned head: drawn here, the power sheets have none. The star
// behind the head is smaller and darker.
Posed stunStars(int frame, int count) {
  // The stars circle round the middle, 32 and 18. With the orbit of 21 by 8 and a front radius of
  // 7 they stay within columns 4 to 60 and rows 3 to 33, which leaves room for the outline.
  Posed p{Canvas(64, 36), 32, 18};
  for (int i = 0; i < 3; ++i) {
    // Gives the angle as a share of a full turn, with the three stars a third apart. Frame 2 of 8
    // puts star 0 at a quarter turn. Over count frames each star goes round once, so frame must
    // run from 0 to count - 1.
    float a = (float(frame) / count + i / 3.0f) * 6.2832f;
    float cx = 32 + std::cos(a) * 21, cy = 18 + std::sin(a) * 8;
    // Rows grow downwards, so a positive sine is the lower, nearer half of the orbit. The limit of
    // -0.2 keeps a star large and bright slightly past the sides.
    bool front = std::sin(a) > -0.2f;
    float r = front ? 7.0f : 5.0f;
    std::vector<Pt> pts;
    // Ten points a tenth of a turn apart, alternating between the full and the short radius, make
    // a five-pointed star. It starts pointing up and turns at half the speed of the orbit.
    for (int k = 0; k < 10; ++k) {
      float t = -1.5708f + k * 0.6283f + a * 0.5f;
      float rr = k % 2 ? r * 0.45f : r;
      pts.push_back({cx + std::cos(t) * rr, cy + std::sin(t) * rr});
    }
    // Each star has a canvas of its own, so its outline follows that star even where two of them
    // meet.
    Canvas star(64, 36);
    star.polygon(pts, front ? hex(0xffe860) : hex(0xc09030));
    if (front) star.set(int(cx), int(cy), hex(0xfffff0));
    star.outline(hex(0x5a3c08));
    p.pic.draw(star, 0, 0);
  }
  return p;
}

std::vector<SheetRun> runsOf(const std::vector<EffectSpec>& specs) {
  std::vector<SheetRun> runs;
  for (const auto& e : specs) {
    SheetRun r{e.id, {}};
    // This spec has an empty power name, so it must be caught before the branch that builds a path
    // from it.
    if (std::string(e.id) == "stun_stars") {
      for (int i = 0; i < 8; ++i) r.frames.push_back(stunStars(i, 8));
    } else {
      std::vector<Layer> layers = {{std::string("powers/") + e.power, hex(e.tint), ""}};
      const FlareAnim* a = flareSheet(layers[0].anim).anim("power");
      // A missing animation counts as zero frames, and the smaller of the stated count and the
      // stored cells keeps the loop within the cells. Zero stops the tool with the effect's name
      // instead of writing an empty run.
      int n = a ? std::min(a->frames, int(a->cells.size())) : 0;
      if (n == 0) throw std::runtime_error(std::string("effect without frames: ") + e.id);
      // The limit can only shorten a run: with 12, a power of 15 frames gives its first 12, and
      // one of 8 keeps its 8.
      if (e.maxFrames > 0) n = std::min(n, e.maxFrames);
      for (int i = 0; i < n; ++i) r.frames.push_back(resample(composeFrame(layers, "power", i, 0), e.scale, e.scale));
    }
    runs.push_back(std::move(r));
  }
  return runs;
}

}  // namespace

// The ids become the names of the runs, so renaming one here changes the name under which the
// effect is stored in the sheet.
void makeEffects(Writer& w) {
  const std::vector<EffectSpec> all = {
      {"stun_stars", "", 0xffffff, 1, 0},
      {"storm_cloud", "lightning", 0xc8d0ff, 0.7f, 12},
      {"wind", "channel", 0xe0f0ff, 0.9f, 0},
      {"fire_mid", "blast", 0xffffff, 0.6f, 0},
      {"build_crash_small", "quake", 0xd0b090, 0.6f, 0},
      {"levelup", "heal", 0xffe070, 1.0f, 0},
      {"dd_add_units_progress", "runes", 0x90ff90, 0.7f, 0},
      {"hit_spark", "spark_orange", 0xffffff, 1.0f, 0},
      {"freeze", "freeze", 0xffffff, 0.8f, 0},
      {"fireball", "fireball", 0xffffff, 0.8f, 0},
  };
  const std::vector<EffectSpec> hh = {
      {"magic_drain_life_cast", "channel", 0xff6060, 0.9f, 0},
      {"magic_drain_life_target", "spark_red", 0xffffff, 1.4f, 0},
      {"magic_wither_cast_back", "runes", 0xb070ff, 0.8f, 0},
      {"magic_wither_cast_front", "plasmaball", 0xc080ff, 0.9f, 0},
      {"magic_shieldOfLight_target_back", "shield", 0xfff0a0, 0.6f, 0},
      {"magic_shieldOfLight_target_front", "shield_orange", 0xfff8c0, 0.6f, 0},
      {"magic_teleport_target", "thunderstrike", 0x90c0ff, 0.6f, 0},
      {"magic_resurection_target_back", "runes", 0xfff8e0, 0.8f, 0},
      {"magic_resurection_target_front", "heal", 0xfff0c0, 1.0f, 0},
      {"magic_heal_target", "heal", 0xa0ffa0, 0.9f, 0},
  };
  writeSheet(w, "image/", "gfx_all", "gfx_all_", runsOf(all), {{"gfx_all", hex(0xffffff)}}, true);
  writeSheet(w, "image/", "gfx_hh", "gfx_hh_", runsOf(hh), {{"gfx_hh", hex(0xffffff)}}, true);
}

}  // namespace kv::artgen
