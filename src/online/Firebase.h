#pragma once
// The client of the realtime JSON databases (the error reports, the arena and slave market, the
// guild scores). One client per database root; it turns a reference below the root, a method, an
// optional JSON body and an optional query into one HTTP request and hands the answer to the
// callback later, on the game thread. It keeps no state between requests.
//
//   auto db = firebase(game, game.addresses().arenaDatabase);
//   db->get("players/" + id, "", [](FirebaseAnswer& a) {
//       if (a.failed) return game.print("Network error!");
//       if (a.isNull()) ...;                       // nothing there
//       if (auto rec = a.record()) ...;            // an object, checked against the size caps
//   });
//   db->post("slaves", body, "", [](FirebaseAnswer& a) { a.timestamp("timestamp", true); });
//
// References: node names joined by "/", no leading "/"; a trailing "/" addresses the node itself.
// Only ids checked with untrusted::isValidId belong in a reference or a query. Queries start with
// "?" and go out as written (`?orderBy="owner"&equalTo="ID"&limitToLast=20`); their answers are
// objects whose member order means nothing, so callers sort by the field they asked for.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/io/Json.h"

namespace kv {

class Game;
class Firebase;

// What a callback receives.
class FirebaseAnswer {
public:
    // No usable answer: the network failed, the time ran out, or the status was not 2xx.
    bool failed = false;
    bool timedOut = false;
    long status = 0;
    std::string body;
    std::string error;  // names the host only

    // Writes the database's own time next to what the request wrote: reference + "/" + field,
    // or after a POST (afterPost) reference + "/" + push id + "/" + field. Refused for requests
    // that had a query, and a POST answer without a valid push id sends nothing.
    void timestamp(const std::string& field = "timestamp", bool afterPost = false);

    // The answer decoded, within the size and depth caps; nothing when it does not decode.
    std::optional<json> value() const;
    // The answer when it is an object (a record); nothing otherwise.
    std::optional<json> record() const;
    // True when the node does not exist (the answer is JSON null).
    bool isNull() const;
    // The push id of a POST answer, when it is a valid id.
    std::optional<std::string> pushId() const;
    // A number answer (the stored time after a PUT of the server-time marker).
    std::optional<double> number() const;

private:
    friend class Firebase;
    std::weak_ptr<Firebase> client_;
    std::string reference_;
    bool hadQuery_ = false;
};

class Firebase : public std::enable_shared_from_this<Firebase> {
public:
    using Callback = std::function<void(FirebaseAnswer&)>;

    Firebase(Game& game, std::string url);

    // The root address, ending in "/".
    const std::string& url() const { return url_; }
    // Time-outs of every request of this client (ms); running out counts as a network failure.
    long connectTimeoutMs = 10000;
    long timeoutMs = 30000;

    // The general form: method GET, PUT, POST, PATCH or DELETE; an empty body sends none.
    void request(const std::string& reference, const std::string& method, const std::string& body,
                 const std::string& query, Callback callback = {});
    void get(const std::string& reference, const std::string& query = "", Callback callback = {});
    void put(const std::string& reference, const std::string& body, const std::string& query = "",
             Callback callback = {});
    void post(const std::string& reference, const std::string& body, const std::string& query = "",
              Callback callback = {});
    // Sent as POST with "X-HTTP-Method-Override: PATCH".
    void patch(const std::string& reference, const std::string& body, const std::string& query = "",
               Callback callback = {});
    void remove(const std::string& reference, const std::string& query = "", Callback callback = {});

    // The address a request goes to: root + reference + ".json" + query.
    std::string address(const std::string& reference, const std::string& query) const;
    // A reference the client sends: node names of any characters but . $ # [ ] ? % and control
    // characters and spaces, joined by single "/".
    static bool validReference(const std::string& reference);

    // The server-time marker {".sv":"timestamp"}.
    static const json& serverTimestamp();

private:
    friend class FirebaseAnswer;
    Game& game_;
    std::string url_;
};

// A new client on a database root (a setting). The root gets its closing "/" if it lacks one.
std::shared_ptr<Firebase> firebase(Game& game, const std::string& url);

} // namespace kv
