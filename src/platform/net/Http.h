#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

struct HttpRequest {
    HttpRequest() = default;
    HttpRequest(std::string method_, std::string url_, std::vector<std::pair<std::string, std::string>> headers_ = {})
        : method(std::move(method_)), url(std::move(url_)), headers(std::move(headers_))
    {
    }

    std::string method = "GET";  // GET, POST, PUT, PATCH, DELETE, HEAD (any token goes out as written)
    // https:// (certificates checked), or http:// to this machine only (127.0.0.0/8,
    // "localhost", [::1]). Redirects never lead from https to plain http.
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent unchanged. A request with a body carries libcurl's default
    // "Content-Type: application/x-www-form-urlencoded" unless a header says otherwise.
    std::string body;
    // When set, the answer's body (whatever its status) goes to this file instead of
    // HttpResponse::body. The file is replaced only when the whole answer arrived; on a network
    // failure the old file stays.
    std::filesystem::path downloadTo;
    long connectTimeoutMs = 10000;
    long timeoutMs = 30000;
    size_t maxBodyBytes = 32u << 20;  // a longer answer fails the request instead of eating memory
    // An answer whose status is not 2xx counts as failed (status and body still given; a
    // download then leaves its file alone). Off: every complete answer is a success.
    bool failOnHttpError = false;
};

struct HttpResponse {
    bool failed = false;  // no complete answer reached us: refused, unreachable, timed out, ...
    long status = 0;      // HTTP status of the answer (0 when none came)
    std::string body;     // the answer's text (empty for downloads to a file)
    // What went wrong when failed. Names the host, never the whole address with its query.
    std::string error;
    bool timedOut = false;  // failed because the connect or total time-out ran out
    bool httpError = false; // failed because of a non-2xx status (failOnHttpError)
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// Asynchronous HTTP over libcurl's multi interface. Nothing here blocks: requests start and
// progress only inside poll(), which the frame loop calls once a frame, and every callback runs
// from poll() on the calling (game) thread, never from request().
class Http {
public:
    using Id = uint64_t;

    Http();
    // Cancels everything still in flight; no callback runs.
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Queues a request; the callback (may be empty) gets the answer exactly once, unless the
    // request is cancelled. A request that cannot even start (bad address, bad header, file
    // not writable) is answered as failed by the next poll().
    Id request(HttpRequest req, HttpCallback callback = {});
    // Drops a request: its transfer stops and its callback never runs. False when it is unknown
    // or already answered.
    bool cancel(Id id);
    // Moves every transfer on without waiting and runs the callbacks of those that ended.
    void poll();
    // Requests whose callbacks have not run yet (cancelled ones excluded).
    size_t inFlight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The host of an address ("127.0.0.1", "example.org", "::1"), without user, port or path; empty
// when there is none.
std::string urlHost(std::string_view url);
// Scheme, host and path of an address: what console lines show (no query, no user part).
std::string urlForLog(std::string_view url);
bool isLoopbackHost(std::string_view host);

// Percent-encodes everything but the unreserved characters (A-Z a-z 0-9 - . _ ~).
std::string urlEncode(std::string_view text);
// An application/x-www-form-urlencoded body: name=value pairs, both encoded, joined by "&".
std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields);

} // namespace kv
