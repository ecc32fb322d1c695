// The arena and the slave market played through taps against the loopback stand-in: a team of
// three chosen in the picker, a fight won and collected with both ranks written, and a slave
// bought from another player's offer.
#include "StandInFixture.h"

#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "core/mainHire.h"
#include "online/arenaOnline.h"
#include "online/scrArena.h"
#include "online/scrSlaves.h"
#include "toolkit/scrWnd.h"
#include "town/scrBank.h"
#include "town/scrHeroPicker.h"
#include "battles/objUnit.h"
#include "battles/scrQuests.h"
#include "toolkit/scrTutorial.h"
#include "toolkit/ostrelMsgs.h"

#include <gtest/gtest.h>

using kv::json;
namespace js = kv::js;
namespace ar = kv::arena;

namespace {

class ArenaPlay : public kvtest::StandInFixture {
protected:
    static json hero(const std::string& uid, const std::string& nick, double hired, double lvl)
    {
        return json{{"uid", uid}, {"nick", nick}, {"lvl", lvl}, {"xp", 0}, {"hp", 9999}, {"hpmax", 100},
                    {"act", "rest"}, {"slots", json::array()}, {"hiredtime", hired}, {"addon", "dmg:5"}};
    }
    // A game at 1280 x 720 with three heroes; tutorial: the opening is done and the tutorial
    // stays on (its queue starts empty).
    void play(json extra = json::object(), bool tutorial = false)
    {
        json s = {{"version", "0.895"}, {"money", 500}, {"diamonds", 100}, {"castle_lvl", 2},
                  {"login_scores_id", "-PlayerA"}, {"nick", "Alpha"},
                  {"rooster", json::array({hero("warrior", "Cato", 1, 30), hero("paladin", "Dax", 2, 30),
                                           hero("archer", "Eve", 3, 30)})}};
        for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = it.value();
        if (tutorial) kvtest::finishOpening(s);
        writeSave(s);
        auto o = onlineOptions();
        o.width = 1280;
        o.height = 720;
        startGame(o);
        frames(40);
        if (!tutorial) tutorialOff();
        db = kv::firebase(game(), server.databaseUrl("arena"));
    }
    // The save's three heroes already chosen as the arena team (saved by their local ids).
    static json savedTeam()
    {
        return json{{"arena", {{"h1", 1}, {"h2", 2}, {"h3", 3}}}, {"roosterI", 4}};
    }
    void play(json extra, bool tutorial, bool withTeam)
    {
        const json team = savedTeam();
        if (withTeam)
            for (auto it = team.begin(); it != team.end(); ++it) extra[it.key()] = it.value();
        play(extra, tutorial);
        if (!withTeam) return;
        for (int i = 0; i < 3; ++i) game().login["rooster"][i]["id"] = i + 1;
    }
    // Another player's team on the stand-in: weak by default, sturdier for a fight that lasts.
    void otherPlayer(double hp = 5)
    {
        static json login;
        login = json::object();
        ar::Player p{&login, "-PlayerB"};
        static json team[3];
        const char* types[] = {"warrior", "archer", "paladin"};
        const char* nicks[] = {"Rook", "Brann", "Ysolde"};
        for (int i = 0; i < 3; ++i)
            team[i] = {{"uid", types[i]}, {"nick", nicks[i]}, {"lvl", 12}, {"hp", hp}, {"hpmax", hp}, {"dmg", 2},
                       {"dmg_type", 1}, {"reload", 1000}, {"act", "rest"}};
        json* ms[3] = {&team[0], &team[1], &team[2]};
        ASSERT_TRUE(ar::uploadTeam(*db, p, ms, "Beta", 1));
        ASSERT_TRUE(settle());
    }
    json node(const std::string& path) { return StandInFixture::node("arena", path); }
    std::shared_ptr<kv::DisplayObject> named(const std::shared_ptr<kv::Group>& g, const std::string& name)
    {
        for (size_t i = 0; i < g->numChildren(); ++i) {
            auto c = g->child(i);
            if (c->name == name) return c;
            if (auto sub = std::dynamic_pointer_cast<kv::Group>(c))
                if (auto f = named(sub, name)) return f;
        }
        return nullptr;
    }
    void tapObj(const std::shared_ptr<kv::DisplayObject>& obj, const std::string& what)
    {
        ASSERT_TRUE(obj) << what;
        ASSERT_TRUE(obj->visibleInTree()) << what;
        kv::Bounds b = obj->contentBounds();
        tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        frames(2);
    }
    void tapLink(const std::string& name)
    {
        auto it = game().links.find(name);
        ASSERT_NE(it, game().links.end()) << name;
        tapObj(it->second.lock(), name);
    }
    void tapFirstPickerRow()
    {
        auto rows = named(game().heroPicker->list()->group, "hero");
        tapObj(rows, "picker row");
    }
    // Screenshots at both screen shapes ("name_1280x720.png", "name_720x1280.png"), or at the
    // game's 1280 x 720 alone; the game is back at 1280 x 720 afterwards.
    void shoot(const std::string& name, bool bothShapes = true)
    {
        kvtest::TempDir tmp("kv-shots");
        const std::string dir = kvtest::shotDir(tmp).string();
        kv::HeadlessRunner runner(game(), 1280, 720);
        std::string text;
        for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}})
            if (bothShapes || w == 1280) text += "resize " + std::to_string(w) + " " + std::to_string(h) + "\nframes 2\nscreenshot " + dir + "/" +
                    name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png\n";
        if (bothShapes) text += "resize 1280 720\nframes 2\n";
        auto script = kv::parseScript(text);
        for (const auto& c : script.commands) ASSERT_TRUE(runner.run(c)) << runner.error();
        EXPECT_EQ(kvtest::pngSize(dir + "/" + name + "_1280x720.png"), (std::pair<int, int>{1280, 720}));
    }
    // Opens the arena with the saved team, draws the opponent and starts the fight.
    kv::ArenaFightRow* startFight()
    {
        kv::Game& g = game();
        g.arenamc->on();
        if (!waitFor([&] { return g.scrArena->enemyParty.has_value(); })) return nullptr;
        tapObj(named(g.arenamc->group(), "battle"), "battle");
        if (!waitFor([&] { return g.mainGroup.arenaBar != nullptr; })) return nullptr;
        return dynamic_cast<kv::ArenaFightRow*>(g.mainGroup.arenaBar.get());
    }
    kv::ScrTutorial& tutorials() { return dynamic_cast<kv::ScrTutorial&>(*game().tutorials); }
    // The queue's records as "name high skip".
    std::vector<std::string> queued()
    {
        std::vector<std::string> out;
        for (const auto& r : tutorials().queue().records())
            out.push_back(r.s.step + " " + r.s.high + " " + r.s.skip);
        return out;
    }
    std::shared_ptr<kv::Firebase> db;
};

} // namespace

