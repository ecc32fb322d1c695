#pragma once
// One function per family of pictures; each writes its pictures through the writer.
#include "lib/Writer.h"

namespace kv::artgen {

void makeFrames(Writer& w);      // frame kinds, banners, bars, chains, check boxes, arrows
void makeButtons(Writer& w);     // title-row buttons (both sizes) and button icons
void makeMasks(Writer& w);       // clip masks and the tutorial glow
void makeParamIcons(Writer& w);  // image/mini2/
void makeMaterials(Writer& w);   // image/materials/
void makeBuildings(Writer& w);   // image/buildingsIco/
void makeStations(Writer& w);    // image/stations_icos/
void makeSpells(Writer& w);      // image/spells/
void makeAchievements(Writer& w);  // image/achs/
void makeScenes(Writer& w);      // backgrounds, castles, altar
void makeMisc(Writer& w);        // small marks, stars, avatar backings, slot pictures, gfx/
void makeFlags(Writer& w);       // gfx/langs/
void makeUnits(Writer& w);       // image/units/ sheets, descriptors, shadows; data/ sprite offsets
void makeEffects(Writer& w);     // image/gfx_all, image/gfx_hh effect sheets
void makeFaces(Writer& w);       // image/unitsFaces/<id>.png, image/unitsIco/<id>.png, _tomb
void makeItems(Writer& w);       // image/arts/item_<id>.png
void makeAdvisors(Writer& w);    // advisor faces, link buttons, altar figures
void makeMoreGames(Writer& w);   // moreZerizuDoriv/image/

struct Family {
  const char* name;
  void (*make)(Writer&);
};

inline constexpr Family kFamilies[] = {
    {"frames", makeFrames},       {"buttons", makeButtons},   {"masks", makeMasks},
    {"mini2", makeParamIcons},    {"materials", makeMaterials}, {"buildings", makeBuildings},
    {"stations", makeStations},   {"spells", makeSpells},     {"achs", makeAchievements},
    {"scenes", makeScenes},       {"misc", makeMisc},         {"flags", makeFlags},
    {"units", makeUnits},         {"effects", makeEffects},   {"faces", makeFaces},
    {"items", makeItems},
    {"advisors", makeAdvisors},
    {"more", makeMoreGames},
};

}  // namespace kv::artgen
