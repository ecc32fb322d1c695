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
    void play(json extra = json::object())
    {
        json s = {{"version", "0.895"}, {"money", 500}, {"diamonds", 100}, {"castle_lvl", 2},
                  {"login_scores_id", "-PlayerA"}, {"nick", "Alpha"},
                  {"rooster", json::array({hero("warrior", "Cato", 1, 30), hero("paladin", "Dax", 2, 30),
                                           hero("archer", "Eve", 3, 30)})}};
        for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = it.value();
        writeSave(s);
        auto o = onlineOptions();
        o.width = 1280;
        o.height = 720;
        startGame(o);
        frames(40);
        tutorialOff();
        db = kv::firebase(game(), server.databaseUrl("arena"));
    }
    // Another player's weak team on the stand-in.
    void otherPlayer()
    {
        static json login;
        login = json::object();
        ar::Player p{&login, "-PlayerB"};
        json m = {{"uid", "warrior"}, {"nick", "Rook"}, {"lvl", 1}, {"hp", 5}, {"hpmax", 5}, {"dmg", 1},
                  {"dmg_type", 1}, {"reload", 1000}, {"act", "rest"}};
        static json team[3];
        for (auto& t : team) t = m;
        json* ms[3] = {&team[0], &team[1], &team[2]};
        ASSERT_TRUE(ar::uploadTeam(*db, p, ms, "Beta", 1));
        ASSERT_TRUE(settle());
    }
    json node(const std::string& path)
    {
        json j = server.snapshot("arena");
        for (size_t a = 0, b; a <= path.size(); a = b + 1) {
            b = path.find('/', a);
            if (b == std::string::npos) b = path.size();
            std::string k = path.substr(a, b - a);
            if (!j.is_object() || !j.contains(k)) return nullptr;
            j = j[k];
        }
        return j;
    }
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
    void shoot(const std::string& file)
    {
        kvtest::TempDir tmp("kv-shots");
        const std::string dir = kvtest::shotDir(tmp).string();
        kv::HeadlessRunner runner(game(), 1280, 720);
        auto script = kv::parseScript("frames 1\nscreenshot " + dir + "/" + file + "\n");
        for (const auto& c : script.commands) ASSERT_TRUE(runner.run(c)) << runner.error();
        EXPECT_EQ(kvtest::pngSize(dir + "/" + file), (std::pair<int, int>{1280, 720}));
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
    shoot("arena_window.png");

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
    shoot("arena_fight_won.png");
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
    shoot("slave_offer.png");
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
    shoot("slave_market.png");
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
    shoot("enslavement.png");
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
