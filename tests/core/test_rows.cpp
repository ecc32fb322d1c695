// List-row widgets and the stat grid: where the pieces stand in the layouts the layout pass gives,
// what they show, and what they record (`unlocked_prms`, `hmissing`, `dmg_type`).
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "support/GameFixture.h"
#include "toolkit/injectScrGUI.h"

#include <SDL2/SDL.h>

#include <cmath>

using namespace kv;

namespace {

// Holds what the row tests share. `row` stays empty until `open` has run, so a test that builds
// widgets must call `open` first; the statics below need no game.
class RowsTest : public kvtest::GameFixture {
protected:
    // Starts a game with the given target and window size and hangs a fresh, empty `row` in its
    // main group. A test may call it again to compare platforms; `row` is then replaced, so
    // layouts, cells and buttons have to be fetched anew from the new game.
    Game& open(const std::string& target = "linux", double w = 1280, double h = 720)
    {
        auto o = options();
        o.target = target;
        o.width = w;
        o.height = h;
        startGame(std::move(o));
        row = Group::make();
        game().mainGroup.view->insert(row);
        return game();
    }
    // Read at each call instead of being stored, so expected positions follow the game opened
    // last.
    double s() { return game().layout.scale; }
    MainRows& rows() { return game().rows; }
    // A plain picture under a resource name, so rows can show faces the resources lack.
    void addPicture(const std::string& name, int w = 16, int h = 16)
    {
        SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        // A null rectangle fills the whole surface. The colour is a raw pixel in the surface's own
        // ARGB order, here opaque mid grey, so no mapping call is needed.
        SDL_FillRect(surf, nullptr, 0xff808080);
        game().images().add(name, ImageData::fromSurface(surf, name));
    }
    // Finds the number of a cell by child name, and the cast relies on that name being given to a
    // Text alone. Null means the cell shows no value, which is the expected result for flags.
    static std::shared_ptr<Text> valueOf(const std::shared_ptr<Group>& cell)
    {
        for (const auto& c : cell->children())
            if (c->name == "value") return std::static_pointer_cast<Text>(c);
        return nullptr;
    }
    // Goes by display kind, not by name, and returns the first picture in child order. A cell with
    // a second image placed before the icon would give the wrong one.
    static std::shared_ptr<Image> iconOf(const std::shared_ptr<Group>& cell)
    {
        for (const auto& c : cell->children())
            if (c->kind() == DisplayKind::Image) return std::static_pointer_cast<Image>(c);
        return nullptr;
    }
    std::shared_ptr<Group> row;
};

TEST_F(RowsTest, FrameAndTitleFollowTheLayout)
{
    // Covers a landscape desktop, a portrait phone and a landscape phone window. The tuples decay
    // their text to `const char*`, so names of different length still make one list type.
    for (auto [target, w, h] : {std::tuple{"linux", 1280.0, 720.0}, std::tuple{"android", 720.0, 1280.0},
                                std::tuple{"android", 1920.0, 1080.0}}) {
        SCOPED_TRACE(std::string(target) + " " + std::to_string(int(w)));
        open(target, w, h);
        const Layout& L = game().layout;
        auto frame = rows().addItemBG(row);
        // The frame is rounded down to whole pixels, so the expected size needs the same `floor`;
        // the margins are 16 scaled units in width and 4 in height.
        EXPECT_DOUBLE_EQ(frame->w, std::floor(L.wndW - 16 * s()));
        EXPECT_DOUBLE_EQ(frame->h, std::floor(L.wndItemH - 4 * s()));
        EXPECT_EQ(frame->view->x, 0);
        ASSERT_TRUE(frame->inside) << "row frames are filled";

        auto title = rows().addLabel(row, "Sir Roland");
        EXPECT_NEAR(title->text->x, 46 * s(), 1e-9);
        // The requested 24 scaled units pass through the font table's steps first, so the raw
        // product would be the wrong thing to compare with.
        EXPECT_NEAR(title->text->size(), FontTable::quantize(24 * s()), 0.3);
        // The top edge stands on the title line.
        EXPECT_NEAR(title->text->y - title->text->height() / 2, -46 * s(), 1e-6);

        auto item = rows().addLabel(row, "Sword", MainRows::itemTitleSize);
        EXPECT_NEAR(item->text->size(), FontTable::quantize(18 * s()), 0.3);
    }
}

TEST_F(RowsTest, LongTitlesShrinkToTheContentColumn)
{
    open();
    const Layout& L = game().layout;
    // The width a title may take: the row's width, which is the window column less 16 scaled
    // units, less another 108.
    const double room = L.wndW - 16 * s() - 108 * s();
    auto t = rows().addLabel(row, "The exceedingly long name of a most distinguished knight of the realm");
    // Either condition is enough, because shrinking stops at size 5 even when the text is still
    // too wide. The next check proves that shrinking took place at all.
    EXPECT_TRUE(t->text->width() <= room || t->text->size() <= 5) << t->text->width() << " > " << room;
    EXPECT_LT(t->text->size(), 24 * s());
    // Four hundred wide letters cannot fit at a legible size, so this label must end on the lower
    // limit and not on a size that fits.
    auto impossible = rows().addLabel(row, std::string(400, 'W'));
    EXPECT_NEAR(impossible->text->size(), 5, 0.3) << "never below 5";
    // The limit of 5 belongs to making the label. A direct `fitW` with a hopeless width may end at
    // 4, so callers cannot count on 5 as the smallest size.
    impossible->fitW(10);
    EXPECT_NEAR(impossible->text->size(), 4, 0.3) << "fitW goes one step lower";
}

TEST_F(RowsTest, TitleOutlineFollowsVisibilityAndRescale)
{
    open();
    auto t = rows().addLabel(row, "Bob");
    t->addOutline();
    // The outline is eight separate text objects looked up by the address of the title's text, so
    // that text object is the key for as long as the outline exists.
    EXPECT_EQ(game().ostrel.outlineCopies(t->text.get()).size(), 8u);
    EXPECT_EQ(t->text->parent(), row) << "copies and title are children of the row";
    // Hiding has to go through the label: it switches the title and its eight copies together, as
    // both checks below require.
    t->visible(false);
    for (auto& c : game().ostrel.outlineCopies(t->text.get())) EXPECT_FALSE(c->isVisible);
    EXPECT_FALSE(t->text->isVisible);
    t->visible(true);
    t->text->setText("Bobby");
    // The copies hold strings of their own. After a new text and `rescale` they must show it too,
    // or the old name would stand behind the new one.
    t->rescale();
    auto copies = game().ostrel.outlineCopies(t->text.get());
    ASSERT_EQ(copies.size(), 8u) << "rescale redraws the outline, it does not add another";
    EXPECT_EQ(std::static_pointer_cast<Text>(copies[0])->text(), "Bobby");
    t->removeOutline();
    EXPECT_TRUE(game().ostrel.outlineCopies(t->text.get()).empty());
}

TEST_F(RowsTest, PriceTagWidthAndLayout)
{
    open();
    // Asks for 200 scaled units and gets 114, while the tag of 80 further down keeps its width: a
    // wish that is too large is cut, a smaller one is taken as it is.
    auto wide = rows().addPriceTag(row, "kv_btn1_green", std::string("money"), 120, 200 * s());
    EXPECT_DOUBLE_EQ(wide.w, 114 * s());
    // The drawn body is in whole pixels, but `w` keeps the unrounded width, and the icon and
    // amount are placed from `w`.
    EXPECT_DOUBLE_EQ(wide.body->w, std::floor(114 * s()));
    EXPECT_DOUBLE_EQ(wide.h, 30 * s());
    EXPECT_NEAR(wide.view->x, 46 * s(), 1e-9);
    EXPECT_NEAR(wide.view->y, 31 * s(), 1e-9);
    ASSERT_TRUE(wide.icon);
    // Positions count from the tag's centre. With a width of 114 the icon stands at -57 + 22 = -35
    // scaled units, and the amount ends at 57 - 6 = 51, growing leftwards from its right anchor.
    EXPECT_NEAR(wide.icon->x, -wide.w / 2 + 22 * s(), 1e-9);
    EXPECT_DOUBLE_EQ(wide.amount->anchorX, 1);
    EXPECT_NEAR(wide.amount->x, wide.w / 2 - 6 * s(), 1e-9);
    EXPECT_EQ(wide.amount->text(), "120");
    EXPECT_EQ(game().ostrel.outlineCopies(wide.amount.get()).size(), 8u);

    // The amount may be a text as well as a number. Without a currency there is no icon to make
    // room for, so the anchor moves to the middle.
    auto narrow = rows().addPriceTag(row, "kv_btn1_red", std::nullopt, "Sure?", 80 * s());
    EXPECT_DOUBLE_EQ(narrow.w, 80 * s());
    EXPECT_FALSE(narrow.icon);
    EXPECT_DOUBLE_EQ(narrow.amount->anchorX, 0.5) << "without a currency the text is centred";
    EXPECT_EQ(narrow.amount->x, 0);

    // A currency from data that is no plain name is not made into a path.
    auto odd = rows().addPriceTag(row, "kv_btn1_blue", std::string("../money"), 5);
    EXPECT_FALSE(odd.icon);
}

TEST_F(RowsTest, AvatarAndLevelBadge)
{
    open();
    // The picture has to be registered before the avatar is built, since the avatar looks it up by
    // this full name while it is being made.
    addPicture(game().ipath + "item_1.png", 24, 24);
    auto a = rows().addAvatar(row, game().ipath + "item_1.png", MainRows::itemsIconScale, "_bg2.png");
    ASSERT_TRUE(a->bg);
    ASSERT_TRUE(a->picture);
    // The avatar's centre lies 54 scaled units in from the left edge of the row, whose own origin
    // is its middle.
    EXPECT_NEAR(a->view->x, -rows().rowW() / 2 + 54 * s(), 1e-9);
    EXPECT_DOUBLE_EQ(a->bg->xScale, 2 * s());
    EXPECT_DOUBLE_EQ(a->picture->xScale, 1 * s());
    auto badge = a->addLvl("x3");
    EXPECT_EQ(badge.text->text(), "x3");
    EXPECT_DOUBLE_EQ(badge.rect->width(), 30 * s());
    EXPECT_DOUBLE_EQ(badge.rect->height(), 26 * s());
    EXPECT_FLOAT_EQ(badge.rect->fill.a, 0.5f);
    // `width()` is the unscaled picture width, so the background's scale of 2 has to be multiplied
    // in to get its size on screen.
    const double bw = a->bg->width() * 2 * s();
    // The badge is 30 units wide, so a centre 15 units inside the background's edge makes the two
    // right edges meet.
    EXPECT_NEAR(badge.rect->x, bw / 2 - 15 * s(), 1e-9);
    EXPECT_NEAR(badge.text->x, badge.rect->x, 1e-9);

    // A missing picture leaves the background alone.
    auto missing = rows().addAvatar(row, game().fpath + "nobody_at_all.png");
    EXPECT_TRUE(missing->bg);
    EXPECT_FALSE(missing->picture);
}

TEST_F(RowsTest, HairIsLookedUpOncePerUnit)
{
    open();
    addPicture(game().fpath + "hairless.png");
    json hero = {{"uid", "hairless"}, {"hair", {{{"prm1", "hue"}, {"prm2", "angle"}, {"val", 90}}}}};
    auto face = rows().addAvaEx(row, hero);
    // The hair record asks for a picture that is not registered, so the face stays alone and the
    // unit id goes into `hmissing`.
    EXPECT_EQ(face->numChildren(), 1u) << "the face alone";
    EXPECT_TRUE(rows().hmissing.count("hairless"));
    // Even once a hair picture turns up, the unit is not looked up again in this run.
    addPicture(game().fpath + "hairless_hair.png");
    EXPECT_EQ(rows().addAvaEx(row, hero)->numChildren(), 1u);

    addPicture(game().fpath + "maned.png");
    addPicture(game().fpath + "maned_hair.png");
    auto withHair = rows().addAvaEx(row, {{"uid", "maned"}, {"hair", hero["hair"]}});
    // The face is child 0 and the hair child 1. Code that reaches for the hair by index depends on
    // this order.
    ASSERT_EQ(withHair->numChildren(), 2u);
    auto hair = withHair->child(1);
    // The record's `val` of 90 ends up as the hue angle of a tint on the hair picture alone.
    EXPECT_EQ(hair->effect().kind, EffectKind::Tint);
    EXPECT_NEAR(hair->effect().hueAngle, 90, 1e-9);
    EXPECT_DOUBLE_EQ(hair->xScale, 2 * s());
    // No hair record: no hair, and nothing is noted.
    EXPECT_EQ(rows().addAvaEx(row, {{"uid", "maned"}})->numChildren(), 1u);

    // Unit ids from saves are plain names or nothing is loaded.
    EXPECT_EQ(rows().addAvaEx(row, {{"uid", "../maned"}, {"hair", hero["hair"]}})->numChildren(), 0u);
    EXPECT_FALSE(rows().hmissing.count("../maned"));
}

TEST_F(RowsTest, ParameterIconsStandEvenlyAroundTheContentColumn)
{
    open();
    const Layout& L = game().layout;
    auto two = rows().addItemDesc(row, "reload:5,dmg:10", 1);
    ASSERT_EQ(two.size(), 2u);
    // Each cell gets 72 scaled units, or an equal share of the content width when that is smaller.
    double w2 = std::min(72 * s(), (L.wndW - 16 * s() - 108 * s()) / 2);
    // Cell i of n stands at 46 units plus (i - (n - 1) / 2) widths: two cells give -0.5 and +0.5,
    // the three further down give -1, 0 and +1.
    EXPECT_NEAR(two[0]->x, 46 * s() - 0.5 * w2, 1e-9);
    EXPECT_NEAR(two[1]->x, 46 * s() + 0.5 * w2, 1e-9);
    EXPECT_NEAR(two[0]->y, -6 * s(), 1e-9);
    // A reload value is shown as a reduction: 5 in the description becomes "-5%", while the damage
    // of 10 appears unchanged.
    EXPECT_EQ(valueOf(two[0])->text(), "-5%");
    EXPECT_EQ(valueOf(two[1])->text(), "10");

    auto three = rows().addItemDesc(row, "dmg:1,armor:2,holy", 1);
    ASSERT_EQ(three.size(), 3u);
    double w3 = std::min(72 * s(), (L.wndW - 16 * s() - 108 * s()) / 3);
    EXPECT_NEAR(three[0]->x - 46 * s(), -w3, 1e-9);
    EXPECT_NEAR(three[1]->x - 46 * s(), 0, 1e-9);
    EXPECT_NEAR(three[2]->x - 46 * s(), w3, 1e-9);
    EXPECT_FALSE(valueOf(three[2])) << "a flag shows its icon alone";

    // Icons scale with the layout, a key without its own picture gets the stand-in.
    auto odd = rows().addItemDesc(row, "unheard_of:3", 1);
    ASSERT_EQ(odd.size(), 1u);
    auto icon = iconOf(odd[0]);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->data()->name(), "image/mini2/__noico.png");
    EXPECT_DOUBLE_EQ(icon->xScale, s());
    EXPECT_NEAR(icon->x, -16 * s(), 1e-9);
    EXPECT_EQ(iconOf(two[1])->data()->name(), "image/mini2/dmg.png");