TEST_F(ArenaPlay, TeamPickedFightWonCollectedAndRated)
{
    play();
    otherPlayer();
    kv::Game& g = game();
    g.arenamc->on();
    ASSERT_TRUE(waitFor([&] { return g.scrArena->enemyParty.has_value(); }));
    EXPECT_EQ(js::text(*g.scrArena->enemyParty, "uid"), "-PlayerB");
    EXPECT_EQ(g.login["enemyArenaUid"], "-PlayerB");
    // First build: a full stock of tickets and no countdown.
    EXPECT_EQ(g.getMat("tickets_arena"), 5);
    EXPECT_EQ(g.scrArena->battleLines(), "5/5");

    for (int slot = 1; slot <= 3; ++slot) {
        tapLink("my_team");
        tapLink("pickarenamember" + std::to_string(slot));
        ASSERT_TRUE(g.heropickermc->isVisible());
        // The members already chosen are not offered again.
        EXPECT_EQ(g.heroPicker->listedKeys().size(), size_t(4 - slot));
        tapFirstPickerRow();
    }
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(g.scrArena->member(i)) << i;
    ASSERT_TRUE(settle());
    // The team went up under the player's online id; the slots are remembered by local id.
    EXPECT_EQ(node("players/-PlayerA/nick"), "Alpha");
    EXPECT_TRUE(node("teams/-PlayerA/h3").is_object());
    EXPECT_EQ(g.login["arena"].size(), 3u);
    shoot("arena_window");

    tapObj(named(g.arenamc->group(), "battle"), "battle");
    ASSERT_TRUE(waitFor([&] { return g.mainGroup.arenaBar != nullptr; }));
    auto* row = dynamic_cast<kv::ArenaFightRow*>(g.mainGroup.arenaBar.get());
    ASSERT_TRUE(row);
    EXPECT_EQ(g.getMat("tickets_arena"), 4);
    for (auto& h : g.login["rooster"]) EXPECT_EQ(h["act"], "arena");
    const double diamonds = g.getMat("diamonds"), honor = g.getMat("honor");
    const double won = row->record()["diamonds"], honorWon = row->record()["honor"];
    EXPECT_GE(won, 1);
    EXPECT_LE(won, 3);

    for (int i = 0; i < 600 && js::text(row->record(), "state") != "end"; ++i) frames(1, 100);
    ASSERT_EQ(js::text(row->record(), "state"), "end");
    EXPECT_TRUE(row->record()["win"].get<bool>());
    shoot("arena_fight_won");
    // The win pays only on collection.
    EXPECT_EQ(g.getMat("diamonds"), diamonds);
    for (auto& h : g.login["rooster"]) EXPECT_EQ(h["act"], "done");
    ASSERT_TRUE(settle());
    EXPECT_EQ(node("ranks/-PlayerA"), (json{{"rank", 1025}, {"w", 1}}));
    EXPECT_EQ(node("ranks/-PlayerB"), (json{{"rank", 975}, {"l", 1}}));
    // A win drops the kept opponent.
    EXPECT_FALSE(g.login.contains("enemyArenaUid"));

    tapLink("arenaBar");
    EXPECT_FALSE(g.mainGroup.arenaBar);
    EXPECT_EQ(g.getMat("diamonds"), diamonds + won);
    EXPECT_EQ(g.getMat("honor"), honor + honorWon);
    for (auto& h : g.login["rooster"]) {
        EXPECT_EQ(h["act"], "rest");
        EXPECT_GT(js::num(h, "xp", 0), 0);
    }
}

