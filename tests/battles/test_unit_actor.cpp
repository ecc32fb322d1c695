// The unit actor over the built art: facing, sequences, offsets, death, morphing, re-skinning,
// missing art, and the battle's action lengths agreeing with what the actor plays.
#include "battles/objUnit.h"
#include "battles/quendalArt.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/audio/Audio.h"
#include "platform/render/Renderer.h"
#include "support/GameFixture.h"

#include <SDL.h>

#include <cmath>
#include <fstream>

using namespace kvtest;
using kv::objUnit;

namespace {

// Starts the game for each test and makes actors on its stage.
class UnitActor : public GameFixture {
protected:
    void SetUp() override { startGame(); }
    kv::QuendalArt& art() { return *game().game_art; }
    std::unique_ptr<objUnit> make(const std::string& id, int gid = 2)
    {
        // The caller owns the actor while its group goes into the stage, so a test can take the
        // group off and still ask the actor.
        auto u = std::make_unique<objUnit>(game(), id, gid);
        game().stage().root()->insert(u->group());
        return u;
    }
};

} // namespace

TEST_F(UnitActor, FacingBySideTable)
{
    struct Case {
        double dx, dy;
        int side;
        const char* dir;
        const char* seq;
        int mscale;
    };
    // Sides count in eighths of a turn, with 5 at (0, 10): two eighths on, (10, 0) is 7, and two
    // back, (-10, 0) is 3. At (0, -10) the ends of the scale meet, and the sign of the zero
    // decides between 9 and 1; both mean "nw". No direction at all counts as 5. The sides 6, 7 and
    // 8 have no pictures of their own and mirror those of 4, 3 and 2.
    const std::vector<Case> cases = {
        {10, 0, 7, "ne", "idle_sw", -1},   {-10, 0, 3, "sw", "idle_sw", 1},  {0, -10, 9, "nw", "idle_nw", 1},
        {-0.0, -10, 1, "nw", "idle_nw", 1}, {0, 0, 5, "se", "idle_se", 1},   {10, 10, 6, "e", "idle_s", -1},
        {-10, 10, 4, "s", "idle_s", 1},     {-10, -10, 2, "w", "idle_w", 1}, {10, -10, 8, "n", "idle_w", -1},
        {0, 10, 5, "se", "idle_se", 1},
    };
    // One actor goes through all the rows, so each setDir has to switch the picture of an action
    // that is already running.
    auto u = make("skelet");
    u->setAct("idle");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        u->setDir(c.dx, c.dy);
        EXPECT_EQ(u->_side, c.side);
        EXPECT_EQ(u->_dir, c.dir);
        EXPECT_EQ(u->_sprite_mc->sequence(), c.seq);
        EXPECT_EQ(u->mscale, c.mscale);
        // The mirroring is done by a negative horizontal scale on the sprite.
        EXPECT_DOUBLE_EQ(u->_sprite_mc->xScale, c.mscale);
        EXPECT_TRUE(u->spritePlaying());
    }
}

TEST_F(UnitActor, FirstCallsAndRestarts)
{
    auto a = make("skelet");
    EXPECT_EQ(a->_dir, "n");
    EXPECT_EQ(a->_side, 1);
    EXPECT_FALSE(a->spritePlaying()); // nothing started yet
    a->setDir(10, 0);                 // only records the side
    EXPECT_FALSE(a->spritePlaying());
    EXPECT_FALSE(a->_act.has_value());
    // The side recorded earlier takes effect here: (10, 0) plays the "sw" pictures mirrored.
    a->setAct("attack");
    EXPECT_EQ(a->_sprite_mc->sequence(), "attack_sw");
    EXPECT_EQ(a->mscale, -1);

    // an action before any direction plays "w", not mirrored (side name "n", number 1)
    auto b = make("skelet");
    b->setAct("idle");
    EXPECT_EQ(b->_sprite_mc->sequence(), "idle_w");
    EXPECT_EQ(b->mscale, 1);

    // asking for idle again starts it from its first frame
    b->setDir(-10, 0);
    frames(2, 100);
    // The animation must have moved on first, or finding frame 1 after the restart would show
    // nothing.
    ASSERT_GT(b->_sprite_mc->frame(), 1);
    b->setAct("idle");
    EXPECT_EQ(b->_sprite_mc->frame(), 1);
    // an attack plays once and stops; the walk repeats
    b->setAct("attack");
    // Long enough for the attack to run out. It then rests on its last frame, while the walk below
    // is still playing after the same time.
    frames(20, 100);
    EXPECT_FALSE(b->spritePlaying());
    EXPECT_EQ(b->_sprite_mc->frame(), b->_sprite_mc->numFrames());
    b->setAct("go");
    frames(20, 100);
    EXPECT_TRUE(b->spritePlaying());
}

