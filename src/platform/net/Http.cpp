/*
 * Runs HTTP requests side by side on one libcurl multi handle and hands each answer to its
 * callback. request() checks and sets up a Transfer and puts it in active; poll() drives the
 * transfers, finish() turns an ended one into an answer in ready, and poll() then delivers from
 * there. Requests that fail at the start go straight to ready, so callbacks run only inside
 * poll(), and nothing advances unless it is called again and again. The URL helpers at the end
 * serve the request checks and the error texts as well as callers.
 */
#include "platform/net/Http.h"
#include "platform/system/TextCase.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <map>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kv {

namespace {

// One running request with all it owns. libcurl holds pointers to this object, its error buffer
// and its request body, so it must stay at one address until the easy handle is gone; that is why
// it lives behind a unique_ptr.
struct Transfer {
    using Id = Http::Id;
    Id id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest req;
    HttpCallback callback;
    std::string body;
    size_t received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    FILE* file = nullptr;
    fs::path tmpPath;
    char errbuf[CURL_ERROR_SIZE] = {};

    ~Transfer()
    {
        // The handle goes first, because it still refers to the header list and the members.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
        discardFile();
    }
    // Closes and deletes the partial download. Both members are reset, so a second call does
    // nothing.
    void discardFile()
    {
        if (file) std::fclose(file);
        file = nullptr;
        if (!tmpPath.empty()) ::unlink(tmpPath.c_str());
        tmpPath.clear();
    }
};

} // namespace

struct Http::Impl {
    // Holds all that a callback needs, so the Transfer is already gone when it is delivered.
    struct Finished {
        Id id;
        HttpCallback callback;
        HttpResponse response;
    };

    CURLM* multi = nullptr;
    bool globalInit = false;
    Id next = 1;
    std::map<Id, std::unique_ptr<Transfer>> active;
    // Answers waiting for their callback: failures found in request(), then ended transfers.
    std::deque<Finished> ready;

    Impl()
    {
        // If this fails, multi stays null and request() answers "network unavailable".
        globalInit = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (globalInit) multi = curl_multi_init();
    }
    ~Impl()
    {
        // Easy handles leave the multi handle before either is freed, and the global cleanup comes
        // last. Callbacks still waiting are dropped without being called.
        for (auto& [id, t] : active)
            if (multi) curl_multi_remove_handle(multi, t->easy);
        active.clear();
        if (multi) curl_multi_cleanup(multi);
        if (globalInit) curl_global_cleanup();
    }

    // Queues the failure instead of calling back at once, so the caller has the id from request()
    // before its callback runs.
    void failNow(Id id, HttpCallback cb, std::string why)
    {
        HttpResponse r;
        r.failed = true;
        r.error = std::move(why);
        ready.push_back({id, std::move(cb), std::move(r)});
    }

    // Turns an ended transfer into an answer. t must be in active and is destroyed here, so the
    // caller may not use it afterwards.
    void finish(Transfer* t, CURLcode result)
    {
        HttpResponse r;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &r.status);
        std::string host = urlHost(t->req.url);
        // These two flags are checked first: in both cases onWrite stopped the transfer, and
        // libcurl's result would only speak of a write error.
        if (t->tooLarge) {
            r.failed = true;
            r.error = host + ": answer too large";
        } else if (t->writeFailed) {
            r.failed = true;
            r.error = "cannot write " + t->req.downloadTo.string();
        } else if (result != CURLE_OK) {
            r.failed = true;
            r.timedOut = result == CURLE_OPERATION_TIMEDOUT;
            // The error buffer has the more exact text, but it may be empty.
            std::string why = t->errbuf[0] ? t->errbuf : curl_easy_strerror(result);
            // libcurl's texts name hosts, but a redirect refusal may quote the target address.
            if (why.find("://") != std::string::npos) why = curl_easy_strerror(result);
            r.error = host + ": " + why;
        } else if (t->req.failOnHttpError && (r.status < 200 || r.status > 299)) {
            r.failed = true;
            r.httpError = true;
            r.error = host + ": HTTP " + std::to_string(r.status);
        }
        if (t->file) {
            // The data is forced to disk before the rename gives it its final name. A file already
            // there stays as it was unless the whole download succeeds.
            bool ok = !r.failed && std::fflush(t->file) == 0 && ::fsync(fileno(t->file)) == 0;
            // fclose stands on the left so that it runs even when ok is already false.
            ok = std::fclose(t->file) == 0 && ok;
            t->file = nullptr;
            if (r.httpError) {
                t->discardFile();
            } else if (ok && ::rename(t->tmpPath.c_str(), t->req.downloadTo.c_str()) == 0) {
                // The temporary name is no longer in use, so discardFile below has nothing to
                // delete.
                t->tmpPath.clear();
            } else if (!r.failed) {
                r.failed = true;
                r.error = "cannot write " + t->req.downloadTo.string();
            }
            t->discardFile();
        } else {
            // The body goes along on failure too, such as the page sent with a 404 or what came in
            // before a timeout.
            r.body = std::move(t->body);
        }
        // The id and the callback are taken out first, because the erase destroys t. The handle
        // must leave the multi handle before that as well.
        Id id = t->id;
        HttpCallback cb = std::move(t->callback);
        curl_multi_remove_handle(multi, t->easy);
        active.erase(id);
        ready.push_back({id, std::move(cb), std::move(r)});
    }
};

