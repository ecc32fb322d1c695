/*
 * Holds the table of unit looks and renders the animation frames of a look for one action and one
 * direction. The table is built once, on first use, from short text descriptions of layered
 * figures, single sheets and shapes painted here, and later lookups share that one constant list.
 * Rendering branches on the skin's kind: animals, the tornado and the tree are painted by their
 * own frame functions, while sheet figures go through animation choice, layer composition, shadow
 * removal, optional recolouring and scaling. The skin's tint is not applied on that path, so a
 * caller has to run tintPosed on the returned frames.
 */
#include "families/UnitsSkins.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

#include "lib/Shape.h"

namespace kv::artgen {

namespace {

Rgba rgb(uint32_t v) { return hex(v); }
const Rgba kWhite{255, 255, 255, 255};

// Sorts an item into a body slot by the first substring that matches, so the order of the tests
// decides when a name fits two of them. Anything unrecognised lands in "main", which is how
// weapons such as longsword or staff get there without a list. A new armour piece whose name
// matches none of these words would therefore count as a weapon, and avatar() would still add the
// default part for its real slot.
std::string slotOf(const std::string& item) {
  auto has = [&](const char* s) { return item.find(s) != std::string::npos; };
  if (has("head_") || has("helm") || has("hood") || has("coif")) return "head";
  if (has("boots") || has("sandals") || has("_feet")) return "feet";
  if (has("greaves") || has("pants") || has("skirt") || has("_legs")) return "legs";
  if (has("gloves") || has("gauntlets") || has("sleeves") || has("_hands")) return "hands";
  if (has("cuirass") || has("chest") || has("shirt") || has("vest") || has("clothes") || has("armor")) return "chest";
  if (has("buckler") || has("shield")) return "off";
  return "main";
}

// "m:plate_helm,plate_cuirass#ffe0a0,longsword,-feet": an avatar of the male or female body; a
// "#rrggbb" tints that piece; "-slot" leaves a body part out (flyers have no legs).
std::vector<Layer> avatar(const std::string& look) {
  // Only a leading "f" selects the female body; any other first letter gives the male one.
  std::string body = look.substr(0, 1) == "f" ? "female" : "male";
  std::vector<Layer> out;
  std::vector<std::string> omit;
  std::map<std::string, bool> filled;
  // Skips the body letter and the colon. A look shorter than two characters makes substr throw
  // std::out_of_range.
  std::stringstream ss(look.substr(2));
  std::string item;
  while (std::getline(ss, item, ',')) {
    if (item.empty()) continue;
    if (item[0] == '-') {
      omit.push_back(item.substr(1));
      continue;
    }
    Rgba tint = kWhite;
    auto hash = item.find('#');
    if (hash != std::string::npos) {
      // std::stoul throws when no hex digits follow the "#", so a malformed tint stops the build
      // of the whole table.
      tint = rgb(uint32_t(std::stoul(item.substr(hash + 1), nullptr, 16)));
      item = item.substr(0, hash);
    }
    std::string slot = slotOf(item);
    // Marks the slot as dressed, which keeps the loop below from adding the bare default part
    // under this piece.
    filled[slot] = true;
    out.push_back({"avatar/" + body + "/" + item, tint, slot});
  }
  // Body parts that are neither dressed nor left out get an untinted default; weapon and shield
  // slots have none. For the mermaid, head, chest and legs are dressed and "-feet" is left out, so
  // the only layer added is avatar/female/default_hands.
  for (const char* part : {"feet", "legs", "hands", "chest", "head"}) {
    if (filled[part] || std::find(omit.begin(), omit.end(), part) != omit.end()) continue;
    std::string file = std::string(part) == "head" ? (body == "male" ? "head_short" : "head_long") : "default_" + std::string(part);
    out.push_back({"avatar/" + body + "/" + file, kWhite, part});
  }
  return out;
}

// Builds a dressed figure that owns its atlas. The look's first layer has an "avatar/" path, which
// skinFrames later uses to decide that the frames need lightening.
Skin hero(const std::string& id, const std::string& look, const std::string& attack, uint32_t tint = 0xffffff,
          float squat = 1.0f, float scale = 0.8f) {  // scale against the flare avatar
  Skin s;
  s.id = s.atlas = id;
  s.layers = avatar(look);
  s.attack = attack;
  s.tint = rgb(tint);
  s.squat = squat;
  // Heroes get an extra 1.12 on top of the given scale, which enemy() does not apply: the default
  // 0.8 becomes 0.896, and the 0.75 of the gnomes becomes 0.84.
  s.scale = scale * 1.12f;
  return s;
}

// Builds a figure from a single ready-made sheet. The one layer has no slot and no tint of its
// own; colouring is left to the skin's tint.
Skin enemy(const std::string& id, const std::string& anim, float scale, const std::string& attack = "swing",
           uint32_t tint = 0xffffff) {
  Skin s;
  s.id = s.atlas = id;
  s.layers = {{"enemies/" + anim, kWhite, ""}};
  s.scale = scale;
  s.attack = attack;
  s.tint = rgb(tint);
  return s;
}

// Another sprite cut by the descriptor of `base`, in its own colours.
Skin variant(const std::vector<Skin>& list, const std::string& id, const std::string& base, uint32_t tint) {
  // The base is searched in the list built so far, so it has to be added before its variants. The
  // copy keeps the base's layers, scale, squat, attack and actions, because its pictures are cut
  // by the base's descriptor and must match it in size and frame count.
  auto it = std::find_if(list.begin(), list.end(), [&](const Skin& s) { return s.id == base; });
  if (it == list.end()) throw std::logic_error("variant before its base: " + id);
  Skin s = *it;
  s.id = id;
  s.atlas = base;
  s.tint = rgb(tint);
  return s;
}

// Describes a figure painted by code. Its layer list stays empty, so skinFrames must handle its
// kind before it reaches flareRun, which reads the first layer.
Skin drawn(const std::string& id, SkinKind kind, std::vector<std::string> actions, bool bare = false) {
  Skin s;
  s.id = s.atlas = id;
  s.kind = kind;
  s.actions = std::move(actions);
  s.bare = bare;
  s.scale = 1;
  return s;
}

// Builds the table in the order that unitSkins() exposes. Each variant() call reads the vector as
// filled so far and returns a copy before add() pushes it, so growth of the vector cannot disturb
// it.
std::vector<Skin> makeSkins() {
  std::vector<Skin> v;
  auto add = [&](Skin s) { v.push_back(std::move(s)); };
  const std::vector<std::string> battle = {"idle", "go", "attack", "death"};
  add(drawn("giant_rat", SkinKind::Animal, battle));
  add(enemy("skelet", "skeleton_weak", 0.65f));
  add(enemy("skeletarcher", "skeleton_archer", 0.65f, "shoot"));
  add(enemy("skeletwarrior", "skeleton", 0.7f));
  add(enemy("skeletmage", "skeleton_mage", 0.65f, "cast"));
  add(enemy("zombe", "zombie", 0.7f));
  add(enemy("spider", "antlion", 0.5f, "swing", 0x8a7a9a));
  add(enemy("spiderling", "antlion_small", 0.8f, "swing", 0x9a8aa8));
  add(enemy("dragon", "wyvern_fire", 0.55f, "shoot"));
  add(hero("vampire", "m:head_bald#e8e0f0,leather_chest#4a3a5a,leather_gloves#3a2a40,cloth_pants#302030,leather_boots#302030,dagger",
           "swing", 0xe8e0ff));
  add(variant(v, "vampire_violet", "vampire", 0xc8a0ff));
  add(variant(v, "vampire_red", "vampire", 0xff9898));
  add(variant(v, "vampire_yellow", "vampire", 0xffe490));
  add(hero("witch", "f:mage_hood_alt2#605070,mage_vest_alt2#504060,mage_sleeves_alt2#504060,mage_skirt_alt2#403050,mage_boots_alt2,staff",
           "cast", 0xe0d8ff));
  add(variant(v, "witch_red", "witch", 0xff9090));
  add(hero("medusa", "f:head_long#70b070,leather_chest#4a7050,cloth_pants#4a7050,cloth_sandals,shortbow", "shoot", 0xb0e8a8));
  add(hero("mermaid", "f:head_long#70a0e0,cloth_shirt#4a80c0,mage_skirt#3a70b0,wand,-feet", "cast", 0xa8c8ff));
  add(enemy("garpy", "wyvern_air", 0.6f, "swing", 0xd8a878));
  add(enemy("goblin", "goblin", 1.15f));
  add(enemy("goblin_sword", "goblin", 1.15f, "swing", 0xd8e8a8));
  add(enemy("goblin_swords", "goblin_elite", 1.15f));
  add(enemy("goblin_axe", "hobgoblin", 1.5f));
  add(enemy("goblin_archer", "hobgoblin_archer", 1.45f, "shoot"));
  add(enemy("goblin_sniper", "hobgoblin_archer", 1.45f, "shoot", 0xa8c8a0));
  add(enemy("goblin_shaman", "goblin", 1.15f, "cast", 0xc8a8ff));
  add(enemy("goblin_elder", "goblin_elite", 1.15f, "cast", 0xc8c8b8));
  add(enemy("goblin_warrior", "hobgoblin", 1.55f, "swing", 0xffb898));
  add(enemy("goblin_shield", "goblin_elite", 1.2f, "swing", 0xb8c8ff));
  add(enemy("orc", "hobgoblin", 1.75f, "swing", 0xa8d898));
  add(enemy("orc_heavy", "hobgoblin", 1.9f, "swing", 0x8898a8));
  add(hero("warrior", "m:head_short,chain_cuirass,chain_gloves,chain_greaves,chain_boots,longsword,buckler", "swing"));
  add(hero("warrior_hero", "m:head_short,plate_cuirass,plate_gauntlets,plate_greaves,plate_boots,greatsword", "swing"));
  add(hero("paladin", "m:plate_helm#fff0b8,plate_cuirass#fff0b8,plate_gauntlets,plate_greaves,plate_boots,mace,shield", "swing"));
  add(hero("warrior_mace", "m:head_bald,leather_chest,leather_gloves,leather_pants,leather_boots,mace,iron_buckler", "swing"));
  add(hero("knightsword", "m:plate_helm#c8d8ff,plate_cuirass#c8d8ff,plate_gauntlets,plate_greaves,plate_boots,longsword,shield",
           "swing"));
  add(hero("dwarrior", "m:head_bald,chain_cuirass#b898c8,chain_gloves,chain_greaves,chain_boots,battle_axe", "swing", 0xe8d8f0, 0.8f));
  add(hero("dwarriorshadow", "m:plate_helm#707088,plate_cuirass#606078,plate_gauntlets#606078,plate_greaves#606078,plate_boots,war_hammer",
           "swing", 0xd0d0e0, 0.8f));
  add(hero("bastard", "m:head_short,leather_chest#a07050,leather_gloves,leather_pants,leather_boots,zweihander", "swing"));
  add(hero("ranger", "m:leather_hood#709060,leather_chest#709060,leather_gloves,leather_pants,leather_boots,shortbow", "shoot"));
  add(hero("archer", "f:head_long,leather_chest,leather_gloves,leather_pants,leather_boots,longbow", "shoot"));
  add(hero("mag_blue", "m:mage_hood#7898ff,mage_vest#7898ff,mage_sleeves#7898ff,mage_skirt#7898ff,mage_boots,staff", "cast"));
  add(hero("mag_red", "m:mage_hood#ff7878,mage_vest#ff7878,mage_sleeves#ff7878,mage_skirt#ff7878,mage_boots,staff", "cast"));
  add(hero("mingmage", "m:mage_hood_alt1#ffc060,mage_vest_alt1#ffc060,mage_sleeves_alt1,mage_skirt_alt1#e0a040,mage_boots_alt1,rod",
           "cast"));
  add(hero("mag_black", "m:mage_hood_alt2#504858,mage_vest_alt2#403848,mage_sleeves_alt2#403848,mage_skirt_alt2#302838,mage_boots_alt2,greatstaff",
           "cast"));
  add(hero("gnom", "m:head_bald,chain_cuirass,chain_gloves,chain_greaves,chain_boots,war_hammer", "swing", 0xffffff, 0.78f, 0.75f));
  add(hero("gnome_trooper", "m:chain_coif,chain_cuirass,chain_gloves,chain_greaves,chain_boots,hand_axe,buckler", "swing", 0xffffff,
           0.78f, 0.75f));
  add(hero("gnome_shooter", "m:head_bald,leather_chest,leather_gloves,leather_pants,leather_boots,slingshot", "shoot", 0xffffff, 0.78f,
           0.75f));
  add(hero("gnome_range", "m:leather_hood,leather_chest#a08060,leather_gloves,leather_pants,leather_boots,shortbow", "shoot", 0xffffff,
           0.78f, 0.75f));
  add(hero("gnome_rifle", "m:chain_coif,leather_chest#806040,leather_gloves,chain_greaves,leather_boots,greatbow#605040", "shoot",
           0xffffff, 0.78f, 0.75f));
  add(hero("gnome_mage", "m:mage_hood#9870d0,mage_vest#9870d0,mage_sleeves,mage_skirt#9870d0,mage_boots,wand", "cast", 0xffffff, 0.78f,
           0.75f));
  add(hero("gnome_axe", "m:plate_helm,plate_cuirass,plate_gauntlets,plate_greaves,plate_boots,battle_axe", "swing", 0xffffff, 0.78f,
           0.75f));
  add(hero("gnome_sekira", "m:chain_coif,plate_cuirass#d0c0a0,chain_gloves,chain_greaves,chain_boots,infantry_axe", "swing", 0xffffff,
           0.78f, 0.75f));
  add(hero("bigsmith", "m:head_bald,leather_chest#806050,leather_gloves,leather_pants,leather_boots,smith_hammer", "swing", 0xffe8d8,
           0.8f, 0.8f));
  add(hero("elf", "m:head_short#e0d080,leather_chest#60a050,leather_gloves,leather_pants#507040,leather_boots,longbow", "shoot"));
  add(hero("knightarcher", "m:plate_helm,chain_cuirass,chain_gloves,plate_greaves,plate_boots,greatbow", "shoot"));
  add(hero("pirate", "m:head_bald,cloth_shirt#d05050,cloth_pants#404060,leather_boots,shortsword", "swing"));
  add(hero("highelf", "f:head_long#f0e0a0,mage_vest#e0f0e0,mage_sleeves#e0f0e0,leather_pants#80a070,leather_boots,greatbow", "shoot"));
  add(variant(v, "highelf_ice", "highelf", 0xa8d8ff));
  add(hero("amazon", "f:head_long,leather_chest#b08050,cloth_pants#906040,cloth_sandals,longsword,buckler", "swing"));
  add(hero("amazon2", "f:head_long,chain_cuirass,chain_gloves,leather_pants,leather_boots,battle_axe", "swing", 0xfff0e0));
  add(hero("amazon3", "f:leather_hood,leather_chest,leather_gloves,leather_pants,leather_boots,greatbow", "shoot", 0xf0ffe8));
  add(hero("angel", "f:head_long#fff0a0,plate_cuirass#fffff0,plate_gauntlets,mage_skirt#ffffff,plate_boots,longsword", "swing",
           0xfffff0));
  add(hero("elf_evil", "m:leather_hood#404050,leather_chest#303040,leather_gloves,leather_pants#303040,leather_boots,shortbow", "shoot",
           0xc8b8d8));
  add(variant(v, "highelf_evil", "highelf", 0xb890b8));
  add(hero("warrior_defender", "m:plate_helm,plate_cuirass,plate_gauntlets,plate_greaves,plate_boots,infantry_axe,shield", "swing",
           0xf0f0ff));
  add(enemy("minotaur", "minotaur", 0.55f));
  add(variant(v, "orc_beast", "minotaur", 0xa8d098));
  {
    // Although it poses the same sheet as the minotaur, this is no variant: a variant copies its
    // base's scale and stone flag, while this one is larger (0.62 against 0.55) and grey before
    // the tint.
    Skin s = enemy("trol", "minotaur", 0.62f, "swing", 0x9cc090);
    s.stone = true;
    add(s);
  }
  {
    Skin s = enemy("golem", "minotaur", 0.7f, "swing", 0xd8d4cc);
    s.stone = true;
    add(s);
  }
  add(hero("mag_white", "f:mage_hood#ffffff,mage_vest#f8f8ff,mage_sleeves#f8f8ff,mage_skirt#f8f8ff,mage_boots,staff", "cast"));
  add(hero("genie", "m:head_bald#88a8ff,mage_vest#4868c8,mage_sleeves#4868c8,cloth_gloves,greatstaff,-legs,-feet", "cast", 0xa8c8ff));
  add(hero("airbow_blue", "f:leather_hood#80a0ff,leather_chest#6080e0,leather_gloves,longbow,-legs,-feet", "shoot", 0xb0d0ff));
  add(hero("succubus", "f:head_long#503040,leather_chest#a03050,mage_skirt#a03050,cloth_sandals,rod", "cast", 0xffb8c8));
  add(hero("airsword", "m:chain_coif,chain_cuirass,chain_gloves,longsword,-legs,-feet", "swing", 0xc8e8ff));
  add(hero("sandspear", "m:leather_hood#d8b870,leather_chest#c8a860,leather_gloves,infantry_axe,-legs,-feet", "swing", 0xffe8c0));
  add(hero("sandpriest", "m:mage_hood#e8c880,mage_vest#e8c880,mage_sleeves#e8c880,rod,-legs,-feet", "cast", 0xffe8c0));
  add(hero("airbow", "m:leather_hood#c0e0ff,leather_chest#a0c8f0,leather_gloves,shortbow,-legs,-feet", "shoot", 0xc8e8ff));
  {
    Skin s = enemy("airgolem", "wyvern_air_boss", 0.5f, "swing", 0xd8e8ff);
    // The three added actions are answered by flareRun: "going" plays the same run as "go", while
    // "start" and "stop" take at most three frames from the run and the stance.
    s.actions = {"idle", "go", "attack", "death", "start", "going", "stop"};
    add(s);
  }
  add(enemy("dragonheads3", "wyvern_adult", 0.9f, "shoot", 0xe0a080));
  add(enemy("dragonheads2", "wyvern_water", 0.9f, "shoot"));
  add(enemy("dragonheads1", "wyvern_fire", 0.95f, "shoot", 0xffc8a0));
  {
    Skin s = hero("nasus", "m:head_bald#907050,leather_chest#c09050,leather_gloves,cloth_pants#c09050,cloth_sandals,battle_axe", "swing",
                  0xf0d8a8);
    s.actions = {"idle", "go", "attack", "death"};
    add(s);
  }
  add(enemy("renekton", "zombie", 0.9f, "swing", 0x98d070));
  add(drawn("ent", SkinKind::Tree, battle));
  add(hero("veigar", "m:mage_hood_alt1#6848b0,mage_vest_alt1#6848b0,mage_sleeves_alt1,mage_skirt_alt1#503890,mage_boots_alt1,rod", "cast",
           0xffffff, 0.8f, 0.65f));
  add(hero("azir", "m:plate_helm#f0d070,plate_cuirass#f0d070,plate_gauntlets,cloth_pants#d8b860,plate_boots,greatstaff", "cast"));
  // The tornado has no idle or attack, and its frames ignore the direction, hence the bare flag.
  add(drawn("tornado", SkinKind::Tornado, {"death", "go"}, true));
  for (const char* a : {"sheep", "fox", "ram", "rabbit"}) add(drawn(a, SkinKind::Animal, {"idle", "go", "death"}));
  {
    Skin s;
    s.id = s.atlas = "magic_camouflage";
    // This layer lies outside "avatar/", so its frames are not lightened. If its sheet has a
    // "power" animation, flareRun plays that for both actions.
    s.layers = {{"powers/plasmaball", rgb(0x90ff90), ""}};
    s.scale = 1.0f;
    s.actions = {"idle", "go"};
    add(s);
  }
  add(hero("sorcerer", "m:mage_hood#384878,mage_vest#384878,mage_sleeves#384878,mage_skirt#283868,mage_boots,greatstaff", "cast",
           0xffffff, 1.0f, 0.7f));
  add(hero("knight", "m:plate_helm,plate_cuirass,plate_gauntlets,plate_greaves,plate_boots,longsword,shield", "swing", 0xfff8f0,
           1.0f, 0.7f));
  return v;
}

// --- pictures of ours ------------------------------------------------------------------------

Posed canvasAt(int w, int h, int gx, int gy) { return {Canvas(w, h), gx, gy}; }

// Paints one flat colour wherever the mask is set. It blends instead of overwriting, so a
// translucent colour lets earlier shapes show through, and later calls lie on top of earlier ones.
void fillMask(Canvas& c, const Mask& m, Rgba col) {
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x)
      if (m.at(x, y)) c.blend(x, y, col);
}

// Colours and proportions of one painted animal, in pixels of its 64 by 48 canvas. look() fills it
// by position, so reordering the fields would silently swap sizes or flags there.
struct AnimalLook {
  Rgba body, dark, head, leg;
  float bodyW, bodyH, headR, earLen;
  bool wool = false, horns = false, tail = false, longEars = false;
};

// An id that matches none of the names gets the last look, which is how giant_rat is served. A new
// animal without its own line would come out as a rat.
AnimalLook look(const std::string& id) {
  if (id == "sheep") return {rgb(0xf0ece0), rgb(0xb8b0a0), rgb(0x403830), rgb(0x302820), 22, 14, 5, 3, true};
  if (id == "ram") return {rgb(0xd8ccb0), rgb(0x988c70), rgb(0x605040), rgb(0x302820), 24, 15, 5.5f, 3, true, true};
  if (id == "fox") return {rgb(0xe07830), rgb(0x904818), rgb(0xe88840), rgb(0x402010), 22, 9, 5, 5, false, false, true};
  if (id == "rabbit") return {rgb(0xc8b8a0), rgb(0x887860), rgb(0xc8b8a0), rgb(0x786850), 13, 10, 4.5f, 9, false, false, false, true};
  return {rgb(0x8a7868), rgb(0x504038), rgb(0x8a7868), rgb(0x5a4838), 24, 10, 4.5f, 3, false, false, true};  // giant rat
}

// A four-legged animal seen from the side, facing screen left; `t` in [0, 1) moves its legs and
// head, `fall` in [0, 1] lays it down.
Posed animalFrame(const std::string& id, float t, float fall, bool lunge) {
  // Everything is placed from the ground point (gx, gy) upwards, and parts are painted back to
  // front: legs, tail, body, head, then the outline.
  AnimalLook L = look(id);
  const int W = 64, H = 48, gx = 32, gy = 40;
  Posed p = canvasAt(W, H, gx, gy);
  Canvas& c = p.pic;
  float legH = L.bodyH * 0.55f;
  // Height of the body's centre. The fall lowers it by the leg length plus a quarter of the body
  // height: for the rat, with a body 10 high and legs 5.5, it moves from 29.5 down to 37.5.
  float by = gy - legH - L.bodyH / 2 + fall * (legH + L.bodyH * 0.25f);
  // A lunge pushes the body left along half a sine wave: nothing at t = 0, the full 4 pixels at t
  // = 0.5, and back again, so the attack ends near where it began.
  float bx = gx + (lunge ? -4.0f * std::sin(t * 3.14159f) : 0.0f);
  float bob = std::sin(t * 6.2832f) * 0.8f;
  // legs
  if (fall < 0.9f) {
    float swing = std::sin(t * 6.2832f) * 2.5f;
    // a front and a back pair; the far leg of each pair a step behind and darker
    for (int i = 0; i < 4; ++i) {
      bool front = i < 2, far = i % 2 == 0;
      float lx = front ? bx - L.bodyW / 2 + 4 + (far ? 2 : 0) : bx + L.bodyW / 2 - 5 + (far ? 2 : 0);
      // Legs on opposite corners move together: the far front and near back legs take +swing, the
      // other two take -swing. The stride shrinks to nothing as the animal falls.
      float dx = ((front == far) ? swing : -swing) * (1 - fall);
      Mask m(W, H);
      m.capsule({lx, by + L.bodyH / 4}, {lx + dx + fall * 6, float(gy) - fall * 4}, L.wool ? 1.3f : 1.0f);
      fillMask(c, m, far ? lerp(L.leg, rgb(0x000000), 0.35f) : L.leg);
    }
  }
  // tail
  if (L.tail) {
    Mask m(W, H);
    float tx = bx + L.bodyW / 2;
    if (id == "fox")
      m.capsule({tx - 2, by}, {tx + 8, by + 3 + bob}, 3.2f);
    else
      m.stroke({{tx - 1, by + 1}, {tx + 6, by - 2}, {tx + 11, by + 2 + bob}}, 0.9f);
    fillMask(c, m, id == "fox" ? L.body : rgb(0xd89890));
    if (id == "fox") {
      Mask tip(W, H);
      tip.disk(tx + 8, by + 3 + bob, 2.2f);
      fillMask(c, tip, rgb(0xf8f0e8));
    }
  }
  // body
  Mask body(W, H);
  body.ellipse(bx, by, L.bodyW / 2, L.bodyH / 2);
  if (L.wool) {
    // Seven overlapping disks along the back, alternately one pixel lower, make the woolly edge.
    // For the sheep, 22 wide, their centres run from 8 pixels left of the middle to 8 pixels right
    // of it.
    for (int i = 0; i < 7; ++i) body.disk(bx - L.bodyW / 2 + 3 + i * (L.bodyW - 6) / 6, by - L.bodyH / 2 + 2 + (i % 2), 3.2f);
    if (id == "rabbit") body.disk(bx + L.bodyW / 2 - 1, by - 1, 2.5f);
  }
  // The tail is merged into the body mask, but it lies mostly outside the smaller top ellipse
  // painted later, so it keeps mostly the dark colour.
  if (id == "rabbit") body.disk(bx + L.bodyW / 2, by - 2, 2.6f);
  Mask shade = body.shifted(0, 2).intersect(body);
  // The whole silhouette is first filled dark, then a smaller, raised ellipse of the body colour
  // goes on top. Both ellipses meet at the upper edge, while the lower one ends 3 pixels short of
  // the belly, and that strip remains as shading.
  fillMask(c, body, L.dark);
  Mask top(W, H);
  top.ellipse(bx, by - 1.5f, L.bodyW / 2 - 1, L.bodyH / 2 - 1.5f);
  if (L.wool)
    for (int i = 0; i < 7; ++i) top.disk(bx - L.bodyW / 2 + 3 + i * (L.bodyW - 6) / 6, by - L.bodyH / 2 + 1.5f + (i % 2), 2.6f);
  fillMask(c, top.intersect(body), L.body);
  if (id == "fox") {
    Mask belly(W, H);
    belly.ellipse(bx - 2, by + L.bodyH / 2 - 2, L.bodyW / 3, 2);
    fillMask(c, belly.intersect(body), rgb(0xf8f0e0));
  }
  // head, facing left
  float hx = bx - L.bodyW / 2 - L.headR * 0.4f + (lunge ? -2 * std::sin(t * 3.14159f) : 0);
  float hy = by - L.bodyH / 2 + bob + fall * 3;
  Mask head(W, H);
  head.disk(hx, hy, L.headR);
  // The muzzle, a flat ellipse to the left of and slightly below the skull, in the same mask so
  // that both share one colour.
  head.ellipse(hx - L.headR * 0.8f, hy + L.headR * 0.35f, L.headR * 0.75f, L.headR * 0.5f);
  if (L.longEars) {
    head.capsule({hx + 1, hy - 2}, {hx + 2.5f, hy - L.earLen - 2}, 1.5f);
    head.capsule({hx + 3, hy - 2}, {hx + 5.5f, hy - L.earLen - 1}, 1.5f);
  } else {
    head.polygon({{hx + 1, hy - L.headR + 1}, {hx + 2.5f, hy - L.headR - L.earLen}, {hx + 4.5f, hy - L.headR + 2}});
  }
  fillMask(c, head, L.head);
  Mask headHi(W, H);
  headHi.disk(hx - 0.5f, hy - 1, L.headR - 1.5f);
  fillMask(c, headHi.intersect(head), lerp(L.head, kWhite, 0.18f));
  if (L.horns) {
    Mask horn(W, H);
    // The horn is a ring around the side of the head. Only its part inside keep is painted; keep
    // starts at hx - 2, which cuts away the side of the ring towards the muzzle.
    horn.ring(hx + 1.5f, hy, L.headR * 0.6f, L.headR * 1.1f);
    Mask keep(W, H);
    keep.rect(hx - 2, hy - L.headR * 1.2f, L.headR * 3, L.headR * 2.2f);
    fillMask(c, horn.intersect(keep), rgb(0xc8b890));
  }
  // The eye is open and nearly black until fall reaches 0.7; the last two death frames get a dull
  // mark in a darker head colour instead.
  if (fall < 0.7f) c.set(int(hx - L.headR * 0.4f), int(hy - 1), rgb(0x101010));
  else c.set(int(hx - L.headR * 0.4f), int(hy - 1), lerp(L.head, rgb(0x000000), 0.5f));
  c.set(int(hx - L.headR * 1.45f), int(hy + L.headR * 0.3f), rgb(0x201010));
  // Has to come last, because the outline follows whatever has been painted so far. Without
  // diagonals it stays one pixel thin at the corners.
  c.outline(rgb(0x1a1410), false);
  return p;
}

// A whirl of wind: stripes running round a funnel; `t` turns it, `fade` thins it out.
Posed tornadoFrame(float t, float fade) {
  // Paints the funnel row by row from the top down to the ground point, then the dust over its
  // foot.
  const int W = 72, H = 96, gx = 36, gy = 90;
  Posed p = canvasAt(W, H, gx, gy);
  for (int y = 6; y < gy; ++y) {
    float k = float(gy - y) / float(gy - 6);  // 0 at the ground, 1 at the top
    // The radius grows with the square of the height: about 3 pixels at the ground, 11.5 halfway
    // up and 34 at the top. Fading narrows it by up to half.
    float r = (3 + 28 * k * k + 3 * k) * (1 - 0.5f * fade);
    float cx = gx + std::sin(k * 5.0f + t * 6.2832f) * 4 * k;
    for (int x = int(cx - r); x <= int(cx + r); ++x) {
      float u = (x - cx) / std::max(r, 1.0f);
      // The factor 3 outside the bracket makes the stripes pass three whole periods while t goes
      // from 0 to 1, so the frames loop without a jump. Another factor would have to be whole as
      // well.
      float stripe = std::sin((u * 2.2f + k * 9.0f - t * 6.2832f) * 3.0f);
      float shade = 0.55f + 0.35f * std::sqrt(std::max(0.0f, 1 - u * u)) + 0.12f * stripe;
      // Stripes swing the opacity between 110 and 230 before fading scales it towards 0.
      uint8_t a = uint8_t(std::clamp((170 + 60 * stripe) * (1 - fade), 0.0f, 255.0f));
      Rgba col{clampByte(150 * shade + 40), clampByte(160 * shade + 40), clampByte(175 * shade + 45), a};
      // Halves the opacity of the outermost columns so that the funnel has a softer rim.
      if (std::abs(u) > 0.92f) col.a = uint8_t(col.a / 2);
      p.pic.blend(x, y, col);
    }
  }
  // dust at the foot
  Mask dust(W, H);
  for (int i = 0; i < 6; ++i) dust.disk(gx - 12 + i * 5 + std::sin(t * 6.28f + i) * 2, gy - 2 - (i % 2) * 2, 2.5f);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (dust.at(x, y)) p.pic.blend(x, y, Rgba{150, 130, 100, uint8_t(160 * (1 - fade))});
  return p;
}

// A walking tree: a tree of the grassland tiles with eyes in its crown; `lean` bends the crown
// (pixels at the top), `fall` topples it.
Posed treeFrame(float lean, float bob, float fall) {
  const Canvas& tiles = flarePicture("images/tilesets/tileset_grassland.png");
  // cropped() returns a copy, so the shadow cleaning and the face below do not alter the shared
  // tile picture.
  Canvas tree = tiles.cropped(1075, 0, 118, 140);
  // The foot of the trunk inside the crop. Leaning, bobbing and toppling all pivot on this point,
  // so it must match the crop rectangle above.
  const int gx0 = 56, gy0 = 128;
  for (int y = 0; y < tree.h(); ++y)
    for (int x = 0; x < tree.w(); ++x) {
      Rgba c = tree.get(x, y);
      // Clears the dark translucent pixels of the painted shadow, which would otherwise lean and
      // topple together with the tree. Dark pixels with alpha 235 or more are kept.
      if (c.a > 0 && c.a < 235 && std::max({c.r, c.g, c.b}) < 40) tree.set(x, y, kClear);
    }
  // eyes and a mouth in the crown, where the trunk meets the leaves
  for (int e = -1; e <= 1; e += 2)
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 4; ++dx) tree.set(gx0 - 10 + e * 8 + dx, 74 + dy, dy == 1 && dx > 0 && dx < 3 ? rgb(0xfff070) : rgb(0x201808));
  // The middle five pixels of the mouth sit one row lower than its ends, which curves it into a
  // smile.
  for (int dx = -6; dx <= 6; ++dx) tree.set(gx0 - 10 + dx, 86 + (std::abs(dx) < 3 ? 1 : 0), rgb(0x201808));
  const int W = 200, H = 160;
  Posed p{Canvas(W, H), 100, 150};
  float ang = fall * 1.45f;  // radians, toppling to the left
  for (int y = 0; y < tree.h(); ++y)
    for (int x = 0; x < tree.w(); ++x) {
      Rgba c = tree.get(x, y);
      if (!c.a) continue;
      float up = float(gy0 - y);  // height above the ground
      // The shift grows with the height above the ground, so the foot stays put: with a lean of
      // 28, a pixel 128 above the ground moves 28 to the left and one 64 above moves 14. A
      // positive bob lowers the crown in the same proportion.
      float sx = float(x - gx0) - lean * up / gy0, sy = -up + bob * up / gy0;
      // Turns the sheared point about the foot. As y runs downwards, a point above the ground has
      // a negative sy, and a positive angle therefore carries it to the left.
      float rx = sx * std::cos(ang) + sy * std::sin(ang), ry = -sx * std::sin(ang) + sy * std::cos(ang);
      p.pic.set(p.gx + int(std::lround(rx)), p.gy + int(std::lround(ry)), c);
    }
  return p;
}