TEST_F(UnitActor, OffsetsFollowTheMirror)
{
    auto u = make("skelet");
    // The test sets its own offset and removes another, so the result does not depend on the
    // values in the shipped table.
    art().deltas["skelet_idle_sw"] = {5, -7};
    art().deltas.erase("skelet_attack_sw");
    u->setDir(10, 0);
    u->setAct("idle");
    EXPECT_DOUBLE_EQ(u->_sprite_dx, 5);
    // The table's x is for the unmirrored picture. Facing right flips it to -5, while _sprite_dx
    // keeps the plain 5 and y is not touched.
    EXPECT_DOUBLE_EQ(u->_sprite_mc->x, -5);
    EXPECT_DOUBLE_EQ(u->_sprite_mc->y, -7);
    // no entry: the previous x under the new sign, the previous y
    u->setDir(-10, 0);
    u->setAct("attack");
    // With no entry for the attack, the kept 5 is used with the sign of the new side: 5 x 1 = 5.
    EXPECT_DOUBLE_EQ(u->_sprite_mc->x, 5);
    EXPECT_DOUBLE_EQ(u->_sprite_mc->y, -7);
    // the shipped offsets stand every figure on its shadow: all keys of the skin are there
    for (const char* key : {"skelet_idle_se", "warrior_go_nw", "warrior_reload_sw", "sheep_death_s", "tornado_go_w"})
        EXPECT_EQ(art().deltas.count(key), 1u) << key;
}

TEST_F(UnitActor, DeathHoldsUntilRevived)
{
    auto u = make("zombe");
    u->setDir(-10, 0);
    u->setAct("death");
    // Playing the death does not by itself hold the picture; this flag does, and the test sets it
    // by hand.
    u->_dead = true;
    u->setAct("idle");
    // The request is still recorded, although the death stays on screen.
    EXPECT_EQ(*u->_act, "idle");
    EXPECT_EQ(u->_sprite_mc->sequence(), "death_sw");
    u->setDir(10, 0); // the side is recorded, the picture stays
    EXPECT_EQ(u->_dir, "ne");
    EXPECT_EQ(u->_sprite_mc->sequence(), "death_sw");
    u->_dead = false;
    // Clearing the flag alone does not change the picture; the next action does. The side recorded
    // meanwhile is "ne", which uses the "sw" pictures.
    u->setAct("idle");
    EXPECT_EQ(u->_sprite_mc->sequence(), "idle_sw");
}

TEST_F(UnitActor, MorphingWalk)
{
    // This unit does not go straight into its walk: it plays a start, then the walk, then a stop.
    auto u = make("airgolem");
    u->setDir(-10, 0);
    u->setAct("go");
    EXPECT_EQ(*u->_act, "start");
    EXPECT_EQ(u->_sprite_mc->sequence(), "start_sw");
    // Set by hand in place of the change that follows the start, so that the next "go" meets an
    // actor already under way.
    u->_act = "going";
    u->setAct("go");
    EXPECT_EQ(u->_sprite_mc->sequence(), "going_sw");
    // The first "idle" plays the stop, and only the one after it reaches the idle action.
    u->setAct("idle");
    EXPECT_EQ(*u->_act, "stop");
    EXPECT_EQ(u->_sprite_mc->sequence(), "stop_sw");
    u->setAct("idle");
    EXPECT_EQ(*u->_act, "idle");
}