TEST_F(ArenaPlay, FightRefusedForATrainingMemberAndTicketsRunOutToTheBank)
{
    play();
    otherPlayer();
    kv::Game& g = game();
    g.arenamc->on();
    ASSERT_TRUE(waitFor([&] { return g.scrArena->enemyParty.has_value(); }));
    for (int slot = 1; slot <= 3; ++slot) {
        tapLink("my_team");
        tapLink("pickarenamember" + std::to_string(slot));
        tapFirstPickerRow();
    }
    g.login["rooster"][1]["act"] = "sparring";
    tapObj(named(g.arenamc->group(), "battle"), "battle");
    ASSERT_TRUE(settle());
    frames(2);
    EXPECT_FALSE(g.mainGroup.arenaBar);
    EXPECT_EQ(g.getMat("tickets_arena"), 5);

    g.setMat("tickets_arena", 0);
    tapObj(named(g.arenamc->group(), "battle"), "battle");
    EXPECT_TRUE(g.scrBank->shown());
    EXPECT_EQ(g.scrBank->page(), "tickets_arena");
}

TEST_F(ArenaPlay, SlaveBoughtFromAnotherPlayersOffer)
{
    play();
    kv::Game& g = game();
    // Another player sells a level-3 slave.
    json seller = json::object();
    ar::Player p{&seller, "-PlayerB"};
    json slave = hero("highelf", "Sly", 9, 3);
    slave["slave"] = true;
    bool posted = false;
    ar::postOffer(*db, p, slave, [&](std::optional<std::string> sid, const json&) { posted = sid.has_value(); });
    ASSERT_TRUE(waitFor([&] { return posted; }));

    g.slavesmc->on();
    frames(2);
    // The first build grants a ticket per castle level.
    EXPECT_EQ(g.getMat("tickets_enslavement"), 2);
    EXPECT_EQ(g.login["enslavedLvl"], 2);
    tapLink("slaves_buy");
    ASSERT_TRUE(waitFor([&] { return g.heropickermc->isVisible(); }));
    ASSERT_EQ(g.heroPicker->listedKeys().size(), 1u);
    tapFirstPickerRow();
    ASSERT_TRUE(g.confirmationmc->isVisible());
    // The layout pass closes the confirmation on a resize: this one is taken at one shape only.
    shoot("slave_offer", false);
    const double diamonds = g.getMat("diamonds");
    const size_t heroes = g.login["rooster"].size();
    tapLink("confirm_pay");
    EXPECT_EQ(g.getMat("diamonds"), diamonds - 19);
    ASSERT_EQ(g.login["rooster"].size(), heroes + 1);
    const json& bought = g.login["rooster"].back();
    EXPECT_EQ(bought["nick"], "Sly");
    EXPECT_EQ(bought["act"], "rest");
    EXPECT_TRUE(bought["slave"].get<bool>());
    EXPECT_FALSE(bought.contains("sid"));
    EXPECT_FALSE(bought.contains("id"));
    EXPECT_GT(js::num(bought, "hpmax", 0), 0);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(node("slaves").is_null() || node("slaves").empty());
    json sales = node("sales");
    ASSERT_TRUE(sales.is_object());
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales.begin().value()["owner"], "-PlayerB");
    EXPECT_TRUE(g.slavesmc->isVisible());
    shoot("slave_market");
}