    EXPECT_TRUE(rows().addItemDesc(row, "", 1).empty());
}

TEST_F(RowsTest, ParameterIconsRecordTheKeysSeenAndRefreshTheGlossaryOnce)
{
    open();
    // Counts calls in place of the real rebuild, so the test can tell one refresh per description
    // from one refresh per key.
    int refreshes = 0;
    game().helpitems->refresh = [&] { ++refreshes; };
    // The glossary must be on show, because refreshes are skipped while it is hidden, as the end
    // of this test checks.
    game().helpitems->setVisible(true);
    game().login.erase("unlocked_prms");
    rows().addItemDesc(row, "reload:5,dmg:10", 1);
    EXPECT_EQ(game().login["unlocked_prms"], json({{"reload", true}, {"dmg", true}}));
    EXPECT_EQ(refreshes, 1);
    rows().addItemDesc(row, "reload:5,dmg:10", 1);
    EXPECT_EQ(refreshes, 1) << "nothing new, no refresh";
    // The nested form is recorded under a key of its own: `dmg` within `troops` becomes
    // `dmg_party`. That is new although plain `dmg` was seen before, so a second refresh follows.
    rows().addItemDesc(row, "troops:dmg;15", 1);
    EXPECT_TRUE(js::flag(game().login["unlocked_prms"], "dmg_party"));
    EXPECT_EQ(refreshes, 2);
    // A hidden glossary is not rebuilt.
    game().helpitems->setVisible(false);
    // `block` has not been seen before, so with a visible glossary this would have been the third
    // refresh.
    rows().addItemDesc(row, "block:3", 1);
    EXPECT_EQ(refreshes, 2);
}

