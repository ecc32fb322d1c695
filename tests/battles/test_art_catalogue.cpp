// The art catalogue as the game builds it at start-up from the shipped files: skins, effects,
// perks, and the contact sheet of the generated art.
#include "battles/quendalArt.h"
#include "platform/display/Image.h"
#include "support/GameFixture.h"

#include <cstdlib>

using namespace kvtest;

namespace {
// Each test gets a started game. art() dereferences game_art, so it may be used only once SetUp
// has run.
class ArtCatalogue : public GameFixture {
protected:
    void SetUp() override { startGame(); }
    kv::QuendalArt& art() { return *game().game_art; }
};
} // namespace

TEST_F(ArtCatalogue, SkinTableAndSharedAtlases)
{
    ASSERT_EQ(kv::QuendalArt::skinIds().size(), 94u);
    EXPECT_EQ(art().list.front()->id, "giant_rat");
    EXPECT_EQ(art().list[93]->id, "knight");
    // uid counts from one while the list counts from zero, so index 93 carries uid 94.
    EXPECT_EQ(art().list[93]->uid, 94);
    struct Row {
        const char* id;
        const char* atlas;
        const char* shadow;
    };
    // The first three rows are skins drawn from another skin's atlas. sprite_id stays the skin's
    // own id even then, and only atlas_id names the shared sheet.
    for (const Row& r : std::vector<Row>{{"vampire_red", "vampire", "shadow_mid"},
                                         {"highelf_evil", "highelf", "shadow_mid"},
                                         {"orc_beast", "minotaur", "shadow_big"},
                                         {"dragonheads2", "dragonheads2", "shadow_super"},
                                         {"genie", "genie", "shadow_small"},
                                         {"dummy", "dummy", "shadow_small"}}) {
        const kv::ArtSet* s = art().set(r.id);
        ASSERT_NE(s, nullptr) << r.id;
        EXPECT_EQ(s->sprite_id, r.id);
        EXPECT_EQ(s->atlas_id, r.atlas);
        EXPECT_EQ(s->shadow, r.shadow);
    }
    // every unit of the catalogue has a set, and every atlas its descriptor
    std::set<std::string> atlases;
    for (const auto& item : game().unitsData.records.items()) EXPECT_NE(art().set(item.key()), nullptr) << item.key();
    for (const auto& id : kv::QuendalArt::skinIds()) {
        atlases.insert(art().set(id)->atlas_id);
        EXPECT_NE(art().descriptors().sequences(id), nullptr) << id;
    }
    // The set drops repeats: 94 skins come down to 87 atlases because some of them share a sheet.
    EXPECT_EQ(atlases.size(), 87u);
    // the first actor of a skin loads its sheet; later ones share it
    kv::ArtSet& s = *art().set("skelet");
    // Sheets are loaded on demand, so this holds only as long as nothing has loaded skelet since
    // the start.
    EXPECT_EQ(s.image, nullptr);
    art().loadDataByObj(s);
    ASSERT_NE(s.image, nullptr);
    size_t n = s.sequences.size();
    auto first = s.image;
    art().loadDataByObj(s);
    EXPECT_NE(s.image, first); // a new sheet over the same picture
    EXPECT_EQ(s.image->image(), first->image());
    // Loading again must not append the sequences a second time to the shared set.
    EXPECT_EQ(s.sequences.size(), n);
}

TEST_F(ArtCatalogue, EveryUnitHasAFaceAndAFigure)
{
    // The three sources may overlap. A repeated id is merely checked twice, so no duplicates are
    // removed.
    std::vector<std::string> ids = kv::QuendalArt::skinIds();
    for (const auto& item : game().unitsData.records.items()) ids.push_back(item.key());
    for (const auto& g : kv::gridActors()) ids.push_back(g.id);
    for (const auto& id : ids) {
        EXPECT_EQ(pngSize(resourceDir() / "image/unitsFaces" / (id + ".png")), std::make_pair(48, 48)) << id;
        EXPECT_EQ(pngSize(resourceDir() / "image/unitsIco" / (id + ".png")), std::make_pair(48, 64)) << id;
    }
    for (const char* frame : {"_bg", "_tomb", "_empty"})
        EXPECT_GT(pngSize(resourceDir() / "image/unitsFaces" / (std::string(frame) + ".png")).first, 0) << frame;
}