Posed stripShadowImpl(Posed p) {
  for (int y = 0; y < p.pic.h(); ++y)
    for (int x = 0; x < p.pic.w(); ++x) {
      Rgba c = p.pic.get(x, y);
      // The sheets paint a soft black shadow on the ground; the game draws its own.
      if (c.a > 0 && c.a < 235 && std::max({c.r, c.g, c.b}) < 28) p.pic.set(x, y, kClear);
    }
  return p;
}

// The avatar pieces are drawn dark for a lit map; at our size they need more light.
void lighten(Canvas& c) {
  // The curve is computed once, on the first call. An exponent of 0.8 lifts the dark tones most
  // and leaves both ends fixed: 0 stays 0, 64 becomes about 84, and 255 stays 255.
  static const std::vector<uint8_t> lut = [] {
    std::vector<uint8_t> v(256);
    for (int i = 0; i < 256; ++i) v[size_t(i)] = clampByte(255 * std::pow(i / 255.0f, 0.8f));
    return v;
  }();
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x) {
      Rgba p = c.get(x, y);
      if (p.a) c.set(x, y, {lut[p.r], lut[p.g], lut[p.b], p.a});
    }
}

// The flare frames an action of ours is made of: animation name and frame order.
std::pair<std::string, std::vector<int>> flareRun(const Skin& s, const std::string& action) {
  // The first layer's sheet alone decides the animation and the frame count for the whole figure,
  // and the other layers are then composed with the same name and frame numbers. The skin must
  // have at least one layer.
  const FlareSheet& sh = flareSheet(s.layers.front().anim);
  auto frames = [&](const std::string& name) -> std::vector<int> {
    const FlareAnim* a = sh.anim(name);
    if (!a) return {};
    // Takes the smaller of the declared frame count and the number of cells, but at least one, so
    // an animation that exists never yields an empty run.
    int n = std::max(1, std::min(a->frames, int(a->cells.size())));
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    // A back-and-forth run gets its return trip written out without repeating either end: four
    // frames become 0 1 2 3 2 1, which loops without a doubled frame.
    if (a->type == "back_forth")
      for (int i = n - 2; i >= 1; --i) v.push_back(i);
    return v;
  };
  // Returns the first listed animation that the sheet has. If it has none, the run is empty and
  // skinFrames returns no frames instead of failing.
  auto first = [&](std::initializer_list<const char*> names) -> std::pair<std::string, std::vector<int>> {
    for (const char* n : names) {
      auto v = frames(n);
      if (!v.empty()) return {n, v};
    }
    return {"", {}};
  };
  // A sheet with a "power" animation uses it for whatever action is asked, so this test has to
  // stand before the action names.
  if (sh.anim("power")) return {"power", frames("power")};
  if (action == "idle") return first({"stance"});
  if (action == "go" || action == "going") return first({"run", "stance"});
  // The skin's own attack comes first; the rest are fallbacks for sheets that lack it.
  if (action == "attack") return first({s.attack.c_str(), "swing", "cast", "shoot", "hit"});
  if (action == "death") return first({"die", "critdie", "hit"});
  if (action == "start") {
    auto r = first({"run", "stance"});
    // The minimum keeps resize from lengthening a shorter run, which would pad it with extra
    // copies of frame 0.
    r.second.resize(std::min<size_t>(r.second.size(), 3));
    return r;
  }
  if (action == "stop") {
    auto r = first({"stance"});
    r.second.resize(std::min<size_t>(r.second.size(), 3));
    // The first stance frames are played backwards, 2 1 0, so the stop ends on the frame with
    // which the idle stance begins.
    std::reverse(r.second.begin(), r.second.end());
    return r;
  }
  return {"", {}};
}

}  // namespace

