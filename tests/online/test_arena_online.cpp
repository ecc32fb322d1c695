// Two simulated players on one stand-in: team uploads, opponent draws, rating, offers bought and
// sold, over real HTTP on loopback.
#include "StandInFixture.h"

#include "online/arenaOnline.h"

#include <gtest/gtest.h>

using kv::json;
using kvserver::Fault;
namespace ar = kv::arena;

namespace {

// Runs the arena calls against a loopback server whose database tree the tests seed and read back
// directly. Answers come through callbacks, so a test waits until an optional is filled, and calls
// settle before it reads nodes that were written. Both simulated players share one client and
// differ by online id and login. Teams go up to players and teams, a fight changes both entries
// under ranks, and a purchase takes an offer out of slaves and counts as a sale for its owner.
json member(const std::string& uid, double lvl)
{
    return json{{"uid", uid}, {"nick", "H" + uid}, {"lvl", lvl}, {"hp", 50}, {"hpmax", 100}, {"dmg", 10},
                {"dmg_type", 1}, {"reload", 1000}, {"act", "rest"}, {"xp", 3}, {"sparring", 2},
                {"sparringtime", 9}, {"slots", json::array()}};
}

class ArenaOnlineTest : public kvtest::StandInFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, as the options and the database address used below
        // depend on its server.
        StandInFixture::SetUp();
        makeGame(onlineOptions());
        // The clock reads serverNow on each call, so a test moves server time just by changing the
        // field.
        server.setClock([this] { return serverNow; });
        db = kv::firebase(game(), server.databaseUrl("arena"));
    }
    // makePlayer stores a pointer to this object's own login in p, so a Sim must not be copied or
    // moved afterwards: the copy would still work on the first one's login.
    struct Sim {
        json login = json::object();
        json rooster[3];
        ar::Player p;
    };
    void makePlayer(Sim& s, const std::string& id, const std::string& uid)
    {
        s.p.login = &s.login;
        s.p.onlineId = id;
        for (int i = 0; i < 3; ++i) s.rooster[i] = member(uid, i + 1);
    }
    bool upload(Sim& s, const std::string& nick)
    {
        json* m[3] = {&s.rooster[0], &s.rooster[1], &s.rooster[2]};
        bool sent = ar::uploadTeam(*db, s.p, m, nick, 2);
        // EXPECT is used because ASSERT can only stand in a function that returns nothing.
        EXPECT_TRUE(settle());
        return sent;
    }
    json node(const std::string& path) { return StandInFixture::node("arena", path); }
    // The unit filter given to the fetches; a record with any other uid, such as "dragon", has to
    // be turned down.
    const ar::KnownUnit known = [](const std::string& u) { return u == "knight" || u == "archer"; };
    int64_t serverNow = 1700000000000;
    std::shared_ptr<kv::Firebase> db;
};

} // namespace

