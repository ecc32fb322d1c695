/*
 * Turns the frame lists of sprite atlases into named animation sequences and tells how long an
 * action of an art lasts. An art id is first mapped to its atlas; then either a fixed grid layout
 * or a parsed JSON descriptor supplies runs of frames, and each run is registered together with
 * its alias names. Descriptors and sequences are cached on first use, failures included, so a
 * missing file is read and reported once. Pointers handed out lead into these caches.
 */
#include "battles/rules/ArtDescriptors.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace kv {

// Sides run from 1 to 8; index 0 is empty and index 9 repeats index 1, so one step past 8 wraps
// round.
const char* const art_sides[10] = {"", "nw", "w", "sw", "s", "se", "e", "ne", "n", "nw"};

namespace {

// Empty words are kept, and even an empty run gives one word, so the result has at least one
// element.
std::vector<std::string> words(const std::string& run)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : run) {
        if (c == '_') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

std::string firstWord(const std::string& run) { return run.substr(0, run.find('_')); }

// The run without its last word ("super_attack_se" -> "super_attack").
std::string withoutLastWord(const std::string& run)
{
    auto p = run.rfind('_');
    return p == std::string::npos ? std::string() : run.substr(0, p);
}

// The name becomes part of a file path: without dots and slashes it cannot lead out of
// image/units.
bool plainName(const std::string& s)
{
    if (s.empty() || s.size() > 64) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

int intOf(const nlohmann::json& o, const char* key)
{
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return 0;
    double v = it->get<double>();
    // Tested before the cast, since converting an out-of-range double to int is undefined; the
    // negated form also turns NaN into 0.
    if (!(v > -1e7 && v < 1e7)) return 0;
    return int(v);
}

} // namespace

std::optional<ArtDescriptor> ArtDescriptor::parse(const std::string& text)
{
    // With exceptions turned off, bad JSON comes back as a discarded value.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    auto fr = doc.find("frames");
    if (fr == doc.end() || !fr->is_array()) return std::nullopt;
    ArtDescriptor d;
    for (const auto& f : *fr) {
        // One bad frame rejects the whole descriptor: names refer to frames by position, so
        // skipping it would shift all later ones.
        if (!f.is_object()) return std::nullopt;
        ArtFrame a;
        a.x = intOf(f, "x");
        a.y = intOf(f, "y");
        a.w = intOf(f, "w");
        a.h = intOf(f, "h");
        a.sourceX = intOf(f, "sx");
        a.sourceY = intOf(f, "sy");
        a.sourceW = intOf(f, "sw");
        a.sourceH = intOf(f, "sh");
        d.frames.push_back(a);
    }
    if (doc.contains("width") && doc["width"].is_number()) d.width = doc["width"].get<double>();
    if (doc.contains("height") && doc["height"].is_number()) d.height = doc["height"].get<double>();
    d.names.assign(d.frames.size(), "");
    auto nm = doc.find("names");
    if (nm != doc.end() && nm->is_object()) {
        for (auto it = nm->begin(); it != nm->end(); ++it) {
            if (!it->is_number_integer()) continue;
            auto n = it->get<long long>();
            // Frame numbers in the names count from 1, so a value of 3 names frames[2]. Numbers
            // outside the list are dropped, and frames nobody names keep an empty name.
            if (n >= 1 && n <= (long long)d.names.size()) d.names[size_t(n - 1)] = it.key();
        }
    }
    return d;
}

const ArtSequence* ArtSequenceSet::find(const std::string& name) const
{
    // The first of a name, as a sprite switching by name finds it.
    for (const auto& s : sequences)
        if (s.name == name) return &s;
    return nullptr;
}

// Reduces a frame name to its run: for atlas "witch", "witch_attack_se/0001" loses the part from
// the slash and then the prefix, leaving "attack_se". A name without the prefix keeps its first
// part whole.
std::string crop_set_name(const std::string& atlas, const std::string& frameName)
{
    auto cut = frameName.find_first_of("/\\");
    std::string run = cut == std::string::npos ? frameName : frameName.substr(0, cut);
    std::string prefix = atlas + "_";
    if (run.rfind(prefix, 0) == 0) run = run.substr(prefix.size());
    return run;
}

// Only the first word decides: "go_se" gives 0, "idle_se" gives 1.
int check_move(const std::string& run)
{
    auto w = firstWord(run);
    return (w == "go" || w == "going") ? 0 : 1;
}

bool check_etxt(const std::string& run, const std::string& word) { return firstWord(run) == word; }

bool check_flyers(const std::string& atlas)
{
    static const char* const flyers[] = {"airgolem", "airbow",    "airbow_blue", "airsword",
                                         "dragon",   "genie",     "sandpriest",  "sandspear"};
    return std::any_of(std::begin(flyers), std::end(flyers), [&](const char* f) { return atlas == f; });
}

// Registers a run and the aliases that other code may ask for. For an ordinary atlas, "attack_se"
// with 6 frames from frame 11 gives "attack_se" lasting 6 * speed, and "reload_se" showing frame
// 11 alone for 1 * speed. The run goes in before its own aliases, and find returns the first
// match, so order matters.
void addArtRun(ArtSequenceSet& set, const std::string& atlas, const std::string& run, int first, int count)
{
    const double speed = units_ani_speed;
    if (run == "super_attack" || withoutLastWord(run) == "super_attack") set.super_attack = true;
    if (run == "muz" || withoutLastWord(run) == "muz") set.muzic = true;

    const bool pause = check_etxt(run, "pause");
    set.sequences.push_back({run, first, count, speed * (pause ? pause_slowdown : 1.0) * count, check_move(run)});

    auto w = words(run);
    // Swaps the first word for "reload" and keeps the rest, so the side survives: "idle_nw"
    // becomes "reload_nw".
    auto reloadName = [&] {
        std::string n = "reload";
        for (size_t i = 1; i < w.size(); ++i) n += "_" + w[i];
        return n;
    };
    // The source of the reload pose depends on the atlas: these two hold the first frame of "go",
    // flyers play their full idle run, and the others hold the first frame of a sided attack. The
    // branches exclude each other, so a flyer's attack adds no reload.
    if (atlas == "medusa" || atlas == "mermaid") {
        if (check_etxt(run, "go")) set.sequences.push_back({reloadName(), first, 1, speed, 0});
    } else if (check_flyers(atlas)) {
        if (check_etxt(run, "idle")) set.sequences.push_back({reloadName(), first, count, speed * count, 0});
    } else if (check_etxt(run, "attack") && run != "attack") {
        set.sequences.push_back({reloadName(), first, 1, speed, 1});
    }

    static const char* const bare[] = {"attack", "muz",   "super_attack", "death", "go", "mutationin",
                                       "mutationout", "start", "stop", "going", "fly"};
    // A run drawn without a side is offered under all eight, so a request for "death_se" finds the
    // frames of a plain "death".
    if (std::any_of(std::begin(bare), std::end(bare), [&](const char* b) { return run == b; })) {
        for (int s = 1; s <= 8; ++s)
            set.sequences.push_back({run + "_" + art_sides[s], first, count, speed * count, check_move(run)});
    }
}

// Groups neighbouring frames of the same run. Runs go_se, go_se, death give "go_se" from frame 1
// with 2 frames and "death" from frame 3 with 1; first counts from 1. A run that reappears after
// another becomes a second sequence. Needs names to be as long as frames, which parse ensures.
ArtSequenceSet buildArtSequences(const std::string& atlas, const ArtDescriptor& d)
{
    ArtSequenceSet set;
    std::string cur;
    int first = 0, count = 0;
    for (size_t i = 0; i < d.frames.size(); ++i) {
        std::string run = crop_set_name(atlas, d.names[i]);
        // The count test marks the very first frame: an unnamed one has an empty run, which would
        // otherwise equal the initial cur.
        if (count > 0 && run == cur) {
            ++count;
            continue;
        }
        if (count > 0) addArtRun(set, atlas, cur, first, count);
        cur = run;
        first = int(i) + 1;
        count = 1;
    }
    // No later frame closes the last run, so it is added here.
    if (count > 0) addArtRun(set, atlas, cur, first, count);
    return set;
}

const std::vector<GridActor>& gridActors()
{
    static const std::vector<GridActor> list = {
        {"barrel_simple", 96, 96, 2, -36, "shadow_mid"},
        {"dragonfly_green", 96, 96, 2, -18, "shadow_mid"},
        {"dummy", 96, 96, 2, -32, "shadow_small"},
        {"asimole_lava", 192, 128, 2, -32, "shadow_super"},
    };
    return list;
}

const std::vector<std::pair<std::string, int>>& gridRows()
{
    static const std::vector<std::pair<std::string, int>> rows = {
        {"idle", 1}, {"struck", 4}, {"attack", 5}, {"item", 6}, {"super_attack", 7},
        {"magic", 8}, {"go", 9},    {"enter", 12}, {"death", 13},
    };
    return rows;
}

// Each row holds four frames and rows count from 1, so attack in row 5 starts at (5 - 1) * 4 + 1 =
// 17 and covers 17 to 20. All eight sides share those frames. Going through addArtRun also gives
// these actors their reload aliases.
ArtSequenceSet buildGridSequences(const std::string& atlas)
{
    ArtSequenceSet set;
    for (const auto& [action, row] : gridRows())
        for (int s = 1; s <= 8; ++s) addArtRun(set, atlas, action + "_" + art_sides[s], (row - 1) * 4 + 1, 4);
    return set;
}

// Recoloured or borrowed art shares another atlas; an id not listed is its own atlas. The lookup
// is a single step, so targets must be real atlas names.
std::string ArtDescriptors::atlasOf(const std::string& artId)
{
    static const std::map<std::string, std::string> reused = {
        {"vampire_violet", "vampire"}, {"vampire_red", "vampire"}, {"vampire_yellow", "vampire"},
        {"witch_red", "witch"},        {"highelf_ice", "highelf"}, {"highelf_evil", "highelf"},
        {"orc_beast", "minotaur"},
    };
    auto it = reused.find(artId);
    return it == reused.end() ? artId : it->second;
}

bool ArtDescriptors::isGridActor(const std::string& artId)
{
    const auto& g = gridActors();
    return std::any_of(g.begin(), g.end(), [&](const GridActor& a) { return a.id == artId; });
}

ArtDescriptors::ArtDescriptors(const std::string& resourceRoot)
    : read_([resourceRoot](const std::string& name) -> std::optional<std::string> {
          std::ifstream in(resourceRoot + "/" + name, std::ios::binary);
          if (!in) return std::nullopt;
          std::ostringstream ss;
          ss << in.rdbuf();
          return ss.str();
      })
{
}

void ArtDescriptors::say(const std::string& line) const
{
    if (log_)
        log_(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

bool ArtDescriptors::addDescriptor(const std::string& atlas, const std::string& text)
{
    auto d = ArtDescriptor::parse(text);
    // A failed parse is stored too, so descriptor() then returns null without trying the file.
    descriptors_[atlas] = d;
    // Several art ids can be built from one atlas, so all derived sequences are dropped and
    // rebuilt on demand. Pointers from sequences() do not survive this call.
    sequences_.clear();
    return d.has_value();
}

const ArtDescriptor* ArtDescriptors::descriptor(const std::string& atlas) const
{
    auto it = descriptors_.find(atlas);
    if (it == descriptors_.end()) {
        std::optional<ArtDescriptor> d;
        if (!plainName(atlas)) {
            say("art: refused descriptor name " + atlas);
        } else if (!read_) {
            say("art: no descriptor for " + atlas);
        } else {
            const std::string name = "image/units/" + atlas + ".json";
            auto text = read_(name);
            if (!text) {
                say("art: missing descriptor " + name);
            } else {
                d = ArtDescriptor::parse(*text);
                if (!d) say("art: broken descriptor " + name);
            }
        }
        // An empty result is stored as well, which keeps a bad atlas from being read and logged at
        // every request.
        it = descriptors_.emplace(atlas, std::move(d)).first;
    }
    return it->second ? &*it->second : nullptr;
}

const ArtSequenceSet* ArtDescriptors::sequences(const std::string& artId) const
{
    auto it = sequences_.find(artId);
    if (it == sequences_.end()) {
        std::optional<ArtSequenceSet> s;
        std::string atlas = atlasOf(artId);
        if (isGridActor(artId)) {
            s = buildGridSequences(atlas);
        } else if (const ArtDescriptor* d = descriptor(atlas)) {
            s = buildArtSequences(atlas, *d);
        }
        // Keyed by art id, not atlas: "witch" and "witch_red" get separate entries built from one
        // descriptor.
        it = sequences_.emplace(artId, std::move(s)).first;
    }
    return it->second ? &*it->second : nullptr;
}

double ArtDescriptors::sequenceLength(const std::string& artId, const std::string& action) const
{
    const ArtSequenceSet* set = sequences(artId);
    if (!set) return 0;
    if (const ArtSequence* s = set->find(action)) return s->time;
    // An action that exists only with sides is measured by its south-west run: "idle" falls back
    // to "idle_sw". A result of 0 means the art or the action is unknown.
    if (const ArtSequence* s = set->find(action + "_sw")) return s->time;
    return 0;
}

} // namespace kv