Posed stripGroundShadow(Posed p) { return stripShadowImpl(std::move(p)); }

// The list is built on the first call and stays unchanged afterwards, so references and pointers
// into it remain valid. A std::logic_error from a misplaced variant surfaces here.
const std::vector<Skin>& unitSkins() {
  static const std::vector<Skin> list = makeSkins();
  return list;
}

// Returns a pointer into the shared list, not to be deleted, or null for an unknown id.
const Skin* findSkin(const std::string& id) {
  for (const auto& s : unitSkins())
    if (s.id == id) return &s;
  return nullptr;
}

// The game's sides are turned by 45 degrees against the flare directions: "w" shows the figure
// facing up-left and "sw" the one facing left.
const std::vector<SideDir>& drawnSides() {
  // What the flare figures show in each direction: 0 faces left, 1 up-left, 2 up, 6 down,
  // 7 down-left.
  static const std::vector<SideDir> sides = {{"nw", 2}, {"w", 1}, {"sw", 0}, {"s", 7}, {"se", 6}};
  return sides;
}

// Both factors must be above zero, since every output pixel is traced back to its source area by
// dividing by them. The ground point is scaled along with the picture, so a figure keeps standing
// on the same spot.
Posed resample(const Posed& p, float sx, float sy) {
  int W = std::max(1, int(std::lround(p.pic.w() * sx))), H = std::max(1, int(std::lround(p.pic.h() * sy)));
  Posed out{Canvas(W, H), int(std::lround(p.gx * sx)), int(std::lround(p.gy * sy))};
  for (int y = 0; y < H; ++y) {
    float y0 = y / sy, y1 = (y + 1) / sy;
    for (int x = 0; x < W; ++x) {
      float x0 = x / sx, x1 = (x + 1) / sx;
      float r = 0, g = 0, b = 0, a = 0, wsum = 0;
      for (int yy = int(y0); yy < int(std::ceil(y1)); ++yy)
        for (int xx = int(x0); xx < int(std::ceil(x1)); ++xx) {
          float wy = std::min(y1, float(yy + 1)) - std::max(y0, float(yy));
          // The overlap of a source pixel with the output pixel's area is its weight. At a scale
          // of 0.8, output column 1 covers the source from 1.25 to 2.5 and takes 0.75 of column 1
          // and 0.5 of column 2.
          float wx = std::min(x1, float(xx + 1)) - std::max(x0, float(xx));
          float w = std::max(0.0f, wx) * std::max(0.0f, wy);
          Rgba c = p.pic.get(xx, yy);
          float ca = c.a / 255.0f * w;
          // Colours are summed weighted by alpha and later divided by the summed alpha, so the
          // hidden colour of clear pixels does not darken the edges.
          r += c.r * ca;
          g += c.g * ca;
          b += c.b * ca;
          a += ca;
          wsum += w;
        }
      if (a <= 0 || wsum <= 0) continue;
      float alpha = a / wsum;
      // Faint edge pixels are dropped, so no haze is left around the figure.
      if (alpha < 0.2f) continue;
      // Pixel art stays hard-edged: nearly solid becomes solid.
      uint8_t oa = alpha > 0.75f ? 255 : clampByte(alpha * 255);
      out.pic.set(x, y, {clampByte(r / a), clampByte(g / a), clampByte(b / a), oa});
    }
  }
  return out;
}

