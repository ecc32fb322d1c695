#pragma once
// The castle's rules on plain records: the buff of a castle level, the training periods of the
// halls and the dwarf mine's digging.
#include "platform/io/Json.h"
#include "platform/system/Random.h"

#include <string>
#include <vector>

namespace kv::castle {

// The hall tags in the window's order.
const std::vector<std::string>& activities();
// Heroes a hall needs (and takes): 2 for sparring, else 1.
int needed(const std::string& hall);
// Whether a hero may enter the hall (besides resting): class 1, class 2, other classes, dwarves.
bool mayEnter(const std::string& hall, const json& hero);
bool unitHere(const json& hero);

// The buffs a target draws from: the five general ones, then the target's own.
std::vector<std::string> buffCandidates(const std::string& target);
// Rolls `castle_buff` when the level is above 1 and there is none; true when it rolled.
bool checkBuff(json& login, Random& rnd);

// Seconds of a period at training level l: 60 x (30 + 5 l).
double period(double level);
// Brings one hero's counter of the hall up to the second now (an active hall only). True when
// the record changed in a way worth a save (a date written the first time).
bool count(json& hero, const std::string& hall, double now);
// The tap on a full hall: ready heroes rise one level each; the new levels (empty: nobody ready).
std::vector<double> levelUp(std::vector<json*>& heroes, const std::string& hall, double now);

// The mine's pick list for a mining level.
const std::vector<std::string>& pickList(double miningLevel);
// One digging tick for the hero when one is possible (fewer than 5 waiting, `mined` more than 10
// seconds ago); appends to waiting. True when it dug.
bool digTick(json& hero, json& waiting, double now, Random& rnd);
// Catch-up: ticks for as long as one is possible.
void catchUp(json& hero, json& waiting, double now, Random& rnd);

} // namespace kv::castle
