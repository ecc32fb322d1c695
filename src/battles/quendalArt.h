#pragma once
// The art catalogue `game_art`: for every unit skin the sheet image and descriptor that draw it
// and the named sequences built from them; the sprite offsets, the effect animations and the
// perk list read from the resource files at start-up.
#include "battles/rules/ArtDescriptors.h"
#include "battles/rules/ArtFiles.h"
#include "platform/display/Image.h"
#include "platform/io/Json.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
class Group;

// One art set: a skin of the skin table or a grid actor.
struct ArtSet {
    std::string id;
    int uid = 0;
    std::string sprite_id, atlas_id;
    std::vector<SpriteSequence> sequences;
    std::shared_ptr<ImageSheet> image;
    bool data_parsed = false;
    bool super_attack = false;
    bool muzic = false;
    std::string shadow = "shadow_mid";
    double h = 50;
    bool _morphing = false;
    bool _goblin = false;
    std::optional<double> scale;
    // The combat numbers and descriptive fields of the skin table; nothing in play reads them
    // (battles take theirs from the unit catalogue and the hero records).
    json stats = json::object();
};

// One effect: a run of one effect sheet, sharing that sheet's image and sequence list.
struct EffectRecord {
    std::shared_ptr<ImageSheet> image;
    std::shared_ptr<std::vector<SpriteSequence>> sequences;
    std::string sprite_id; // the sheet
    std::string id;        // the effect
    double dy = 0;
    std::optional<double> xfix, yfix;
};

class QuendalArt {
public:
    // Makes the 94 skins of the skin table (without images) and prints the build time.
    explicit QuendalArt(Game& game);
    QuendalArt(const QuendalArt&) = delete;
    QuendalArt& operator=(const QuendalArt&) = delete;

    std::map<std::string, std::unique_ptr<ArtSet>> sets;
    std::vector<ArtSet*> list;
    ArtOffsets deltas;
    std::map<std::string, EffectRecord*> links; // sheet -> effect registered last for it
    std::map<std::string, EffectRecord*> byids; // effect name -> record
    std::vector<std::unique_ptr<EffectRecord>> decors;
    std::map<std::string, std::vector<std::string>> effectNames; // per sheet, "gfx_all", "gfx_hh"
    PerkList perks;
    bool loaded_deltas = false, loaded_perks = false, loaded_decor = false;

    ArtSet* set(const std::string& id) const;
    // The one reader of sheet descriptors: the actors' sequences and the battle's action
    // lengths both come from it.
    const ArtDescriptors& descriptors() const { return reader_; }

    ArtSet& iniSet(const std::string& id);
    void setStats(ArtSet& s, double align, double lvl, double dmg, double r, double sp, double hp, double col_r,
                  const std::string& weapon_type, const std::string& armor_type, double cost);
    void setStatsEx(ArtSet& s, double dy, double scale);

    void loadDeltas();
    void loadPerks();
    void addPerk(const std::string& name, const std::string& prms, const std::string& lvls, const std::string& cls,
                 const std::optional<std::string>& req);
    void loadWessop();
    void loadDecor();

    // Loads the set's image (again) and builds its sequences once.
    void loadDataByObj(ArtSet& s);
    void loadDataEx(ArtSet& s, const std::string& sprite_id, const std::string& atlas_id);
    // A sheet of "image/units/<sprite_id>.png" cut by the atlas's descriptor; null when either
    // is missing. The decoded picture is shared, so a re-skin uploads nothing new.
    std::shared_ptr<ImageSheet> getSpriteImage(const std::string& sprite_id, const std::string& atlas_id);
    void setCloneAni(const std::string& id, const std::string& a, const std::string& b);
    void releaseArt();

    // Plays an effect inside the target at (x, y), moved by its fixed offset times the scale;
    // null for an effect no sheet holds.
    std::shared_ptr<Sprite> addGfxByID(const std::shared_ptr<Group>& target, double x, double y, const std::string& id,
                                       double scale = 1);
    // A sprite of the sheet showing the effect registered last for it; null (and a console
    // line) without x or y.
    std::shared_ptr<Sprite> addGfxEx(const std::shared_ptr<Group>& target, std::optional<double> x,
                                     std::optional<double> y, const std::string& sheet, double scale = 1);

    // The ids of the skin table in its order.
    static const std::vector<std::string>& skinIds();

private:
    void add_decor(const std::string& sheet, int repeat);
    void makeSkinTable();
    Game& game_;
    ArtDescriptors reader_;
    std::vector<std::unique_ptr<ArtSet>> retired_; // replaced sets still listed in `list`
    int nextUid_ = 1;
};

} // namespace kv
