#pragma once
// The unit skins: which flare-game figure (or drawing of ours) each art set shows, and how its
// frames are made for every action and side of the game.
#include <string>
#include <vector>

#include "battles/rules/ArtDescriptors.h"
#include "families/UnitsFlare.h"

namespace kv::artgen {

enum class SkinKind { Flare, Animal, Tornado, Tree };

struct Skin {
  std::string id;     // sprite id: "image/units/<id>.png"
  std::string atlas;  // descriptor that cuts it (the base skin of a shared atlas)
  SkinKind kind = SkinKind::Flare;
  std::vector<Layer> layers;
  std::string attack = "swing";  // flare animation of the attack
  float scale = 0.8f;            // size against the flare figure
  float squat = 1.0f;            // extra vertical factor (dwarfs)
  Rgba tint{255, 255, 255, 255}; // the whole figure multiplied with it
  std::vector<std::string> actions = {"idle", "go", "attack", "death"};
  bool bare = false;  // runs drawn without sides (copied to every side by the game)
  bool stone = false; // drained of its own colours before the tint (stone, ice)
};

// The skins in table order (a shared atlas's base skin comes before its variants).
const std::vector<Skin>& unitSkins();
const Skin* findSkin(const std::string& id);

// The game's five drawn sides and the flare direction that shows each.
struct SideDir {
  const char* side;
  int dir;
};
const std::vector<SideDir>& drawnSides();

// Frames of one action of a skin on one side (untinted; the skin's tint is applied by callers
// through tintPosed). Flare frames are scaled, their painted ground shadow removed.
std::vector<Posed> skinFrames(const Skin& s, const std::string& action, int dir);
void tintPosed(Posed& p, Rgba tint);
// Clears the soft black ground shadow the package paints under its figures (the game draws its own).
Posed stripGroundShadow(Posed p);

// Downscales (or scales) a picture by sx, sy with area averaging; keeps the ground point.
Posed resample(const Posed& p, float sx, float sy);

// One cell (4 x 14 grid) of a grid actor's sheet: frame 0 to 3 of an action's row.
Canvas gridCell(const GridActor& g, const std::string& action, int frame);

}  // namespace kv::artgen
