/*
 * Computes the ad boosts in the save record: adWatched raises the count and sets the end time,
 * adBoostsLeft reads the time left and endAdBoosts clears what has run out.
 */
#include "online/adBoosts.h"

#include <algorithm>
#include <cmath>

namespace kv {

std::string adBoostPrms(int n, const AdsPet& pet)
{
    std::string out;
    // Stops at the shorter of the two lists, so n may exceed both.
    for (size_t i = 0; i < pet.items.size() && i < pet.vals.size() && int(i) < n; ++i) {
        if (!out.empty()) out += ",";
        out += pet.items[i] + ":" + js::numberText(pet.vals[i]);
    }
    return out;
}

void adWatched(json& login, double now, const AdsPet& pet)
{
    int n = std::min(int(js::num(login, "adstopchared")) + 1, 3);
    login["adstopchared"] = n;
    // With the default pet, one, two and three adverts give 1, 4 and 8 hours; the third would be 9
    // without the cap.
    double seconds = std::min(pet.hours * 3600 * n * n, pet.hoursmax * 3600);
    login["adstimer"] = now + seconds;
}

double adBoostsLeft(const json& login, double now)
{
    auto timer = js::optNum(login, "adstimer");
    return timer ? *timer - now : 0;
}

bool endAdBoosts(json& login, double now)
{
    auto prms = js::optText(login, "adstopprms");
    if (!prms || prms->empty()) return false;
    auto timer = js::optNum(login, "adstimer");
    if (timer && *timer > now) return false;
    login["adstopprms"] = "";
    login["adstopchared"] = 0;
    return true;
}

} // namespace kv
