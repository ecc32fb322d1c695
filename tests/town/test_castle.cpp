// The castle: the buff of a castle level, the halls' training periods on the wall clock, the
// ready tap, sending heroes back, and the dwarf mine's digging and collection.
#include "app/HeadlessRunner.h"
#include "battles/objUnit.h"
#include "app/Script.h"
#include "platform/display/Text.h"
#include "support/GameFixture.h"

#include <algorithm>
#include <map>
#include <set>
#include "toolkit/scrWnd.h"
#include "town/CastleRules.h"
#include "town/scrCastle.h"
#include "town/scrHeroPicker.h"

using namespace kv;

namespace {

// Builds one roster record. The extra keys are written last, so they replace the defaults: {"uid",
// "archer"} turns the warrior into an archer. The hiring time is the length of the nick, 4 for
// "Aric" and 3 for "Bel", which keeps records the same on every run; nicks of equal length get
// equal times.
json hero(const std::string& nick, int cls, const std::string& act, json extra = json::object())
{
    json h = {{"uid", "warrior"}, {"nick", nick}, {"lvl", 5}, {"class", cls}, {"act", act}, {"hiredtime", nick.size()}};
    for (auto it = extra.begin(); it != extra.end(); ++it) h[it.key()] = *it;
    return h;
}

// Fixture that starts a game from a hand-made save with the castle already open, then reads
// results from two places: the live login record and the texts in the hall rows.
class Castle : public kvtest::GameFixture {
protected:
    // Writes the save before starting, since the game takes its state from it, then opens the
    // castle and runs two frames so that it is built and counted once. Keys in extra replace whole
    // top-level values: passing "unlocks" would drop both default unlocks unless they are
    // repeated. It may be called again in one test to start over with another screen.
    void play(json rooster, json extra = json::object(), const std::string& target = "linux", double w = 1280,
              double h = 720)
    {
        json s = {{"version", "0.895"},
                  {"castle_lvl", 2},
                  {"unlocks", {{"castle", true}, {"dwarf_mine", true}}},
                  {"rooster", rooster}};
        for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = *it;
        writeSave(s);
        startPlaying(target, w, h);
        game().castlemc->on();
        frames(2);
    }
    // Taps the middle of the object's bounds instead of its origin. The object must be on screen:
    // visibleInTree does not tell whether a row has been scrolled out of reach.
    void tapLink(const std::string& name)
    {
        auto obj = game().links[name].lock();
        ASSERT_TRUE(obj && obj->visibleInTree()) << name;
        Bounds b = obj->contentBounds();
        tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // Returns a reference into the live record, so each call sees the current values. An unknown
    // nick gives a shared null value, on which contains is simply false; a misspelt nick can
    // therefore satisfy an EXPECT_FALSE.
    json& heroNamed(const std::string& nick)
    {
        for (auto& h : game().login["rooster"])
            if (h["nick"] == nick) return h;
        static json none;
        return none;
    }
    // Looks only at the direct children of the hall's row. A missing hall or text gives an empty
    // string, which fails any comparison with a real label.
    std::string text(const std::string& hall, const std::string& name)
    {
        for (const auto& h : game().scrCastle->halls())
            if (h->tag == hall)
                for (const auto& c : h->row->children())
                    if (auto t = std::dynamic_pointer_cast<Text>(c); t && t->name == name) return t->text();
        return "";
    }
};

} // namespace

TEST(CastleRules, TheBuffOfACastleLevel)
{
    Random rnd(5);
    json first = {{"castle_lvl", 1}};
    // At level 1 there is nothing to roll, and the record must not even gain an empty key.
    EXPECT_FALSE(castle::checkBuff(first, rnd));
    EXPECT_FALSE(first.contains("castle_buff"));
    json later = {{"castle_lvl", 2}};
    ASSERT_TRUE(castle::checkBuff(later, rnd));
    // A copy, not a reference, so the second call below is compared with the first result and not
    // with itself. The target is random, so the addon is checked against the list of whichever
    // target came up.
    const json buff = later["castle_buff"];
    const auto candidates = castle::buffCandidates(buff["target"]);
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), buff["addon"].get<std::string>()), candidates.end());
    // A buff already present is kept: the call reports false and rolls nothing, so reopening the
    // castle cannot change it.
    EXPECT_FALSE(castle::checkBuff(later, rnd));
    EXPECT_EQ(later["castle_buff"], buff);
    EXPECT_EQ(castle::buffCandidates("holy").size(), 7u);
    EXPECT_EQ(castle::buffCandidates("dwarf").back(), "block:10,armor:50,resist:50");
}

