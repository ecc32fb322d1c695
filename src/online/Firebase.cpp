/*
 * Sends requests for nodes below one database root and hands each answer to a callback as a
 * FirebaseAnswer. The method shorthands all end in request, which checks the reference, builds the
 * address and passes it to the game's HTTP service. An answer keeps the raw body, and its readers
 * decode that body afresh on every call. It also keeps a weak link to its client, so timestamp can
 * send a follow-up PUT to the node just written. The client must be owned by a shared_ptr, as
 * firebase makes it, because answers find it again through a weak pointer.
 */
#include "online/Firebase.h"

#include "core/Game.h"
#include "online/Untrusted.h"
#include "platform/net/Http.h"

#include <cmath>

namespace kv {

namespace {

// "a/b/" + "c" gives "a/b/c", "" + "c" gives "c": never an empty node name in between.
std::string join(const std::string& a, const std::string& b)
{
    if (a.empty() || a.back() == '/') return a + b;
    return a + "/" + b;
}

} // namespace

// ---- Answers ------------------------------------------------------------------------------------

std::optional<json> FirebaseAnswer::value() const
{
    // A failed answer may still carry a body, such as an error text; it is never decoded, so the
    // other readers find nothing either.
    if (failed) return std::nullopt;
    return untrusted::parse(body);
}

std::optional<json> FirebaseAnswer::record() const
{
    if (failed) return std::nullopt;
    return untrusted::parseObject(body);
}

// False also covers a failed request or a body that does not decode, so check failed before taking
// false to mean that the node exists.
bool FirebaseAnswer::isNull() const
{
    auto v = value();
    return v && v->is_null();
}

std::optional<std::string> FirebaseAnswer::pushId() const
{
    auto r = record();
    if (!r) return std::nullopt;
    return untrusted::readId(*r, "name");
}

std::optional<double> FirebaseAnswer::number() const
{
    auto v = value();
    if (!v || !v->is_number()) return std::nullopt;
    double d = v->get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// After a POST to "slaves" answered with the id "-Nx1", the marker is PUT to
// "slaves/-Nx1/timestamp"; after a PUT to "teams/ab" it goes to "teams/ab/timestamp".
void FirebaseAnswer::timestamp(const std::string& field, bool afterPost)
{
    auto client = client_.lock();
    if (!client) return;
    if (hadQuery_) {
        client->game_.print("err:cant timestamp query requests");
        return;
    }
    std::string target;
    if (afterPost) {
        auto id = pushId();
        if (!id) return;
        target = join(join(reference_, *id), field);
    } else {
        target = join(reference_, field);
    }
    client->put(target, Firebase::serverTimestamp().dump());
}

// ---- Client -------------------------------------------------------------------------------------

Firebase::Firebase(Game& game, std::string url) : game_(game), url_(std::move(url))
{
    // An empty root stays empty, because request takes that as the sign to refuse.
    if (!url_.empty() && url_.back() != '/') url_ += '/';
}

std::shared_ptr<Firebase> firebase(Game& game, const std::string& url)
{
    return std::make_shared<Firebase>(game, url);
}

const json& Firebase::serverTimestamp()
{
    static const json marker = {{".sv", "timestamp"}};
    return marker;
}

// The empty reference passes and addresses the root; "a/b/" passes, "/a" and "a//b" do not.
bool Firebase::validReference(const std::string& reference)
{
    for (size_t i = 0; i < reference.size(); ++i) {
        // Unsigned, so UTF-8 bytes from 0x80 up do not turn negative and fall under the control
        // character test.
        unsigned char c = static_cast<unsigned char>(reference[i]);
        if (c <= 0x20 || c == 0x7F || c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '?' ||
            c == '%' || c == '\\')
            return false;
        // No leading "/" and no empty node name inside; one closing "/" addresses the node itself.
        if (c == '/' && (i == 0 || reference[i - 1] == '/')) return false;
    }
    return true;
}

std::string Firebase::address(const std::string& reference, const std::string& query) const
{
    return url_ + reference + ".json" + query;
}

void Firebase::request(const std::string& reference, const std::string& method, const std::string& body,
                       const std::string& query, Callback callback)
{
    HttpRequest req;
    // A refused request still goes to the HTTP service, with an empty address, so the refusal
    // reaches the callback the same way as other failures.
    bool refused = url_.empty() || !validReference(reference) || (!query.empty() && query[0] != '?');
    req.url = refused ? std::string() : address(reference, query);
    req.method = method == "PATCH" ? "POST" : method;
    if (method == "PATCH") req.headers.emplace_back("X-HTTP-Method-Override", "PATCH");
    // No content type of our own: "Content-Type:" with nothing after it drops libcurl's.
    if (!body.empty() && method != "GET" && method != "DELETE") {
        req.body = body;
        req.headers.emplace_back("Content-Type", "");
    }
    req.connectTimeoutMs = connectTimeoutMs;
    req.timeoutMs = timeoutMs;
    req.failOnHttpError = true;

    // Built before req is moved into the call below.
    std::string shown = refused ? "(refused reference \"" + reference + "\")" : urlForLog(req.url);
    // The pending request does not keep the client alive: once the last owner lets go, the answer
    // is dropped and the callback is not called.
    std::weak_ptr<Firebase> self = weak_from_this();
    bool hadQuery = !query.empty();
    game_.http().request(std::move(req), [self, shown, reference, hadQuery, refused,
                                          cb = std::move(callback)](const HttpResponse& r) {
        auto client = self.lock();
        if (!client) return;
        // An HTTP error status is still an answer, so it is logged with status and body size like
        // a success.
        if (r.failed && !r.httpError)
            client->game_.print("firebase: " + shown + " failed (" + (refused ? "bad reference" : r.error) + ")");
        else
            client->game_.print("firebase: " + shown + " " + std::to_string(r.status) + " " +
                                std::to_string(r.body.size()));
        if (!cb) return;
        FirebaseAnswer a;
        a.failed = r.failed;
        a.timedOut = r.timedOut;
        a.status = r.status;
        a.body = r.body;
        a.error = refused ? "bad reference" : r.error;
        a.client_ = self;
        a.reference_ = reference;
        a.hadQuery_ = hadQuery;
        cb(a);
    });
}

void Firebase::get(const std::string& reference, const std::string& query, Callback callback)
{
    request(reference, "GET", "", query, std::move(callback));
}

void Firebase::put(const std::string& reference, const std::string& body, const std::string& query,
                   Callback callback)
{
    request(reference, "PUT", body, query, std::move(callback));
}

void Firebase::post(const std::string& reference, const std::string& body, const std::string& query,
                    Callback callback)
{
    request(reference, "POST", body, query, std::move(callback));
}

void Firebase::patch(const std::string& reference, const std::string& body, const std::string& query,
                     Callback callback)
{
    request(reference, "PATCH", body, query, std::move(callback));
}

void Firebase::remove(const std::string& reference, const std::string& query, Callback callback)
{
    request(reference, "DELETE", "", query, std::move(callback));
}

} // namespace kv