TEST_F(ArenaPlay, EnslavingSpendsATicketOnlyWhenConfirmed)
{
    play();
    kv::Game& g = game();
    g.slavesmc->on();
    frames(2);
    tapLink("slaves_enslave");
    ASSERT_TRUE(g.heropickermc->isVisible());
    tapFirstPickerRow();
    ASSERT_TRUE(g.scrSlaves->confirmation());
    shoot("enslavement");
    {
        // A turned screen draws the overlay again, centred on the new screen.
        kv::HeadlessRunner runner(game(), 1280, 720);
        for (const auto& c : kv::parseScript("resize 720 1280\nframes 2\n").commands) ASSERT_TRUE(runner.run(c));
        ASSERT_TRUE(g.scrSlaves->confirmation());
        EXPECT_DOUBLE_EQ(g.scrSlaves->confirmation()->x, 360);
        for (const auto& c : kv::parseScript("resize 1280 720\nframes 2\n").commands) ASSERT_TRUE(runner.run(c));
    }
    tapLink("enslavement_cancel");
    EXPECT_FALSE(g.scrSlaves->confirmation());
    EXPECT_EQ(g.getMat("tickets_enslavement"), 2);
    tapLink("slaves_enslave");
    tapFirstPickerRow();
    tapLink("enslavement_enslave");
    EXPECT_EQ(g.getMat("tickets_enslavement"), 1);
    int slaves = 0;
    for (auto& h : g.login["rooster"]) slaves += js::truthy(h, "slave");
    EXPECT_EQ(slaves, 1);
    // A prestige to a higher castle level grants the difference at the next build.
    g.login["castle_lvl"] = 4;
    g.scrSlaves->refresh();
    EXPECT_EQ(g.getMat("tickets_enslavement"), 3);
}