TEST_F(UnitActor, ReskinKeepsTheFirstSetAndSharesPictures)
{
    auto u = make("vampire");
    u->setDir(-10, 0);
    u->setAct("idle");
    // The offset is entered under the first set's name; there is none set here under the new
    // sprite's name.
    art().deltas["vampire_idle_sw"] = {3, -4};
    u->setCustomSprite("vampire_red", std::nullopt);
    // A new sprite stands still until an action is asked for, so whoever re-skins an actor must
    // call setAct afterwards.
    EXPECT_FALSE(u->spritePlaying());
    u->setAct("idle");
    EXPECT_TRUE(u->spritePlaying());
    EXPECT_DOUBLE_EQ(u->_sprite_mc->y, -4); // offsets still under the first set's atlas
    // The old sprite is replaced, not covered by a second one.
    EXPECT_EQ(u->group()->numChildren(), 2u); // shadow and the one sprite
    auto first = u->_sprite_mc->sheet()->image();
    u->setCustomSprite("vampire_red", std::nullopt);
    // Compared by pointer: the second re-skin must return the same picture object, not an equal
    // copy.
    EXPECT_EQ(u->_sprite_mc->sheet()->image(), first); // the decoded picture is reused
    EXPECT_NE(u->_sprite_mc->sheet(), nullptr);
    // a sprite that cannot be cut keeps the old one
    auto before = u->_sprite_mc;
    u->setCustomSprite("no_such_sprite", std::nullopt);
    // The failure is reported on the console, and the actor keeps a sprite it can go on playing.
    EXPECT_EQ(u->_sprite_mc, before);
    EXPECT_TRUE(consoleHas("cannot re-skin"));
}

TEST_F(UnitActor, RemovedActorOnlyRecords)
{
    auto u = make("skelet");
    u->setDir(-10, 0);
    u->setAct("idle");
    // Only the group leaves the stage. The actor itself lives on, and later calls must not touch
    // its picture.
    u->group()->removeSelf();
    u->setAct("attack");
    u->setDir(10, 0);
    EXPECT_EQ(*u->_act, "attack");
    EXPECT_EQ(u->_dir, "ne");
    // Both the action and the side were recorded above, yet the sequence is the one from before
    // the removal.
    EXPECT_EQ(u->_sprite_mc->sequence(), "idle_sw");
}

TEST_F(UnitActor, GridActorsFromTheStart)
{
    auto d = make("dummy");
    // The picture must be there before any actor has played it.
    ASSERT_NE(art().set("dummy")->image, nullptr);
    d->setDir(-10, 10);
    d->setAct("idle");
    EXPECT_EQ(d->_sprite_mc->sequence(), "idle_s");
    EXPECT_DOUBLE_EQ(d->_sprite_mc->x, 2);
    EXPECT_DOUBLE_EQ(d->_sprite_mc->y, -32);
    // Frames are numbered in the whole sheet, from 1: idle begins at frame 1, struck at 13.
    EXPECT_EQ(d->_sprite_mc->sheetFrame(), 1);
    d->setAct("struck");
    EXPECT_EQ(d->_sprite_mc->sheetFrame(), 13);
    EXPECT_EQ(d->_shadow_mc != nullptr, true);
    EXPECT_EQ(art().list.size(), 98u);
    EXPECT_EQ(art().list[94]->id, "barrel_simple");
    // A uid is the place in the list counted from 1, so index 94 has uid 95. Adding or moving a
    // set shifts these numbers.
    EXPECT_EQ(art().list[94]->uid, 95);
}

TEST_F(UnitActor, BattleLengthsAreWhatTheActorPlays)
{
    const auto& reader = art().descriptors();
    for (const auto& item : game().unitsData.records.items()) {
        const std::string id = item.key();
        // Units without an art set have nothing to play and are skipped.
        if (!art().set(id)) continue;
        auto u = make(id);
        // Facing "sw" matches the "_sw" sequences looked up below.
        u->setDir(-10, 0);
        for (const char* act : {"idle", "attack", "death", "go"}) {
            SCOPED_TRACE(id + " " + act);
            double len = reader.sequenceLength(id, act);
            const auto& seqs = u->unit_data->sequences;
            auto it = std::find_if(seqs.begin(), seqs.end(), [&](const kv::SpriteSequence& s) { return s.name == std::string(act) + "_sw"; });
            // For an action the art does not have, the length must be 0 rather than an error.
            if (it == seqs.end()) {
                EXPECT_DOUBLE_EQ(len, 0);
                continue;
            }
            EXPECT_DOUBLE_EQ(len, it->time);
            EXPECT_GT(len, 0);
            // the battle engine's hook answers the same
            ASSERT_TRUE(game().sequenceLength);
            // The battle and the picture must agree on the length, or an action would end on
            // screen earlier or later than in the fight.
            EXPECT_DOUBLE_EQ(game().sequenceLength(id, act), len);
        }
    }
}

