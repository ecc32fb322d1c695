// The guild leaderboard's rules and traffic against the stand-in's guild-scores database.
#include "StandInFixture.h"

#include "online/guildScores.h"
#include "online/Untrusted.h"

#include <gtest/gtest.h>

#include <set>

using kv::GuildScores;
using kvserver::json;

namespace {

// Fixture for the guild leaderboard. SetUp only ties the server's clock to serverNow and starts no
// game, so a test can seed players first and then call play(). After that guild().refresh()
// followed by settle() makes one full exchange, whose traffic is read with requestsTo() and whose
// list is read with members().
class GuildTest : public kvtest::StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        server.setClock([this] { return serverNow; });
    }
    GuildScores& guild() { return *game().guildScores; }
    // A started game whose timer refresh waits, with two heroes.
    void play()
    {
        startGame(onlineOptions());
        settle();
        // Two heroes are the least with which the timer refreshes at all.
        game().login["rooster"] = json::array({{{"uid", "warrior"}, {"lvl", 3}}, {{"uid", "elf"}, {"lvl", 2}}});
        // A next refresh so far ahead that the timer never gets there. Without it a refresh of its
        // own could slip between a test's calls and upset the request counts.
        game().login["stats_seconds"] = 1e12;
        server.clearRequests();
    }
    std::vector<kvserver::LoggedRequest> requestsTo(const std::string& prefix)
    {
        std::vector<kvserver::LoggedRequest> out;
        // Keeps the requests whose path starts with the prefix, in the order of the log.
        // "/guild.db/scores.json" therefore finds the list but not the single records under
        // "/guild.db/scores/".
        for (auto& r : server.requests())
            if (r.path.rfind(prefix, 0) == 0) out.push_back(r);
        return out;
    }
    // Players in the database: "pNN" with the given scores.
    void seedPlayers(const std::vector<double>& scores, const std::string& nick = "Someone")
    {
        json s = json::object();
        for (size_t i = 0; i < scores.size(); ++i) {
            // Two digits for numbers below 100, so that text order and number order of the keys
            // agree: p09 comes before p10.
            std::string key = (i < 10 ? "p0" : "p") + std::to_string(i);
            s[key] = {{"nick", nick}, {"scores", scores[i]}, {"timestamp", 1000 + i}};
        }
        server.seed("guild", {{"scores", s}});
    }
    int64_t serverNow = 1700000000900;
};

} // namespace

TEST_F(GuildTest, ScoreFormula)
{
    // The castle level multiplies the rest, which comes to 1260 here: level 2 gives 2520 and level
    // 3 gives 3780. Level 0 counts as 1, or a player without a castle would score nothing.
    struct Case {
        double castle, want;
    } cases[] = {{2, 2520}, {1, 1260}, {3, 3780}, {0, 1260}};
    for (const auto& c : cases) {
        json r = {{"gold", 1000}, {"power", 4}, {"mentor", 3}, {"kills", 10}, {"crafted", 5}, {"looted", 200},
                  {"castle_lvl", c.castle}};
        EXPECT_EQ(GuildScores::score(r), c.want) << c.castle;
    }
}

TEST_F(GuildTest, ScoreRecordFromTheSave)
{
    play();
    json& l = game().login;
    // Money in hand differs from the total earned on purpose: the record's gold must be the 1000
    // earned, not these 50.
    l["money"] = 50;
    l["moneyTotal"] = 1000;
    // Two heroes of level 3 give power 4, two levels above the first for each. Mentor is 3 from
    // sparring, shooting and casting; the 9 in mining must not count.
    l["rooster"] = json::array({{{"lvl", 3}, {"sparring", 1}, {"shooting", 1}, {"mining", 9}},
                                {{"lvl", 3}, {"casting", 1}}});
    l["kills"] = {{"orc", 6}, {"wolf", 4}};
    l["crafted"] = 5;
    l["mats"] = 200;
    l["castle_lvl"] = 2;
    // The control character has to vanish from the name while the space after it stays.
    l["nick"] = "Lady\x01 Ann";
    l["avatar"] = "../../etc/passwd";
    json r = guild().scoreRecord(std::nullopt);
    EXPECT_EQ(r["rank"], "?");
    EXPECT_EQ(r["gold"], 1000);
    EXPECT_EQ(r["heroes"], 2);
    EXPECT_EQ(r["power"], 4);
    EXPECT_EQ(r["mentor"], 3);
    EXPECT_EQ(r["kills"], 10);
    // The same figures as in the formula test, 1260 times castle level 2, now gathered from the
    // save.
    EXPECT_EQ(r["scores"], 2520);
    EXPECT_EQ(r["nick"], "Lady Ann");
    EXPECT_EQ(r["avatar"], GuildScores::emptyAvatar);
    EXPECT_EQ(r["version"], "0.895");
    // Making the record also repairs the save: a missing "kills" comes back as an object, so later
    // code can add to it.
    l.erase("kills");
    guild().scoreRecord(3);
    EXPECT_TRUE(l["kills"].is_object());
}

