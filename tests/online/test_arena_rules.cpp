// The arena's and the slave market's records and computations, without windows or network.
#include "online/arenaRules.h"

#include <gtest/gtest.h>

using kv::json;
namespace ar = kv::arena;

namespace {

json hero()
{
    return json{{"uid", "knight"}, {"nick", "Aldo"}, {"lvl", 4}, {"hp", 80}, {"hpmax", 120}, {"dmg", 12},
                {"dmg_type", 1}, {"armor", 5}, {"reload", 900}, {"act", "rest"}, {"xp", 33}, {"id", 7},
                {"quest", 2}, {"questId", 3}, {"qposition", 1}, {"zone", 1}, {"party", 1}, {"mined", 4},
                {"partyI", 1}, {"partyL", 2}, {"sparring", 3}, {"shooting", 0}, {"sparringtime", 5},
                {"miningdate", 1}, {"castingready", true}, {"slots", json::array({{{"id", "sword"}, {"lvl", 2}}})}};
}

const ar::KnownUnit known = [](const std::string& u) { return u == "knight" || u == "archer"; };

} // namespace

TEST(ArenaRecords, PublicCopyDropsPrivateFieldsOfACopy)
{
    json live = hero();
    json copy = ar::publicHeroCopy(live);
    for (const char* f : {"act", "xp", "id", "quest", "questId", "qposition", "zone", "party", "mined",
                          "sparringtime", "miningdate", "castingready"})
        EXPECT_FALSE(copy.contains(f)) << f;
    for (const char* f : {"partyI", "partyL", "uid", "nick", "lvl", "hp", "slots", "sparring", "shooting"})
        EXPECT_TRUE(copy.contains(f)) << f;
    EXPECT_EQ(live, hero());  // the live record is untouched
}

TEST(ArenaRecords, CardEntriesCarryOnlyTrainingAboveZeroAndHairWhenPresent)
{
    json h = hero();
    EXPECT_EQ(ar::cardEntry(h), (json{{"uid", "knight"}, {"lvl", 4}, {"sparring", 3}}));
    h["hair"] = json::array({3, 4});
    h["sparring"] = 0;
    EXPECT_EQ(ar::cardEntry(h), (json{{"uid", "knight"}, {"hair", json::array({3, 4})}, {"lvl", 4}}));
    json a = hero(), b = hero(), c = hero();
    ar::TeamView t;
    t.h[0] = &a, t.h[1] = &b, t.h[2] = &c;
    t.nick = "Me";
    t.clvl = 3;
    json card = ar::arenaCard(t), team = ar::arenaTeamRecord(t);
    EXPECT_EQ(card["nick"], "Me");
    EXPECT_EQ(card["clvl"], 3);
    EXPECT_FALSE(card.contains("timestamp"));
    EXPECT_EQ(team["h2"], ar::publicHeroCopy(b));
}

TEST(ArenaRecords, OfferDropsZerosAndTakesAFreshId)
{
    json login = {{"roosterI", 12}};
    json h = hero();
    h["hp"] = 0;
    h["slave"] = true;
    json o = ar::slaveOffer(h, std::string("OWNER1"), ar::nextHeroId(login));
    EXPECT_FALSE(o.contains("hp"));
    EXPECT_FALSE(o.contains("shooting"));
    EXPECT_EQ(o["id"], 12);
    EXPECT_EQ(login["roosterI"], 13);
    EXPECT_EQ(o["owner"], "OWNER1");
    EXPECT_EQ(o["slave"], true);
    EXPECT_FALSE(ar::slaveOffer(h, std::nullopt, 1).contains("owner"));
    json fresh = json::object();
    EXPECT_EQ(ar::nextHeroId(fresh), 1);
    EXPECT_EQ(ar::nextHeroId(fresh), 2);
}

