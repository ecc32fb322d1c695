#include "platform/net/Http.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kv::Http;
using kv::HttpRequest;
using kv::HttpResponse;

namespace {

// A port on which nothing listens.
int closedPort()
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// Runs frames until `done` holds or the time is up.
bool pollUntil(Http& http, const std::function<bool()>& done, std::chrono::milliseconds limit = 5s)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        http.poll();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A proxy from the environment must not sit between the test and its loopback server.
        ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    }

    // Sends one request and runs frames until it is answered.
    HttpResponse run(HttpRequest req)
    {
        std::optional<HttpResponse> got;
        int calls = 0;
        http.request(std::move(req), [&](const HttpResponse& r) {
            got = r;
            ++calls;
        });
        EXPECT_TRUE(pollUntil(http, [&] { return got.has_value(); }));
        http.poll();
        EXPECT_EQ(calls, got ? 1 : 0);
        return got.value_or(HttpResponse{true, 0, "", "no answer"});
    }

    Http http;
};

} // namespace

TEST_F(HttpClientTest, RefusedConnectionIsANetworkFailure)
{
    HttpResponse r = run({"GET", "http://127.0.0.1:" + std::to_string(closedPort()) + "/x"});
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
}

TEST_F(HttpClientTest, ConnectTimeOutEndsAConnectionThatNeverOpens)
{
    // A listening socket whose accept queue is full and never served: further connection
    // attempts get no answer at all, as with an unreachable host.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(s, 0), 0);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(c);
    }
    std::this_thread::sleep_for(50ms);

    HttpRequest req{"GET", "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/"};
    req.connectTimeoutMs = 300;
    req.timeoutMs = 20000;
    auto start = std::chrono::steady_clock::now();
    HttpResponse r = run(req);
    auto took = std::chrono::steady_clock::now() - start;
    for (int c : fillers) ::close(c);
    ::close(s);
    EXPECT_TRUE(r.failed);
    EXPECT_LT(took, 3s);
    EXPECT_GE(took, 250ms) << r.error;
}

TEST_F(HttpClientTest, CallbacksRunOnlyInsidePoll)
{
    int calls = 0;
    HttpResponse got;
    http.request({"GET", "ftp://127.0.0.1/file"}, [&](const HttpResponse& r) {
        ++calls;
        got = r;
    });
    EXPECT_EQ(calls, 0);
    http.poll();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(got.failed);
    http.poll();
    EXPECT_EQ(calls, 1);
}

// The loopback server library is a compiled one (not header-only); the build switches the
// tests that need it on where it links it (KV_TEST_HTTPLIB).
#ifndef KV_TEST_HTTPLIB

TEST(HttpLoopback, NeedsTheServerLibrary)
{
    GTEST_SKIP() << "built without cpp-httplib: define KV_TEST_HTTPLIB and link cpp-httplib";
}

#else

#include "server/HttpLibrary.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

// A loopback server whose "/echo" answers with what it received, as JSON.
class LoopbackServer {
public:
    LoopbackServer()
    {
        auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            nlohmann::json j = {{"method", req.method},
                                {"body", req.body},
                                {"path", req.path},
                                {"query", req.has_param("q") ? req.get_param_value("q") : ""},
                                {"contentType", req.get_header_value("Content-Type")},
                                {"xTest", req.get_header_value("X-Test")},
                                {"override", req.get_header_value("X-HTTP-Method-Override")}};
            res.set_content(j.dump(), "application/json");
        };
        svr.Get("/echo", echo);
        svr.Post("/echo", echo);
        svr.Put("/echo", echo);
        svr.Patch("/echo", echo);
        svr.Delete("/echo", echo);
        svr.Get("/hello", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("hello", "text/plain");
        });
        svr.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'b'), "text/plain");
        });
        svr.Get("/nap", [](const httplib::Request& req, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(req.get_param_value("ms").c_str())));
            res.set_content(req.get_param_value("ms"), "text/plain");
        });
        // Answers only when released (or after 10 s), so time-outs and cancels have something to
        // wait for without slowing the suite down.
        svr.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(m);
            cv.wait_for(lock, 10s, [this] { return released; });
            res.set_content("late", "text/plain");
        });
        // One request a connection: stop() then need not wait out idle keep-alive connections.
        svr.set_keep_alive_max_count(1);
        port = svr.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { svr.listen_after_bind(); });
        for (int i = 0; i < 500 && !svr.is_running(); ++i) std::this_thread::sleep_for(2ms);
    }
    ~LoopbackServer()
    {
        release();
        svr.stop();
        thread.join();
    }
    void release()
    {
        std::lock_guard lock(m);
        released = true;
        cv.notify_all();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    httplib::Server svr;
    int port = -1;
    std::atomic<int> hits{0};

private:
    std::thread thread;
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
};

class HttpTest : public HttpClientTest {
protected:
    LoopbackServer server;
};

nlohmann::json bodyJson(const HttpResponse& r) { return nlohmann::json::parse(r.body, nullptr, false); }

} // namespace