TEST_F(UnitActor, SteadyFramesUploadNothing)
{
    std::vector<std::unique_ptr<objUnit>> units;
    const char* ids[] = {"skelet", "goblin", "warrior", "mag_red", "dragon", "dummy", "vampire", "sheep"};
    // Three actors of each id in a grid of eight by three, with mixed owners, directions and
    // actions, so many different pictures are in use at once.
    for (int i = 0; i < 24; ++i) {
        auto u = make(ids[i % 8], 1 + i % 2);
        u->group()->setPosition(40 + (i % 8) * 60, 60 + (i / 8) * 80);
        u->setDir(i % 2 ? 10 : -10, 0);
        u->setAct(i % 3 ? "go" : "idle");
        units.push_back(std::move(u));
    }
    art().addGfxByID(units[0]->group(), 0, -50, "stun_stars");
    auto r = kv::Renderer::offscreen(640, 360);
    ASSERT_NE(r, nullptr);
    // The first draw may upload textures; it comes before the counting starts.
    r->draw(game().stage());
    units[1]->setCustomSprite(); // a re-skin with the same picture
    for (int f = 0; f < 6; ++f) {
        frames(1, 40);
        // Finished actions and the re-skinned actor, which stands still after the swap, are
        // started again, so each counted frame draws moving figures.
        for (auto& u : units)
            if (!u->spritePlaying()) u->setAct("idle");
        r->draw(game().stage());
        // One upload in any of the six frames means that a picture was made anew instead of being
        // reused.
        EXPECT_EQ(r->frameStats().textureUploads, 0) << "frame " << f;
    }
}

class UnitActorSounds : public GameFixture {};

TEST_F(UnitActorSounds, DeathAsksForItsSoundEveryTime)
{
    // The game registers no death sounds; with some registered, the actor's choice shows.
    TempDir res("kv-art-sounds");
    // The files hold a single letter, not sound. That is enough here, because the test only reads
    // which paths were asked for.
    fs::create_directories(res.path() / "sounds");
    for (const char* n : {"death", "death_goblin_any", "death_skelet", "death_goblin_axe"})
        std::ofstream(res.path() / "sounds" / (std::string(n) + ".mp3")) << "x";
    auto o = options();
    o.resourceDirs.push_back(res.path());
    startGame(o);
    auto* audio = dynamic_cast<kv::SilentAudio*>(game().audio.get());
    ASSERT_NE(audio, nullptr);
    // The goblin_axe sound has a file but is not registered on purpose: the choice must go by what
    // is registered, not by what lies in the folder.
    for (const char* n : {"death", "death_goblin_any", "death_skelet"}) game().ostrelSoundsIns->add_sound(n);
    game().ostrelSoundsIns->setSoundBol(true);
    struct Case {
        const char* unit;
        const char* sound;
    };
    // A unit's own sound comes first, then the one shared by its kind, then the plain "death". So
    // goblin_axe, having no registered sound of its own, takes the goblin one, and zombe takes the
    // plain one.
    for (const Case& c : std::vector<Case>{{"goblin", "sounds/death_goblin_any.mp3"},
                                           {"skelet", "sounds/death_skelet.mp3"},
                                           {"zombe", "sounds/death.mp3"},
                                           {"goblin_axe", "sounds/death_goblin_any.mp3"}}) {
        SCOPED_TRACE(c.unit);
        auto u = std::make_unique<objUnit>(game(), c.unit, 2);
        // The list of played sounds grows over the cases, so each one counts from its own start.
        const size_t before = audio->played().size();
        u->setAct("death");
        u->_dead = true;
        u->setAct("death"); // asked again for an actor already dead
        // Two requests give two sounds: the dead flag holds the picture but does not silence the
        // call.
        ASSERT_EQ(audio->played().size(), before + 2);
        EXPECT_EQ(audio->played()[before], c.sound);
        EXPECT_EQ(audio->played()[before + 1], c.sound);
    }
}

class UnitActorMissingArt : public GameFixture {};

