/*
 * Builds the table of unit art sets, each with stats, shadow, size and animation sequences, and
 * the sheets and records behind the visual effects. Construction fills only the table; offsets,
 * perks, grid actors and effects come from separate load passes, and a unit's picture is fetched
 * when loadDataByObj or loadDataEx is called. Sets are found by id through `sets`, while `list`
 * holds raw pointers to them in creation order. Effects follow a similar split: `decors` owns the
 * records and `links` and `byids` point into it, so the addGfx methods return null until add_decor
 * has registered the sheet.
 */
#include "battles/quendalArt.h"

#include "core/Game.h"
#include "platform/display/Image.h"

#include <chrono>
#include <set>

namespace kv {

namespace {

// An id found in neither shadow table, and without the dragonheads prefix, keeps the shadow that
// ArtSet starts with.
const std::set<std::string>& bigShadow()
{
    static const std::set<std::string> s = {"spiderling", "dragon", "minotaur", "orc_beast", "trol", "airgolem",
                                            "renekton",   "ent",    "veigar",   "azir",      "tornado"};
    return s;
}
const std::set<std::string>& smallShadow()
{
    static const std::set<std::string> s = {"genie", "airbow_blue", "airsword", "airbow", "sorcerer", "knight"};
    return s;
}
const std::set<std::string>& goblins()
{
    static const std::set<std::string> s = {"goblin",        "goblin_sword", "goblin_swords", "goblin_axe",
                                            "goblin_archer", "goblin_sniper", "goblin_shaman", "goblin_elder",
                                            "goblin_warrior", "goblin_shield", "orc",           "orc_heavy"};
    return s;
}

// Heroes of the table and the kind of weapon they carry (the others are monsters).
const std::map<std::string, std::string>& heroKinds()
{
    static const std::map<std::string, std::string> k = {
        {"warrior", "meele"},       {"warrior_hero", "meele"}, {"paladin", "meele"},     {"warrior_mace", "meele"},
        {"knightsword", "meele"},   {"dwarrior", "meele"},     {"dwarriorshadow", "meele"}, {"bastard", "meele"},
        {"ranger", "bow"},          {"archer", "bow"},         {"mag_blue", "staff"},    {"mag_red", "staff"},
        {"mingmage", "staff"},      {"mag_black", "staff"},    {"gnom", "meele"},        {"gnome_trooper", "meele"},
        {"gnome_shooter", "bow"},   {"gnome_range", "bow"},    {"gnome_rifle", "bow"},   {"gnome_mage", "staff"},
        {"gnome_axe", "meele"},     {"gnome_sekira", "meele"}, {"bigsmith", "meele"},    {"elf", "bow"},
        {"knightarcher", "bow"},    {"highelf", "bow"},        {"amazon", "meele"},      {"amazon2", "meele"},
        {"amazon3", "bow"},         {"angel", "meele"},        {"warrior_defender", "meele"}, {"mag_white", "staff"},
        {"genie", "staff"},         {"succubus", "staff"},     {"sorcerer", "staff"},    {"knight", "meele"},
    };
    return k;
}

// Starting stats of every new set, returned by value so that editing one set never touches
// another. Later setStats and update calls overwrite single keys and leave the rest: giant_rat
// goes from hp 100 to 70 and from dodge 0 to 35, but keeps dmg_crit_v 150. There is no "align" key
// here; it first appears with setStats.
json statDefaults()
{
    return json{{"dmg", 0},          {"dr", 0},
                {"chain", 1},        {"aoe", 0},
                {"vamp", 0},         {"r", 16},
                {"col_r", 16},       {"s", 10},
                {"penetration", 0},  {"regen", 0},
                {"dmg_crit_c", 0},   {"dmg_crit_v", 150},
                {"stun_c", 0},       {"stun_v", 2000},
                {"finisher", 0},     {"armorreducion", 0},
                {"resistreducion", 0}, {"destroyer", 100},
                {"healing", 100},    {"lvl", 0},
                {"hp", 100},         {"poison_power", 0},
                {"mana", 0},         {"armor", 0},
                {"block", 0},        {"dodge", 0},
                {"resist", 0},       {"repair", 0},
                {"weapon_type", "monster_stuff"}, {"armor_type", "monster_def"},
                {"_passive", false}, {"troops", "warrior"},
                {"cost", 10},        {"sex", 1},
                {"magic_dmg", 0},    {"true_dmg", 0},
                {"giant_slayer", 1}, {"limit", 0},
                {"house", ""},       {"limit_per_house", 5},
                {"survival", false}, {"class", 0},
                {"weapons", "axe,sword,staff,scythe,spear,bow"},
                {"spells", json::array()}, {"fweapons", json::array()},
                {"eweapons", json::array()}, {"addons", json::array()}};
}

// The rows whose every value the game's data fixes.
void tellingRow(QuendalArt& art, ArtSet& s)
{
    auto& st = s.stats;
    // Short form of setStats for this table, with align fixed at 0. The argument order is level,
    // damage, r, s, hp, col_r, weapon type, armor type, cost; most are plain doubles, so swapped
    // values still compile.
    auto stats = [&](double lvl, double dmg, double r, double sp, double hp, double col_r, const char* wt, const char* at,
                     double cost) { art.setStats(s, 0, lvl, dmg, r, sp, hp, col_r, wt, at, cost); };
    const std::string& id = s.id;
    if (id == "giant_rat") {
        stats(0, 14, 30, 14, 70, 16, "monster_stuff", "monster_def", 400);
        art.setStatsEx(s, 0, 1);
        s.h = 30;
        st.update({{"dodge", 35}, {"_rush", true}, {"_animal", true}, {"poison_power", 1}});
    } else if (id == "vampire_violet") {
        stats(5, 60, 60, 12, 500, 20, "monster_stuff", "monster_def", 800);
        art.setStatsEx(s, 0, 1);
        st.update({{"resist", 40}, {"dodge", 20}, {"_undead", true}, {"vamp", 55}, {"book", "void"}});
    } else if (id == "witch") {
        stats(10, 110, 33, 12, 900, 20, "monster_stuff", "monster_def", 900);
        art.setStatsEx(s, 0, 1);
        st.update({{"resist", 190}, {"_undead", true}, {"damage_frame", 5}, {"vamp", 10}, {"aoe", 180}, {"mana", 200},
                   {"spells", {"quake", "srevive"}}, {"fly", true}, {"book", "void"}});
    } else if (id == "warrior") {
        stats(1, 20, 30, 12, 120, 20, "weapon_meele", "armor_meele", 450);
        st.update({{"hero", false}, {"armor", 10}, {"limit", 8}, {"limit_per_house", 2}, {"house", "castle"}, {"class", 1},
                   {"troops", "warrior"}, {"fweapons", {"axe", "sword"}}, {"addons", {"block:10", "armor:10"}}});
    } else if (id == "mag_black") {
        // The weapon type here is "staff_black", while staff heroes that reach the fallback at the
        // end get plain "staff". The hero table entry for this id is not consulted, because this
        // branch is taken first.
        stats(4, 55, 180, 10, 80, 20, "staff_black", "armor_mage", 1750);
        st.update({{"resist", 30}, {"house", "wizard_guild"}, {"limit", 3}, {"limit_per_house", 0}, {"damage_frame", 11},
                   {"dmg_cast_self", "magic_drain_life_cast"}, {"dmg_cast_tar", "magic_drain_life_target"}, {"mana", 150},
                   {"vamp", 10}, {"book", "void"}, {"spells", {"plague", "scurse", "pull"}}, {"troops", "skelet"},
                   {"troops2", "skeletarcher"}, {"fweapons", {"staff", "scythe"}}, {"_dark", true}});
    } else if (id == "gnom") {
        stats(2, 25, 25, 10, 120, 16, "weapon_meele", "armor_meele", 500);
        s.h = 40;
        st.update({{"unlock", 900}, {"armor", 20}, {"resist", 40}, {"destroyer", 200}, {"repair", 10}, {"giant_slayer", 2},
                   {"dwarf", true}, {"troops", "gnome_trooper"}, {"fweapons", {"hammer"}}, {"eweapons", {"daxe"}},
                   {"addons", {"block:5", "armor:25", "stun_c:10", "troops:hp;80", "hp:100"}}});
    } else if (id == "elf") {
        stats(3, 30, 230, 16, 75, 20, "weapon_bow", "armor_mage", 600);
        // Set before any sequences exist; loadDataEx combines this flag with the one from the
        // built sequences by "or", so it survives loading.
        s.muzic = true;
        st.update({{"special", "afterstart,act:muzic"}, {"dodge", 10}, {"house", "ranger_guild"}, {"limit_per_house", 2},
                   {"damage_frame", 5}, {"bullet_art", "image/bullets/arrow_2.png"}, {"bullet_speed", 6}, {"elf", true},
                   {"troops", "ranger"}, {"dmg_crit_c", 10}, {"dmg_crit_v", 200}, {"fweapons", {"bow", "spear"}},
                   {"addons", {"armorreducion:5", "regenreducion:1", "poison_power:3"}}});
    } else if (id == "airgolem") {
        stats(20, 250, 90, 12, 52000, 20, "monster_stuff", "monster_def", 10000);
        s.h = 150;
        st.update({{"mana", 300}, {"armor", 310}, {"resist", 20}, {"dodge", 30}, {"damage_frame", 8}, {"_giant", true},
                   {"_boss", true}, {"spells", {"clighting"}}, {"book", "air"}});
    } else if (id == "dragonheads1") {
        stats(20, 260, 90, 10, 58000, 30, "monster_stuff", "monster_def", 10000);
        s.h = 150;
        st.update({{"armor", 440}, {"resist", 350}, {"_giant", true}, {"_boss", true}, {"_dragon", true}, {"book", "earth"},
                   {"aoe", 60}, {"dmg_cast_tar", "fire_mid"}, {"poison_power", 10}});
    } else if (id == "tornado") {
        // No stats call here, so the defaults stay: hp 100, dmg 0, cost 10, and no "align" key.
        s.h = 150;
        st["_food"] = false;
    } else if (id == "sheep" || id == "fox" || id == "ram" || id == "rabbit") {
        // These four animals share level 99 with only 10 hit points, and are the only rows whose
        // "_food" is true.
        stats(99, 10, 30, 12, 10, 20, "monster_stuff", "monster_def", 5000);
        s.h = 20;
        // Only these animals and the tornado get a "_food" key in this table; for the other sets a
        // reader has to cope with its absence.
        st["_food"] = true;
    } else if (id != "magic_camouflage") {
        // Fallback for ids without a branch of their own; magic_camouflage is kept out and stays
        // on the defaults. An id missing from the hero table counts as a monster, so pirate gets
        // level 0, r 30 and "monster_stuff", while ranger is listed as "bow" and gets level 1, r
        // 210 and "weapon_bow". Damage is 0 in all four cases.
        auto hk = heroKinds().find(id);
        if (hk == heroKinds().end())
            stats(0, 0, 30, 12, 100, 20, "monster_stuff", "monster_def", 10);
        else if (hk->second == "bow")
            stats(1, 0, 210, 12, 100, 20, "weapon_bow", "armor_mage", 10);
        else if (hk->second == "staff")
            stats(1, 0, 180, 10, 100, 20, "staff", "armor_mage", 10);
        else
            stats(1, 0, 30, 12, 100, 20, "weapon_meele", "armor_meele", 10);
    }
}

} // namespace

// The order matters: the constructor runs through this list and iniSet hands out uids in turn, so
// inserting an id in the middle shifts the uid of each one after it. New ids at the end leave the
// existing numbers of this table alone.
const std::vector<std::string>& QuendalArt::skinIds()
{
    static const std::vector<std::string> ids = {
        "giant_rat",     "skelet",        "skeletarcher",  "skeletwarrior",  "skeletmage",     "zombe",
        "spider",        "spiderling",    "dragon",        "vampire",        "vampire_violet", "vampire_red",
        "vampire_yellow", "witch",        "witch_red",     "medusa",         "mermaid",        "garpy",
        "goblin",        "goblin_sword",  "goblin_swords", "goblin_axe",     "goblin_archer",  "goblin_sniper",
        "goblin_shaman", "goblin_elder",  "goblin_warrior", "goblin_shield", "orc",            "orc_heavy",
        "warrior",       "warrior_hero",  "paladin",       "warrior_mace",   "knightsword",    "dwarrior",
        "dwarriorshadow", "bastard",      "ranger",        "archer",         "mag_blue",       "mag_red",
        "mingmage",      "mag_black",     "gnom",          "gnome_trooper",  "gnome_shooter",  "gnome_range",
        "gnome_rifle",   "gnome_mage",    "gnome_axe",     "gnome_sekira",   "bigsmith",       "elf",
        "knightarcher",  "pirate",        "highelf",       "highelf_ice",    "amazon",         "amazon2",
        "amazon3",       "angel",         "elf_evil",      "highelf_evil",   "warrior_defender", "minotaur",
        "orc_beast",     "trol",          "golem",         "mag_white",      "genie",          "airbow_blue",
        "succubus",      "airsword",      "sandspear",     "sandpriest",     "airbow",         "airgolem",
        "dragonheads3",  "dragonheads2",  "dragonheads1",  "nasus",          "renekton",       "ent",
        "veigar",        "azir",          "tornado",       "sheep",          "fox",            "ram",
        "rabbit",        "magic_camouflage", "sorcerer",   "knight",
    };
    return ids;
}

// The callbacks given to the reader and to the perks hold a reference to the game, so the game has
// to outlive this object. The printed time covers this setup and the skin table, not the later
// load passes or any unit picture.
QuendalArt::QuendalArt(Game& game)
    : game_(game), reader_([&game](const std::string& name) { return game.files().readRes(name); })
{
    const auto t0 = std::chrono::steady_clock::now();
    reader_.setLog([&game](const std::string& line) { game.print(line); });
    perks.toast = [&game](const std::string& t) { game.show_msg(t); };
    makeSkinTable();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    game_.print("loading art: " + std::to_string(ms) + "ms");
}

// Creates one set per skin id and then refines it. iniSet has to come first, since it replaces any
// set of that id with fresh defaults and would discard what the following lines write.
void QuendalArt::makeSkinTable()
{
    for (const auto& id : skinIds()) {
        ArtSet& s = iniSet(id);
        // Replaces the atlas id that iniSet made equal to the skin id; sprite_id stays the skin
        // id, so a picture can use frames described under another name.
        s.atlas_id = ArtDescriptors::atlasOf(id);
        if (bigShadow().count(id)) s.shadow = "shadow_big";
        if (smallShadow().count(id)) s.shadow = "shadow_small";
        // A prefix test: rfind with position 0 can match only at the start, which covers
        // dragonheads1, dragonheads2 and dragonheads3.
        if (id.rfind("dragonheads", 0) == 0) s.shadow = "shadow_super";
        s._morphing = id == "airgolem";
        s._goblin = goblins().count(id) > 0;
        tellingRow(*this, s);
    }
}

// Null for an unknown id. The pointer is not owned by the caller, and after a later iniSet of the
// same id it still points at the replaced set, not the current one.
ArtSet* QuendalArt::set(const std::string& id) const
{
    auto it = sets.find(id);
    return it == sets.end() ? nullptr : it->second.get();
}

// Makes a fresh set with default stats and a new uid, and makes it the one that set() finds. A
// second call for an id does not return the existing set: `list` then has two entries for it, and
// stats, sequences and picture start over. The returned reference stays valid when the containers
// grow, because each set is allocated on its own.
ArtSet& QuendalArt::iniSet(const std::string& id)
{
    auto s = std::make_unique<ArtSet>();
    s->id = s->sprite_id = s->atlas_id = id;
    s->uid = nextUid_++;
    s->stats = statDefaults();
    // Taken before the move below, which leaves `s` empty.
    ArtSet* raw = s.get();
    // An earlier set of the same id stays in `list` but is replaced in `sets`.
    auto old = sets.find(id);
    if (old != sets.end()) {
        // The replaced set is kept alive here because `list`, and perhaps callers, still hold raw
        // pointers to it; destroying it would leave releaseArt following a dangling pointer.
        retired_.push_back(std::move(old->second));
        old->second = std::move(s);
    } else {
        sets.emplace(id, std::move(s));
    }
    list.push_back(raw);
    return *raw;
}

// Merges these ten keys into the stats and leaves all others as they were, so it can run before or
// after an update that adds different keys; for a shared key the later call wins.
void QuendalArt::setStats(ArtSet& s, double align, double lvl, double dmg, double r, double sp, double hp, double col_r,
                          const std::string& weapon_type, const std::string& armor_type, double cost)
{
    s.stats.update({{"align", align}, {"lvl", lvl}, {"dmg", dmg}, {"r", r}, {"s", sp}, {"hp", hp}, {"col_r", col_r},
                    {"weapon_type", weapon_type}, {"armor_type", armor_type}, {"cost", cost}});
}

// Writes the set's own scale field, not the stats; the second argument has no effect.
void QuendalArt::setStatsEx(ArtSet& s, double, double scale) { s.scale = scale; }

// Reads the offset files into the shared `deltas` table. A missing file is only logged and its
// loader gets empty text, so loaded_deltas means that the pass has run, not that every file was
// found.
void QuendalArt::loadDeltas()
{
    auto read = [&](const char* name) { return game_.files().readRes(name).value_or(std::string()); };
    for (const auto& [file, factor] : std::vector<std::pair<const char*, double>>{
             {"data/quendal_export.txt", 0}, {"data/quendal_export_2.txt", 1}, {"data/quendal_export_3.txt", 1}}) {
        if (!game_.files().resExists(file)) game_.print(std::string("art: missing offsets ") + file);
        load_offsets(deltas, read(file), factor);
    }
    if (!game_.files().resExists("data/kavor_deltas_4.txt")) game_.print("art: missing offsets data/kavor_deltas_4.txt");
    load_kavor_offsets(deltas, read("data/kavor_deltas_4.txt"));
    loaded_deltas = true;
}

// Feeds both perk files to the perk table in this order. As with the offsets, a missing file is
// logged and handled as empty text, and loaded_perks is set regardless.
void QuendalArt::loadPerks()
{
    for (const char* file : {"data/perks_1.txt", "data/perks_2.txt"}) {
        auto text = game_.files().readRes(file);
        if (!text) game_.print(std::string("art: missing perks ") + file);
        perks.load_perks(text.value_or(std::string()));
    }
    loaded_perks = true;
}

void QuendalArt::addPerk(const std::string& name, const std::string& prms, const std::string& lvls, const std::string& cls,
                         const std::optional<std::string>& req)
{
    perks.addPerk(name, prms, lvls, cls, req);
}

// Creates sets for the grid actors, whose frames lie in a regular grid and so need no atlas
// descriptor. Stats, sequences, offsets and picture are all filled in here at once. Running it
// again would replace each set through iniSet and add further entries to `list`.
void QuendalArt::loadWessop()
{
    for (const auto& g : gridActors()) {
        ArtSet& s = iniSet(g.id);
        // The same figures as the giant_rat row, including the height and the extra stats below;
        // the two places are separate, so a change to one does not reach the other.
        setStats(s, 0, 0, 14, 30, 14, 70, 16, "monster_stuff", "monster_def", 400);
        setStatsEx(s, 0, 1);
        s.h = 30;
        s.stats.update({{"dodge", 35}, {"_rush", true}, {"_animal", true}, {"poison_power", 1}});
        s.shadow = g.shadow.empty() ? "shadow_mid" : g.shadow;
        ArtSequenceSet built = buildGridSequences(g.id);
        for (const auto& q : built.sequences) s.sequences.push_back({q.name, q.start, q.count, {}, q.time, q.loopCount});
        s.super_attack = built.super_attack;
        // Every action gets the actor's one offset for all eight sides, under keys of the form
        // id_action_side. The side names are read from index 1 to 8, so index 0 is not used here.
        for (const auto& [action, row] : gridRows())
            for (int i = 1; i <= 8; ++i) deltas[g.id + "_" + action + "_" + art_sides[i]] = {g.dx, g.dy};
        // Makes loadDataEx stop before its sequence step, so the grid sequences are not rebuilt
        // from a descriptor.
        s.data_parsed = true;
        // The default filter is shared state of the image store, so it is switched before the load
        // and put back to Linear after it. The reset is outside the `if`, so it also happens when
        // the picture is missing; leaving early between the two would leave later loads on
        // Nearest.
        game_.images().setDefaultFilter(Filter::Nearest);
        if (auto data = game_.images().load("image/units/" + g.id + ".png"))
            s.image = ImageSheet::grid(data, g.cellW, g.cellH, 56, 4.0 * g.cellW, 14.0 * g.cellH, Filter::Nearest);
        game_.images().setDefaultFilter(Filter::Linear);
    }
}

void QuendalArt::loadDataByObj(ArtSet& s) { loadDataEx(s, s.sprite_id, s.atlas_id); }

// Fetches the picture on each call but builds the sequences once. That makes it the way back after
// releaseArt: the image is set again while the parsed data is kept.
void QuendalArt::loadDataEx(ArtSet& s, const std::string& sprite_id, const std::string& atlas_id)
{
    s.image = getSpriteImage(sprite_id, atlas_id);
    if (s.data_parsed) return;
    // Sequences already present are kept and the descriptor is not consulted for them.
    if (s.sequences.empty()) {
        if (const ArtDescriptor* d = reader_.descriptor(atlas_id)) {
            ArtSequenceSet built = buildArtSequences(atlas_id, *d);
            for (const auto& q : built.sequences) s.sequences.push_back({q.name, q.start, q.count, {}, q.time, q.loopCount});
            // Combined by "or" so that a flag set earlier is not cleared, such as `muzic` from the
            // elf row.
            s.super_attack = s.super_attack || built.super_attack;
            s.muzic = s.muzic || built.muzic;
        }
    }
    // Set even when no descriptor was found, so later calls refresh only the picture and do not
    // retry the sequences.
    s.data_parsed = true;
}

// Joins the frame rectangles of the atlas with the picture of the sprite. Returns null when the
// descriptor is absent, the name is rejected or the picture does not load, and loadDataEx stores
// that null as the set's image.
std::shared_ptr<ImageSheet> QuendalArt::getSpriteImage(const std::string& sprite_id, const std::string& atlas_id)
{
    const ArtDescriptor* d = reader_.descriptor(atlas_id);
    if (!d || !Files::validName("image/units/" + sprite_id + ".png")) return nullptr;
    auto data = game_.images().load("image/units/" + sprite_id + ".png");
    if (!data) return nullptr;
    std::vector<SheetFrame> frames;
    frames.reserve(d->frames.size());
    for (const auto& f : d->frames) frames.push_back({f.x, f.y, f.w, f.h, f.sourceX, f.sourceY, f.sourceW, f.sourceH});
    // The sheet size comes from the descriptor, not from the loaded picture, so the frame
    // rectangles are measured against the size they were written for.
    return ImageSheet::make(data, std::move(frames), d->width, d->height, Filter::Nearest);
}

// Copies each sequence of action `a` under action `b`, keeping the rest of the name. The sequences
// must already be loaded, or there is nothing to copy; calling it twice adds the copies twice.
void QuendalArt::setCloneAni(const std::string& id, const std::string& a, const std::string& b)
{
    ArtSet* s = set(id);
    if (!s) return;
    // Copies are gathered apart and added after the loop, because growing the vector while
    // iterating over it would invalidate the iterators.
    std::vector<SpriteSequence> copies;
    for (const auto& q : s->sequences) {
        // Compares the whole part before the first underscore, so with a = "walk" and b = "run",
        // "walk_up" becomes "run_up" while "walk2_up" is skipped. A name without an underscore is
        // compared as a whole.
        if (q.name.substr(0, q.name.find('_')) != a) continue;
        SpriteSequence c = q;
        c.name = b + q.name.substr(a.size());
        game_.print("clone " + q.name + " -> " + c.name);
        copies.push_back(c);
    }
    s->sequences.insert(s->sequences.end(), copies.begin(), copies.end());
}

// Drops the unit pictures, including those of replaced sets, which are still in `list`. Stats and
// sequences stay, and so do the effect sheets. A sheet's memory goes only when its last shared
// holder lets go.
void QuendalArt::releaseArt()
{
    for (ArtSet* s : list) s->image.reset();
}

// Registers the effects of one sheet. Without a readable descriptor nothing is registered; with a
// descriptor but no picture the records are still made with a null image, and addGfxEx then
// returns null for them.
void QuendalArt::add_decor(const std::string& sheet, int repeat)
{
    auto text = game_.files().readRes("image/" + sheet + ".json");
    auto d = text ? ArtDescriptor::parse(*text) : std::nullopt;
    if (!d) {
        game_.print("art: missing or broken effect sheet image/" + sheet + ".json");
        return;
    }
    std::shared_ptr<ImageSheet> image;
    if (auto data = game_.images().load("image/" + sheet + ".png")) {
        std::vector<SheetFrame> frames;
        for (const auto& f : d->frames) frames.push_back({f.x, f.y, f.w, f.h, f.sourceX, f.sourceY, f.sourceW, f.sourceH});
        image = ImageSheet::make(data, std::move(frames), d->width, d->height, Filter::Linear);
    }
    // One vector shared by all records of the sheet. It is filled as the loop goes, so when the
    // loop ends even the first record sees every sequence, which lets addGfxByID switch a sprite
    // to any effect of its sheet.
    auto seqs = std::make_shared<std::vector<SpriteSequence>>();
    auto& names = effectNames[sheet];
    for (const auto& e : buildEffects(sheet, *d, repeat)) {
        names.push_back(e.id);
        auto rec = std::make_unique<EffectRecord>();
        rec->image = image;
        rec->sequences = seqs;
        rec->sprite_id = sheet;
        rec->id = e.id;
        // Overwritten on each pass, so the sheet name ends up pointing at its last effect. In
        // `byids` an id that occurs again likewise points to the later record.
        links[sheet] = rec.get();
        byids[e.id] = rec.get();
        // The raw pointers above have to be taken before this move. They stay valid as `decors`
        // grows, since only the owning pointers are relocated, not the records.
        decors.push_back(std::move(rec));
        seqs->push_back({e.id, e.start, e.count, {}, e.time, e.loopCount});
    }
}

// Loads both sheets before applying the position fixes, because a fix is looked up by effect id
// and may belong to either one. A fix without its effect is logged and skipped.
void QuendalArt::loadDecor()
{
    add_decor("gfx_all", 1);
    add_decor("gfx_hh", 1);
    for (const auto& [id, fix] : effectFixes()) {
        auto it = byids.find(id);
        if (it == byids.end()) {
            game_.print("art: effect " + id + " is missing");
            continue;
        }
        it->second->xfix = fix.xfix;
        it->second->yfix = fix.yfix;
    }
    loaded_decor = true;
}

// Places a playing sprite from a sheet, starting with the sheet's last registered effect. Returns
// null for an absent coordinate, an unknown sheet, a sheet without a picture or a failed sprite.
// With a null target the sprite is returned without being inserted, and the caller has to place it
// in a group.
std::shared_ptr<Sprite> QuendalArt::addGfxEx(const std::shared_ptr<Group>& target, std::optional<double> x,
                                             std::optional<double> y, const std::string& sheet, double scale)
{
    auto num = [](const std::optional<double>& v) { return v ? std::to_string(*v) : std::string("nil"); };
    if (!x || !y) {
        game_.print("addgfx - out of bounds " + num(x) + " " + num(y) + " " + sheet);
        return nullptr;
    }
    auto it = links.find(sheet);
    if (it == links.end() || !it->second->image) return nullptr;
    const EffectRecord& rec = *it->second;
    auto sp = Sprite::make(rec.image, *rec.sequences, game_.runtime().sprites.clock());
    if (!sp) return nullptr;
    sp->setScale(scale, scale);
    sp->setSequence(rec.id);
    sp->play();
    sp->setPosition(*x, *y);
    if (target) target->insert(sp);
    return sp;
}

// Plays one particular effect: addGfxEx makes the sprite with whichever effect the sheet is linked
// to, and the sequence is then switched to the wanted id.
std::shared_ptr<Sprite> QuendalArt::addGfxByID(const std::shared_ptr<Group>& target, double x, double y,
                                               const std::string& id, double scale)
{
    auto it = byids.find(id);
    if (it == byids.end()) return nullptr;
    const EffectRecord& rec = *it->second;
    auto sp = addGfxEx(target, x, y, rec.sprite_id, scale);
    if (!sp) return nullptr;
    sp->setSequence(id);
    sp->play();
    // The fix is scaled with the sprite, so that it stays in proportion to the picture: a fix of 4
    // at scale 0.5 moves it by 2. An effect without a fix stays at the given point.
    if (rec.xfix) sp->x += *rec.xfix * scale;
    if (rec.yfix) sp->y += *rec.yfix * scale;
    return sp;
}

} // namespace kv
