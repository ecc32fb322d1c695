// The realtime-database client end to end over loopback HTTP against the stand-in.
#include "StandInFixture.h"

#include "online/Firebase.h"

#include <gtest/gtest.h>

using kv::Firebase;
using kv::FirebaseAnswer;
using kvserver::Fault;
using kvserver::json;

namespace {

class FirebaseTest : public kvtest::StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        makeGame(onlineOptions());
        // The lambda reads the member anew at each call, so a test moves the server's time just by
        // changing serverNow.
        server.setClock([this] { return serverNow; });
        db = kv::firebase(game(), server.databaseUrl("arena"));
    }

    // Sends through send() and waits for the answer.
    FirebaseAnswer ask(const std::function<void(Firebase::Callback)>& send)
    {
        // Empty until the callback has run. This separates "no answer came" from an answer that
        // reports a failure, which counts as an answer too.
        std::optional<FirebaseAnswer> got;
        send([&](FirebaseAnswer& a) { got = a; });
        EXPECT_TRUE(waitFor([&] { return got.has_value(); }));
        // With no answer the test has already failed at the wait. The blank answer merely lets the
        // caller run on to its own checks.
        return got.value_or(FirebaseAnswer{});
    }
    bool consoleHasLine(const std::string& part) const { return consoleHas(part); }

    // Milliseconds since 1970, the unit in which the database's server time is written.
    int64_t serverNow = 1700000000500;
    std::shared_ptr<Firebase> db;
};

} // namespace

TEST_F(FirebaseTest, AddressesAreRootReferenceJsonAndTheQueryVerbatim)
{
    // The address is root + reference + ".json" + query. A "/" at the end of a reference stays,
    // giving "0_895/.json", and an empty reference gives "/.json". The quotes in a query must
    // arrive unescaped, and its "?" only separates, so the logged query lacks it.
    struct Case {
        std::string reference, query, path, rawQuery;
    } cases[] = {
        {"", "", "/arena.db/.json", ""},
        {"bugs/game/0_895/", "", "/arena.db/bugs/game/0_895/.json", ""},
        {"ranks/abc/rank", "", "/arena.db/ranks/abc/rank.json", ""},
        {"slaves", R"(?orderBy="owner"&equalTo="abc-_9"&limitToLast=20)", "/arena.db/slaves.json",
         R"(orderBy="owner"&equalTo="abc-_9"&limitToLast=20)"},
        {"players", R"(?orderBy="$key"&limitToLast=20)", "/arena.db/players.json", R"(orderBy="$key"&limitToLast=20)"},
    };
    for (const auto& c : cases) {
        server.clearRequests();
        SCOPED_TRACE(c.reference + c.query);
        // Checks the text the client builds by itself, before the log shows what the server made
        // of it.
        EXPECT_EQ(db->address(c.reference, c.query), server.databaseUrl("arena") + c.reference + ".json" + c.query);
        FirebaseAnswer a = ask([&](auto cb) { db->get(c.reference, c.query, cb); });
        EXPECT_FALSE(a.failed) << a.error << a.body;
        auto log = server.requests();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].path, c.path);
        EXPECT_EQ(log[0].query, c.rawQuery);
    }
    // A root without its closing "/" gets one rather than gluing the reference to it.
    auto bare = kv::firebase(game(), server.baseUrl() + "arena.db");
    EXPECT_EQ(bare->address("x", ""), server.databaseUrl("arena") + "x.json");
}

TEST_F(FirebaseTest, MethodsBodiesAndHeadersTheServerSees)
{
    // The rows work on one node "n" and build on each other, so their order matters: put creates
    // it, post adds a child, patch merges a key, get reads, and remove deletes the lot. Patch
    // travels as a POST whose override header names the real method.
    struct Case {
        std::string op, body, method, override;
    } cases[] = {
        {"put", R"({"a":1})", "PUT", ""},
        {"post", R"({"b":2})", "POST", ""},
        {"patch", R"({"c":3})", "POST", "PATCH"},
        {"get", "", "GET", ""},
        {"remove", "", "DELETE", ""},
    };
    for (const auto& c : cases) {
        server.clearRequests();
        SCOPED_TRACE(c.op);
        FirebaseAnswer a = ask([&](auto cb) {
            if (c.op == "put") db->put("n", c.body, "", cb);
            if (c.op == "post") db->post("n", c.body, "", cb);
            if (c.op == "patch") db->patch("n", c.body, "", cb);
            if (c.op == "get") db->get("n", "", cb);
            if (c.op == "remove") db->remove("n", "", cb);
        });
        EXPECT_FALSE(a.failed) << a.error;
        auto log = server.requests();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].method, c.method);
        EXPECT_EQ(log[0].body, c.body);
        // The header must be absent for the other methods, as the server would otherwise treat
        // them as the named one.
        EXPECT_EQ(log[0].headers.count("x-http-method-override"), c.override.empty() ? 0u : 1u);
        if (!c.override.empty()) {
            EXPECT_EQ(log[0].headers["x-http-method-override"], c.override);
        }
        EXPECT_EQ(log[0].headers.count("content-type"), 0u);
        EXPECT_EQ(log[0].headers.count("authorization"), 0u);
    }
    // The patch merged into what put and post left; remove then took it all.
    EXPECT_TRUE(server.snapshot("arena").is_null());
}