TEST(CastleRules, PeriodsRunOnTheWallClockAndStopWhenReady)
{
    json h = {{"shooting", 0}};
    // The first count only opens the period: level 0 gets 1800 seconds, dated from now.
    castle::count(h, "shooting", 1000);
    EXPECT_EQ(h["shootingtime"], 1800);
    EXPECT_EQ(h["shootingdate"], 1000);
    // Three hours are 10800 seconds, well past the 1800 needed, so the hero is ready.
    castle::count(h, "shooting", 1000 + 3 * 3600);
    EXPECT_TRUE(h["shootingready"]);
    const json ready = h;
    // Once ready, further hours are not counted, which is why the time left must equal the
    // snapshot taken before.
    castle::count(h, "shooting", 1000 + 9 * 3600);
    EXPECT_EQ(h["shootingtime"], ready["shootingtime"]);
    std::vector<json*> heroes = {&h};
    // Only one level is given, however long the hero has been waiting. The ready flag is cleared
    // and the next period is 300 seconds longer, 2100 instead of 1800, so the call one second
    // later finds nobody to raise.
    EXPECT_EQ(castle::levelUp(heroes, "shooting", 50000), std::vector<double>{1});
    EXPECT_EQ(h["shooting"], 1);
    EXPECT_EQ(h["shootingtime"], 2100);
    EXPECT_FALSE(h.contains("shootingready"));
    EXPECT_TRUE(castle::levelUp(heroes, "shooting", 50001).empty());
}

TEST(CastleRules, DiggingStopsAtFiveOrSixWaiting)
{
    Random rnd(3);
    json h = {{"mining", 10}, {"mined", 0}}; // level 10: every tick picks twice
    json waiting = json::array({"iron", "iron", "iron", "iron"});
    // Four finds are still below the limit, so the tick goes ahead and its two picks bring the
    // list to 6. The limit is checked before a tick and not between its picks, hence five or six.
    // The next tick is refused.
    EXPECT_TRUE(castle::digTick(h, waiting, 1000, rnd));
    EXPECT_EQ(waiting.size(), 6u);
    EXPECT_FALSE(castle::digTick(h, waiting, 1000, rnd));
    // 35 seconds have passed at 10 seconds per tick: three ticks with one pick each, so three
    // finds. The clock moves from 965 by 30 to 995, and the 5 seconds over are kept for the next
    // tick.
    json fresh = {{"mining", 0}, {"mined", 1000 - 35}};
    json none = json::array();
    castle::catchUp(fresh, none, 1000, rnd);
    EXPECT_EQ(none.size(), 3u);
    EXPECT_EQ(fresh["mined"], 995);
    for (const auto& m : none) EXPECT_TRUE(m == "copper" || m == "fire");
    EXPECT_EQ(castle::pickList(7).front(), "steel");
}

TEST_F(Castle, HallsCountTrainAndSendBack)
{
    // Bel's period of 1800 seconds began three hours ago, so opening the castle is enough to make
    // her ready. The buff is part of the save because a level 2 castle without one would roll it
    // at random.
    play(json::array({hero("Aric", 1, "sparring"), hero("Bel", 2, "shooting",
                                                          {{"shootingtime", 1800}, {"shootingdate", startWall - 3 * 3600}}),
                      hero("Cor", 1, "rest")}),
         {{"castle_buff", {{"target", "elf"}, {"addon", "dmg:20,dodge:10,s:10"}}}});
    // One sparring hero of two: no counting, and a tap asks the picker for a class-1 hero.
    EXPECT_EQ(text("sparring", "label"), game().get_txt("sparring") + " 1/2");
    // A lone hero in the sparring hall has no partner, so his period must not have been dated yet.
    EXPECT_FALSE(heroNamed("Aric").contains("sparringdate"));
    tapLink("castle_sparring");
    frames(2);
    ASSERT_TRUE(game().heropickermc->isVisible());
    // Only the resting class-1 hero is offered.
    ASSERT_EQ(game().heroPicker->listedKeys().size(), 1u);
    EXPECT_EQ(game().heroPicker->listedKeys()[0]["nick"], "Cor");
    auto row = game().heroPicker->list()->group->child(0);
    Bounds rb = row->contentBounds();
    tapAt((rb.xMin + rb.xMax) / 2, (rb.yMin + rb.yMax) / 2);
    frames(2);
    EXPECT_EQ(heroNamed("Cor")["act"], "sparring");
    EXPECT_TRUE(game().castlemc->isVisible());
    EXPECT_EQ(text("sparring", "label"), game().get_txt("sparring") + " 2/2");
    // Cor's arrival fills the hall and starts the clock for Aric too, not just for the newcomer.
    EXPECT_TRUE(heroNamed("Aric").contains("sparringdate"));

    // Three hours away from the shooting hall: ready, and the tap raises exactly one level.
    EXPECT_TRUE(heroNamed("Bel")["shootingready"]);
    EXPECT_EQ(text("shooting", "time"), "!!!");
    // Sixty frames of 1000 ms, a full minute of play, must leave the ready mark in place until it
    // is tapped.
    frames(60, 1000);
    EXPECT_EQ(text("shooting", "time"), "!!!");
    tapLink("castle_shooting");
    EXPECT_EQ(heroNamed("Bel")["shooting"], 1);
    EXPECT_EQ(heroNamed("Bel")["shootingtime"], 2100);
    frames(2);
    // Nobody ready: the tap sends the hall's heroes back, keeping their time left.
    const double left = heroNamed("Bel")["shootingtime"].get<double>();
    tapLink("castle_shooting");
    EXPECT_EQ(heroNamed("Bel")["act"], "rest");
    EXPECT_EQ(heroNamed("Bel")["shootingtime"], left);
}