TEST_F(GuildTest, FirstUploadGivesTheOnlineIdThenPutsAndStatistics)
{
    play();
    guild().refresh();
    guild().refresh();  // before the first answer: no second POST
    ASSERT_TRUE(settle());
    auto posts = requestsTo("/guild.db/scores.json");
    int postCount = 0;
    // The path also receives the reading of the list, so only the POSTs are counted.
    for (auto& r : posts) postCount += r.method == "POST";
    EXPECT_EQ(postCount, 1);
    // Statistics are filed under the online id, which is not known before the first answer, so the
    // first refresh sends none.
    EXPECT_TRUE(requestsTo("/guild.db/stats").empty());
    ASSERT_TRUE(game().login.contains("login_scores_id"));
    std::string id = game().login["login_scores_id"];
    // The starting time comes from the server's clock and is kept in the save, from where later
    // uploads can repeat it.
    EXPECT_EQ(game().login["timestart"], 1700000000900);
    json stored = server.snapshot("guild")["scores"][id];
    EXPECT_EQ(stored["timestart"], 1700000000900);
    EXPECT_EQ(stored["timestamp"], 1700000000900);

    // One minute later on the server, to tell the two times apart: the start stays at ...000900
    // while the timestamp moves to ...060900. A PUT replaces the whole record, so the start would
    // be lost if it were not written again.
    serverNow += 60000;
    server.clearRequests();
    guild().refresh();
    ASSERT_TRUE(settle());
    auto puts = requestsTo("/guild.db/scores/" + id + ".json");
    // The full path with ".json" leaves out requests to fields below the record, so just the
    // record's own PUT is counted.
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].method, "PUT");
    stored = server.snapshot("guild")["scores"][id];
    EXPECT_EQ(stored["timestart"], 1700000000900);  // kept through the PUT
    EXPECT_EQ(stored["timestamp"], 1700000060900);
    EXPECT_TRUE(server.snapshot("guild")["stats"][id].is_object());
    EXPECT_TRUE(consoleHas("stats submited!"));
    // Still one record: the second refresh wrote over the first one's entry instead of adding
    // another.
    EXPECT_EQ(server.snapshot("guild")["scores"].size(), 1u);
}

TEST_F(GuildTest, BadFirstAnswersLeaveNoId)
{
    play();
    // Bad ids and a failed status must both be turned down; the 503 row shows that a well-formed
    // name does not help when the request failed. The faults are limited to POST, so reading the
    // list goes on as usual.
    struct Case {
        kvserver::Fault fault;
    } cases[] = {
        {{kvserver::Fault::Kind::Status, 0, 200, R"({"name":"../x"})", 1, "POST"}},
        {{kvserver::Fault::Kind::Status, 0, 200, R"(["name"])", 1, "POST"}},
        {{kvserver::Fault::Kind::Status, 0, 503, R"({"name":"goodId"})", 1, "POST"}},
    };
    for (const auto& c : cases) {
        server.addFault("/guild.db/scores", c.fault);
        // Each round is a new first upload. This works only because a failed one clears the way
        // for another attempt.
        guild().refresh();
        ASSERT_TRUE(settle());
        EXPECT_FALSE(game().login.contains("login_scores_id")) << c.fault.body;
        server.clearFaults();
    }
    // The "/" at the end limits the fault to what lies below the list. The POST therefore succeeds
    // and gives an id, and only the PUTs that follow are answered with a text.
    server.addFault("/guild.db/scores/", {kvserver::Fault::Kind::Status, 0, 200, R"("soon")", -1, "PUT"});
    guild().refresh();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(game().login.contains("login_scores_id"));
    EXPECT_FALSE(game().login.contains("timestart"));  // a text is no time
}

