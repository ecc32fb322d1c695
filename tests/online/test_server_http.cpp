// The stand-in over HTTP: routes, the cloud-save scripts, the server date, static files, the data
// file and the test controls (faults, request log).
#include "server/HttpLibrary.h"

#include "server/StandInServer.h"
#include "support/GameFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

using kvserver::Fault;
using kvserver::json;
using kvserver::StandInServer;

namespace {

// Each test gets a running server and a client bound to its port. Members are destroyed in reverse
// order: the client goes first, then the server, then the directory.
class ServerHttp : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        // The port is read only after start has succeeded. A fatal failure here skips the test
        // body, so no test runs against a server that is not up.
        ASSERT_TRUE(server.start(&why)) << why;
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        // A request that gets no answer fails after 3 s instead of hanging the run; the longest
        // delay asked for below is 300 ms.
        client->set_read_timeout(3, 0);
    }
    httplib::Result post(const std::string& path, const std::string& body, const httplib::Headers& h = {})
    {
        return client->Post(path.c_str(), h, body, "text/plain");
    }

    kvtest::TempDir dir;
    StandInServer server;
    std::unique_ptr<httplib::Client> client;
};

} // namespace

TEST_F(ServerHttp, DatabasesOverrideAndBodyCap)
{
    EXPECT_EQ(server.databaseUrl(), server.baseUrl());
    EXPECT_EQ(server.databaseUrl("arena"), server.baseUrl() + "arena.db/");
    // The same path is written in the named and in the default database. The two snapshots show
    // that neither write reaches the other tree.
    ASSERT_EQ(client->Put("/arena.db/p/x.json", R"({"a":1,"b":2})", "application/json")->status, 200);
    ASSERT_EQ(client->Put("/p/x.json", "5", "application/json")->status, 200);
    EXPECT_EQ(server.snapshot("arena"), json::parse(R"({"p":{"x":{"a":1,"b":2}}})"));
    EXPECT_EQ(server.snapshot(""), json::parse(R"({"p":{"x":5}})"));

    // With the override header the POST acts as a PATCH: b is deleted by null, c is added and a
    // stays. A plain POST would have pushed a new child instead.
    auto r = post("/arena.db/p/x.json", R"({"b":null,"c":3})", {{"X-HTTP-Method-Override", "PATCH"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(server.snapshot("arena")["p"]["x"], json::parse(R"({"a":1,"c":3})"));
    // The override does not cover every method: DELETE is refused, and p keeps its value.
    EXPECT_EQ(post("/p.json", "1", {{"X-HTTP-Method-Override", "DELETE"}})->status, 400);

    // The body is 1048576 + 10 characters plus two quotes, just over 1 MiB. It is refused whole,
    // so no "big" key appears.
    std::string big((1u << 20) + 10, 'x');
    auto tooBig = client->Put("/big.json", "\"" + big + "\"", "application/json");
    EXPECT_EQ(tooBig->status, 413);
    EXPECT_FALSE(server.snapshot("").contains("big"));

    server.seed("guild", json::parse(R"({"scores":{"a":1}})"));
    EXPECT_EQ(json::parse(client->Get("/guild.db/scores.json")->body), json::parse(R"({"a":1})"));
    server.reset("guild");
    EXPECT_EQ(client->Get("/guild.db/.json")->body, "null");
    EXPECT_EQ(client->Get("/nothing-here")->status, 404);
}

TEST_F(ServerHttp, CloudSavesKeepTheTextAsSentUnderTheFirstPin)
{
    // Base64 with "+", "/" and "=" and a "%2B" that must not be decoded either.
    const std::string save = "eyJhIjoxfQ+/==%2B";
    // The body is joined by hand without encoding, so the save arrives with its own "=" and "+".
    // This first save also fixes the PIN, and the slot is filed under the lower-case name.
    auto saved = post("/kvsaves/save.php", "user_id=Ann&pin=1234&sid=0&save=" + save);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->body.find("error"), std::string::npos) << saved->body;
    EXPECT_EQ(server.saveSlots()["ann"]["save"], save);

    struct Case {
        std::string path, body, answer;  // answer after the three leading bytes
    } cases[] = {
        {"/kvsaves/load.php?time1700000000", "user_id=ann&pin=1234&sid=0", save},
        {"/kvsaves/load.php?time1700000000", "user_id=ANN&pin=1234&sid=0", save},
        {"/kvsaves/load.php", "user_id=ann&pin=9999&sid=0", "error: wrong pin"},
        {"/kvsaves/load.php", "user_id=bob&pin=1234&sid=0", "error: no save under this name"},
        {"/kvsaves/save.php", "user_id=ann&pin=0000&sid=0&save=QQ==", "error: wrong pin"},
        {"/kvsaves/save.php", "user_id=&pin=0000&sid=0&save=QQ==", "error: user_id is missing or too long"},
        {"/kvsaves/save.php", "user_id=cy&sid=0&save=QQ==", "error: pin is missing or too long"},
    };
    // All rows run against the one slot made above, so the order matters: ann exists with PIN
    // 1234, while bob and cy have none.
    for (const auto& c : cases) {
        auto r = post(c.path, c.body);
        ASSERT_TRUE(r);
        SCOPED_TRACE(c.body);
        if (c.path.find("load") != std::string::npos) {
            // substr throws when the start lies past the end, so the length is checked first. Only
            // load answers carry the leading bytes; save answers are compared whole.
            ASSERT_GE(r->body.size(), 3u);
            EXPECT_EQ(r->body.substr(3), c.answer);
        } else {
            EXPECT_EQ(r->body, c.answer);
        }
    }
    // The wrong PIN changed nothing; the right one replaces the save.
    EXPECT_EQ(server.saveSlots()["ann"]["save"], save);
    post("/kvsaves/save.php", "user_id=ann&pin=1234&sid=0&save=QkI=");
    EXPECT_EQ(server.saveSlots()["ann"]["save"], "QkI=");

    // 9 MiB may be refused with 413, or the connection may break while the client is still
    // sending, which leaves r empty. Both are accepted, as long as no slot is made.
    std::string huge(9u << 20, 'A');
    auto r = post("/kvsaves/save.php", "user_id=dee&pin=1&sid=0&save=" + huge);
    EXPECT_TRUE(!r || r->status == 413);
    EXPECT_FALSE(server.saveSlots().contains("dee"));
}

TEST_F(ServerHttp, ServerDateAndStaticFiles)
{
    server.setClock([] { return int64_t(1700000000000); });  // 14 Nov 2023, day 318
    EXPECT_EQ(client->Get("/ztime2.php?1700000000")->body, "2023x318");
    // A date set by hand wins over the clock, and the day is padded to three digits: 5 becomes
    // "005".
    server.setDate(2027, 5);
    EXPECT_EQ(client->Get("/ztime2.php?1")->body, "2027x005");

    server.stop();
    std::filesystem::create_directories(dir.path() / "www/more");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // server is asked for it.
    std::ofstream(dir.path() / "www/more/games.xml") << "<games/>";
    std::ofstream(dir.path() / "secret.txt") << "no";
    kvserver::ServerOptions o;
    o.staticDir = dir.path() / "www";
    StandInServer files(o);
    ASSERT_TRUE(files.start());
    httplib::Client c("127.0.0.1", files.port());
    auto r = c.Get("/more/games.xml");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "<games/>");
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/xml");
    // From www/more two steps up lead to the directory holding secret.txt, once with plain dots
    // and once percent-encoded. A missing file and the bare root get 404 as well.
    for (const char* bad : {"/more/../../secret.txt", "/more/%2e%2e/%2e%2e/secret.txt", "/more/none.xml", "/"}) {
        auto b = c.Get(bad);
        ASSERT_TRUE(b) << bad;
        EXPECT_EQ(b->status, 404) << bad;
        EXPECT_NE(b->body, "no") << bad;
    }
}

TEST_F(ServerHttp, DataFileKeepsEverythingAcrossRestarts)
{
    server.stop();
    kvserver::ServerOptions o;
    o.dataFile = dir.path() / "data.json";
    {
        // The inner scope ends this server before the next one opens the same file, so what is
        // read back can only have come from disk.
        StandInServer s(o);
        ASSERT_TRUE(s.start());
        httplib::Client c("127.0.0.1", s.port());
        c.Put("/arena.db/a.json", "1", "application/json");
        c.Post("/kvsaves/save.php", "user_id=ann&pin=1&sid=0&save=QQ==", "text/plain");
    }
    StandInServer again(o);
    ASSERT_TRUE(again.start());
    EXPECT_EQ(again.snapshot("arena"), json::parse(R"({"a":1})"));
    EXPECT_EQ(again.saveSlots()["ann"]["save"], "QQ==");
    // Stopped first, so that no running server holds the file while its text is replaced.
    again.stop();

    std::ofstream(o.dataFile) << "{broken";
    StandInServer broken(o);
    std::string why;
    // Unreadable data stops the start instead of being taken as an empty store, and the reason
    // names the file.
    EXPECT_FALSE(broken.start(&why));
    EXPECT_NE(why.find("data.json"), std::string::npos);

    kvserver::ServerOptions outside;
    // This address means all network interfaces; start refuses it when the other options are left
    // at their defaults.
    outside.host = "0.0.0.0";
    StandInServer open(outside);
    EXPECT_FALSE(open.start(&why));
}

TEST_F(ServerHttp, FaultsPerRouteAndTheRequestLog)
{
    server.seed("", json::parse(R"({"a":{"v":"some longer value to cut in half"}})"));
    // The last field is how many requests the fault lasts: 1 is used up at once, -1 stays until
    // cleared.
    server.addFault("/a", {Fault::Kind::Status, 0, 503, R"({"error":"busy"})", 1});
    server.addFault("/b", {Fault::Kind::Garbage, 0, 0, "", -1});
    server.addFault("/c", {Fault::Kind::Close, 0, 0, "", -1});

    auto first = client->Get("/a.json");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 503);
    EXPECT_EQ(first->body, R"({"error":"busy"})");
    // Used up after one request.
    EXPECT_EQ(client->Get("/a.json")->status, 200);
    // With exceptions off, parse returns a discarded value for text that is not JSON. Asking twice
    // shows the fault is still there.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(json::parse(client->Get("/b.json")->body, nullptr, false).is_discarded());
    EXPECT_FALSE(client->Get("/c.json"));

    server.clearFaults();
    server.addFault("/a", {Fault::Kind::Truncate, 0, 0, "", 1});
    auto cut = client->Get("/a.json");
    // The whole answer is 40 bytes, 32 of text and 8 of JSON around it, so anything shorter was
    // cut. The client may also report the short body as a failed request.
    EXPECT_TRUE(!cut || cut->body.size() < 40);

    server.addFault("/d", {Fault::Kind::Delay, 300, 0, "", 1});
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(client->Get("/d.json")->body, "null");
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(280));

    server.clearRequests();
    client->Post("/x/y.json?orderBy=%22$key%22&print=silent", {{"X-HTTP-Method-Override", "PATCH"}}, R"({"q":1})",
                 "application/json");
    auto log = server.requests();
    ASSERT_EQ(log.size(), 1u);
    // The log keeps the request as sent: the method before the override, the query still encoded,
    // header names in lower case. The 204 comes from print=silent.
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/x/y.json");
    EXPECT_EQ(log[0].query, "orderBy=%22$key%22&print=silent");
    EXPECT_EQ(log[0].headers["x-http-method-override"], "PATCH");
    EXPECT_EQ(log[0].body, R"({"q":1})");
    EXPECT_EQ(log[0].status, 204);
}
