// What the HTTP facility refuses and how it names failures: plain http only to this machine,
// error statuses as failures when asked, redirects only to https, errors naming the host only.
#include "platform/net/Http.h"

#include <gtest/gtest.h>

#include "server/HttpLibrary.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "support/GameFixture.h"

using kv::Http;
using kv::HttpRequest;
using kv::HttpResponse;

namespace {

class HttpSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        svr.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        svr.Get("/bounce", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://127.0.0.1:" + std::to_string(port) + "/target?pin=1234");
        });
        svr.Get("/target", [](const httplib::Request&, httplib::Response& res) { res.set_content("landed", "text/plain"); });
        svr.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            res.set_content("late", "text/plain");
        });
        svr.set_keep_alive_max_count(1);
        port = svr.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { svr.listen_after_bind(); });
        for (int i = 0; i < 500 && !svr.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void TearDown() override
    {
        svr.stop();
        thread.join();
    }
    std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }
    HttpResponse run(HttpRequest req)
    {
        std::optional<HttpResponse> got;
        http.request(std::move(req), [&](const HttpResponse& r) { got = r; });
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!got && std::chrono::steady_clock::now() < end) {
            http.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(got.has_value());
        return got.value_or(HttpResponse{});
    }

    httplib::Server svr;
    int port = 0;
    std::thread thread;
    Http http;
};

} // namespace

TEST(HttpAddresses, HostsLogFormsAndLoopback)
{
    struct Case {
        const char* url;
        const char* host;
        const char* log;
    } cases[] = {
        {"https://db.example.org/a/b.json?orderBy=%22x%22", "db.example.org", "https://db.example.org/a/b.json"},
        {"https://user:secret@Example.ORG:8443/p?q#f", "example.org", "https://Example.ORG:8443/p"},
        {"http://127.0.0.1:5000/ztime2.php?1700000000", "127.0.0.1", "http://127.0.0.1:5000/ztime2.php"},
        {"http://[::1]:80/x", "::1", "http://[::1]:80/x"},
        {"https://host?only=query", "host", "https://host"},
        {"no address", "", "no address"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kv::urlHost(c.url), c.host) << c.url;
        EXPECT_EQ(kv::urlForLog(c.url), c.log) << c.url;
    }
    for (const char* yes : {"127.0.0.1", "127.1.2.3", "localhost", "::1"}) EXPECT_TRUE(kv::isLoopbackHost(yes)) << yes;
    for (const char* no : {"127.0.0.1.evil.org", "127.0.0", "1270.0.0.1", "128.0.0.1", "localhost.org", "10.0.0.1", "127.0.0.256", ""})
        EXPECT_FALSE(kv::isLoopbackHost(no)) << no;
}

TEST_F(HttpSafety, PlainHttpGoesOnlyToThisMachine)
{
    for (const char* far : {"http://example.org/x?pin=1234", "http://10.0.0.1/", "http://127.0.0.1.example.org/"}) {
        HttpResponse r = run({"GET", far});
        EXPECT_TRUE(r.failed) << far;
        EXPECT_NE(r.error.find("https"), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find("pin=1234"), std::string::npos) << r.error;
    }
    HttpResponse local = run({"GET", url("/target")});
    EXPECT_FALSE(local.failed) << local.error;
    EXPECT_EQ(local.body, "landed");
}

TEST_F(HttpSafety, ErrorStatusesFailWhenAskedAndLeaveDownloadsAlone)
{
    kvtest::TempDir dir;
    auto file = dir.path() / "list.xml";
    std::ofstream(file) << "cached";
    HttpRequest req{"GET", url("/missing")};
    req.failOnHttpError = true;
    req.downloadTo = file;
    HttpResponse r = run(req);
    EXPECT_TRUE(r.failed);
    EXPECT_TRUE(r.httpError);
    EXPECT_EQ(r.status, 404);
    EXPECT_NE(r.error.find("127.0.0.1"), std::string::npos) << r.error;
    std::ifstream in(file);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "cached");

    HttpRequest plain{"GET", url("/missing")};
    plain.failOnHttpError = true;
    HttpResponse p = run(plain);
    EXPECT_TRUE(p.failed);
    EXPECT_EQ(p.body, "no such page");  // kept for callers that quote it, never decoded as data
}

TEST_F(HttpSafety, RedirectsOnlyToHttpsAndTimeOutsAreMarked)
{
    HttpResponse r = run({"GET", url("/bounce")});
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error.find("pin=1234"), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find("/target"), std::string::npos) << r.error;

    HttpRequest slow{"GET", url("/slow?pin=1234")};
    slow.timeoutMs = 200;
    HttpResponse t = run(slow);
    EXPECT_TRUE(t.failed);
    EXPECT_TRUE(t.timedOut);
    EXPECT_FALSE(t.httpError);
    EXPECT_EQ(t.error.find("pin=1234"), std::string::npos) << t.error;
}