TEST_F(HttpTest, GetGivesBodyAndStatus)
{
    HttpResponse r = run({"GET", server.url("/hello")});
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello");
}

TEST_F(HttpTest, MethodsBodiesAndHeadersArriveAsSent)
{
    struct Case {
        const char* method;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        const char* contentType;  // what the server saw
    } cases[] = {
        {"GET", "", {{"X-Test", "g"}}, ""},
        {"POST", "user_id=ann&pin=1234", {{"X-Test", "p"}}, "application/x-www-form-urlencoded"},
        {"POST", "", {}, "application/x-www-form-urlencoded"},
        {"PUT", R"({"a":1})", {{"Content-Type", "application/json"}}, "application/json"},
        {"PATCH", R"({"b":2})", {{"X-Test", "patch"}}, "application/x-www-form-urlencoded"},
        {"DELETE", "", {{"X-Test", "d"}}, ""},
        {"POST", R"({"c":3})", {{"X-HTTP-Method-Override", "PATCH"}}, "application/x-www-form-urlencoded"},
        {"PUT", std::string(200000, 'z'), {{"Content-Type", "application/octet-stream"}}, "application/octet-stream"},
    };
    for (const auto& c : cases) {
        HttpRequest req{c.method, server.url("/echo?q=%22timestamp%22&limitToLast=10")};
        req.body = c.body;
        req.headers = c.headers;
        HttpResponse r = run(req);
        SCOPED_TRACE(std::string(c.method) + " " + c.body.substr(0, 20));
        ASSERT_FALSE(r.failed) << r.error;
        EXPECT_EQ(r.status, 200);
        auto j = bodyJson(r);
        EXPECT_EQ(j["method"], c.method);
        EXPECT_EQ(j["body"], c.body);
        EXPECT_EQ(j["query"], "\"timestamp\"");
        EXPECT_EQ(j["contentType"], c.contentType);
        for (const auto& [name, value] : c.headers) {
            if (name == "X-Test") {
                EXPECT_EQ(j["xTest"], value);
            }
            if (name == "X-HTTP-Method-Override") {
                EXPECT_EQ(j["override"], value);
            }
        }
    }
}

TEST_F(HttpTest, HttpErrorIsAnAnswerNotANetworkFailure)
{
    HttpResponse r = run({"GET", server.url("/no/such/node.json")});
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.status, 404);
}

TEST_F(HttpTest, TotalTimeOutEndsASlowAnswer)
{
    HttpRequest req{"GET", server.url("/stall")};
    req.timeoutMs = 300;
    auto start = std::chrono::steady_clock::now();
    HttpResponse r = run(req);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(r.failed);
    EXPECT_TRUE(r.error.find("timed out") != std::string::npos || r.error.find("Timeout") != std::string::npos)
        << r.error;
    EXPECT_LT(took, 3s);
    EXPECT_GE(took, 250ms);
}