void tintPosed(Posed& p, Rgba t) {
  // White would give every channel a factor of 1, so leaving early changes nothing but the time
  // spent.
  if (t == kWhite) return;
  for (int y = 0; y < p.pic.h(); ++y)
    for (int x = 0; x < p.pic.w(); ++x) {
      Rgba c = p.pic.get(x, y);
      if (c.a == 0) continue;
      // mostly the tint, a little of the figure's own colour
      auto ch = [](uint8_t v, uint8_t k) { return clampByte(v * (0.2f + 0.8f * k / 255.0f)); };
      // Each channel keeps at least a fifth of its value even where the tint is 0. A channel of
      // 200 under a tint of 128 comes to about 120.
      p.pic.set(x, y, {ch(c.r, t.r), ch(c.g, t.g), ch(c.b, t.b), c.a});
    }
}

// Returns the frames in playing order. The direction matters only to sheet figures; painted kinds
// give the same pictures for every dir. An action for which flareRun finds no animation gives an
// empty list.
std::vector<Posed> skinFrames(const Skin& s, const std::string& action, int dir) {
  std::vector<Posed> out;
  if (s.kind == SkinKind::Animal) {
    int n = action == "idle" ? 4 : action == "go" ? 6 : action == "attack" ? 4 : 4;
    for (int i = 0; i < n; ++i) {
      // t stops short of 1, because a frame at 1 would repeat the one at 0 when the action loops.
      float t = float(i) / n;
      // Death uses (i + 1) / n, so the first frame already sinks and the last lies flat. Idle
      // walks through only the first quarter of the cycle, which keeps its motion small.
      if (action == "death")
        out.push_back(animalFrame(s.id, 0, float(i + 1) / n, false));
      else if (action == "idle")
        out.push_back(animalFrame(s.id, t * 0.25f, 0, false));
      else
        out.push_back(animalFrame(s.id, t, 0, action == "attack"));
    }
    return out;
  }
  if (s.kind == SkinKind::Tree) {
    const float k = 0.55f;
    std::vector<Posed> raw;
    // A step of 1.047 is about a sixth of a full turn, so six frames make one complete sway.
    // Walking doubles the sway and dips the crown on frames 0 and 3, and any action not named here
    // topples the tree.
    if (action == "idle")
      for (int i = 0; i < 6; ++i) raw.push_back(treeFrame(2.0f * std::sin(i * 1.047f), 0, 0));
    else if (action == "go")
      for (int i = 0; i < 6; ++i) raw.push_back(treeFrame(4.0f * std::sin(i * 1.047f), (i % 3 == 0) ? 3.0f : 0.0f, 0));
    else if (action == "attack")
      for (float l : {6.0f, 14.0f, 28.0f, 18.0f, 4.0f}) raw.push_back(treeFrame(l, 0, 0));
    else
      for (int i = 1; i <= 5; ++i) raw.push_back(treeFrame(4, 0, i / 5.0f));
    for (auto& r : raw) out.push_back(resample(r, k, k));
    return out;
  }
  if (s.kind == SkinKind::Tornado) {
    int n = action == "go" ? 4 : 3;
    // In death the fade is 0.25, 0.5 and 0.75, so even the last frame is still faintly visible.
    for (int i = 0; i < n; ++i)
      out.push_back(resample(tornadoFrame(float(i) / 4, action == "death" ? float(i + 1) / (n + 1) : 0), 0.75f, 0.75f));
    return out;
  }
  auto [anim, order] = flareRun(s, action);
  const bool avatarBody = s.layers.front().anim.rfind("avatar/", 0) == 0;
  for (int f : order) {
    // The shadow must go before any brightening: lightening lifts a channel of 20 to about 33,
    // past the limit of 28 by which the shadow is recognised.
    Posed p = stripGroundShadow(composeFrame(s.layers, anim, f, dir));
    if (avatarBody) lighten(p.pic);
    if (s.stone)
      for (int y = 0; y < p.pic.h(); ++y)
        for (int x = 0; x < p.pic.w(); ++x) {
          Rgba c = p.pic.get(x, y);
          // Weighted brightness, raised so that the later tint has light grey to work on: a grey
          // of 100 becomes 155, and black becomes 20.
          uint8_t l = clampByte((0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * 1.35f + 20);
          if (c.a) p.pic.set(x, y, {l, l, l, c.a});
        }
    // Squat shortens only the height. A gnome is scaled by 0.84 across and about 0.66 down, which
    // makes it look stocky.
    out.push_back(resample(p, s.scale, s.scale * s.squat));
  }
  return out;
}

}  // namespace kv::artgen
