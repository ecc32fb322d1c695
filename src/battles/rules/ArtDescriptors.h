#pragma once
// Sheet descriptors of the unit art and the named sequences built from them. This is the one
// place that knows how long an action plays: the battle rules ask it for action lengths and the
// unit actor builds its sprites from the same sequences, so the two can never disagree.
// Standard library and JSON only: no display, no SDL.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

// One frame of a sheet descriptor: its rectangle in the sheet image and, for a trimmed frame,
// where that rectangle sits in the untrimmed sourceW x sourceH picture.
struct ArtFrame {
    int x = 0, y = 0, w = 0, h = 0;
    int sourceX = 0, sourceY = 0, sourceW = 0, sourceH = 0;
};

// A sheet descriptor: frames (numbered from 1), the content size and the frame names.
struct ArtDescriptor {
    std::vector<ArtFrame> frames;
    double width = 0, height = 0;
    std::vector<std::string> names; // names[i] is the name of frame i + 1 ("" when unnamed)

    // Reads the JSON text {"width", "height", "frames": [{x, y, w, h, sx, sy, sw, sh}],
    // "names": {frame name: frame number}}; nothing when it is not such a document.
    static std::optional<ArtDescriptor> parse(const std::string& text);
};

// A named run of frames: first frame (from 1), frame count, one pass in ms, passes (0: forever).
struct ArtSequence {
    std::string name;
    int start = 1;
    int count = 1;
    double time = 0;
    int loopCount = 1;
};

// Milliseconds a frame of unit art is shown.
inline constexpr double units_ani_speed = 90;
// "pause" runs are shown this much slower.
inline constexpr double pause_slowdown = 1.9;

// The sequences of one art set and the flags their runs raise.
struct ArtSequenceSet {
    std::vector<ArtSequence> sequences;
    bool super_attack = false;
    bool muzic = false;
    const ArtSequence* find(const std::string& name) const;
};

// Side names in the actor's order; index 1 to 9 (the ninth repeats the first). Index 0 unused.
extern const char* const art_sides[10];

// The run name of a frame: the part before the first slash or backslash, without a leading
// "<atlas>_".
std::string crop_set_name(const std::string& atlas, const std::string& frameName);
// 0 (forever) for a run whose first word is "go" or "going", else 1.
int check_move(const std::string& run);
// Whether the run's first word equals the word.
bool check_etxt(const std::string& run, const std::string& word);
// Whether the atlas is one of the flying skins, whose idle gives their reload.
bool check_flyers(const std::string& atlas);
// Adds one run with its reload and side copies to the set.
void addArtRun(ArtSequenceSet& set, const std::string& atlas, const std::string& run, int first, int count);
// Walks the descriptor's frames in order and adds every run.
ArtSequenceSet buildArtSequences(const std::string& atlas, const ArtDescriptor& descriptor);

// A grid actor: a 4 x 14 grid of cells; each action is four frames of one row on every side.
struct GridActor {
    std::string id;
    int cellW = 96, cellH = 96;
    double dx = 2, dy = 0;
    std::string shadow;
};
const std::vector<GridActor>& gridActors();
// Action name and grid row (from 1) of the rows the grid actors use.
const std::vector<std::pair<std::string, int>>& gridRows();
ArtSequenceSet buildGridSequences(const std::string& atlas);

// Reads descriptors (from a folder "<root>/image/units/<atlas>.json", or given as text) and
// keeps the sequences built from each, once per atlas.
class ArtDescriptors {
public:
    // Reads a resource file by its relative name ("image/units/skelet.json"); nothing when absent.
    using Reader = std::function<std::optional<std::string>(const std::string& name)>;
    ArtDescriptors() = default;
    // Descriptors are read from this resource folder on first use.
    explicit ArtDescriptors(const std::string& resourceRoot);
    explicit ArtDescriptors(Reader read) : read_(std::move(read)) {}

    // Which atlas cuts an art set (the skin table's reused atlases; otherwise the id itself).
    static std::string atlasOf(const std::string& artId);
    static bool isGridActor(const std::string& artId);

    // Gives the descriptor text of an atlas (over anything in the folder); false when broken.
    bool addDescriptor(const std::string& atlas, const std::string& text);
    // The descriptor of an atlas, read once; null when it is missing or broken (one line to
    // the log then).
    const ArtDescriptor* descriptor(const std::string& atlas) const;
    // The sequences of an art set; null when its atlas has no usable descriptor.
    const ArtSequenceSet* sequences(const std::string& artId) const;

    // Milliseconds one pass of a sequence takes (frame count x frame time, "pause" runs slower);
    // the name is a sequence name ("attack_sw") or an action, which is then looked up on the
    // battle side "sw". 0 when the art set has no such sequence.
    double sequenceLength(const std::string& artId, const std::string& action) const;

    // Where problems are written (missing or broken descriptors); none: standard error.
    void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

private:
    Reader read_;
    std::function<void(const std::string&)> log_;
    mutable std::map<std::string, std::optional<ArtDescriptor>> descriptors_;
    mutable std::map<std::string, std::optional<ArtSequenceSet>> sequences_;
    void say(const std::string& line) const;
};

} // namespace kv
