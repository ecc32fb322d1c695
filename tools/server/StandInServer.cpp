/*
 * Serves RealtimeTree databases, a date text, PIN-guarded save slots and static files over HTTP on
 * a loopback address, with faults that can be injected per path. The listening thread hands
 * requests to dispatch, which picks a matching fault, lets answer build the reply, alters it if
 * the fault says so, and logs the exchange. One mutex guards the trees, slots, faults, log and
 * date. tree, load, persist and now take no lock themselves and count on the caller holding it.
 * start reads the data file before it listens, and persist rewrites that file after changes to
 * trees or slots.
 */
#include "server/HttpLibrary.h"

#include "server/StandInServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <ctime>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kvserver {

namespace {

constexpr size_t maxLogEntries = 10000;
// The three bytes in front of every download answer; the game skips them whatever they are.
const std::string loadPrefix = "\xEF\xBB\xBF";

// Folds ASCII letters only; other bytes, such as those of UTF-8 text, pass through unchanged.
// Header names, file extensions and save names go through it so that their case does not matter.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool loopbackHost(const std::string& h)
{
    return h == "127.0.0.1" || h == "localhost" || h == "::1" || h.rfind("127.", 0) == 0;
}

// Gives the value of one hex digit, or -1 for any other character, which queryDecode uses to
// recognise a malformed escape.
int fromHex(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Query values decoded as browsers and curl send them ("%22" and "+").
std::string queryDecode(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            // "%22" becomes 2 * 16 + 2 = 34, the double quote. An escape that is cut short or has
            // a non-hex digit, such as "%2" at the end or "%zz", is kept as plain text.
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && fromHex(s[i + 1]) >= 0 && fromHex(s[i + 2]) >= 0) {
            out += static_cast<char>(fromHex(s[i + 1]) * 16 + fromHex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Splits at "&" and "=" before decoding, so an encoded "%26" stays inside its value. "a=1&b&a=2"
// gives a = "2" and b = "": the last duplicate wins, and a name without "=" gets an empty value.
std::map<std::string, std::string> parseQuery(const std::string& raw)
{
    std::map<std::string, std::string> out;
    size_t i = 0;
    while (i < raw.size()) {
        size_t j = raw.find('&', i);
        if (j == std::string::npos) j = raw.size();
        std::string part = raw.substr(i, j - i);
        size_t eq = part.find('=');
        if (!part.empty()) {
            if (eq == std::string::npos) out[queryDecode(part)] = "";
            else out[queryDecode(part.substr(0, eq))] = queryDecode(part.substr(eq + 1));
        }
        i = j + 1;
    }
    return out;
}

// The cloud-save form exactly as the game sends it: fields split at "&" and at their first "=",
// nothing decoded, so a Base64 save text arrives byte for byte.
std::map<std::string, std::string> rawFields(const std::string& body)
{
    std::map<std::string, std::string> out;
    size_t i = 0;
    while (i <= body.size()) {
        size_t j = body.find('&', i);
        if (j == std::string::npos) j = body.size();
        std::string part = body.substr(i, j - i);
        size_t eq = part.find('=');
        // Only the first "=" separates, so "save=QQ==" keeps "QQ==" as its value. emplace keeps
        // the first of duplicate fields, unlike parseQuery, and a part without "=" is dropped.
        if (eq != std::string::npos) out.emplace(part.substr(0, eq), part.substr(eq + 1));
        i = j + 1;
    }
    return out;
}

std::string contentType(const fs::path& p)
{
    std::string ext = lower(p.extension().string());
    if (ext == ".xml") return "application/xml";
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".html") return "text/html";
    return "text/plain";
}

} // namespace

// The seed is read from options_ because the parameter has been moved from by then. This needs
// options_ to be declared before treeSeed_ in the class, since members are initialised in
// declaration order.
StandInServer::StandInServer(ServerOptions options) : options_(std::move(options)), treeSeed_(options_.seed) {}

// Destroying a std::thread that is still joinable ends the process, so the listening thread is
// stopped and joined first.
StandInServer::~StandInServer()
{
    stop();
}

// Milliseconds since 1970, from the injected clock if there is one. Call it with mutex_ held,
// because setClock may replace the clock from another thread.
int64_t StandInServer::now() const
{
    if (options_.clock) return options_.clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Creates the database on first use. The tree gets a lambda that calls now() instead of a copy of
// the clock, so a later setClock also reaches existing trees. Each new tree takes the next seed,
// which keeps their push id sequences apart.
RealtimeTree& StandInServer::tree(const std::string& name)
{
    auto& t = trees_[name];
    if (!t) t = std::make_unique<RealtimeTree>([this] { return now(); }, treeSeed_++);
    return *t;
}

// Returns true at once if already started. On failure it puts the reason in why, if given, and
// leaves no server object behind, so start can be called again.
bool StandInServer::start(std::string* why)
{
    auto fail = [&](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    if (server_) return true;
    if (!loopbackHost(options_.host)) return fail("the stand-in serves loopback addresses only, not " + options_.host);
    {
        // load fills trees_ and slots_, so it needs the lock. stopped_ is cleared for a restart
        // after stop(); left true, it would end each Delay fault at once.
        std::lock_guard lock(mutex_);
        std::string w;
        if (!load(w)) return fail(w);
        stopped_ = false;
    }
    server_ = std::make_unique<httplib::Server>();
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Put(".*", handler);
    server_->Patch(".*", handler);
    server_->Delete(".*", handler);
    // The library's limit is set above the larger of the two body limits, so a slightly oversized
    // body still reaches answer, which gives its own 413 reply.
    server_->set_payload_max_length(std::max(options_.maxBodyBytes, options_.maxSaveBytes) + 4096);
    // Small answers go out at once instead of waiting for the client's delayed acknowledgement.
    server_->set_tcp_nodelay(true);
    // Each open connection holds a worker: one request a connection, and workers enough for the
    // requests a game keeps in flight plus the ones a fault holds back.
    server_->set_keep_alive_max_count(1);
    server_->new_task_queue = [] { return new httplib::ThreadPool(48); };
    // A configured port is bound exactly; zero or less lets the system choose. port_ holds the
    // real number, which baseUrl, widenBacklog and closeConnection depend on.
    port_ = options_.port > 0 ? (server_->bind_to_port(options_.host, options_.port) ? options_.port : -1)
                              : server_->bind_to_any_port(options_.host);
    if (port_ <= 0) {
        server_.reset();
        port_ = 0;
        return fail("cannot listen on " + options_.host + (options_.port ? ":" + std::to_string(options_.port) : ""));
    }
    // The bind has already made the socket listen, so it can be found here, before the accept loop
    // starts.
    widenBacklog();
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits up to about a second, in 1000 steps of 1 ms, for the accept loop to report that it
    // runs.
    for (int i = 0; i < 1000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Does nothing if the server is not started. Handlers held by a Delay fault are woken first, since
// the listening thread cannot finish while a worker still sleeps. The server object is destroyed
// only after the join, because that thread is using it.
void StandInServer::stop()
{
    if (!server_) return;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    stopping_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::string StandInServer::baseUrl() const
{
    std::string h = options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host;
    return "http://" + h + ":" + std::to_string(port_) + "/";
}

// The name "scores" gives a URL ending in "scores.db/", the form that answer takes apart again; an
// empty name means the default database.
std::string StandInServer::databaseUrl(const std::string& name) const
{
    return name.empty() ? baseUrl() : baseUrl() + name + ".db/";
}

void StandInServer::seed(const std::string& db, const json& value)
{
    std::lock_guard lock(mutex_);
    tree(db).setRoot(value);
    persist();
}

json StandInServer::snapshot(const std::string& db) const
{
    std::lock_guard lock(mutex_);
    // Looks the name up without tree(), so asking for an unknown database returns null and does
    // not create it. The result is a copy, valid after the lock is released.
    auto it = trees_.find(db);
    return it == trees_.end() ? json() : it->second->root();
}

// Drops the whole tree; the next use of the name makes a new, empty one with a new seed.
void StandInServer::reset(const std::string& db)
{
    std::lock_guard lock(mutex_);
    trees_.erase(db);
    persist();
}

void StandInServer::resetAll()
{
    std::lock_guard lock(mutex_);
    trees_.clear();
    slots_ = json::object();
    persist();
}

// Fixes the date that "/ztime2.php" reports. Year 0 goes back to the clock, whatever the day is.
void StandInServer::setDate(int year, int dayOfYear)
{
    std::lock_guard lock(mutex_);
    year_ = year;
    day_ = dayOfYear;
}

void StandInServer::setClock(std::function<int64_t()> clock)
{
    std::lock_guard lock(mutex_);
    options_.clock = std::move(clock);
}

// Faults are tried in the order they were added, and the first match is used, so a broad prefix
// added early hides a narrower one added later.
void StandInServer::addFault(const std::string& pathPrefix, Fault fault)
{
    std::lock_guard lock(mutex_);
    faults_.emplace_back(pathPrefix, std::move(fault));
}

void StandInServer::clearFaults()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::vector<LoggedRequest> StandInServer::requests() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

void StandInServer::clearRequests()
{
    std::lock_guard lock(mutex_);
    log_.clear();
}

json StandInServer::saveSlots() const
{
    std::lock_guard lock(mutex_);
    return slots_;
}

bool StandInServer::load(std::string& why)
{
    // No data file configured, or none written yet, is a normal empty start and not an error.
    if (options_.dataFile.empty() || !fs::exists(options_.dataFile)) return true;
    std::ifstream in(options_.dataFile, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, broken JSON yields a discarded value, which is not an object, so
    // it fails the same check as a wrong top level. start then fails before any request could
    // cause the file to be rewritten.
    json data = json::parse(ss.str(), nullptr, false);
    if (!data.is_object()) {
        why = options_.dataFile.string() + " does not decode; move it aside or fix it";
        return false;
    }
    if (auto dbs = data.find("databases"); dbs != data.end() && dbs->is_object())
        for (auto it = dbs->begin(); it != dbs->end(); ++it) tree(it.key()).setRoot(it.value());
    if (auto s = data.find("saves"); s != data.end() && s->is_object()) slots_ = *s;
    return true;
}

// Writes the complete state, all databases and save slots, in the layout load reads. The caller
// must hold mutex_, so the file shows one consistent moment.
void StandInServer::persist()
{
    if (options_.dataFile.empty()) return;
    json data = {{"databases", json::object()}, {"saves", slots_}};
    for (const auto& [name, t] : trees_) data["databases"][name] = t->root();
    // Written aside and renamed, so a crash never leaves half a file.
    fs::path tmp = options_.dataFile;
    tmp += ".tmp";
    {
        // The inner scope closes the stream, and so flushes it, before the rename below. If the
        // write is seen to fail, the previous data file stays in place.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << data.dump(1);
        if (!out) return;
    }
    std::error_code ec;
    fs::rename(tmp, options_.dataFile, ec);
}

namespace {

// Port in host byte order, or 0 for other address families such as Unix sockets. A running
// server's port_ is above 0, so those never match.
uint16_t portOf(const sockaddr_storage& a)
{
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return 0;
}

} // namespace

void StandInServer::widenBacklog()
{
    // The library listens with a queue of 5 pending connections, so a game that opens 20 at once
    // would see some retried a second later. Listening again on the same socket widens it.
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_storage local{};
        socklen_t ll = sizeof local;
        int listening = 0;
        socklen_t ol = sizeof listening;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0 || portOf(local) != port_) continue;
        // Accepted connections share the server's local port, so the port alone is not enough;
        // SO_ACCEPTCONN picks out the listening socket.
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &ol) == 0 && listening) {
            ::listen(fd, 256);
            return;
        }
    }
}

void StandInServer::closeConnection(const httplib::Request& req)
{
    // The library offers no way to drop a connection from a handler; find its socket by the
    // two ports and shut it, so the client sees the connection end with no answer at all.
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_storage local{}, peer{};
        socklen_t ll = sizeof local, pl = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0) continue;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0) continue;
        // Both ports must match in this direction. A client in the same process has a socket with
        // the two swapped, which is therefore passed over.
        if (portOf(local) == port_ && portOf(peer) == req.remote_port) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

void StandInServer::dispatch(const httplib::Request& req, httplib::Response& res)
{
    // The target still has its percent-escapes, while the library's path is already decoded.
    // RealtimeTree and serveStatic do their own decoding, so the raw form is needed to avoid doing
    // it twice.
    std::string target = req.target.empty() ? req.path : req.target;
    size_t q = target.find('?');
    std::string rawPath = target.substr(0, q);
    std::string rawQuery = q == std::string::npos ? "" : target.substr(q + 1);

    LoggedRequest entry;
    entry.method = req.method;
    entry.path = rawPath;
    entry.query = rawQuery;
    entry.body = req.body;
    for (const auto& [k, v] : req.headers) entry.headers[lower(k)] = v;

    std::optional<Fault> fault;
    {
        std::lock_guard lock(mutex_);
        for (auto it = faults_.begin(); it != faults_.end(); ++it) {
            if (rawPath.rfind(it->first, 0) != 0) continue;
            if (!it->second.method.empty() && it->second.method != req.method) continue;
            // Copied because the entry may be erased on the next line and the list can change once
            // the lock is released. A fault with times = 2 serves two requests and is then
            // removed; with times = 0 it stays until clearFaults.
            fault = it->second;
            if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
            break;
        }
    }
    // Moves entry into the log, so it may be called only once per request. It takes mutex_ itself
    // and must not be called with the lock held. A full log loses its oldest entry.
    auto record = [&](int status) {
        entry.status = status;
        std::lock_guard lock(mutex_);
        if (log_.size() >= maxLogEntries) log_.erase(log_.begin());
        log_.push_back(std::move(entry));
    };

    if (fault && fault->kind == Fault::Kind::Delay) {
        std::unique_lock lock(mutex_);
        // Waiting releases the mutex, so other requests go on meanwhile. After the delay, or an
        // early wake by stop(), the request is answered normally.
        stopping_.wait_for(lock, std::chrono::milliseconds(fault->delayMs), [this] { return stopped_; });
    }
    if (fault && fault->kind == Fault::Kind::Close) {
        // Logged before the connection is shut, so a client that sees it end can already find the
        // request in the log. Status 0 stands for no answer.
        record(0);
        closeConnection(req);
        return;
    }
    if (fault && fault->kind == Fault::Kind::Status) {
        res.status = fault->status;
        res.set_content(fault->body, "application/json");
        record(res.status);
        return;
    }
    // Garbage and Truncate replace only the reply: the real request has run by then, so a write
    // has taken effect although the client cannot read the result.
    answer(req, res, rawPath, rawQuery);
    if (fault && fault->kind == Fault::Kind::Garbage) {
        res.status = 200;
        res.set_content("<html>\x01\x02 not json {\"name\":", "text/html");
    }
    if (fault && fault->kind == Fault::Kind::Truncate) {
        std::string full = res.body;
        std::string half = full.substr(0, full.size() / 2);
        res.body.clear();
        // Announces the full length but delivers half: for a 10-byte body the client is promised
        // 10 bytes and gets 5. Returning false makes the library give up on the rest.
        res.set_content_provider(full.size(), "application/json",
                                 [half](size_t, size_t, httplib::DataSink& sink) {
                                     if (!half.empty()) sink.write(half.data(), half.size());
                                     return false;
                                 });
    }
    record(res.status);
}

void StandInServer::answer(const httplib::Request& req, httplib::Response& res, const std::string& rawPath,
                           const std::string& rawQuery)
{
    auto fail = [&](int status, const std::string& why) {
        res.status = status;
        res.set_content(json{{"error", why}}.dump(), "application/json");
    };
    if (rawPath == "/ztime2.php") {
        std::lock_guard lock(mutex_);
        int year = year_, day = day_;
        // Without a fixed date the day comes from the clock in UTC. tm_year counts from 1900 and
        // tm_yday from 0, hence the additions: 1 February 2024 gives "2024x032".
        if (year == 0) {
            std::time_t t = static_cast<std::time_t>(now() / 1000);
            std::tm tm{};
            gmtime_r(&t, &tm);
            year = tm.tm_year + 1900;
            day = tm.tm_yday + 1;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%04dx%03d", year, day);
        res.set_content(text, "text/plain");
        return;
    }
    if (rawPath == "/kvsaves/save.php" || rawPath == "/kvsaves/load.php") {
        if (req.method != "POST") return fail(405, "POST only");
        if (req.body.size() > options_.maxSaveBytes) {
            res.status = 413;
            res.set_content("error: save too large", "text/plain");
            return;
        }
        return rawPath == "/kvsaves/save.php" ? cloudSave(req.body, res) : cloudLoad(req.body, res);
    }
    bool rest = rawPath.size() >= 5 && rawPath.compare(rawPath.size() - 5, 5, ".json") == 0;
    if (!rest) {
        if (req.method == "GET" && !options_.staticDir.empty()) return serveStatic(rawPath, res);
        return fail(404, "not found");
    }

    // "/<name>.db/..." addresses a named database; anything else the default one.
    std::string db, path = rawPath;
    // "/scores.db/top/.json" gives db "scores" and path "/top/.json", so the tree never sees the
    // database name. A first segment of just ".db" is too short to name one and stays part of the
    // path.
    size_t second = rawPath.find('/', 1);
    if (second != std::string::npos) {
        std::string first = rawPath.substr(1, second - 1);
        if (first.size() > 3 && first.compare(first.size() - 3, 3, ".db") == 0) {
            db = first.substr(0, first.size() - 3);
            path = rawPath.substr(second);
        }
    }
    RestRequest r;
    r.method = req.method;
    r.rawPath = path;
    r.query = parseQuery(rawQuery);
    r.body = req.body;
    // Lets a client that can only POST send a PATCH. The method is changed in r alone, so the log
    // still shows POST.
    if (req.method == "POST" && req.has_header("X-HTTP-Method-Override")) {
        std::string m = req.get_header_value("X-HTTP-Method-Override");
        if (m != "PATCH") return fail(400, "X-HTTP-Method-Override supports PATCH only");
        r.method = "PATCH";
    }
    if (req.body.size() > options_.maxBodyBytes) return fail(413, "Payload too large");

    // Held from the lookup through persist, so requests to the trees run one at a time and each
    // successful write is handed to persist before its reply goes out.
    std::lock_guard lock(mutex_);
    RestAnswer a = tree(db).handle(r);
    if (r.method != "GET" && (a.status == 200 || a.status == 204)) persist();
    res.status = a.status;
    if (a.status != 204) res.set_content(a.body, "application/json");
}

void StandInServer::cloudSave(const std::string& body, httplib::Response& res)
{
    auto f = rawFields(body);
    std::string user = lower(f["user_id"]), pin = f["pin"];
    // Results are told by the text alone, "ok" or "error: ...", without setting an error status,
    // so the caller has to read the body.
    auto text = [&](const std::string& t) { res.set_content(t, "text/plain"); };
    if (user.empty() || user.size() > 64) return text("error: user_id is missing or too long");
    if (pin.empty() || pin.size() > 16) return text("error: pin is missing or too long");
    if (f.find("save") == f.end() || f["save"].empty()) return text("error: save is missing");
    std::lock_guard lock(mutex_);
    // A name is claimed by the PIN of its first save.
    if (slots_.contains(user) && slots_[user].value("pin", "") != pin) return text("error: wrong pin");
    // Replaces the whole slot, so only the latest save of a name is kept. The name is in lower
    // case, which makes "Ann" and "ann" the same slot.
    slots_[user] = {{"pin", pin}, {"save", f["save"]}, {"time", now()}};
    persist();
    text("ok");
}

void StandInServer::cloudLoad(const std::string& body, httplib::Response& res)
{
    auto f = rawFields(body);
    std::string user = lower(f["user_id"]), pin = f["pin"];
    std::lock_guard lock(mutex_);
    std::string out;
    if (!slots_.contains(user)) out = "error: no save under this name";
    else if (slots_[user].value("pin", "") != pin) out = "error: wrong pin";
    else out = slots_[user].value("save", "");
    // The prefix goes in front of error texts too, since the reader skips three bytes in either
    // case.
    res.set_content(loadPrefix + out, "text/plain");
}

void StandInServer::serveStatic(const std::string& rawPath, httplib::Response& res)
{
    std::string decoded = queryDecode(rawPath);
    fs::path rel;
    size_t i = 1;
    while (i <= decoded.size()) {
        size_t j = decoded.find('/', i);
        if (j == std::string::npos) j = decoded.size();
        std::string seg = decoded.substr(i, j - i);
        // Checked after decoding, so "%2e%2e" is refused just like "..". Splitting also follows
        // decoding, which makes "%2F" a separator.
        if (seg == ".." || seg == "." || seg.find('\\') != std::string::npos || seg.find('\0') != std::string::npos) {
            res.status = 404;
            return;
        }
        // Empty segments are skipped, so "/a//b.xml" maps to "a/b.xml" under staticDir, and "/"
        // leaves rel empty, which is answered with 404 below.
        if (!seg.empty()) rel /= seg;
        i = j + 1;
    }
    fs::path file = options_.staticDir / rel;
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined counts as not being a
    // file and also gives 404.
    if (rel.empty() || !fs::is_regular_file(file, ec)) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    res.set_content(ss.str(), contentType(file).c_str());
}

} // namespace kvserver
