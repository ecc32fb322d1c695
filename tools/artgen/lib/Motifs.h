/*
 * Declares free functions that share one calling shape: the caller's Icon by reference, a Box by
 * value, then optional colours and shape settings. Nothing is returned, so the Icon is the only
 * output and a caller gets no failure status. A composite picture comes from several calls on the
 * same Icon with different boxes. Default colours live in these declarations, so changing one
 * recolours every call that leaves that argument out, once the callers are recompiled.
 */
#pragma once
// Reusable picture motifs (a sword, a shield, a flask ...), drawn into an Icon inside a Box in
// unit coordinates. The parameter icons, material icons, building icons, spells and
// achievements are composed from these, so one thing always looks the same across the game.
#include <string>

#include "Icon.h"
#include "Palette.h"

namespace kv::artgen::motif {

// Weapons and armour
void sword(Icon& ic, Box b, const Ramp& blade = pal::kSteel, const Ramp& hilt = pal::kGold);
void crossedSwords(Icon& ic, Box b);
// Defaults fill from the right: turning the emblem off means spelling out both ramps first, as in
// shield(ic, b, pal::kRed, pal::kIron, false).
void shield(Icon& ic, Box b, const Ramp& face = pal::kRed, const Ramp& rim = pal::kIron, bool emblem = true);
void roundShield(Icon& ic, Box b, const Ramp& face = pal::kWood, const Ramp& rim = pal::kIron);
void bubble(Icon& ic, Box b, const Ramp& r = pal::kIce);
void helmet(Icon& ic, Box b, const Ramp& metal = pal::kSteel);
void bow(Icon& ic, Box b);
// The angle comes before the ramp here, while leaf takes them the other way round: arrow(ic, b,
// 30) but leaf(ic, b, pal::kGreen, 30).
void arrow(Icon& ic, Box b, float degrees = -45, const Ramp& head = pal::kSteel);
void spear(Icon& ic, Box b);
void axe(Icon& ic, Box b);
void hammer(Icon& ic, Box b);
void pickaxe(Icon& ic, Box b);
void bomb(Icon& ic, Box b);
void gauntlet(Icon& ic, Box b);
void target(Icon& ic, Box b);
void boot(Icon& ic, Box b, bool wing = true);
void feather(Icon& ic, Box b, const Ramp& r = pal::kCloth);

// Life and magic
void heart(Icon& ic, Box b, const Ramp& r = pal::kRed);
void drop(Icon& ic, Box b, const Ramp& r = pal::kBlood);
void flask(Icon& ic, Box b, const Ramp& liquid = pal::kRed);
void orb(Icon& ic, Box b, const Ramp& r = pal::kViolet);
void wand(Icon& ic, Box b, const Ramp& gem = pal::kBlue);
void flame(Icon& ic, Box b, const Ramp& r = pal::kFire);
void lightning(Icon& ic, Box b, const Ramp& r = pal::kYellow);
void sparkle(Icon& ic, Box b, const Ramp& r = pal::kYellow);
void plus(Icon& ic, Box b, const Ramp& r = pal::kGreen);
void holyCross(Icon& ic, Box b);
void fangs(Icon& ic, Box b);
void skull(Icon& ic, Box b, const Ramp& r = pal::kBone);
// kind is a plain int with no default, so the compiler accepts numbers outside the four listed.
void animalHead(Icon& ic, Box b, int kind);  // 0 ram, 1 sheep, 2 rabbit, 3 fox
void stunStars(Icon& ic, Box b);
void swirl(Icon& ic, Box b, const Ramp& r = pal::kIce);
void meteor(Icon& ic, Box b);

// Things
void star(Icon& ic, Box b, const Ramp& r = pal::kGold, int points = 5, float inner = 0.45f);
void burst(Icon& ic, Box b, const Ramp& r = pal::kRed);
void gem(Icon& ic, Box b, const Ramp& r = pal::kBlue);
void coin(Icon& ic, Box b, const Ramp& r = pal::kGold);
void coins(Icon& ic, Box b);
void coinBag(Icon& ic, Box b);
void hourglass(Icon& ic, Box b);
void cycle(Icon& ic, Box b, const Ramp& r = pal::kGold);
void book(Icon& ic, Box b, const Ramp& cover = pal::kRed);
void scroll(Icon& ic, Box b);
void chainLinks(Icon& ic, Box b);
void crack(Icon& ic, Box b);
void arrowUp(Icon& ic, Box b, const Ramp& r = pal::kGreen);
void chevronDown(Icon& ic, Box b, const Ramp& r = pal::kGold);
void banner(Icon& ic, Box b, const Ramp& cloth = pal::kRed);
void gear(Icon& ic, Box b, const Ramp& r = pal::kIron);
void trophy(Icon& ic, Box b, const Ramp& r = pal::kGold);
void medal(Icon& ic, Box b, const Ramp& r = pal::kGold);
void crown(Icon& ic, Box b);
void chest(Icon& ic, Box b);
void anvil(Icon& ic, Box b);
void lock(Icon& ic, Box b, const Ramp& body = pal::kGold);
void mug(Icon& ic, Box b);
void gift(Icon& ic, Box b);
void ticket(Icon& ic, Box b, const Ramp& paper = pal::kParchment);
void shackles(Icon& ic, Box b);
void mapScroll(Icon& ic, Box b);
void compass(Icon& ic, Box b);
void percent(Icon& ic, Box b, const Ramp& r = pal::kSilver);
// Unlike most motifs here, this one has no default ramp; text, ramp and px must all be given.
void letter(Icon& ic, Box b, const std::string& text, const Ramp& r, int px);

// Buildings and places
void castle(Icon& ic, Box b, const Ramp& stone = pal::kStone, const Ramp& roof = pal::kBlue);
void tower(Icon& ic, Box b, const Ramp& stone = pal::kStone, const Ramp& roof = pal::kRed);
void tent(Icon& ic, Box b);
void portal(Icon& ic, Box b);
void colosseum(Icon& ic, Box b);
void altarStone(Icon& ic, Box b);
void pumpkin(Icon& ic, Box b);
void pineTree(Icon& ic, Box b, bool snow = true);
void tombstone(Icon& ic, Box b);

// Materials
void log(Icon& ic, Box b, const Ramp& bark, const Ramp& core);
void ingot(Icon& ic, Box b, const Ramp& metal);
void clothBolt(Icon& ic, Box b, const Ramp& cloth);
void ropeCoil(Icon& ic, Box b);
void cottonBoll(Icon& ic, Box b);
void sheaf(Icon& ic, Box b);
void rock(Icon& ic, Box b, const Ramp& r = pal::kEarth);
void leaf(Icon& ic, Box b, const Ramp& r = pal::kGreen, float degrees = -35);
void flower(Icon& ic, Box b, const Ramp& petals = pal::kPink);
void shell(Icon& ic, Box b);

}  // namespace kv::artgen::motif