TEST_F(GuildTest, TimerRefreshesOneToTenMinutesApart)
{
    play();
    game().login["rooster"] = json::array({{{"lvl", 1}}});
    // Removes the far-off time set by play(), so that its absence after turn() shows that no
    // refresh was planned.
    game().login.erase("stats_seconds");
    guild().turn();
    EXPECT_FALSE(game().login.contains("stats_seconds"));  // one hero: never by the timer
    game().login["rooster"].push_back({{"lvl", 1}});
    std::vector<double> gaps;
    for (int i = 0; i < 12; ++i) {
        guild().turn();
        double next = kv::js::num(game().login, "stats_seconds");
        gaps.push_back((next - game().getSeconds()) / 60);
        // Steps one second past the planned time, in milliseconds: a gap of one minute gives (60 +
        // 1) * 1000 = 61000. The next turn() then finds the refresh due.
        clock().advance((next - game().getSeconds() + 1) * 1000);
    }
    // The wait grows by one minute with each refresh and stays at ten from then on.
    EXPECT_EQ(gaps, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10}));
    EXPECT_EQ(guild().statsTimeout(), 10);
}

TEST_F(GuildTest, MemberListSortsPagesAndNumbers)
{
    std::vector<double> scores;
    for (int i = 0; i < 30; ++i) scores.push_back(1000 - i * 10);  // 1000 ... 710
    seedPlayers(scores);
    play();
    guild().refresh();
    ASSERT_TRUE(settle());
    ASSERT_EQ(guild().members().size(), 20u);  // the top 20; our own record scores lower
    for (size_t i = 1; i < guild().members().size(); ++i) {
        EXPECT_GE(guild().members()[i - 1].scores, guild().members()[i].scores);
        EXPECT_EQ(guild().members()[i].rank, static_cast<int>(i) + 1);
    }
    // The next page asks for scores up to the lowest one listed, here 810, with that score
    // included. It brings 810 down to 710 and our own record, 12 in all, of which one is known: 20
    // + 12 - 1 = 31.
    ASSERT_TRUE(guild().nextPage());
    EXPECT_FALSE(guild().nextPage());  // one page at a time
    ASSERT_TRUE(settle());
    auto log = requestsTo("/guild.db/scores.json");
    EXPECT_NE(log.back().query.find("&endAt="), std::string::npos);
    // The page boundary record came twice and is listed once: 30 players and our own.
    EXPECT_EQ(guild().members().size(), 31u);
    // This page starts at our own record, the lowest of all, and finds nothing below it, so the
    // list stays at 31.
    ASSERT_TRUE(guild().nextPage());
    ASSERT_TRUE(settle());
    EXPECT_EQ(guild().members().size(), 31u);
    EXPECT_FALSE(guild().nextPage());  // the cursor did not move: paging has ended
    EXPECT_TRUE(guild().ownRank().has_value());
}

TEST_F(GuildTest, ManySameLowestScoresStopPaging)
{
    // More equal scores than the 20 of one page. The next page then starts at 500 again and ends
    // at 500 again, and without a stop the same page would be asked for endlessly.
    seedPlayers(std::vector<double>(25, 500));
    play();
    game().login["stats_seconds"] = 1e12;
    guild().refresh();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(guild().nextPage());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(guild().nextPage());
    EXPECT_EQ(GuildScores::plainNumber(500), "500");
    // Fifteen digits must be written out in full, where a default number format would switch to an
    // exponent.
    EXPECT_EQ(GuildScores::plainNumber(123456789012345), "123456789012345");
    EXPECT_EQ(GuildScores::plainNumber(2.5), "2.5");
}