TEST_F(ArenaPlay, TeamHelpWalksThePlayerToEachEmptySlotAndIsQueuedOnce)
{
    play(json::object(), true);
    otherPlayer();
    kv::Game& g = game();
    g.arenamc->on();
    frames(2);
    const std::vector<std::string> empty = {"arenapick1_1  my_team", "arenapick1_2 my_team pickarenamember",
                                            "arenapick1_3 pickarenamember1 "};
    EXPECT_EQ(queued(), empty);
    // A rebuild while the steps wait queues nothing more.
    g.scrArena->refresh();
    EXPECT_EQ(queued(), empty);
    // The player follows the boxes: the first one, the card, the empty slot, a hero.
    tapObj(tutorials().box(), "box");
    EXPECT_EQ(tutorials().current()->step, "arenapick1_2");
    tapLink("my_team");
    EXPECT_EQ(tutorials().current()->step, "arenapick1_3");
    tapLink("pickarenamember1");
    ASSERT_TRUE(g.heropickermc->isVisible());
    tapFirstPickerRow();
    // With one member and then two, the help points at the card and at the next empty slot.
    struct Case {
        int slot;
        std::vector<std::string> steps;
    };
    for (const Case& c : {Case{2, {"arenapick2_1 my_team ", "arenapick2_2 pickarenamember2 "}},
                          Case{3, {"arenapick3_1 my_team ", "arenapick3_2 pickarenamember3 "}}}) {
        EXPECT_EQ(queued(), c.steps) << c.slot;
        tapLink("my_team");
        tapLink("pickarenamember" + std::to_string(c.slot));
        ASSERT_TRUE(g.heropickermc->isVisible()) << c.slot;
        tapFirstPickerRow();
    }
    // A full team needs no help; every step is marked done.
    EXPECT_TRUE(queued().empty());
    for (const char* step : {"arenapick1_3", "arenapick2_2", "arenapick3_2"})
        EXPECT_TRUE(js::truthy(g.login["unlocks"], std::string("tutorial_") + step)) << step;
}

TEST_F(ArenaPlay, HelpButtonsQueueTheirBoxesOnlyWhileNoOtherTutorialRuns)
{
    play(json::object(), true, true);
    kv::Game& g = game();
    struct Case {
        kv::Wnd* wnd;
        std::string title;
        size_t boxes;
    };
    for (const Case& c : {Case{g.arenamc, "arena", 5}, Case{g.slavesmc, "slaves", 4}}) {
        c.wnd->on();
        frames(2);
        ASSERT_TRUE(queued().empty()) << c.title;
        auto help = named(c.wnd->group(), "wndO");
        tapObj(help, c.title + " help");
        ASSERT_EQ(queued().size(), c.boxes) << c.title;
        for (size_t i = 0; i < c.boxes; ++i)
            EXPECT_EQ(queued()[i], c.title + "_" + std::to_string(i + 1) + "  ") << c.title;
        // Asked again while its boxes run: the toast, and the queue stays as it was.
        auto busyToasts = [&] {
            size_t n = 0;
            for (const auto& t : g.ostrelMsgs->toasts()) n += t.text == g.get_txt("other_tutorial_in_progress");
            return n;
        };
        const size_t before = busyToasts();
        tapObj(help, c.title + " help again");
        EXPECT_EQ(queued().size(), c.boxes) << c.title;
        EXPECT_EQ(busyToasts(), before + 1) << c.title;
        // Every box goes with a tap on it.
        for (size_t i = 0; i < c.boxes; ++i) tapObj(tutorials().box(), c.title + " box");
        EXPECT_TRUE(queued().empty()) << c.title;
        c.wnd->off();
    }
}