TEST_F(RowsTest, ParameterIconsHaveHoverHintsOnDesktopOnly)
{
    open("linux");
    auto cells = rows().addItemDesc(row, "dmg:10", 1);
    auto b = findBtn(game(), iconOf(cells[0]).get());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->hint, game().get_txt("dmg"));
    EXPECT_DOUBLE_EQ(b->w, 40 * s());

    // Reopening replaces `row`, so the cells are built again for the phone, where the icon is not
    // registered as a button.
    open("android", 720, 1280);
    cells = rows().addItemDesc(row, "dmg:10", 1);
    EXPECT_FALSE(findBtn(game(), iconOf(cells[0]).get()));
}

// ---- Stat grid ---------------------------------------------------------------------------------------

class StatGridTest : public RowsTest {
protected:
    // Works on a plain record through static functions, which is why the tests of key selection
    // never open a game.
    std::vector<std::string> shown(const json& rec) { return MainRows::shownStatKeys(rec, MainRows::defaultStatKeys()); }
    std::shared_ptr<Group> cell(const std::shared_ptr<Group>& grid, const std::string& key)
    {
        for (const auto& c : grid->children())
            if (c->name == "stat:" + key) return std::static_pointer_cast<Group>(c);
        return nullptr;
    }
    // Returns a marker text when the cell or its button is absent, so a failed comparison says
    // which of the two was missing and nothing is dereferenced.
    std::string hint(const std::shared_ptr<Group>& grid, const std::string& key)
    {
        auto c = cell(grid, key);
        if (!c) return "(no cell)";
        auto b = findBtn(game(), iconOf(c).get());
        return b ? b->hint : "(no button)";
    }
};