TEST_F(FirebaseTest, AnswersDecodeThroughTheUntrustedReads)
{
    server.seed("arena", json::parse(R"({"players":{"p1":{"nick":"Ann"},"n":5}})"));
    // Three kinds of good answer: an object gives a record, a missing node gives null without
    // being a failure, and a plain number is readable through number() but is no record.
    FirebaseAnswer rec = ask([&](auto cb) { db->get("players/p1", "", cb); });
    ASSERT_TRUE(rec.record());
    EXPECT_EQ((*rec.record())["nick"], "Ann");
    FirebaseAnswer none = ask([&](auto cb) { db->get("players/nobody", "", cb); });
    EXPECT_FALSE(none.failed);
    EXPECT_TRUE(none.isNull());
    EXPECT_FALSE(none.record());
    FirebaseAnswer num = ask([&](auto cb) { db->get("players/n", "", cb); });
    EXPECT_FALSE(num.record());
    EXPECT_EQ(num.number(), 5);
    // The server-time marker's PUT answers the stored time, which the caller keeps.
    FirebaseAnswer t = ask([&](auto cb) { db->put("ranks/p1/time", Firebase::serverTimestamp().dump(), "", cb); });
    EXPECT_EQ(t.number(), 1700000000500.0);
    FirebaseAnswer post = ask([&](auto cb) { db->post("slaves", R"({"price":3})", "", cb); });
    ASSERT_TRUE(post.pushId());
    // Push ids of this database are 20 characters long.
    EXPECT_EQ(post.pushId()->size(), 20u);
}

TEST_F(FirebaseTest, TimestampWritesTheServerTimeNextToTheWrite)
{
    FirebaseAnswer put = ask([&](auto cb) { db->put("players/p1", R"({"nick":"Ann"})", "", cb); });
    // Called on the answer, not on the client: the answer still knows which reference it belongs
    // to, so the stamp lands beside "nick" under players/p1.
    put.timestamp();
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.snapshot("arena")["players"]["p1"]["timestamp"], 1700000000500);

    serverNow += 1000;
    FirebaseAnswer post = ask([&](auto cb) { db->post("slaves", R"({"price":3})", "", cb); });
    // With true the stamp goes into the child that the POST created, found through the push id in
    // the answer. The two checks at the end tell the places apart: the child has "time", the list
    // itself has not.
    post.timestamp("time", true);
    ASSERT_TRUE(settle());
    auto slaves = server.snapshot("arena")["slaves"];
    ASSERT_EQ(slaves.size(), 1u);
    EXPECT_EQ(slaves.begin().value()["time"], 1700000001500);
    EXPECT_FALSE(slaves.contains("time"));

    // Refused for a query request, and nothing sent for a POST answer without a valid push id.
    server.clearRequests();
    FirebaseAnswer q = ask([&](auto cb) { db->get("players", R"(?orderBy="$key"&limitToLast=1)", cb); });
    q.timestamp();
    EXPECT_TRUE(consoleHasLine("err:cant timestamp query requests"));
    // These two answers arrive with status 200 but name no usable child, one through a path in
    // place of an id, the other by being an array. Using either would put the stamp in the wrong
    // place.
    server.addFault("/arena.db/odd", {Fault::Kind::Status, 0, 200, R"({"name":"../../root"})", -1});
    FirebaseAnswer odd = ask([&](auto cb) { db->post("odd", "1", "", cb); });
    odd.timestamp("timestamp", true);
    server.addFault("/arena.db/list", {Fault::Kind::Status, 0, 200, R"(["name"])", -1});
    FirebaseAnswer list = ask([&](auto cb) { db->post("list", "1", "", cb); });
    list.timestamp("timestamp", true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.requests().size(), 3u);  // the three requests themselves, no stamp
}