TEST_F(ArenaOnlineTest, TwoPlayersUploadDrawEachOtherFightAndRate)
{
    Sim a, b;
    makePlayer(a, "-PlayerA", "knight");
    makePlayer(b, "-PlayerB", "archer");
    ASSERT_TRUE(upload(a, "Alpha"));
    // Puts the uploads one second apart, so each stored timestamp can be traced to its own upload.
    serverNow += 1000;
    ASSERT_TRUE(upload(b, "Beta"));
    // Local ids drawn from the counter and remembered by slot.
    EXPECT_EQ(a.login["arena"], (json{{"h1", 1}, {"h2", 2}, {"h3", 3}}));
    // Three ids were drawn from 1 upwards, so the next free one is 4.
    EXPECT_EQ(a.login["roosterI"], 4);
    EXPECT_EQ(node("players/-PlayerA/timestamp"), 1700000000000);
    EXPECT_EQ(node("teams/-PlayerB/timestamp"), 1700000001000);
    // The players node carries a short form of each hero, with exactly these three fields.
    EXPECT_EQ(node("players/-PlayerA/h1"), (json{{"uid", "knight"}, {"lvl", 1}, {"sparring", 2}}));
    // Bookkeeping that only matters to the player's own game is taken out before the team goes
    // online.
    EXPECT_FALSE(node("teams/-PlayerA/h1").contains("sparringtime"));
    EXPECT_FALSE(node("teams/-PlayerA/h1").contains("id"));

    // The outer optional tells whether the callback has run. An answer without an opponent is
    // stored as a null json, so waiting ends in that case too.
    std::optional<json> drawn;
    ar::fetchOpponent(*db, "-PlayerA", "", known, {}, [&](std::optional<json> c, bool failed) {
        EXPECT_FALSE(failed);
        drawn = c.value_or(json());
    });
    ASSERT_TRUE(waitFor([&] { return drawn.has_value(); }));
    ASSERT_TRUE(drawn->is_object());
    // The player's own entry is in the database as well and must not be drawn.
    EXPECT_EQ((*drawn)["uid"], "-PlayerB");
    // Skipping the only other player leaves nothing to draw.
    drawn.reset();
    ar::fetchOpponent(*db, "-PlayerA", "-PlayerB", known, {}, [&](std::optional<json> c, bool) { drawn = c.value_or(json()); });
    ASSERT_TRUE(waitFor([&] { return drawn.has_value(); }));
    EXPECT_TRUE(drawn->is_null());

    std::optional<json> team;
    ar::fetchTeam(*db, "-PlayerB", known, [&](std::optional<json> t) { team = t.value_or(json()); });
    ASSERT_TRUE(waitFor([&] { return team.has_value(); }));
    ASSERT_TRUE(team->is_object());
    EXPECT_EQ((*team)["h3"]["uid"], "archer");
    EXPECT_EQ((*team)["uid"], "-PlayerB");

    // A wins, then loses.
    std::optional<bool> written;
    ar::updateRank(*db, "-PlayerA", "-PlayerB", true, [&](bool w) { written = w; });
    ASSERT_TRUE(waitFor([&] { return written.has_value(); }));
    // The callback may come before both writes are readable, so the nodes are read only after
    // settling.
    ASSERT_TRUE(settle());
    // Neither side had a rank before. The first result moves them 25 points either way from 1000,
    // to 1025 and 975, and creates only the counter that applies.
    EXPECT_EQ(node("ranks/-PlayerA"), (json{{"rank", 1025}, {"w", 1}}));
    EXPECT_EQ(node("ranks/-PlayerB"), (json{{"rank", 975}, {"l", 1}}));
    // Without the reset the next wait would end at once on the answer of the first fight.
    written.reset();
    ar::updateRank(*db, "-PlayerA", "-PlayerB", false, [&](bool w) { written = w; });
    ASSERT_TRUE(waitFor([&] { return written.has_value(); }));
    ASSERT_TRUE(settle());
    json ra = node("ranks/-PlayerA");
    // Ranks have to be stored as whole numbers, whatever fraction the calculation gives.
    EXPECT_TRUE(ra["rank"].is_number_integer());
    EXPECT_LT(ra["rank"].get<int>(), 1025);
    // The loss gets its own counter and the earlier win is kept, so the second update builds on
    // the stored record.
    EXPECT_EQ(ra["l"], 1);
    EXPECT_EQ(ra["w"], 1);
    EXPECT_FALSE(ra.contains("league"));
    EXPECT_EQ(node("ranks/-PlayerB/w"), 1);
}

