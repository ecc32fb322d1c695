#pragma once
// Packing runs of frames into one sheet picture with its descriptor (the JSON form the game's
// art reader takes), and writing text files into the resource tree.
#include <string>
#include <utility>
#include <vector>

#include "families/UnitsFlare.h"
#include "lib/Writer.h"

namespace kv::artgen {

struct SheetRun {
  std::string name;  // run name; frames are named "<prefix><name>/<nn>"
  std::vector<Posed> frames;
};

// The untrimmed box every frame of a sheet shares, with the ground point inside it.
struct SheetBox {
  int w = 0, h = 0, gx = 0, gy = 0;
};

// Writes "<folder><sprite>.png" for every (sprite, tint) pair, all cut by the one descriptor
// "<folder><atlas>.json". The ground point stands in the middle of the box horizontally (so a
// mirrored frame turns about it) and, with centreY, vertically too.
SheetBox writeSheet(Writer& w, const std::string& folder, const std::string& atlas, const std::string& prefix,
                    const std::vector<SheetRun>& runs, const std::vector<std::pair<std::string, Rgba>>& sprites,
                    bool centreY);

// The box of a picture's opaque pixels (r and b exclusive); a picture with none gives the first
// pixel, so a cut from it is never empty.
struct OpaqueBox {
  int l, t, r, b;
};
OpaqueBox opaqueBox(const Canvas& c);

// Writes a text file below the resource root (beside and renamed, like the pictures).
void writeText(Writer& w, const std::string& rel, const std::string& text);

}  // namespace kv::artgen