TEST_F(ArtCatalogue, EffectsOfBothSheets)
{
    // Each fix must name an effect that the sheets really deliver; a misspelt id would otherwise
    // correct nothing.
    for (const auto& [id, fix] : kv::effectFixes()) EXPECT_EQ(art().byids.count(id), 1u) << id;
    EXPECT_EQ(art().byids.at("magic_teleport_target")->sprite_id, "gfx_hh");
    // A sheet's link points to the last effect in its name list, and addGfxEx below plays that one
    // when given the sheet's name.
    EXPECT_EQ(art().links.at("gfx_all")->id, art().effectNames.at("gfx_all").back());

    // The group collects the sprites added below, and its child count at the end shows which calls
    // added something.
    auto g = kv::Group::make();
    auto lv = art().addGfxByID(g, 0, 0, "levelup", 2);
    ASSERT_NE(lv, nullptr);
    EXPECT_DOUBLE_EQ(lv->x, 0);
    EXPECT_DOUBLE_EQ(lv->y, -200);
    EXPECT_DOUBLE_EQ(lv->xScale, 2);
    EXPECT_EQ(lv->sequence(), "levelup");

    auto st = art().addGfxByID(g, 0, -50, "stun_stars");
    ASSERT_NE(st, nullptr);
    const auto& seqs = st->sequences();
    auto it = std::find_if(seqs.begin(), seqs.end(), [](const kv::SpriteSequence& s) { return s.name == "stun_stars"; });
    ASSERT_NE(it, seqs.end());
    // A loop count of 0 repeats without end, which is why the sprite must still be playing after
    // the frames run below.
    EXPECT_EQ(it->loopCount, 0);
    EXPECT_DOUBLE_EQ(it->frameTime(), 80);
    frames(40, 50);
    EXPECT_TRUE(st->isPlaying());

    auto last = art().addGfxEx(g, 3, 4, "gfx_all");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->sequence(), art().links.at("gfx_all")->id);
    // A missing coordinate gives null and a console line instead of a sprite at a default place.
    EXPECT_EQ(art().addGfxEx(g, std::nullopt, 4, "gfx_all"), nullptr);
    EXPECT_TRUE(consoleHas("addgfx - out of bounds"));
    EXPECT_EQ(art().addGfxByID(g, 0, 0, "no_such_effect"), nullptr);
    // Three calls succeeded: levelup, stun_stars and gfx_all. The two refused ones must leave
    // nothing behind in the group.
    EXPECT_EQ(g->numChildren(), 3u);
}

TEST_F(ArtCatalogue, ShippedPerksReplaceNothing)
{
    EXPECT_GE(art().perks.perks.size(), 10u);
    EXPECT_FALSE(consoleHas("was changed to")); // no toast at start-up
    // A perk is identified by id and class together, so one id may appear under several classes.
    // insert reports false in second for a pair already seen.
    std::set<std::pair<std::string, double>> seen;
    for (const auto& p : art().perks.perks) EXPECT_TRUE(seen.insert({p.id, p.cls}).second) << p.id;
    EXPECT_TRUE(art().loaded_perks && art().loaded_deltas && art().loaded_decor);
}

TEST(ArtContactSheet, EverySkinAndEffectOnOneSheet)
{
    TempDir out("kv-contact");
    // With KV_SHOT_DIR set the sheet is kept there for viewing; otherwise it goes to the temporary
    // folder, which must live until the size has been read.
    const fs::path png = (std::getenv("KV_SHOT_DIR") ? fs::path(std::getenv("KV_SHOT_DIR")) : out.path()) / "units_contact.png";
    // The paths are quoted so that blanks in them do not split the arguments.
    std::string cmd = std::string("\"") + KV_ARTGEN_BINARY + "\" --contact \"" + resourceDir().string() + "\" \"" + png.string() +
                      "\" > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto [w, h] = pngSize(png);
    // eight cells of 96 a row; 98 skins of four pictures and 20 effects
    EXPECT_EQ(w, 768);
    // 98 x 4 = 392 pictures fill 49 rows of eight, 4704 pixels high. Four more rows add 384, which
    // makes 5088.
    EXPECT_EQ(h, (98 * 4 / 8) * 96 + (2 + 2) * 96);
}
