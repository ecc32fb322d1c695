#pragma once
// Battles without the game: a quest's enemy against a party of hero records, fought by the
// battle rules alone, for the simulator, the benches and the balance table.
#include "battles/rules/BattleEngine.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kv::battle::sim {

struct Catalogues {
    json units = json::object();
    json items = json::object();
    std::map<std::string, std::string> names; // English texts by key
    SequenceLength lengths;                    // the art's; none: defaultLength
    std::string get_txt(const std::string& key) const;
};
// Reads "stuff/kavor_vensik_units.json", "stuff/kavor_vensik_items.json" and
// "data/lang_en.xml" from a resource folder; throws std::runtime_error when a catalogue is
// missing or does not decode. units: another unit catalogue to read instead (balance work).
Catalogues loadCatalogues(const std::string& resDir, const std::string& units = "");

// A hero of a type at a level with fair items: a weapon of its favoured kind and body, head and
// feet pieces as a player of that level would have crafted them (fairPiece), no training, no
// perk. Its derived stats are computed as the barrack does for such a hero, and it stands at full
// health.
json fairHero(const Catalogues& c, const std::string& type, int lvl, const std::string& nick = "");
// Piece 0 (weapon) to 3 (feet) of fair items at a level: each piece moves up a tier every four
// levels, one piece a level, weapon first; past tier 6 its quality rises instead, up to 7.
struct FairPiece {
    int tier = 1;
    int quality = 1;
};
FairPiece fairPiece(int lvl, int piece);

// "warrior:5,highelf:5" -> fair heroes; throws std::invalid_argument for an unknown type or a
// malformed entry.
std::vector<json> heroList(const Catalogues& c, const std::string& list);
// The heroes of a save file's roster at the 1-based places given (all when none).
std::vector<json> heroesFromSave(const json& save, const std::vector<int>& places);

// Action lengths from the unit art's descriptors under a resource folder ("image/units/");
// none when the folder has no unit art.
SequenceLength artLengths(const std::string& resDir);
// Default lengths in ms of each action for runs without the art.
double defaultLength(const std::string& action);

struct Setup {
    int quest = 1;          // 1 to 40
    double castle = 1;
    uint64_t seed = 1;
    std::vector<json> heroes;
    SequenceLength lengths; // none: the catalogues' (the art's), else defaultLength
    double frameMs = 1000; // any frame length gives the same battle; long ones run fastest
    bool keepLog = true;
};
struct Result {
    bool win = false;
    double fightMs = 0;
    std::vector<std::string> lines;
    std::vector<double> heroHp;
};
// Fights the quest's enemy from the start of the fight to its end.
Result simulate(const Catalogues& c, const Setup& s);
// Share of seeds 1 to n that the party wins.
double winRate(const Catalogues& c, Setup s, int seeds);

} // namespace kv::battle::sim