TEST_F(StatGridTest, WhichKeysShow)
{
    using V = std::vector<std::string>;
    // A critical value of 150 counts as the ordinary one: it shows beside a chance above zero, not
    // alone or with a chance of 0. A different value such as 175 shows even without a chance.
    EXPECT_EQ(shown({{"dmg_crit_c", 0}, {"dmg_crit_v", 150}}), V{});
    EXPECT_EQ(shown({{"dmg_crit_c", 10}, {"dmg_crit_v", 150}}), (V{"dmg_crit_c", "dmg_crit_v"}));
    EXPECT_EQ(shown({{"dmg_crit_v", 175}}), V{"dmg_crit_v"});
    EXPECT_EQ(shown({{"healing", 100}}), V{});
    EXPECT_EQ(shown({{"healing", 50}}), V{"healing"});
    EXPECT_EQ(shown({{"stun_c", 5}, {"stun_v", 2000}}), (V{"stun_c", "stun_v"}));
    // A stun duration means nothing without a stun chance, so on its own it is dropped.
    EXPECT_EQ(shown({{"stun_v", 2000}}), V{});
    // Zero is treated by key: armor, dodge, dmg and resist show at 0, while vamp and block
    // disappear.
    EXPECT_EQ(shown({{"armor", 0}, {"dodge", 0}, {"vamp", 0}, {"block", 0}}), (V{"armor", "dodge"}));
    EXPECT_EQ(shown({{"dmg", 0}, {"resist", 0}}), (V{"dmg", "resist"}));
    // Values that are no numbers count as absent.
    EXPECT_EQ(shown({{"armor", "lots"}, {"dmg", nullptr}, {"range", 40}}), V{"range"});
    // The caller's list decides the order.
    EXPECT_EQ(MainRows::shownStatKeys({{"lvl", 3}, {"mining", 0}, {"casting", 2}}, {"casting", "lvl", "mining"}),
              (V{"casting", "lvl"}));
}