TEST_F(ArenaPlay, FightRowActorsPlayTheFightAndGoWithTheCollection)
{
    play(json::object(), false, true);
    otherPlayer(60);
    kv::Game& g = game();
    kv::ArenaFightRow* row = startFight();
    ASSERT_TRUE(row);
    frames(1);
    // Six actors, each side in its half, member 1 of each next to the middle, facing each other.
    const double s = g.layout.scale;
    ASSERT_EQ(row->figures().size(), 6u);
    int mine = 0, theirs = 0;
    std::set<int> mySides, theirSides;
    for (const auto& [i, f] : row->figures()) {
        ASSERT_TRUE(f.actor);
        ASSERT_TRUE(f.actor->unit_data) << "art for " << f.actor->_type;
        EXPECT_TRUE(f.view->visibleInTree());
        const bool player = f.actor->gid == kv::battle::player_gid;
        const int place = player ? ++mine : ++theirs;
        EXPECT_DOUBLE_EQ(f.view->x, (player ? -1 : 1) * place * 40 * s) << i;
        (player ? mySides : theirSides).insert(f.actor->_side);
    }
    EXPECT_EQ(mine, 3);
    EXPECT_EQ(mySides.size(), 1u);
    EXPECT_EQ(theirSides.size(), 1u);
    EXPECT_NE(*mySides.begin(), *theirSides.begin());
    // During the fight the actors play the engine's actions, the fallen play their death and the
    // blows rise as floating texts.
    std::set<std::string> acts;
    size_t floaters = 0;
    bool deathSeen = false;
    for (int n = 0; n < 900 && js::text(row->record(), "state") != "end"; ++n) {
        frames(1, 50);
        for (const auto& [i, f] : row->figures()) {
            if (f.actor->_act) acts.insert(*f.actor->_act);
            deathSeen = deathSeen || (f.actor->_act == "death");
        }
        floaters = std::max(floaters, row->floaters());
    }
    ASSERT_EQ(js::text(row->record(), "state"), "end");
    EXPECT_TRUE(acts.count("attack") || acts.count("cast") || acts.count("shoot")) << acts.size();
    EXPECT_TRUE(deathSeen);
    EXPECT_GT(floaters, 0u);
    // The units leave the row with the result; the row leaves the quests list at collection.
    EXPECT_TRUE(row->figures().empty());
    EXPECT_FALSE(named(row->view(), "animc"));
    auto view = row->view();
    EXPECT_EQ(view->parent(), g.scrQuests->list()->group);
    tapLink("arenaBar");
    EXPECT_FALSE(g.mainGroup.arenaBar);
    EXPECT_FALSE(view->parent());
    EXPECT_TRUE(g.links["arenaBar"].expired() || g.links["arenaBar"].lock()->isRemoved());
}

TEST_F(ArenaPlay, FightRowIsPlacedByTheQuestsListInBothOrders)
{
    // A town past its unlock tasks: no task row is made after the fight row.
    play({{"unlocks", {{"castle", true}, {"castle_site", true}, {"outland", true}, {"arena", true}}}}, false, true);
    otherPlayer(400);
    kv::Game& g = game();
    kv::ArenaFightRow* row = startFight();
    ASSERT_TRUE(row);
    frames(2);
    ASSERT_TRUE(g.questsmc->isVisible());
    const kv::Layout& L = g.layout;
    const double top = L.wndTitleY + L.wndTitleD + L.wndItemH / 2;
    auto shownQuestRows = [&] {
        std::vector<double> ys;
        for (const auto& c : g.scrQuests->list()->group->children())
            if (c != row->view() && c->isVisible) ys.push_back(c->y);
        return ys;
    };
    ASSERT_FALSE(shownQuestRows().empty());
    // Newest first (the default): the fight row stands on top, every quest row below it.
    EXPECT_DOUBLE_EQ(row->view()->y, top);
    for (double y : shownQuestRows()) EXPECT_GT(y, row->view()->y);
    shoot("arena_fight");
    // The toggle: the quests come first and the fight row last.
    tapObj(named(g.questsmc->group(), "wndO"), "order toggle");
    EXPECT_FALSE(js::truthy(g.login, "settings_quest_order"));
    for (double y : shownQuestRows()) EXPECT_LT(y, row->view()->y);
    EXPECT_DOUBLE_EQ(row->view()->y, top + L.wndItemH * static_cast<double>(shownQuestRows().size()));
}