TEST_F(GuildTest, ViewsRanksAndHostileRecords)
{
    // The scores of a5, a6 and a8 are a text, missing and absurdly large, and each costs the
    // record its place. A bad name or avatar does not: a4 stays in the list with the name cut and
    // the empty avatar.
    json s = {
        {"a1", {{"nick", "Member"}, {"scores", 900}, {"timestamp", 1}}},
        {"a2", {{"nick", "Twin"}, {"scores", 800}, {"timestamp", 2}}},
        {"a3", {{"nick", "Twin"}, {"scores", 800}, {"timestamp", 3}}},
        {"a4", {{"nick", std::string(100000, 'x')}, {"scores", 700}, {"avatar", "http://evil/x.png"}}},
        {"a5", {{"nick", "text score"}, {"scores", "9999"}}},
        {"a6", {{"nick", "no score"}}},
        {"a7", {{"nick", "ok"}, {"scores", 600}, {"avatar", "image/arts/item_12.png"}}},
        {"a8", {{"nick", "huge"}, {"scores", 1e300}}},
    };
    server.seed("guild", {{"scores", s}});
    play();
    json& l = game().login;
    l["nick"] = "Twin";
    // Our own record scores 800 to share the twins' place: 800 gold and nothing else.
    l["moneyTotal"] = 800;
    for (const char* k : {"mats", "crafted", "castle_lvl"}) l[k] = 0;
    l["kills"] = json::object();
    l["rooster"] = json::array({{{"lvl", 1}}, {{"lvl", 1}}});
    guild().refresh();
    ASSERT_TRUE(settle());
    guild().refresh();  // now our record is stored before the list is read
    ASSERT_TRUE(settle());
    std::vector<std::string> nicks;
    // Cut to ten characters so that the very long name does not flood the message of a failing
    // check.
    for (const auto& m : guild().members()) nicks.push_back(m.nick.substr(0, 10));
    // a5, a6 and a8 are left out; our own record is in.
    ASSERT_EQ(guild().members().size(), 6u) << ::testing::PrintToString(nicks);
    auto all = guild().shown(false);
    auto signedOnly = guild().shown(true);
    EXPECT_EQ(all.size(), 6u);
    // The order is 900, three times 800, 700, 600. Leaving out the unsigned "Member" takes away
    // the first entry, but the others keep the places they had in the full list.
    EXPECT_EQ(signedOnly.size(), 5u);
    EXPECT_EQ(signedOnly[0]->rank, 2);  // the hidden "Member" still took place 1
    // Three entries named "Twin" score 800 (two others and our own): the last one's place wins.
    EXPECT_EQ(guild().ownRank(), 4);
    for (const auto& m : guild().members()) {
        EXPECT_LE(m.nick.size(), kv::untrusted::maxNameChars);
        if (m.id == "a4") {
            EXPECT_EQ(m.avatar, GuildScores::emptyAvatar);
        }
        if (m.id == "a7") {
            EXPECT_EQ(m.avatar, "image/arts/item_12.png");
        }
    }
}

TEST_F(GuildTest, TwoPlayersOnOneServerSeeEachOther)
{
    // Another player's game on its own device.
    kvtest::TempDir otherDocs;
    auto o = onlineOptions();
    o.documentsDir = otherDocs.path();
    // Swallows the other game's lines so that they do not mix with those of the game under test.
    o.console = [](const std::string&) {};
    auto other = std::make_unique<kv::Game>(o);
    other->start();
    other->login["nick"] = "Bob";
    other->login["rooster"] = json::array({{{"lvl", 5}}, {{"lvl", 5}}});
    other->guildScores->refresh();
    // The fixture's helpers drive only its own game, so this one is run by hand. Real time is used
    // for the limit, and both conditions count: the id alone could be there while later writes are
    // still on their way.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(other->login.contains("login_scores_id") && other->http().inFlight() == 0) &&
           std::chrono::steady_clock::now() < until) {
        other->frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(other->login.contains("login_scores_id"));

    play();
    game().login["nick"] = "Ann";
    guild().refresh();
    ASSERT_TRUE(settle());
    // The first refresh may read the list before our own record is in it. The second one comes
    // after it is stored.
    guild().refresh();
    ASSERT_TRUE(settle());
    std::set<std::string> nicks;
    for (const auto& m : guild().members()) nicks.insert(m.nick);
    EXPECT_EQ(nicks, (std::set<std::string>{"Ann", "Bob"}));
    EXPECT_NE(game().login["login_scores_id"], other->login["login_scores_id"]);
}