TEST(ArenaRecords, QueryAnswersBecomeListsWithTheirKeys)
{
    json answer = {{"b", {{"lvl", 1}}}, {"a", {{"lvl", 2}}}, {"../x", {{"lvl", 3}}}, {"c", 5}};
    auto list = ar::decodeKeyed(answer, "sid");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["sid"], "a");
    EXPECT_EQ(list[1]["sid"], "b");
    EXPECT_TRUE(ar::decodeKeyed(std::nullopt, "sid").empty());
    EXPECT_TRUE(ar::decodeKeyed(json::array({1}), "sid").empty());
}

TEST(ArenaTickets, RefillByPeriodsUpToTheCap)
{
    struct Case {
        double tickets;
        std::optional<double> age;  // of the clock; nothing = first build ever
        double tickets2;
        std::optional<std::string> countdown;
    } cases[] = {
        {0, std::nullopt, 5, std::nullopt},
        {3, 4000, 5, std::nullopt},
        {3, 2000, 4, "26:40"},
        {3, 1800, 3, "00:00"},
        {3, 1801, 4, "29:59"},
        {5, 9000, 5, std::nullopt},
    };
    const double now = 100000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tickets2);
        auto r = ar::refillTickets(c.tickets, c.age ? std::optional<double>(now - *c.age) : std::nullopt, now);
        EXPECT_EQ(r.tickets, c.tickets2);
        EXPECT_EQ(r.left.has_value(), c.countdown.has_value());
        if (c.countdown) EXPECT_EQ(ar::countdownText(*r.left), *c.countdown);
        if (!r.left) EXPECT_EQ(r.timer, now);
    }
}

TEST(ArenaOpponent, DrawDropsOwnAndSkippedCards)
{
    auto cards = [](std::vector<std::string> ids) {
        std::vector<json> v;
        for (auto& i : ids) v.push_back(json{{"uid", i}});
        return v;
    };
    auto noShuffle = [](std::vector<json>&) {};
    EXPECT_FALSE(ar::drawOpponent(cards({"me"}), "me", "", noShuffle));
    EXPECT_EQ((*ar::drawOpponent(cards({"me", "x", "y"}), "me", "x", noShuffle))["uid"], "y");
    EXPECT_FALSE(ar::drawOpponent(cards({"me", "x"}), "me", "x", noShuffle));
    int shuffles = 0;
    auto rev = [&](std::vector<json>& v) { ++shuffles; std::reverse(v.begin(), v.end()); };
    EXPECT_EQ((*ar::drawOpponent(cards({"a", "b", "c"}), "me", "", rev))["uid"], "a");
    EXPECT_EQ(shuffles, 2);
}

TEST(ArenaRating, WinsAndLossesMoveRanksByTheLeaguesK)
{
    ar::Rank fresh = ar::readRank(std::nullopt);
    EXPECT_EQ(fresh.rank, 1000);
    EXPECT_EQ(fresh.league, 1);
    auto win = ar::rateSide(fresh, fresh, true), loss = ar::rateSide(fresh, fresh, false);
    EXPECT_EQ(win.rank, 1025);
    EXPECT_EQ(win.w, 1);
    EXPECT_FALSE(win.l);
    EXPECT_EQ(loss.rank, 975);
    EXPECT_EQ(loss.l, 1);
    // A win never lowers a rank, a loss never raises one, however far apart.
    ar::Rank high{3000, 6, 4, 2}, low{100, 1, 0, 9};
    EXPECT_GE(ar::rateSide(high, low, true).rank, 3000);
    EXPECT_LE(ar::rateSide(low, high, false).rank, 100);
    EXPECT_EQ(ar::rateSide(high, low, true).w, 5);
    EXPECT_EQ(ar::rateSide(low, high, false).l, 10);
    const int k[] = {25, 19, 14, 10, 7, 5};
    for (int lg = 1; lg <= 6; ++lg) EXPECT_EQ(ar::kFactor(lg), k[lg - 1]);
}

