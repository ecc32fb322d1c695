/*
 * Works out loot, experience, prices and parties for a quest trip from the arguments alone,
 * keeping no state between calls. Randomness comes in through a Uniform callback, which lootDraw
 * and drawSuperQuest turn into a list place through pick. The two party functions return places in
 * the roster instead of copies, so a result holds only while the roster keeps its order.
 */
#include "battles/rules/QuestRules.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kv::battle {

namespace {

// Needs n of at least 1, because n - 1 wraps around for 0; both callers return early on an empty
// list. A missing generator or a negative or non-finite draw selects place 0, and a draw of
// exactly 1 is held at n - 1. With n = 4, 0.6 gives 2.4 and so place 2.
size_t pick(size_t n, const Uniform& random)
{
    double r = random ? random() : 0;
    if (!std::isfinite(r) || r < 0) r = 0;
    return std::min(n - 1, static_cast<size_t>(r * static_cast<double>(n)));
}

} // namespace

std::vector<std::string> lootDraw(const std::vector<std::string>& dropList, int heroes, bool win,
                                  bool superQuest, const Uniform& random)
{
    std::vector<std::string> loot;
    if (dropList.empty()) return loot;
    int imin = 2;
    // For a won super quest with 3 heroes this is ceil(4.5) = 5, then 8, while imin becomes 4, so
    // 5 to 8 entries are drawn.
    int imax = static_cast<int>(std::ceil(3 + heroes / 2.0));
    if (win && superQuest) {
        imin += 2;
        imax += 3;
    }
    if (!win) imax = 1;
    for (int i = 0; i < imax; ++i) {
        loot.push_back(dropList[pick(dropList.size(), random)]);
        if (static_cast<int>(loot.size()) > imin && random && random() > 0.5) break;
    }
    return loot;
}

double baseXp(int heroes, double questLvl, bool win, bool superQuest)
{
    if (!win) return 0;
    double x = (1 - (heroes - 1) / 10.0) * std::sqrt(std::max(0.0, questLvl + 1));
    return superQuest ? 3 * x : x;
}

double ceilTenths(double x)
{
    // Tenths as the player reads them: 0.8 x 3 is 2.4, not the next binary value above it.
    double tenths = std::round(x * 10 * 1e6) / 1e6;
    // 0.8 x 3 arrives as 24.000000000000004 tenths; without the rounding above, ceil would make it
    // 25 and show 2.5.
    return std::ceil(tenths) / 10;
}

std::string xpText(double x) { return "+" + numberKey(ceilTenths(x)); }

double xpGain(double heroLvl, double questLvl, double castleLvl, double xp, double expBonus)
{
    double cap = questLvl + 1 + castleLvl;
    // A level 20 hero on a level 5 quest with castle level 4 has a cap of 10 and keeps half.
    double penalty = heroLvl > cap ? cap / heroLvl : 1;
    return xp * penalty * (100 + expBonus) / 100;
}

int64_t rushPrice(int64_t ftime, int64_t now)
{
    int64_t left = ftime - now;
    return left <= 0 ? 0 : left / 20;
}

int64_t secondsLeft(int64_t ftime, int64_t now) { return std::max<int64_t>(0, ftime - now); }

std::optional<size_t> drawSuperQuest(size_t questCount, const std::function<bool(size_t)>& qualifies,
                                     const Uniform& random)
{
    if (questCount == 0) return std::nullopt;
    for (int i = 0; i < 10; ++i) {
        // Draws may repeat a quest, so an empty result does not prove that none qualifies.
        size_t q = pick(questCount, random);
        if (qualifies && qualifies(q)) return q;
    }
    return std::nullopt;
}

std::vector<LootPreviewEntry> lootPreview(const std::vector<std::string>& dropList, double kills)
{
    std::vector<LootPreviewEntry> out;
    const double n = static_cast<double>(dropList.size());
    for (size_t k = 0; k < dropList.size(); ++k) {
        const std::string& id = dropList[k];
        // A repeat still uses up its place k: in {a, a, b} the entry b reveals at 15 kills, with
        // shares 66 and 33.
        if (std::any_of(out.begin(), out.end(), [&](const LootPreviewEntry& e) { return e.id == id; })) continue;
        double c = static_cast<double>(std::count(dropList.begin(), dropList.end(), id));
        LootPreviewEntry e;
        e.id = id;
        e.share = static_cast<int>(std::floor(c * 100 / n));
        e.revealAt = 5 * static_cast<int>(k + 1);
        e.revealed = kills >= e.revealAt;
        out.push_back(e);
    }
    return out;
}

std::vector<size_t> questParty(const json& rooster, const std::string& tag)
{
    std::vector<std::pair<double, size_t>> party;
    if (!rooster.is_array()) return {};
    for (size_t i = 0; i < rooster.size(); ++i) {
        const json& h = rooster[i];
        if (text(h, "act") != "quest" || text(h, "quest") != tag) continue;
        // The default counts the members found so far, so three heroes without a position get 1, 2
        // and 3.
        party.emplace_back(number(h, "qposition").value_or(static_cast<double>(party.size() + 1)), i);
    }
    std::stable_sort(party.begin(), party.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<size_t> out;
    for (auto& p : party) out.push_back(p.second);
    return out;
}

std::vector<size_t> namedPartyJoiners(const json& rooster, const std::string& party)
{
    std::vector<std::pair<double, size_t>> members;
    // A hero without `party` reads as "", so an empty name would match every resting hero outside
    // a party.
    if (!rooster.is_array() || party.empty()) return {};
    for (size_t i = 0; i < rooster.size(); ++i) {
        const json& h = rooster[i];
        if (text(h, "party") == party && text(h, "act") == "rest")
            members.emplace_back(number(h, "partyI", 1), i);
    }
    std::stable_sort(members.begin(), members.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<size_t> out;
    for (auto& m : members) out.push_back(m.second);
    return out;
}

} // namespace kv::battle
