#pragma once
// The data side of the stand-in realtime database: one JSON tree and the REST semantics over it
// (paths, methods, server values, queries), without any sockets, so every rule can be tested
// directly. StandInServer puts it behind HTTP.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace kvserver {

using json = nlohmann::json;

struct RestRequest {
    std::string method;                        // GET, PUT, POST, PATCH, DELETE (override applied)
    std::string rawPath;                       // the path as sent, before percent-decoding
    std::map<std::string, std::string> query;  // decoded query parameters
    std::string body;
};

struct RestAnswer {
    int status = 200;
    std::string body;  // JSON text (empty with 204)
};

class RealtimeTree {
public:
    // clock: milliseconds since 1970; seed: for the random part of push ids.
    explicit RealtimeTree(std::function<int64_t()> clock, uint64_t seed = 1);

    RestAnswer handle(const RestRequest& req);

    // The stored tree (null when empty) and direct replacement, for tests and the data file.
    const json& root() const { return root_; }
    void setRoot(json value);
    void setClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

    // A new push id: 8 characters of the time, 12 random ones; ids made later sort later, also
    // within one millisecond.
    std::string pushId();

    // Splits "/a/b/.json" into {"a", "b"}: percent-decoded, "/" after decoding not allowed.
    // False (and why) for a path that is not a REST path or holds a key the database refuses.
    static bool parsePath(const std::string& rawPath, std::vector<std::string>& keys, std::string& why);
    static bool validKey(const std::string& key);
    // The sort order of the database: null < false < true < numbers < strings < objects.
    static int compareValues(const json& a, const json& b);
    // Keys that read as 32-bit integers come first, by number; the rest as text.
    static int compareKeys(const std::string& a, const std::string& b);

private:
    RestAnswer get(const std::vector<std::string>& keys, const RestRequest& req);
    RestAnswer write(const std::vector<std::string>& keys, const json& value);
    void setAt(const std::vector<std::string>& keys, json value);
    const json* at(const std::vector<std::string>& keys) const;

    std::function<int64_t()> clock_;
    std::mt19937_64 random_;
    json root_;  // null, a value, or an object (lists are kept as objects with index keys)
    int64_t lastPushTime_ = -1;
    std::string lastRandom_;
};

// Parses a text body as the database does: JSON, at most this deep.
bool parseBody(const std::string& text, json& out, std::string& why, int maxDepth = 32);

} // namespace kvserver