TEST_F(ArenaOnlineTest, HostileOpponentsAreSkippedAndFailuresWriteNothing)
{
    // Each record is broken in one way: -Bad1 has an unknown unit in its first slot, -Bad2 has one
    // member instead of three, and -Half lacks h3 among the full teams.
    server.seed("arena", json{{"players",
                               {{"-Bad1", {{"h1", {{"uid", "dragon"}, {"lvl", 1}}}, {"h2", {{"uid", "knight"}}},
                                           {"h3", {{"uid", "knight"}}}, {"timestamp", 5}}},
                                {"-Bad2", {{"h1", {{"uid", "knight"}}}, {"timestamp", 6}}}}},
                              {"teams", {{"-Half", {{"h1", member("knight", 1)}, {"h2", member("knight", 1)}}}}}});
    std::optional<json> drawn;
    ar::fetchOpponent(*db, "-Me", "", known, {}, [&](std::optional<json> c, bool) { drawn = c.value_or(json()); });
    ASSERT_TRUE(waitFor([&] { return drawn.has_value(); }));
    // With both candidates turned down the answer is "no opponent", not a record with gaps.
    EXPECT_TRUE(drawn->is_null());
    std::optional<json> team;
    ar::fetchTeam(*db, "-Half", known, [&](std::optional<json> t) { team = t.value_or(json()); });
    ASSERT_TRUE(waitFor([&] { return team.has_value(); }));
    EXPECT_TRUE(team->is_null());

    // A failed rank read writes neither side; a side without an online id is never rated.
    server.addFault("/arena.db/ranks/-Enemy", Fault(Fault::Kind::Status, 0, 500));
    std::optional<bool> written;
    ar::updateRank(*db, "-Me", "-Enemy", true, [&](bool w) { written = w; });
    ASSERT_TRUE(waitFor([&] { return written.has_value(); }));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(*written);
    // The player's own rank could be read, yet it is not written either; otherwise a win could be
    // counted without the matching loss.
    EXPECT_TRUE(node("ranks").is_null());
    written.reset();
    ar::updateRank(*db, "", "-Enemy", true, [&](bool w) { written = w; });
    // No wait is needed: with an empty id the callback has already answered when updateRank
    // returns.
    EXPECT_EQ(written, false);
}