TEST_F(HttpTest, SeveralInFlightAnswerIndependently)
{
    std::map<std::string, HttpResponse> got;
    const int n = 6;
    for (int i = 0; i < n; ++i) {
        std::string ms = std::to_string(600 - i * 60);  // later requests answer first
        http.request({"GET", server.url("/nap?ms=" + ms)}, [&got, ms](const HttpResponse& r) { got[ms] = r; });
    }
    EXPECT_EQ(http.inFlight(), static_cast<size_t>(n));
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(pollUntil(http, [&] { return got.size() == n; }));
    // Side by side, not one after another (that would take 2.7 s).
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
    for (auto& [ms, r] : got) {
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(r.body, ms);
    }
    EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(HttpTest, PollNeverWaitsForTheNetwork)
{
    bool answered = false;
    http.request({"GET", server.url("/stall")}, [&](const HttpResponse&) { answered = true; });
    auto worst = std::chrono::steady_clock::duration::zero();
    for (int i = 0; i < 50; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        http.poll();
        worst = std::max(worst, std::chrono::steady_clock::now() - t0);
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_FALSE(answered);
    // A poll that waited for the stalled answer would take seconds.
    EXPECT_LT(worst, 500ms);
    server.release();
    EXPECT_TRUE(pollUntil(http, [&] { return answered; }));
}

TEST_F(HttpTest, UnsafeRequestsAreRefusedBeforeSending)
{
    struct Case {
        HttpRequest req;
    } cases[] = {
        {{"GET", server.url("/hello"), {{"X-Test", "a\r\nX-Injected: 1"}}}},
        {{"GET", server.url("/hello"), {{"Bad Name", "v"}}}},
        {{"GE T", server.url("/hello")}},
        {{"GET", server.url("/hello") + "\r\nHost: evil"}},
        {{"GET", "file:///etc/passwd"}},
        {{"GET", ""}},
    };
    for (auto& c : cases) {
        HttpResponse r = run(c.req);
        EXPECT_TRUE(r.failed) << c.req.url;
    }
    EXPECT_EQ(server.hits.load(), 0);
}

TEST_F(HttpTest, CancelledRequestNeverCallsBack)
{
    bool called = false;
    Http::Id id = http.request({"GET", server.url("/stall")}, [&](const HttpResponse&) { called = true; });
    for (int i = 0; i < 5; ++i) http.poll();
    EXPECT_TRUE(http.cancel(id));
    EXPECT_FALSE(http.cancel(id));
    EXPECT_EQ(http.inFlight(), 0u);
    server.release();
    // A request sent after it still works, and the cancelled one stays silent.
    HttpResponse r = run({"GET", server.url("/hello")});
    EXPECT_EQ(r.body, "hello");
    EXPECT_FALSE(called);

    // Cancelled between its end and its callback, by an earlier callback of the same poll.
    bool secondCalled = false;
    Http::Id second = 0;
    http.request({"GET", "ftp://x"}, [&](const HttpResponse&) { http.cancel(second); });
    second = http.request({"GET", "ftp://y"}, [&](const HttpResponse&) { secondCalled = true; });
    http.poll();
    EXPECT_FALSE(secondCalled);
}

TEST_F(HttpTest, DestroyingHttpCancelsWithoutCallbacks)
{
    auto called = std::make_shared<int>(0);
    {
        Http local;
        for (int i = 0; i < 3; ++i) local.request({"GET", server.url("/stall")}, [called](const HttpResponse&) { ++*called; });
        for (int i = 0; i < 5; ++i) local.poll();
        // Answered (as refused) by the next poll, which never comes.
        local.request({"GET", "ftp://x"}, [called](const HttpResponse&) { ++*called; });
    }
    EXPECT_EQ(*called, 0);
    server.release();
}

TEST_F(HttpTest, CallbackMayStartTheNextRequest)
{
    std::vector<std::string> bodies;
    http.request({"GET", server.url("/hello")}, [&](const HttpResponse& r) {
        bodies.push_back(r.body);
        http.request({"GET", server.url("/nap?ms=1")}, [&](const HttpResponse& r2) { bodies.push_back(r2.body); });
    });
    ASSERT_TRUE(pollUntil(http, [&] { return bodies.size() == 2; }));
    EXPECT_EQ(bodies, (std::vector<std::string>{"hello", "1"}));
}

TEST_F(HttpTest, OverlongAnswerFailsInsteadOfGrowing)
{
    HttpRequest req{"GET", server.url("/big")};
    req.maxBodyBytes = 1000;
    HttpResponse r = run(req);
    EXPECT_TRUE(r.failed);
    req.maxBodyBytes = 5000;
    r = run(req);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.body.size(), 5000u);
}

TEST_F(HttpTest, DownloadReplacesTheFileOnlyWhenComplete)
{
    std::string tmpl = (fs::temp_directory_path() / "kv-http-XXXXXX").string();
    fs::path dir = ::mkdtemp(tmpl.data());
    fs::path file = dir / "save01.cloud";
    std::ofstream(file) << "previous";
    auto read = [&] {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto leftovers = [&] {
        int n = 0;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path() != file) ++n;
        return n;
    };

    HttpRequest failing{"GET", "http://127.0.0.1:" + std::to_string(closedPort()) + "/load.php"};
    failing.downloadTo = file;
    EXPECT_TRUE(run(failing).failed);
    EXPECT_EQ(read(), "previous");
    EXPECT_EQ(leftovers(), 0);

    HttpRequest tooBig{"GET", server.url("/big")};
    tooBig.downloadTo = file;
    tooBig.maxBodyBytes = 100;
    EXPECT_TRUE(run(tooBig).failed);
    EXPECT_EQ(read(), "previous");
    EXPECT_EQ(leftovers(), 0);

    HttpRequest ok{"GET", server.url("/hello")};
    ok.downloadTo = file;
    HttpResponse r = run(ok);
    EXPECT_FALSE(r.failed) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(read(), "hello");
    EXPECT_EQ(leftovers(), 0);

    HttpRequest unwritable{"GET", server.url("/hello")};
    unwritable.downloadTo = dir / "missing-parent-is-a-file" / "x";
    std::ofstream(dir / "missing-parent-is-a-file") << "";
    EXPECT_TRUE(run(unwritable).failed);
    fs::remove_all(dir);
}

TEST_F(HttpTest, FormBodyArrivesDecodedByTheServer)
{
    std::string save = "eyJtb25leSI6NTAwfQ+/==";
    HttpRequest req{"POST", server.url("/echo")};
    req.body = kv::formBody({{"user_id", "ann"}, {"save", save}});
    HttpResponse r = run(req);
    ASSERT_FALSE(r.failed);
    // The echo shows the raw body; a form parser on the other side gets the value back whole.
    httplib::Params params;
    httplib::detail::parse_query_text(bodyJson(r)["body"].get<std::string>(), params);
    EXPECT_EQ(params.find("save")->second, save);
}

#endif // KV_TEST_HTTPLIB
