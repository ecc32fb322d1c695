#pragma once
// The art catalogue's text files: sprite offsets, perk lines, and the effects cut from the two
// effect sheets. Plain records only (no display), so the readers are tested on their own.
#include "battles/rules/ArtDescriptors.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct ArtOffset {
    double x = 0, y = 0;
};
// Offset key "<atlas>_<action>_<side>" -> offset in unscaled content pixels.
using ArtOffsets = std::map<std::string, ArtOffset>;

// Stores an offset under its key and the keys derived from it (the amazon copies, reload for
// attack, pause for the evil mage's idle).
void handle_offsets(ArtOffsets& deltas, const std::string& key, double x, double y);
// "path:a,b;..." entries: key after the last "/", x = a * xFactor, y = -b / 2.
void load_offsets(ArtOffsets& deltas, const std::string& text, double xFactor);
// "key:a,b;..." entries with the key taken as it stands: x = a, y = -b / 2.
void load_kavor_offsets(ArtOffsets& deltas, const std::string& text);

struct PerkLine {
    int uid = 0;
    std::string id;
    double cls = 0; // `class`
    std::string prms;
    std::optional<std::string> req;
    std::vector<std::string> lvls_arr;
    double min_lvl = 0;
};

class PerkList {
public:
    // Toasts go here (a replaced perk).
    std::function<void(const std::string&)> toast;
    std::vector<PerkLine> perks;

    void addPerk(const std::string& name, const std::string& prms, const std::string& lvls, const std::string& cls,
                 const std::optional<std::string>& req);
    // One perk file: tab-separated lines, "--" marks a comment, fewer than three fields skipped.
    void load_perks(const std::string& text);
    // "Fire Ward" -> "fire_ward"; backquotes and apostrophes dropped.
    static std::string perkId(const std::string& name);

private:
    int nextUid_ = 1;
};

// One effect of an effect sheet: a run of frames with its timing.
struct EffectRun {
    std::string sheet;
    std::string id;
    int start = 1, count = 1;
    double time = 0;
    int loopCount = 1;
};
// The effects of a sheet in frame order; frames last 90 ms unless the effect is one of the
// slower repeating ones.
std::vector<EffectRun> buildEffects(const std::string& sheet, const ArtDescriptor& descriptor, int repeat = 1);
// The fixed offset of an effect in content pixels (either part may be absent).
struct EffectFix {
    std::optional<double> xfix, yfix;
};
const std::map<std::string, EffectFix>& effectFixes();

} // namespace kv