TEST_F(ArenaOnlineTest, SlavesAreSoldBoughtAndCounted)
{
    Sim seller, buyer;
    makePlayer(seller, "-Seller", "knight");
    makePlayer(buyer, "-Buyer", "archer");
    json slave = member("knight", 3);
    // Id 9 and shooting are local state that must not reach the offer, which gets its own id.
    slave["slave"] = true;
    slave["id"] = 9;
    slave["shooting"] = 0;
    const json before = slave;
    // Two questions in one value: the outer optional says whether an answer has arrived, the inner
    // one holds the offer's key or nothing when the sale failed.
    std::optional<std::optional<std::string>> sold;
    ar::postOffer(*db, seller.p, slave, [&](std::optional<std::string> sid, const json&) { sold = sid; });
    ASSERT_TRUE(waitFor([&] { return sold.has_value(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(slave, before);  // the offer was made from a copy
    ASSERT_TRUE(sold->has_value());
    json offer = node("slaves/" + **sold);
    EXPECT_EQ(offer["owner"], "-Seller");
    // The id comes from the seller's fresh counter, which starts at 1, and not from the 9 the hero
    // carried.
    EXPECT_EQ(offer["id"], 1);
    EXPECT_FALSE(offer.contains("shooting"));
    EXPECT_TRUE(offer["timestamp"].is_number());

    std::optional<std::vector<json>> offers;
    ar::fetchOffers(*db, known, [&](std::vector<json> o, bool failed) {
        EXPECT_FALSE(failed);
        offers = o;
    });
    ASSERT_TRUE(waitFor([&] { return offers.has_value(); }));
    ASSERT_EQ(offers->size(), 1u);
    // Turns the offer back into a hero: resting, and without the timestamp it had on the market.
    json bought = ar::boughtHero((*offers)[0]);
    EXPECT_EQ(bought["act"], "rest");
    EXPECT_FALSE(bought.contains("timestamp"));
    ASSERT_TRUE(ar::sendPurchase(*db, (*offers)[0]));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(node("slaves/" + **sold).is_null());

    std::optional<std::optional<size_t>> sales, onSale;
    ar::countOwn(*db, "-Seller", "sales", [&](std::optional<size_t> n) { sales = n; });
    ar::countOwn(*db, "-Seller", "slaves", [&](std::optional<size_t> n) { onSale = n; });
    // Both counts are under way at once and may finish in either order, so the wait covers the
    // pair.
    ASSERT_TRUE(waitFor([&] { return sales.has_value() && onSale.has_value(); }));
    EXPECT_EQ(*sales, 1u);
    // A count of zero is a real answer; a failed count would be an empty optional.
    EXPECT_EQ(*onSale, 0u);

    // An offer key that fails the id check never reaches a DELETE path.
    server.clearRequests();
    // False comes back before any request is made, as the empty request list below shows.
    EXPECT_FALSE(ar::sendPurchase(*db, json{{"sid", ""}}));
    EXPECT_FALSE(ar::sendPurchase(*db, json{{"sid", "../.."}}));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ArenaOnlineTest, ALostSaleAnswerLooksForTheOfferBeforeGivingTheHeroBack)
{
    struct Case {
        const char* what;
        bool landed;  // the offer is online although its answer was lost
        Fault fault;
        bool sold;
    } cases[] = {
        {"answer lost, offer online", true, Fault(Fault::Kind::Close, 0, 500, {}, 1), true},
        {"answer lost, offer not there", false, Fault(Fault::Kind::Close, 0, 500, {}, 1), false},
        {"server refused", true, Fault(Fault::Kind::Status, 0, 500, {}, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Offers and faults left from the case before would decide this one, so both are cleared.
        server.reset("arena");
        server.clearFaults();
        // A new seller starts its id counter at 1 again, which is the id of the seeded offer.
        Sim seller;
        makePlayer(seller, "-Seller", "knight");
        // Stands for an offer that was stored although the seller never heard back; owner and id
        // are what identify it as this sale.
        if (c.landed) server.seed("arena", json{{"slaves", {{"-Landed", {{"owner", "-Seller"}, {"id", 1}, {"uid", "knight"}}}}}});
        server.addFault("/arena.db/slaves", c.fault);
        std::optional<std::optional<std::string>> sold;
        ar::postOffer(*db, seller.p, member("knight", 3), [&](std::optional<std::string> sid, const json&) { sold = sid; });
        ASSERT_TRUE(waitFor([&] { return sold.has_value(); }));
        // Only a lost answer leads to a search. A 500 status is a clear refusal, so the third case
        // counts as unsold even though a matching offer is there.
        EXPECT_EQ(sold->has_value(), c.sold);
        // The key is the one found online, since the lost answer could not deliver it.
        if (c.sold) EXPECT_EQ(**sold, "-Landed");
    }
}

TEST_F(ArenaOnlineTest, DeveloperDumpIsWrittenOncePerDay)
{
    server.seed("arena", json{{"ranks", {{"-A", {{"rank", 1010}}}}}});
    std::optional<bool> saved;
    // The day is passed in as text and becomes part of the file name, which is how a later call
    // can tell that the day's dump exists.
    ASSERT_TRUE(ar::dumpDatabase(*db, game().files(), "20261227", [&](bool s) { saved = s; }));
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
    EXPECT_TRUE(*saved);
    auto text = game().files().readDoc("kv-arena.20261227.json");
    ASSERT_TRUE(text);
    EXPECT_EQ(json::parse(*text)["ranks"]["-A"]["rank"], 1010);
    server.clearRequests();
    // The file for that day is already there, so the call returns false and downloads nothing.
    EXPECT_FALSE(ar::dumpDatabase(*db, game().files(), "20261227"));
    // Text that is not a plain day is refused before it can become part of a path.
    EXPECT_FALSE(ar::dumpDatabase(*db, game().files(), "../../x"));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ArenaOnlineTest, StartUpGivesTheGameOneArenaClientOnTheArenaDatabase)
{
    // Replaces the game from SetUp, which was only made, with one that has gone through start-up,
    // where the client is attached.
    kv::Game& g = startGame(onlineOptions());
    ASSERT_TRUE(g.kavor.arenadb);
    EXPECT_EQ(g.kavor.arenadb->url(), server.databaseUrl("arena"));
    Sim a;
    makePlayer(a, "-PlayerA", "knight");
    json* m[3] = {&a.rooster[0], &a.rooster[1], &a.rooster[2]};
    // Uploads through the game's own client and not the fixture's db, which proves that it works
    // and not just that it exists.
    ASSERT_TRUE(ar::uploadTeam(*g.kavor.arenadb, a.p, m, "Alpha", 1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(node("players/-PlayerA/nick"), "Alpha");
}