TEST(ArenaRating, HostileRankRecordsReadAsWholeClampedNumbers)
{
    struct Case {
        json rec;
        int64_t rank;
        int league;
        int64_t w, l;
    } cases[] = {
        {{{"rank", 1e300}, {"league", 99}, {"w", -3}, {"l", 2.5}}, 1000, 6, 0, 0},
        {{{"rank", "1200"}, {"league", -4}, {"w", 3}, {"l", 4}}, 1000, 1, 3, 4},
        {{{"rank", 1200}, {"league", 3}}, 1200, 3, 0, 0},
    };
    for (const auto& c : cases) {
        ar::Rank r = ar::readRank(c.rec);
        EXPECT_EQ(r.rank, c.rank) << c.rec;
        EXPECT_EQ(r.league, c.league) << c.rec;
        EXPECT_EQ(r.w, c.w) << c.rec;
        EXPECT_EQ(r.l, c.l) << c.rec;
    }
}

TEST(ArenaHostile, RecordsFromOtherPlayersAreCheckedOrRefused)
{
    auto base = [] {
        json h = ar::publicHeroCopy(hero());
        return h;
    };
    std::string longName(100000, 'x');
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        bool usable;
        std::function<void(const json&)> expect;
    } cases[] = {
        {"unknown unit", [](json& h) { h["uid"] = "dragon"; }, false, {}},
        {"path id", [](json& h) { h["uid"] = "../knight"; }, false, {}},
        {"wrong type", [](json& h) { h["uid"] = 5; }, false, {}},
        {"huge numbers", [](json& h) { h["dmg"] = 1e308; h["lvl"] = 1e12; }, true,
         [](const json& h) { EXPECT_LE(h["dmg"].get<double>(), 1e7); EXPECT_EQ(h["lvl"], 1); }},
        {"long name", [&](json& h) { h["nick"] = longName; }, true,
         [](const json& h) { EXPECT_LE(h["nick"].get<std::string>().size(), 24u); }},
        {"armour -500", [](json& h) { h["armor"] = -500; h["resist"] = -500; h["dodge"] = -500; }, true,
         [](const json& h) { EXPECT_GT(h["armor"].get<double>(), -100); EXPECT_GT(h["resist"].get<double>(), -100);
                             EXPECT_GT(h["dodge"].get<double>(), -100); }},
        {"reload below 0", [](json& h) { h["reload"] = -50; }, true,
         [](const json& h) { EXPECT_GE(h["reload"].get<double>(), 0); }},
        {"reload 0", [](json& h) { h["reload"] = 0; }, true, [](const json& h) { EXPECT_EQ(h["reload"], 0); }},
        {"crit over 100", [](json& h) { h["dmg_crit_c"] = 400; h["dmg_type"] = 9; }, true,
         [](const json& h) { EXPECT_LE(h["dmg_crit_c"].get<double>(), 100); EXPECT_EQ(h["dmg_type"], 1); }},
        {"unknown spell", [](json& h) { h["spells"] = json::array({"heal", "rm -rf"}); }, true,
         [](const json& h) { EXPECT_EQ(h["spells"], json::array({"heal"})); }},
        {"bad items", [](json& h) { h["slots"] = json::array({5, {{"id", "../a"}}, {{"id", "axe"}, {"q", "x"}}}); }, true,
         [](const json& h) { ASSERT_EQ(h["slots"].size(), 1u); EXPECT_EQ(h["slots"][0]["id"], "axe"); }},
        {"nested junk", [](json& h) { h["extra"] = json{{"a", 1}}; }, true,
         [](const json& h) { EXPECT_FALSE(h.contains("extra")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json h = base();
        c.spoil(h);
        auto got = ar::checkHero(h, known);
        ASSERT_EQ(got.has_value(), c.usable);
        if (got && c.expect) c.expect(*got);
        // A team with that member, and a team missing one.
        json team = {{"h1", h}, {"h2", base()}, {"h3", base()}, {"nick", longName}};
        auto t = ar::checkTeam(team, known);
        EXPECT_EQ(t.has_value(), c.usable);
        team.erase("h3");
        EXPECT_FALSE(ar::checkTeam(team, known));
    }
}

TEST(SlaveMarket, OffersPricesAndBoughtHeroes)
{
    EXPECT_EQ(ar::offerPrice(1), 11);
    EXPECT_EQ(ar::offerPrice(7), 59);
    EXPECT_EQ(ar::offerPrice(10), 110);
    json raw = ar::slaveOffer(hero(), std::string("SELLER"), 4);
    raw["sid"] = "-Offer1";
    raw["lvl"] = 7;
    raw["hp"] = 0;
    raw.erase("hp");
    raw["backdoor"] = "x";
    auto o = ar::checkOffer(raw, known);
    ASSERT_TRUE(o);
    EXPECT_EQ((*o)["hp"], 0);
    json bought = ar::boughtHero(*o);
    EXPECT_EQ(bought["act"], "rest");
    EXPECT_EQ(bought["slave"], true);
    EXPECT_EQ(bought["owner"], "SELLER");
    for (const char* f : {"sid", "id", "backdoor"}) EXPECT_FALSE(bought.contains(f)) << f;
    for (json bad : {json{{"lvl", 1e9}}, json{{"lvl", "7"}}, json{{"sid", "../.."}}, json{{"sid", ""}}}) {
        json r = raw;
        r.update(bad);
        EXPECT_FALSE(ar::checkOffer(r, known)) << bad;
    }
}

TEST(SlaveMarket, EnslavementTicketsFollowTheCastleLevel)
{
    json login = {{"castle_lvl", 3}};
    EXPECT_EQ(ar::grantEnslavement(login), 3);
    EXPECT_EQ(login["enslavedLvl"], 3);
    EXPECT_EQ(ar::grantEnslavement(login), 0);
    login["castle_lvl"] = 4;
    EXPECT_EQ(ar::grantEnslavement(login), 1);
    EXPECT_EQ(login["enslavedLvl"], 4);
}

TEST(ArenaFight, StartNeedsRestedMembersAndHealsTheOpponent)
{
    json a = hero(), b = hero(), c = hero();
    const json* team[3] = {&a, &b, &c};
    EXPECT_TRUE(ar::teamRested(team));
    b["act"] = "sparring";
    EXPECT_FALSE(ar::teamRested(team));
    team[2] = nullptr;
    EXPECT_FALSE(ar::teamRested(team));
    json enemy = {{"h1", {{"hp", 3}, {"hpmax", 90}}}, {"h2", {{"hp", 0}, {"hpmax", 40}}}, {"h3", {{"hpmax", 7}}}};
    std::vector<int64_t> draws = {3, 9};
    size_t i = 0;
    json r = ar::arenaBattleRecord(json{{"nick", "Me"}}, enemy, [&](int64_t, int64_t) { return draws[i++]; });
    EXPECT_EQ(r["enemy"]["h1"]["hp"], 90);
    EXPECT_EQ(r["enemy"]["h2"]["hp"], 40);
    EXPECT_EQ(r["enemy"]["h3"]["hp"], 7);
    EXPECT_EQ(r["state"], "loading");
    EXPECT_EQ(r["p"], 100);
    EXPECT_EQ(r["diamonds"], 3);
    EXPECT_EQ(r["honor"], 3);  // a draw out of range is held to 1..3
}

TEST(ArenaFight, ExperienceRaisedByTheHeroesBonus)
{
    struct Case {
        double xp, bonus, gain;
    } cases[] = {{1, 25, 1.3}, {1, 0, 1}, {0, 25, 0}, {1, 33, 1.4}, {1, -500, 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ar::arenaXpGain(c.xp, c.bonus), c.gain) << c.xp << " " << c.bonus;
}
