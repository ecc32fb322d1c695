#pragma once
// Reading the flare-game animation files and composing their frames: the source of the unit
// sheets, faces and effects.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/Canvas.h"

namespace kv::artgen {

// Where the flare-game package installs its mods (the core first, then the campaign mod).
std::vector<std::string> flareRoots();
// Whether the package's files are there.
bool flareInstalled();

// One frame of a flare animation: its rectangle in the image and the point of that rectangle
// that stands on the ground.
struct FlareFrame {
  int x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0;
};
struct FlareAnim {
  int frames = 0;
  double durationMs = 0;
  std::string type;  // looped, play_once, back_forth
  // [frame][direction]
  std::vector<std::vector<FlareFrame>> cells;
  int position = 0;  // first cell of a uniformly cut sheet
};
struct FlareSheet {
  Canvas image;
  std::map<std::string, FlareAnim> anims;
  Rgba colorMod{255, 255, 255, 255};  // "color_mod"/"alpha_mod" of an including file
  int renderW = 0, renderH = 0, renderOX = 0, renderOY = 0;  // uniform cells ("render_size")
  const FlareAnim* anim(const std::string& name) const;
};
// Reads "animations/<rel>.txt" (following INCLUDE lines) with its image; cached. Throws when the
// file is not there.
const FlareSheet& flareSheet(const std::string& rel);
// A picture file of the package ("images/portraits/male01.png"); throws when missing.
const Canvas& flarePicture(const std::string& rel);

// A layer of a composed figure: an animation file and a colour it is multiplied with.
struct Layer {
  std::string anim;  // "avatar/male/longsword" or "enemies/goblin"
  Rgba tint{255, 255, 255, 255};
  std::string slot;  // avatar slot for the drawing order (main, off, feet, legs, hands, chest, head); "" for enemies
};

// A picture with its ground point.
struct Posed {
  Canvas pic;
  int gx = 0, gy = 0;  // ground point inside pic
};
// One frame of the animation `anim`, frame `frame`, flare direction `dir`, of every layer drawn
// in the avatar order for that direction. Layers without that animation are left out.
Posed composeFrame(const std::vector<Layer>& layers, const std::string& anim, int frame, int dir);

}  // namespace kv::artgen