TEST_F(FirebaseTest, AnswersArriveInTheirOwnOrder)
{
    server.seed("arena", json::parse(R"({"slow":1,"fast":2})"));
    // Holds back the first request for 300 ms so that the second one overtakes it. Callbacks run
    // as answers arrive, not in the order of sending.
    server.addFault("/arena.db/slow", {Fault::Kind::Delay, 300, 0, "", 1});
    std::vector<std::string> order;
    db->get("slow", "", [&](FirebaseAnswer& a) { order.push_back("slow=" + a.body); });
    db->get("fast", "", [&](FirebaseAnswer& a) { order.push_back("fast=" + a.body); });
    db->get("fast", "");  // no callback: goes out all the same
    // get() returns before any callback runs, so a caller may finish its own setup after sending.
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(waitFor([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"fast=2", "slow=1"}));
    ASSERT_TRUE(settle());
    // The third request has no callback to wait for, so the log is its only trace.
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(FirebaseTest, FailuresReachTheCallbackAsFailures)
{
    // The value is long so that an answer cut short is left as broken JSON.
    server.seed("arena", json::parse(R"({"a":{"v":"a value long enough to be cut in two"}})"));
    // Shorter than the 2000 ms delay in the table, which makes that row end by timeout and not by
    // a late answer.
    db->timeoutMs = 300;
    // Failure and decoding are separate. The 500 row has well-formed JSON, yet value() stays empty
    // because the request failed. The garbage row counts as delivered and fails only when it is
    // decoded.
    struct Case {
        const char* name;
        Fault fault;
        bool failed, timedOut, decodes;
    } cases[] = {
        {"status 500", {Fault::Kind::Status, 0, 500, R"({"v":1})", 1}, true, false, false},
        {"status 401", {Fault::Kind::Status, 0, 401, R"({"error":"Permission denied"})", 1}, true, false, false},
        // Every time: curl sends again once when a reused connection closes without an answer.
        {"closed", {Fault::Kind::Close, 0, 0, "", -1}, true, false, false},
        {"truncated", {Fault::Kind::Truncate, 0, 0, "", 1}, true, false, false},
        {"too slow", {Fault::Kind::Delay, 2000, 0, "", 1}, true, true, false},
        {"garbage", {Fault::Kind::Garbage, 0, 0, "", 1}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.addFault("/arena.db/a", c.fault);
        FirebaseAnswer a = ask([&](auto cb) { db->get("a", "", cb); });
        EXPECT_EQ(a.failed, c.failed) << a.error;
        EXPECT_EQ(a.timedOut, c.timedOut) << a.error;
        EXPECT_EQ(a.value().has_value(), c.decodes);
        EXPECT_FALSE(a.record());
        // Status 0 means that no HTTP answer was received. The error text then has to name the
        // host, as there is no status to tell what went wrong.
        if (c.failed && a.status == 0) {
            EXPECT_NE(a.error.find("127.0.0.1"), std::string::npos) << a.error;
        }
        // Needed above all for the closed connection, whose fault has no end of its own and would
        // spoil the next rows.
        server.clearFaults();
    }
    // Nothing listening at all.
    auto gone = kv::firebase(game(), server.databaseUrl("arena"));
    server.stop();
    FirebaseAnswer a = ask([&](auto cb) { gone->get("a", "", cb); });
    EXPECT_TRUE(a.failed);
    EXPECT_FALSE(a.value());
}

TEST_F(FirebaseTest, ConsoleLinesShowAddressStatusAndLengthOnly)
{
    server.seed("arena", json::parse(R"({"secret":{"pin":"4321"}})"));
    ask([&](auto cb) { db->get("secret", R"(?orderBy="$key"&equalTo="x")", cb); });
    ask([&](auto cb) { db->put("secret/pin", R"("9876")", "", cb); });
    std::string all;
    for (const auto& line : console) all += line + "\n";
    // The two numbers are status and body length. The query matches no key, so the answer is "{}"
    // with 2 bytes; the PUT answers with the stored text, four digits and two quotes, 6 bytes.
    EXPECT_NE(all.find("firebase: " + server.databaseUrl("arena") + "secret.json 200 2"), std::string::npos) << all;
    EXPECT_NE(all.find("secret/pin.json 200 6"), std::string::npos) << all;
    EXPECT_EQ(all.find("4321"), std::string::npos) << all;
    EXPECT_EQ(all.find("9876"), std::string::npos) << all;
    // The query was sent but must not be printed, since its values may be private too.
    EXPECT_EQ(all.find("orderBy"), std::string::npos) << all;
}

TEST_F(FirebaseTest, ReferencesThatWouldBendTheAddressAreRefused)
{
    // Each of these would change which node or query the address means: "..", "//" and a leading
    // "/" alter the path, "?" and "#" end it early, and "%2F" can turn into another "/". They are
    // refused, not escaped.
    for (const char* bad : {"a/../b", "a?x=1", "a#b", "/a", "a//b", "a b", "a%2Fb", "a\nb", "$key"}) {
        SCOPED_TRACE(bad);
        FirebaseAnswer a = ask([&](auto cb) { db->get(bad, "", cb); });
        // A refusal still reaches the callback, so a caller waiting for its answer is not left
        // hanging.
        EXPECT_TRUE(a.failed);
    }
    // Without its "?" the query would be glued to the path as "a.jsonorderBy=x".
    FirebaseAnswer q = ask([&](auto cb) { db->get("a", "orderBy=x", cb); });
    EXPECT_TRUE(q.failed);
    EXPECT_TRUE(server.requests().empty());
    // A client without a root address can be made and called, and its requests fail like the
    // refused ones.
    auto none = kv::firebase(game(), "");
    FirebaseAnswer off = ask([&](auto cb) { none->get("a", "", cb); });
    EXPECT_TRUE(off.failed);
}