TEST_F(Castle, TheMineDigsWhileClosedAndKeepsItsFindsAcrossARestart)
{
    // 100 seconds at one dig per 10 seconds are ten ticks, more than the mine holds, so opening
    // the castle fills it to its limit.
    play(json::array({hero("Dur", 3, "mining", {{"dwarf", true}, {"mined", startWall - 100}})}));
    // Has to be a copy, since it is compared after the restart and used again once the collection
    // has emptied the list. A full mine digs nothing more, which is why the list can be expected
    // unchanged.
    const json waiting = game().login["castle_mined"];
    EXPECT_GE(waiting.size(), 5u);
    EXPECT_LE(waiting.size(), 6u);
    restart(30);
    EXPECT_EQ(game().login["castle_mined"], waiting);
    game().castlemc->on();
    frames(2);
    // Keyed by material, so several finds of one kind share an entry. That is why the check below
    // asks for more than before and not for an exact amount.
    std::map<std::string, double> before;
    for (const auto& m : waiting) before[m.get<std::string>()] = game().getMat(m.get<std::string>());
    // The mine is the fifth row, below the fold of this screen: the row's tap as the player's.
    game().scrCastle->tapHall("mining");
    EXPECT_TRUE(game().login["castle_mined"].empty());
    for (const auto& [m, n] : before) EXPECT_GT(game().getMat(m), n) << m;
    // Collecting restarts the miner's clock at the present moment, so the time spent with a full
    // mine is not paid out afterwards.
    EXPECT_EQ(heroNamed("Dur")["mined"], game().getSeconds());
    // With finds waiting, the tap on the mine collects them and does not ask for another hero.
    EXPECT_FALSE(game().heropickermc->isVisible());
}

TEST_F(Castle, TheInfoRowShowsTheLevelAndTheBuff)
{
    play(json::array(), {{"castle_lvl", 1}});
    // Searches the display tree depth first for a text named "buff" and returns the first one that
    // is not empty. It is a std::function because the lambda has to call itself by name.
    std::function<std::string(const std::shared_ptr<DisplayObject>&)> buffText =
        [&](const std::shared_ptr<DisplayObject>& o) -> std::string {
        if (auto t = std::dynamic_pointer_cast<Text>(o); t && t->name == "buff") return t->text();
        if (auto g = std::dynamic_pointer_cast<Group>(o))
            for (const auto& c : g->children())
                if (auto s = buffText(c); !s.empty()) return s;
        return "";
    };
    EXPECT_EQ(buffText(game().castlemc->group()), "---");
    EXPECT_FALSE(game().login.contains("castle_buff"));
    // After a prestige the first build rolls the buff and shows it at once.
    game().login["castle_lvl"] = 2;
    game().castlemc->refresh();
    // No frame runs between the refresh and these checks: the roll and the redraw both belong to
    // the refresh.
    ASSERT_TRUE(game().login.contains("castle_buff"));
    // The text is looked up by the target with "_plural" added, so a buff for "elf" shows the
    // entry "elf_plural" followed by a colon.
    EXPECT_EQ(buffText(game().castlemc->group()),
              game().get_txt(game().login["castle_buff"]["target"].get<std::string>() + "_plural") + ":");
}