TEST_F(UnitActorMissingArt, BrokenDescriptorGivesAnActorWithoutSprite)
{
    TempDir res("kv-art-res");
    fs::create_directories(res.path() / "image/units");
    // The descriptor breaks off in the middle of the list, so it cannot be parsed.
    std::ofstream(res.path() / "image/units/zombe.json") << "{\"frames\": [";
    fs::create_directories(res.path() / "data");
    // Three entries split by semicolons: one without numbers, one empty, one good.
    std::ofstream(res.path() / "data/kavor_deltas_4.txt") << "fixture_idle_sw:oops;;fixture_go_sw:1,2";
    auto o = options();
    // Put in front of the other folders, so the broken files are found before the shipped ones.
    o.resourceDirs.insert(o.resourceDirs.begin(), res.path());
    startGame(o);
    auto u = std::make_unique<objUnit>(game(), "zombe", 2);
    // The actor is still created, only without a sprite; the calls below must cope with the null
    // pointer and go on recording the action.
    EXPECT_EQ(u->_sprite_mc, nullptr);
    EXPECT_FALSE(u->_dead);
    u->setDir(-10, 0);
    u->setAct("idle");
    EXPECT_FALSE(u->spritePlaying());
    EXPECT_EQ(*u->_act, "idle");
    EXPECT_TRUE(consoleHas("broken descriptor image/units/zombe.json"));
    // The broken descriptor also gives the battle a length of 0 for its actions.
    EXPECT_EQ(game().game_art->descriptors().sequenceLength("zombe", "attack"), 0);
    // the broken offset entry is skipped, the good one kept
    EXPECT_EQ(game().game_art->deltas.count("fixture_idle_sw"), 0u);
    EXPECT_EQ(game().game_art->deltas.count("fixture_go_sw"), 1u);
    // an id the catalogue lacks
    auto n = std::make_unique<objUnit>(game(), "nobody", 2);
    // An unknown id leaves unit_data null too, and setAct must work without it.
    EXPECT_EQ(n->unit_data, nullptr);
    n->setAct("idle");
    EXPECT_FALSE(n->spritePlaying());
    EXPECT_TRUE(consoleHas("no art set nobody"));
}

// Two ranks facing each other as a battle stands them, drawn by the game's renderer: each figure
// stands on its shadow, the heroes face right and the enemies left.
TEST_F(UnitActor, BattleRanksScreenshot)
{
    auto field = kv::Rect::make(320, 120, 640, 240);
    field->setFillColor(0.33f, 0.38f, 0.27f);
    auto scene = kv::Group::make();
    game().stage().root()->insert(scene);
    scene->insert(field);
    std::vector<std::unique_ptr<objUnit>> units;
    const char* heroes[] = {"warrior", "highelf", "mag_blue", "gnom", "paladin"};
    const char* foes[] = {"skelet", "goblin_axe", "vampire_red", "orc_heavy", "dragon"};
    for (int i = 0; i < 5; ++i) {
        for (int side = 0; side < 2; ++side) {
            auto u = std::make_unique<objUnit>(game(), side ? foes[i] : heroes[i], side ? 2 : 1);
            // Heroes go left from 240 and foes right from 400 in steps of 48, so the outermost
            // stand at 48 and 592, inside the 640 wide picture. Every second one stands 70 lower.
            u->group()->setPosition(side ? 400 + i * 48 : 240 - i * 48, 80 + (i % 2) * 70);
            u->group()->setScale(1.5, 1.5);
            u->setDir(side ? -10 : 10, 0);
            u->setAct("idle");
            // The group goes into the scene after the field, so the figures are drawn over it.
            scene->insert(u->group());
            units.push_back(std::move(u));
        }
    }
    auto r = kv::Renderer::offscreen(640, 240);
    ASSERT_NE(r, nullptr);
    r->draw(game().stage());
    TempDir tmp("kv-actor-shot");
    const fs::path png = shotDir(tmp) / "unit_ranks.png";
    // Saved before the pixels are checked, so the picture is there to look at when a figure is
    // missing.
    ASSERT_TRUE(r->savePNG(png.string()));
    SDL_Surface* s = r->readPixels();
    ASSERT_NE(s, nullptr);
    // something of every figure is drawn a little above its origin (not on the bare field)
    auto px = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x] & 0xFFFFFF; };
    // The corner lies outside the boxes searched below and gives the plain colour of the field.
    // The mask in px drops the top byte of each pixel, so only the remaining 24 bits are compared.
    const uint32_t bare = px(5, 5);
    for (const auto& u : units) {
        int hits = 0;
        // A box of 21 by 41 pixels ending at the figure's origin, 861 in all; more than 20 must
        // differ from the field. Even the outermost box stays inside the picture, so px does not
        // read past the surface.
        for (int dy = -40; dy <= 0; ++dy)
            for (int dx = -10; dx <= 10; ++dx) hits += px(int(u->group()->x) + dx, int(u->group()->y) + dy) != bare;
        EXPECT_GT(hits, 20) << u->_type;
    }
    // The surface belongs to the caller of readPixels, and px reads from it, so it is freed only
    // after the last check.
    SDL_FreeSurface(s);
}