TEST_F(StatGridTest, ValuesAndHints)
{
    open();
    const auto tx = [&](const char* k) { return game().get_txt(k); };

    json stun = {{"stun_c", 5}, {"stun_v", 1500}};
    auto g1 = rows().showStats(row, stun);
    // Durations are stored in milliseconds and shown in seconds, so 1500 reads 1.5.
    EXPECT_EQ(valueOf(cell(g1, "stun_v"))->text(), "1.5");
    EXPECT_EQ(hint(g1, "stun_v"), tx("stun_v") + ":1.5 " + tx("seconds"));

    // The share comes first, then the stat's own explanation, as for every other key.
    const auto why = [&](const char* k) { return " (" + game().get_txt(std::string(k) + "_hint") + ")"; };
    json defence = {{"armor", 50}, {"resist", 0}, {"dodge", 35}};
    auto g2 = rows().showStats(row, defence);
    // The share is value / (100 + value), cut to a whole percent: 50 / 150 gives 33%, and a dodge
    // of 35 gives 35 / 135 = 25.9, shown as 25%.
    EXPECT_EQ(hint(g2, "armor"), tx("armor") + ", " + tx("reduction") + ": 33%" + why("armor"));
    EXPECT_EQ(hint(g2, "resist"), tx("resist") + ", " + tx("reduction") + ": 0%" + why("resist"));
    EXPECT_EQ(hint(g2, "dodge"), tx("dodge") + " (25%)" + why("dodge"));
    EXPECT_EQ(valueOf(cell(g2, "armor"))->text(), "50");

    json caster = {{"dmg", 20}, {"magic_dmg", 35}};
    auto g3 = rows().showStats(row, caster);
    // Magic damage is a percentage of the base: 35% of 20 is 7. The cell shows the sum of 27 and
    // the hint splits it by damage type.
    EXPECT_EQ(valueOf(cell(g3, "dmg"))->text(), "27");
    EXPECT_EQ(hint(g3, "dmg"), tx("dmt_type_1") + ": 20, " + tx("dmt_type_2") + ": 7");
    EXPECT_EQ(caster["dmg_type"], 1) << "the grid leaves the damage type on the record";

    json magic = {{"dmg", 10}, {"dmg_type", 2}};
    EXPECT_EQ(hint(rows().showStats(row, magic), "dmg"), tx("dmt_type_2") + ": 10");
    // The type is read as a number, also when it was stored as text; nonsense counts as physical.
    json trueDmg = {{"dmg", 10}, {"dmg_type", "3"}};
    EXPECT_EQ(hint(rows().showStats(row, trueDmg), "dmg"), tx("dmt_type_3") + ": 10");
    json odd = {{"dmg", 10}, {"dmg_type", "fire"}};
    EXPECT_EQ(hint(rows().showStats(row, odd), "dmg"), tx("dmt_type_1") + ": 10");

    // A stat of -100 or below has no share to show; just above it the share stays as computed.
    json cursed = {{"armor", -150}, {"dodge", -100}, {"resist", -99}};
    auto g4 = rows().showStats(row, cursed);
    EXPECT_EQ(hint(g4, "armor"), tx("armor") + why("armor"));
    EXPECT_EQ(hint(g4, "dodge"), tx("dodge") + why("dodge"));
    EXPECT_EQ(hint(g4, "resist"), tx("resist") + ", " + tx("reduction") + ": -9900%" + why("resist"));
}