TEST_F(Castle, HeroesTrainAsActorsAndTheMineDigsWhenAnAttackEnds)
{
    // One hero per hall, with Aric left without a partner on purpose. Dur's clock starts at the
    // present, so no finds are due on opening and every later one comes from the frames played
    // below.
    play(json::array({hero("Aric", 1, "sparring"), hero("Bel", 2, "shooting", {{"uid", "archer"}}),
                      hero("Ysa", 3, "casting", {{"uid", "mag_blue"}}),
                      hero("Dur", 3, "mining", {{"uid", "dwarrior"}, {"dwarf", true}, {"mined", startWall}})}));
    // Holds shared pointers by tag, which keeps the halls and the miner referred to below alive
    // through the loop.
    std::map<std::string, std::shared_ptr<ScrCastle::Hall>> halls;
    for (const auto& h : game().scrCastle->halls()) halls[h->tag] = h;
    struct Case {
        const char* hall;
        const char* hero;
        const char* target;
    };
    for (const Case& c : std::vector<Case>{{"sparring", "warrior", nullptr},
                                           {"shooting", "archer", "dummy"},
                                           {"casting", "mag_blue", "barrel_simple"},
                                           {"mining", "dwarrior", nullptr}}) {
        SCOPED_TRACE(c.hall);
        ASSERT_TRUE(halls.count(c.hall));
        const auto& h = *halls[c.hall];
        ASSERT_EQ(h.heroes.size(), 1u);
        EXPECT_EQ(h.heroes[0]->_type, c.hero);
        EXPECT_EQ(h.heroes[0]->_gid, 1);
        EXPECT_TRUE(h.heroes[0]->_sprite_mc) << "drawn from the art catalogue";
        EXPECT_EQ(h.heroes[0]->_side, 7) << "the first hero faces right";
        // Only the shooting and casting halls have something to aim at; the other two must have no
        // target at all.
        if (c.target) {
            ASSERT_TRUE(h.target);
            EXPECT_EQ(h.target->_type, c.target);
            EXPECT_EQ(h.target->_gid, 2);
            EXPECT_EQ(h.target->_side, 3) << "facing the hero";
        } else {
            EXPECT_FALSE(h.target);
        }
    }
    // Twenty-five seconds of play: the full halls alternate attack and idle, the half-empty
    // sparring hall only idles, and every find of the mine comes as an attack ends.
    objUnit& miner = *halls["mining"]->heroes[0];
    std::set<std::string> sparring, shooting, targets;
    int digs = 0;
    for (int i = 0; i < 500; ++i) {
        // Both values are taken before the frame because the find and the change of act fall in
        // the same frame: the miner must be attacking before it and idle after it.
        const std::string before = miner._act.value_or("");
        const size_t waiting = game().login["castle_mined"].size();
        frames(1, 50);
        // A hero without an act is recorded as an empty string, which would break the exact sets
        // expected below, so the sets also prove that an act was set in every frame.
        sparring.insert(halls["sparring"]->heroes[0]->_act.value_or(""));
        shooting.insert(halls["shooting"]->heroes[0]->_act.value_or(""));
        targets.insert(halls["shooting"]->target->_act.value_or(""));
        // Nothing is collected during the loop, so a change of size can only be a new find.
        if (game().login["castle_mined"].size() != waiting) {
            ++digs;
            EXPECT_EQ(before, "attack") << "frame " << i;
            EXPECT_EQ(miner._act, "idle") << "frame " << i;
        }
    }
    EXPECT_EQ(sparring, std::set<std::string>{"idle"});
    EXPECT_EQ(shooting, (std::set<std::string>{"attack", "idle"}));
    EXPECT_TRUE(targets.count("struck") || targets.count("enter")) << "the target reacts to the shots";
    // The loop lasts 500 × 50 ms, or 25 seconds, which holds two full digs of 10 seconds; a third
    // is tolerated.
    EXPECT_GE(digs, 2) << "one dig per 10 s of the miner's clock";
    EXPECT_LE(digs, 3);
    // Each dig moves the miner's clock on by its 10 seconds, so two digs put it at least 20 past
    // the start.
    EXPECT_GE(heroNamed("Dur")["mined"].get<double>(), startWall + 20);
}

