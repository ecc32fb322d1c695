#pragma once
// The ad boosts of the top ads bar: stacking, timed bonuses for watched adverts, kept in the save
// record (`adstopchared`, `adstimer`, `adstopprms`). Plain computations over the record.
#include "platform/io/Json.h"

#include <string>
#include <vector>

namespace kv {

// `adsPet` of `kavor`: the three boosts in stacking order, their values and how long they last.
struct AdsPet {
    std::vector<std::string> items{"s", "speed_crafters", "value_crafters"};
    std::vector<double> vals{5, 50, 50};
    double hours = 1;
    double hoursmax = 8;
};

// The parameter string of the first n boosts ("s:5", "s:5,speed_crafters:50", ...); "" for none.
std::string adBoostPrms(int n, const AdsPet& pet);
// One watched advert: one boost more (at most all), and the boosts now last
// min(hours x 3600 x n^2, hoursmax x 3600) seconds from now.
void adWatched(json& login, double now, const AdsPet& pet);
// Seconds until the boosts end (negative once they have).
double adBoostsLeft(const json& login, double now);
// Ends boosts whose time has passed, or that have no end time at all: `adstopprms` becomes the
// empty text and `adstopchared` 0. True when the save changed.
bool endAdBoosts(json& login, double now);

} // namespace kv