TEST_F(StatGridTest, ColumnsFitTheWindow)
{
    // Seven keys, each at 1 so that none is hidden as a zero, make two full rows and a single cell
    // in a grid of three columns.
    json full = {{"dmg", 1}, {"vamp", 1}, {"stun_c", 1}, {"armor", 1}, {"resist", 1}, {"dodge", 1}, {"block", 1}};

    open("linux", 1280, 720);
    {
        const Layout& L = game().layout;
        const double A = L.wndW - 16 * s();
        // States the premise of the positions below. Should the desktop column grow wide enough
        // for a fourth stat, the test stops here instead of failing on coordinates.
        ASSERT_LE(std::floor(A / (80 * s())), 3) << "desktop columns take three stats";
        const double cw = std::min(80 * s(), A / 3);
        auto g = rows().showStats(row, full);
        ASSERT_EQ(g->numChildren(), 7u);
        EXPECT_NEAR(g->child(0)->x, -cw, 1e-9);
        EXPECT_NEAR(g->child(1)->x, 0, 1e-9);
        EXPECT_NEAR(g->child(2)->x, cw, 1e-9);
        EXPECT_NEAR(g->child(3)->x, -cw, 1e-9);
        EXPECT_NEAR(g->child(3)->y, 40 * s(), 1e-9);
        EXPECT_NEAR(g->child(6)->y, 80 * s(), 1e-9);
        auto icon = iconOf(std::static_pointer_cast<Group>(g->child(0)));
        auto b = findBtn(game(), icon.get());
        ASSERT_TRUE(b);
        EXPECT_DOUBLE_EQ(b->w, 40 * s());
    }

    open("android", 720, 1280);
    {
        const Layout& L = game().layout;
        const double A = L.wndW - 16 * s();
        const int cols = int(std::floor(A / (80 * s())));
        ASSERT_GT(cols, 3) << "a wide portrait window takes more";
        // With more than three columns a third of the width exceeds 80 scaled units, so the cells
        // are 80 wide and the extra room goes into more columns.
        const double cw = std::min(80 * s(), A / 3);
        auto g = rows().showStats(row, full);
        for (int j = 0; j < 7; ++j) {
            // `c` counts from 1. With four columns the first cell is at 1 - 2 - 0.5 = -1.5 widths
            // and the last at +1.5. An incomplete last row uses the same formula, so it starts at
            // the left and is not centred.
            int c = j % cols + 1, r = j / cols;
            EXPECT_NEAR(g->child(size_t(j))->x, cw * (c - cols / 2.0 - 0.5), 1e-9) << j;
            EXPECT_NEAR(g->child(size_t(j))->y, r * 40 * s(), 1e-9) << j;
        }
        // Never more columns than keys in the list.
        json one = {{"dmg", 5}};
        // One stat is shown but two keys are listed, and the columns follow the list: the cell
        // stands half a width left of the centre, not on it.
        auto single = rows().showStats(row, one, std::vector<std::string>{"dmg", "armor"});
        EXPECT_NEAR(single->child(0)->x, cw * (1 - 2 / 2.0 - 0.5), 1e-9);
    }
}

} // namespace