// The pixels a figure's current frame draws, on screen.
Bounds drawnBox(const Sprite& sp)
{
    // The stored frame is the picture cut out of a larger full frame, while the anchor is a
    // fraction of the full one. With a full width of 100, an anchor of 0.5 and a source offset of
    // 20, the left edge lies at -50 + 20 = -30.
    const SheetFrame& f = sp.sheet()->frame(sp.sheetFrame());
    const double l = -sp.anchorX * f.fullWidth() + f.sourceX, t = -sp.anchorY * f.fullHeight() + f.sourceY;
    Bounds b;
    // All four corners are converted, so the box stays right when the sprite is mirrored or scaled
    // and its left and right change places.
    for (double x : {l, l + f.width})
        for (double y : {t, t + f.height}) {
            const Point p = sp.localToContent(x, y);
            b.add(p.x, p.y);
        }
    return b;
}

// The figures of a hall stand whole inside their row, under its label, and a hero is drawn about
// half as tall as the row and not dwarfed by the training dummy, on a wide and on a tall screen.
TEST_F(Castle, FiguresStandInsideTheirRowAtAReadableSize)
{
    for (auto [target, w, h] : {std::tuple{"linux", 1280, 720}, std::tuple{"android", 720, 1280}}) {
        SCOPED_TRACE(target);
        play(json::array({hero("Bel", 2, "shooting", {{"shooting", 1}}), hero("Cor", 2, "shooting")}), {}, target, w,
             h);
        frames(3, 100);
        const ScrCastle::Hall* hall = nullptr;
        for (const auto& hp : game().scrCastle->halls())
            if (hp->tag == "shooting") hall = hp.get();
        ASSERT_TRUE(hall && hall->target);
        ASSERT_EQ(hall->heroes.size(), 2u);
        Bounds row = hall->row->child(0)->contentBounds(); // the row's frame
        Bounds label;
        for (const auto& c : hall->row->children())
            if (c->name == "label") label = c->contentBounds();
        // A label that was not found would leave the bounds empty and make the comparison with its
        // lower edge meaningless.
        ASSERT_FALSE(label.empty());
        ASSERT_TRUE(hall->target->_sprite_mc);
        const Bounds dummy = drawnBox(*hall->target->_sprite_mc);
        for (const auto& u : hall->heroes) {
            ASSERT_TRUE(u->_sprite_mc);
            const Bounds fig = drawnBox(*u->_sprite_mc);
            // y grows downwards, so the figure's top edge must not lie above the label's bottom
            // edge.
            EXPECT_GE(fig.yMin, label.yMax) << "the figure runs into the label";
            EXPECT_LE(fig.yMax, row.yMax);
            EXPECT_GE(fig.xMin, row.xMin);
            EXPECT_LE(fig.xMax, row.xMax);
            const double tall = fig.height();
            // Both sizes are proportions and so hold on either screen: in a row 100 high, the hero
            // must be drawn more than 45 high.
            EXPECT_GT(tall, 0.55 * dummy.height()) << "the hero is dwarfed by the dummy";
            EXPECT_GT(tall, 0.45 * row.height());
        }
    }
}

// Set KV_SHOT_DIR to keep the pictures of the castle with every hall at work, wide and tall.
TEST_F(Castle, Screenshot)
{
    kvtest::TempDir tmp("kv-shots");
    const std::string dir = kvtest::shotDir(tmp).string();
    for (auto [target, w, h, file] : {std::tuple{"linux", 1280, 720, "castle_halls.png"},
                                      std::tuple{"android", 720, 1280, "castle_halls_720x1280.png"}}) {
        SCOPED_TRACE(file);
        // Fixed levels and a fixed buff keep the roster and the info row from depending on a
        // random roll. Dur's clock stands 40 seconds back, so four digs are already due when the
        // castle opens and the mine shows finds.
        play(json::array({hero("Aric", 1, "sparring", {{"sparring", 2}}), hero("Cor", 1, "sparring"),
                          hero("Bel", 2, "shooting", {{"shooting", 1}}), hero("Ysa", 3, "casting", {{"casting", 3}}),
                          hero("Dur", 3, "mining", {{"dwarf", true}, {"mining", 2}, {"mined", startWall - 40}})}),
             {{"castle_lvl", 3}, {"castle_buff", {{"target", "dwarf"}, {"addon", "block:10,armor:50,resist:50"}}}},
             target, w, h);
        frames(20, 100);
        HeadlessRunner runner(game(), w, h);
        auto script = parseScript("frames 1\nscreenshot " + dir + "/" + file + "\n");
        // Stops at the first command that fails and prints the runner's own message, so a picture
        // that could not be written is reported here and not as a wrong size.
        for (const auto& c : script.commands) ASSERT_TRUE(runner.run(c)) << runner.error();
        EXPECT_EQ(kvtest::pngSize(dir + "/" + file), (std::pair<int, int>{w, h}));
    }
}