namespace {

// Receives the body piece by piece, into the file or into memory. Returning less than n makes
// libcurl end the transfer.
size_t onWrite(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // The first test keeps the subtraction from wrapping below zero. With a limit of 100 and 60
    // received, 40 more bytes still fit (60 > 60 is false), while 50 do not (60 > 50).
    if (n > t->req.maxBodyBytes || t->received > t->req.maxBodyBytes - n) {
        t->tooLarge = true;
        return 0;
    }
    t->received += n;
    if (t->file) {
        if (std::fwrite(data, 1, n, t->file) != n) {
            t->writeFailed = true;
            return 0;
        }
    } else {
        t->body.append(data, n);
    }
    return n;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Accepts the characters allowed in a method or a header name. A space, colon or line break in one
// would change how the request is split up.
bool isToken(std::string_view s)
{
    if (s.empty()) return false;
    for (unsigned char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

// Finds control characters, above all line breaks, which would let a value start a header line of
// its own. Bytes from 0x80 up pass.
bool hasControl(std::string_view s, bool allowTab)
{
    for (unsigned char c : s)
        if ((c < 0x20 && !(allowTab && c == '\t')) || c == 0x7f) return true;
    return false;
}

// Why a request cannot go out, or empty when it can.
std::string checkRequest(const HttpRequest& req)
{
    if (hasControl(req.url, false) || req.url.find(' ') != std::string::npos) return "bad address";
    std::string host = urlHost(req.url);
    if (startsWithNoCase(req.url, "http://")) {
        // Plain http carries everything readable and changeable on the way: only this machine.
        if (!isLoopbackHost(host)) return host + ": plain http is only for this machine; use https";
    } else if (!startsWithNoCase(req.url, "https://")) {
        return "unsupported address" + (host.empty() ? std::string() : ": " + host);
    }
    if (host.empty()) return "bad address";
    if (!isToken(req.method)) return "bad method";
    for (const auto& [name, value] : req.headers)
        if (!isToken(name) || hasControl(value, true)) return "bad header";
    return {};
}

} // namespace

Http::Http() : impl_(std::make_unique<Impl>()) {}

Http::~Http() = default;

// Gives back an id in every case; what goes wrong here is reported through the callback at a later
// poll(). On an early return the Transfer frees what it has gathered so far.
Http::Id Http::request(HttpRequest req, HttpCallback callback)
{
    Impl& m = *impl_;
    Id id = m.next++;
    if (!m.multi) {
        m.failNow(id, std::move(callback), "network unavailable");
        return id;
    }
    if (std::string why = checkRequest(req); !why.empty()) {
        m.failNow(id, std::move(callback), std::move(why));
        return id;
    }

    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->req = std::move(req);
    t->callback = std::move(callback);
    t->easy = curl_easy_init();
    if (!t->easy) {
        m.failNow(id, std::move(t->callback), "network unavailable");
        return id;
    }

    if (!t->req.downloadTo.empty()) {
        std::error_code ec;
        if (t->req.downloadTo.has_parent_path()) fs::create_directories(t->req.downloadTo.parent_path(), ec);
        // mkstemp replaces the X's with a unique ending and creates the file. It is beside the
        // target, so the final rename stays within one file system.
        std::string tmpl = t->req.downloadTo.string() + ".partXXXXXX";
        int fd = ::mkstemp(tmpl.data());
        if (fd >= 0) {
            // Set before fdopen, so the file is deleted even if fdopen fails.
            t->tmpPath = tmpl;
            t->file = ::fdopen(fd, "wb");
            if (!t->file) ::close(fd);
        }
        if (!t->file) {
            m.failNow(id, std::move(t->callback), "cannot write " + t->req.downloadTo.string());
            return id;
        }
    }

    CURL* e = t->easy;
    const std::string& method = t->req.method;
    curl_easy_setopt(e, CURLOPT_URL, t->req.url.c_str());
    // poll() gets the Transfer back from the easy handle through this pointer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    // Keeps libcurl from using signals for its timeouts.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Zero or less selects libcurl's own connect timeout here, and no limit at all for the whole
    // transfer below.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t->req.connectTimeoutMs > 0 ? t->req.connectTimeoutMs : 0L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t->req.timeoutMs > 0 ? t->req.timeoutMs : 0L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect may only lead to https: never from https down to plain http, and never from a
    // loopback address out over plain http.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);

    if (method == "HEAD") {
        // Tells libcurl not to wait for a body; changing only the method name would not do that.
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && t->req.body.empty()) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (!t->req.body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
        // The size is given because a body may contain NUL bytes. libcurl does not copy the data,
        // it reads it from t->req while sending.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->req.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->req.body.data());
        // POSTFIELDS implies POST; this changes only the method name, also for a GET that has a
        // body.
        if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    bool expectSet = false;
    for (const auto& [name, value] : t->req.headers) {
        // With the length test the prefix match becomes an exact one. An Expect header from the
        // caller takes the place of the default below.
        if (startsWithNoCase(name, "expect") && name.size() == 6) expectSet = true;
        // "Name:" with nothing after it makes libcurl drop a header it would add itself.
        std::string line = value.empty() ? name + ":" : name + ": " + value;
        t->headers = curl_slist_append(t->headers, line.c_str());
    }
    // No "Expect: 100-continue" round trip before larger bodies: it costs a wait on servers that
    // do not answer it.
    if (!expectSet) t->headers = curl_slist_append(t->headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    if (curl_multi_add_handle(m.multi, e) != CURLM_OK) {
        m.failNow(id, std::move(t->callback), "network unavailable");
        return id;
    }
    // Only the pointer moves into the map, so the addresses given to libcurl stay valid.
    m.active.emplace(id, std::move(t));
    return id;
}

// Drops a request whose callback has not started, whether it is running or its answer is waiting.
// A partial download is deleted, but one that has already ended keeps its file. From inside its
// own callback a request is no longer found, and the result is false.
bool Http::cancel(Id id)
{
    Impl& m = *impl_;
    auto it = m.active.find(id);
    if (it != m.active.end()) {
        curl_multi_remove_handle(m.multi, it->second->easy);
        m.active.erase(it);
        return true;
    }
    for (auto r = m.ready.begin(); r != m.ready.end(); ++r) {
        if (r->id == id) {
            m.ready.erase(r);
            return true;
        }
    }
    return false;
}

void Http::poll()
{
    Impl& m = *impl_;
    if (m.multi && !m.active.empty()) {
        int running = 0;
        // Does what can be done without waiting for the network, then returns.
        curl_multi_perform(m.multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            // Read before finish(), because msg is no longer valid once the handle is removed.
            CURLcode result = msg->data.result;
            if (t) m.finish(t, result);
        }
    }
    // Callbacks may start or cancel requests; answers that come in meanwhile wait for the next
    // poll, so one poll never loops for long.
    size_t n = m.ready.size();
    // The test for empty is needed because a callback may cancel answers that were counted in n.
    for (size_t i = 0; i < n && !m.ready.empty(); ++i) {
        // Taken out of the queue before the call, since the callback may change the queue.
        Impl::Finished f = std::move(m.ready.front());
        m.ready.pop_front();
        if (f.callback) f.callback(f.response);
    }
}

size_t Http::inFlight() const
{
    // Includes answers not yet delivered, but not the one whose callback is running.
    return impl_->active.size() + impl_->ready.size();
}

// Gives the host in lower case, without user, port or brackets: "u:p@Box:81" gives "box" and
// "[::1]:80" gives "::1". The result is empty without "://" or when a bracket is not closed.
std::string urlHost(std::string_view url)
{
    size_t start = url.find("://");
    if (start == std::string_view::npos) return {};
    std::string_view rest = url.substr(start + 3);
    // The path is cut off before the search for '@', so one in the path or query cannot be taken
    // for the end of the user part.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[') {
        size_t close = rest.find(']');
        if (close == std::string_view::npos) return {};
        return lowerAscii(rest.substr(1, close - 1));
    }
    return lowerAscii(rest.substr(0, rest.find(':')));
}

// Leaves out the query and the fragment, and after a scheme the user part too, since these may
// hold passwords or keys. The port and the path stay.
std::string urlForLog(std::string_view url)
{
    size_t start = url.find("://");
    if (start == std::string_view::npos) return std::string(url.substr(0, url.find_first_of("?#")));
    std::string_view scheme = url.substr(0, start + 3);
    std::string_view rest = url.substr(start + 3);
    size_t pathAt = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, pathAt);
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view path = pathAt == std::string_view::npos ? std::string_view() : rest.substr(pathAt);
    path = path.substr(0, path.find_first_of("?#"));
    return std::string(scheme) + std::string(authority) + std::string(path);
}

// Expects the form urlHost gives: lower case, no brackets, no port.
bool isLoopbackHost(std::string_view host)
{
    if (host == "localhost" || host == "::1") return true;
    // 127.0.0.0/8 written as four decimal numbers.
    if (host.substr(0, 4) != "127.") return false;
    int parts = 0;
    size_t i = 0;
    while (i <= host.size()) {
        size_t j = host.find('.', i);
        if (j == std::string_view::npos) j = host.size();
        std::string_view p = host.substr(i, j - i);
        if (p.empty() || p.size() > 3) return false;
        int v = 0;
        for (char c : p) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        if (v > 255) return false;
        ++parts;
        i = j + 1;
    }
    return parts == 4;
}

// Works on bytes, so a character of several UTF-8 bytes becomes several escapes. A space becomes
// "%20", not "+".
std::string urlEncode(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string out;
    for (const auto& [name, value] : fields) {
        // After the first field out holds at least its "=", so even an empty name and value get a
        // separator. The fields a="1 2" and b="&" give "a=1%202&b=%26".
        if (!out.empty()) out += '&';
        out += urlEncode(name);
        out += '=';
        out += urlEncode(value);
    }
    return out;
}

} // namespace kv
