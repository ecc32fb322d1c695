/*
 * Keeps a JSON tree in memory and answers REST requests on it. handle turns the path into a list
 * of keys, then either get reads the node there and applies the query, or the body passes through
 * normalize and setAt changes root_. Stored data holds no null members, empty objects or lists:
 * lists become objects with index keys, and toOutput turns suitable objects back into lists for
 * plain reads and write answers. Besides root_, the time and random part of the last push id carry
 * over between requests. The methods take no lock, so calls on one tree must not overlap.
 */
#include "server/RealtimeTree.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace kvserver {

namespace {

// The 64 digits stand in rising byte order, so comparing two push ids as text compares the numbers
// they encode. pushId also relies on '-' being the lowest and 'z' the highest.
const char pushChars[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

RestAnswer error(int status, const std::string& why)
{
    return {status, json{{"error", why}}.dump()};
}

// Returns -1 for a character that is not a hex digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool percentDecode(const std::string& in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Two characters must follow the percent sign: "%4" at the end is refused, while "%41"
        // gives 4 x 16 + 1 = 65, the letter A. After a failure, out holds only the part decoded so
        // far.
        if (i + 2 >= in.size()) return false;
        int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Integer keys: what a 32-bit signed integer prints as, without leading zeros.
bool integerKey(const std::string& k, long long& v)
{
    // Eleven characters are enough for -2147483648, and the limit keeps the sum below far from
    // overflowing a long long.
    if (k.empty() || k.size() > 11) return false;
    size_t i = k[0] == '-' ? 1 : 0;
    if (i == k.size()) return false;
    // "0" is an integer key, but "007" and "-0" are not, so each integer has exactly one spelling.
    // toOutput depends on that when it looks indexes up by their printed form.
    if (k[i] == '0' && (k.size() > i + 1 || i == 1)) return false;
    v = 0;
    for (size_t j = i; j < k.size(); ++j) {
        if (k[j] < '0' || k[j] > '9') return false;
        v = v * 10 + (k[j] - '0');
    }
    if (i == 1) v = -v;
    return v >= INT32_MIN && v <= INT32_MAX;
}

// The order of types in a query: null, false, true, numbers, strings, then objects.
int rank(const json& v)
{
    if (v.is_null()) return 0;
    if (v.is_boolean()) return v.get<bool>() ? 2 : 1;
    if (v.is_number()) return 3;
    if (v.is_string()) return 4;
    return 5;
}

// Counts nested containers: a plain value is 0, {} is 1 and {"a":{"b":1}} is 2.
int depthOf(const json& v)
{
    if (!v.is_structured()) return 0;
    int d = 0;
    for (const auto& c : v) d = std::max(d, depthOf(c));
    return d + 1;
}

// A written value as the tree keeps it: server values resolved, lists as objects with index keys,
// null members and empty objects gone (an empty result is null: nothing stored). False with a
// reason for keys or server values the database refuses.
bool normalize(const json& in, int64_t now, json& out, std::string& why)
{
    if (in.is_array()) {
        json obj = json::object();
        // The object goes through the whole function again, so null entries leave gaps:
        // ["a",null,"c"] is stored as {"0":"a","2":"c"}.
        for (size_t i = 0; i < in.size(); ++i) obj[std::to_string(i)] = in[i];
        return normalize(obj, now, out, why);
    }
    if (!in.is_object()) {
        if (in.is_number_float() && !std::isfinite(in.get<double>())) {
            why = "Invalid data; numbers must be finite";
            return false;
        }
        // Null passes here unchanged; setRec later takes it as a deletion.
        out = in;
        return true;
    }
    // This has to come before the key check, which refuses names with a dot. The object must have
    // .sv as its single member, with "timestamp" as the value, and the whole object is replaced by
    // the given time.
    if (auto sv = in.find(".sv"); sv != in.end()) {
        if (in.size() != 1 || !sv->is_string() || sv->get<std::string>() != "timestamp") {
            why = "Invalid data; unsupported server value";
            return false;
        }
        out = now;
        return true;
    }
    json obj = json::object();
    for (auto it = in.begin(); it != in.end(); ++it) {
        if (!RealtimeTree::validKey(it.key())) {
            why = "Invalid data; key \"" + it.key() + "\" may not contain . $ # [ ] / or control characters";
            return false;
        }
        json child;
        if (!normalize(it.value(), now, child, why)) return false;
        // A child can be null because it was written so or because nothing was left in it, so
        // emptiness travels upward: {"a":{"b":null}} ends as null.
        if (!child.is_null()) obj[it.key()] = std::move(child);
    }
    out = obj.empty() ? json() : std::move(obj);
    return true;
}

// What a read answers: objects whose keys are all small non-negative integers, filling more than
// half of the index range, read back as lists (the way they were most likely written).
json toOutput(const json& v)
{
    if (!v.is_object()) return v;
    bool asList = !v.empty();
    long long maxIndex = -1;
    for (auto it = v.begin(); it != v.end() && asList; ++it) {
        long long i;
        if (!integerKey(it.key(), i) || i < 0) asList = false;
        else maxIndex = std::max(maxIndex, i);
    }
    // Keys 0, 1 and 5 make a list, as 5 < 2 x 3, with null at 2, 3 and 4. Keys 0 and 4 stay an
    // object, as 4 is not below 2 x 2. The bound also keeps one large index from producing a huge
    // list.
    if (asList && maxIndex < 2 * static_cast<long long>(v.size())) {
        json list = json::array();
        for (long long i = 0; i <= maxIndex; ++i) {
            auto it = v.find(std::to_string(i));
            list.push_back(it == v.end() ? json() : toOutput(*it));
        }
        return list;
    }
    json out = json::object();
    for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = toOutput(it.value());
    return out;
}

// Walks down the keys, puts the value in place and tidies up on the way back. Removing a/b when b
// was a's last child makes a null, so the level above erases a as well, and so on up to the root.
// With no keys left the node itself is replaced.
void setRec(json& node, const std::vector<std::string>& keys, size_t idx, json value)
{
    if (idx == keys.size()) {
        node = std::move(value);
        return;
    }
    // Deleting something that is not there must stop here; the lines below would otherwise create
    // parents or replace a plain value on the way.
    if (value.is_null() && (!node.is_object() || !node.contains(keys[idx]))) return;
    // Writing below a plain value replaces it: setting a/b while a is 5 drops the 5.
    if (!node.is_object()) node = json::object();
    json& child = node[keys[idx]];
    setRec(child, keys, idx + 1, std::move(value));
    if (child.is_null()) node.erase(keys[idx]);
    // A parent left without children is gone too.
    if (node.empty()) node = json();
}

// Appends to keys without clearing them, so PATCH can begin with the request's own path. Empty
// segments are skipped, so "/a//b" gives a and b. Unlike parsePath, it does no percent-decoding.
bool splitKeys(const std::string& path, std::vector<std::string>& keys, std::string& why)
{
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string seg = path.substr(i, j - i);
        if (!seg.empty()) {
            if (!RealtimeTree::validKey(seg)) {
                why = "Invalid path: key \"" + seg + "\" may not contain . $ # [ ] or control characters";
                return false;
            }
            keys.push_back(seg);
        }
        i = j + 1;
    }
    return true;
}

} // namespace

bool parseBody(const std::string& text, json& out, std::string& why, int maxDepth)
{
    out = json::parse(text, nullptr, false);
    if (out.is_discarded()) {
        why = "Invalid data; couldn't parse JSON object, array, or value.";
        return false;
    }
    // The limit bounds the recursion of normalize, toOutput and setRec, which go down one call per
    // level of the value or path.
    if (depthOf(out) > maxDepth) {
        why = "Invalid data; nested too deeply";
        return false;
    }
    return true;
}

RealtimeTree::RealtimeTree(std::function<int64_t()> clock, uint64_t seed) : clock_(std::move(clock)), random_(seed) {}

void RealtimeTree::setRoot(json value)
{
    json out;
    std::string why;
    // A value that normalize refuses leaves the tree empty, without reporting the reason.
    root_ = normalize(value, clock_(), out, why) ? std::move(out) : json();
}

std::string RealtimeTree::pushId()
{
    // Taking the later of the two times keeps new ids from sorting before earlier ones when the
    // clock steps back.
    int64_t now = std::max(clock_(), lastPushTime_);
    bool same = now == lastPushTime_;
    lastPushTime_ = now;
    std::string id(8, '-');
    int64_t t = now;
    // Writes the time as eight base-64 digits, highest first, padded with '-': a time of 65
    // becomes "------00", since 65 is 1 x 64 + 1 and digit 1 is '0'.
    for (int i = 7; i >= 0; --i) {
        id[i] = pushChars[t % 64];
        t /= 64;
    }
    // A new millisecond draws twelve new random digits. The length test covers the first call,
    // when there is no earlier random part to count up from.
    if (!same || lastRandom_.size() != 12) {
        lastRandom_.assign(12, '-');
        for (char& c : lastRandom_) c = pushChars[random_() % 64];
    } else {
        // Within one millisecond the random part counts up, so ids still sort in making order.
        int i = 11;
        while (i >= 0 && lastRandom_[i] == 'z') lastRandom_[i--] = '-';
        // Adds one with carry: a part ending in "0z" goes on to end in "1-". The loop above has
        // passed the trailing z digits, so the digit found here has a successor in the table.
        if (i >= 0) lastRandom_[i] = pushChars[std::string_view(pushChars).find(lastRandom_[i]) + 1];
    }
    return id + lastRandom_;
}

bool RealtimeTree::validKey(const std::string& key)
{
    // The limit counts bytes, not characters.
    if (key.empty() || key.size() > 768) return false;
    // Unsigned, so that the bytes of non-ASCII UTF-8 text do not turn negative and fail the
    // control character test.
    for (unsigned char c : key)
        if (c < 0x20 || c == 0x7F || c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '/')
            return false;
    return true;
}

bool RealtimeTree::parsePath(const std::string& rawPath, std::vector<std::string>& keys, std::string& why)
{
    keys.clear();
    const std::string suffix = ".json";
    // The shortest path accepted is "/.json", which names the root and gives no keys.
    if (rawPath.size() < suffix.size() + 1 || rawPath[0] != '/' ||
        rawPath.compare(rawPath.size() - suffix.size(), suffix.size(), suffix) != 0) {
        why = "Invalid path: a database path ends in .json";
        return false;
    }
    std::string body = rawPath.substr(0, rawPath.size() - suffix.size());
    size_t i = 0;
    while (i <= body.size()) {
        size_t j = body.find('/', i);
        if (j == std::string::npos) j = body.size();
        std::string raw = body.substr(i, j - i), key;
        if (!raw.empty()) {
            // Decoding comes after the split, so an encoded slash cannot divide a segment; it ends
            // up inside the key and validKey refuses it.
            if (!percentDecode(raw, key)) {
                why = "Invalid path: bad percent-encoding";
                return false;
            }
            if (!validKey(key)) {
                why = "Invalid path: key \"" + key + "\" may not contain . $ # [ ] / or control characters, "
                      "or be longer than 768 bytes";
                return false;
            }
            keys.push_back(std::move(key));
        }
        i = j + 1;
    }
    return true;
}

int RealtimeTree::compareValues(const json& a, const json& b)
{
    int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 3) {
        // Numbers compare as doubles, so 1 and 1.0 are equal.
        double x = a.get<double>(), y = b.get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ra == 4) {
        int c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Values of equal rank that are neither numbers nor strings tie, objects among them; get then
    // orders such children by key.
    return 0;
}

// Integer keys come first, by value, and the others follow in byte order: "2", "10", "a". A key
// such as "007" counts as text.
int RealtimeTree::compareKeys(const std::string& a, const std::string& b)
{
    long long x, y;
    bool ia = integerKey(a, x), ib = integerKey(b, y);
    if (ia && ib) return x < y ? -1 : (x > y ? 1 : 0);
    if (ia != ib) return ia ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Returns a pointer into root_, or null when the path does not exist; a later write may invalidate
// it. An empty key list gives the root.
const json* RealtimeTree::at(const std::vector<std::string>& keys) const
{
    const json* node = &root_;
    for (const auto& k : keys) {
        if (!node->is_object()) return nullptr;
        auto it = node->find(k);
        if (it == node->end()) return nullptr;
        node = &*it;
    }
    return node;
}

void RealtimeTree::setAt(const std::vector<std::string>& keys, json value)
{
    setRec(root_, keys, 0, std::move(value));
}

RestAnswer RealtimeTree::write(const std::vector<std::string>& keys, const json& value)
{
    json stored;
    std::string why;
    if (!normalize(value, clock_(), stored, why)) return error(400, why);
    // A value that normalized to null removes the node, and the answer is then null too.
    setAt(keys, stored);
    return {200, toOutput(stored).dump()};
}

RestAnswer RealtimeTree::get(const std::vector<std::string>& keys, const RestRequest& req)
{
    const json* found = at(keys);
    // A path that does not exist reads as null with status 200, not as an error.
    json node = found ? *found : json();
    auto q = [&](const char* k) -> const std::string* {
        auto it = req.query.find(k);
        return it == req.query.end() ? nullptr : &it->second;
    };
    const char* filters[] = {"startAt", "endAt", "equalTo", "limitToFirst", "limitToLast"};
    bool anyFilter = false;
    for (const char* f : filters) anyFilter = anyFilter || q(f);
    const std::string* orderBy = q("orderBy");
    bool shallow = q("shallow") && *q("shallow") == "true";

    if (shallow && (orderBy || anyFilter)) return error(400, "Mixing shallow and query parameters is not supported");
    if (anyFilter && !orderBy) return error(400, "orderBy must be defined when other query parameters are defined");
    if (shallow) {
        if (!node.is_object()) return {200, node.dump()};
        json out = json::object();
        for (auto it = node.begin(); it != node.end(); ++it)
            out[it.key()] = it.value().is_object() ? json(true) : it.value();
        return {200, out.dump()};
    }
    if (!orderBy) return {200, toOutput(node).dump()};

    // orderBy arrives as JSON text, so the name must carry its own quotes. Text that does not
    // parse gives a discarded value, which is not a string and fails the same check.
    json by = json::parse(*orderBy, nullptr, false);
    if (!by.is_string()) return error(400, "orderBy must be a valid JSON encoded path");
    std::string path = by.get<std::string>();
    if (path == "$priority") return error(400, "orderBy \"$priority\" is not supported here");
    bool byKey = path == "$key", byValue = path == "$value";
    std::vector<std::string> childPath;
    std::string why;
    if (!byKey && !byValue && (!splitKeys(path, childPath, why) || childPath.empty()))
        return error(400, "orderBy must be a valid JSON encoded path");

    // There are three outcomes: no value when the parameter is absent, an empty string when it was
    // read into v, and otherwise the reason for refusing it. The string rule for $key matters
    // because cmp later reads the bound as a string.
    auto bound = [&](const char* k, json& v) -> std::optional<std::string> {
        const std::string* t = q(k);
        if (!t) return std::nullopt;
        v = json::parse(*t, nullptr, false);
        if (v.is_discarded() || v.is_structured()) return std::string(k) + " must be a valid JSON value";
        if (byKey && !v.is_string()) return std::string(k) + " must be a string when ordering by $key";
        return std::string();
    };
    json startAt, endAt, equalTo;
    bool hasStart = false, hasEnd = false, hasEqual = false;
    for (auto [k, v, has] : {std::tuple{"startAt", &startAt, &hasStart}, std::tuple{"endAt", &endAt, &hasEnd},
                             std::tuple{"equalTo", &equalTo, &hasEqual}}) {
        auto r = bound(k, *v);
        if (r && !r->empty()) return error(400, *r);
        *has = r.has_value();
    }
    if (hasEqual && (hasStart || hasEnd)) return error(400, "equalTo cannot be combined with startAt or endAt");
    auto limit = [&](const char* k, long long& n) -> bool {
        const std::string* t = q(k);
        if (!t) return true;
        // At most nine digits, so the conversion cannot overflow. An absent limit leaves n at -1,
        // meaning unlimited, and zero is refused.
        if (t->empty() || t->size() > 9 || t->find_first_not_of("0123456789") != std::string::npos) return false;
        n = std::stoll(*t);
        return n > 0;
    };
    long long first = -1, last = -1;
    if (!limit("limitToFirst", first) || !limit("limitToLast", last))
        return error(400, "limits must be positive whole numbers");
    if (first > 0 && last > 0) return error(400, "limitToFirst and limitToLast cannot both be set");

    // The query is checked before this point, so a malformed one gets status 400 even when the
    // node is a plain value or missing.
    if (!node.is_object()) return {200, node.dump()};

    struct Child {
        std::string key;
        json sortValue;
        // Points into node, get's own copy of the data, which stays unchanged until the answer is
        // built.
        const json* value;
    };
    std::vector<Child> children;
    for (auto it = node.begin(); it != node.end(); ++it) {
        Child c{it.key(), json(), &it.value()};
        if (byValue) c.sortValue = it.value();
        else if (!byKey) {
            // Follows the orderBy path inside the child. If a step is missing the sort value stays
            // null, which ranks first. An object found there is reduced to an empty one, since
            // only its rank counts.
            const json* v = &it.value();
            for (const auto& k : childPath) {
                if (!v->is_object() || !v->contains(k)) {
                    v = nullptr;
                    break;
                }
                v = &(*v)[k];
            }
            if (v && !v->is_object()) c.sortValue = *v;
            else if (v) c.sortValue = json::object();
        }
        children.push_back(std::move(c));
    }
    auto cmp = [&](const Child& c, const json& bound) {
        return byKey ? compareKeys(c.key, bound.get<std::string>()) : compareValues(c.sortValue, bound);
    };
    std::stable_sort(children.begin(), children.end(), [&](const Child& a, const Child& b) {
        if (!byKey) {
            int c = compareValues(a.sortValue, b.sortValue);
            if (c) return c < 0;
        }
        // Equal sort values fall back to the key order, and keys are unique, so the result does
        // not depend on the input order.
        return compareKeys(a.key, b.key) < 0;
    });
    std::vector<Child> kept;
    // Both ends of a range are included. Children without the ordered field count as null: endAt 5
    // keeps them, startAt 5 drops them, and equalTo null selects them.
    for (auto& c : children) {
        if (hasStart && cmp(c, startAt) < 0) continue;
        if (hasEnd && cmp(c, endAt) > 0) continue;
        if (hasEqual && cmp(c, equalTo) != 0) continue;
        kept.push_back(c);
    }
    // Limits apply after the range filter: the first cuts the tail, the last cuts the front.
    if (first > 0 && kept.size() > static_cast<size_t>(first)) kept.resize(first);
    if (last > 0 && kept.size() > static_cast<size_t>(last)) kept.erase(kept.begin(), kept.end() - last);

    // The answer is an object whose members come in the reverse of the query's order: like the
    // hosted service, the order of a JSON object means nothing, and callers must sort themselves.
    std::string out = "{";
    // The text is put together by hand because a json object would impose its own member order.
    // Values go out as stored, without toOutput, so index-keyed objects inside them are not turned
    // back into lists here.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        if (out.size() > 1) out += ',';
        out += json(it->key).dump() + ":" + it->value->dump();
    }
    out += "}";
    return {200, out};
}

RestAnswer RealtimeTree::handle(const RestRequest& req)
{
    std::vector<std::string> keys;
    std::string why;
    if (!parsePath(req.rawPath, keys, why)) return error(400, why);
    // With print=silent a success becomes 204 with no body; refusals keep their status and
    // message.
    auto silent = [&](RestAnswer a) {
        auto p = req.query.find("print");
        if (a.status == 200 && p != req.query.end() && p->second == "silent") return RestAnswer{204, ""};
        return a;
    };

    if (req.method == "GET") return silent(get(keys, req));
    if (req.method == "DELETE") {
        // Writing null removes the node and any parents left empty. A path that did not exist gets
        // the same answer.
        setAt(keys, json());
        return silent({200, "null"});
    }
    json body;
    if (req.method == "PUT" || req.method == "POST" || req.method == "PATCH") {
        if (!parseBody(req.body, body, why)) return error(400, why);
    }
    if (req.method == "PUT") return silent(write(keys, body));
    if (req.method == "POST") {
        // The id is drawn before the body is checked, so a refused POST still uses one up. On
        // success the answer names the new key instead of echoing the value.
        std::string id = pushId();
        keys.push_back(id);
        RestAnswer a = write(keys, body);
        if (a.status != 200) return a;
        return silent({200, json{{"name", id}}.dump()});
    }
    if (req.method == "PATCH") {
        if (!body.is_object()) return error(400, "Invalid data; a PATCH body is an object of paths and values");
        // Every member is checked before anything is written: a refused update changes nothing.
        std::vector<std::pair<std::vector<std::string>, json>> updates;
        json echo = json::object();
        for (auto it = body.begin(); it != body.end(); ++it) {
            // A member's name may itself be a path: a PATCH on /a with the member "b/c" writes
            // a/b/c and leaves a's other children alone.
            std::vector<std::string> sub = keys;
            if (!splitKeys(it.key(), sub, why)) return error(400, why);
            json stored;
            if (!normalize(it.value(), clock_(), stored, why)) return error(400, why);
            // Has to come before the next line, which moves stored away.
            echo[it.key()] = toOutput(stored);
            updates.emplace_back(std::move(sub), std::move(stored));
        }
        for (size_t i = 0; i < updates.size(); ++i)
            for (size_t j = 0; j < updates.size(); ++j) {
                const auto &a = updates[i].first, &b = updates[j].first;
                // Refuses a pair where one path equals or contains the other, such as "a" with
                // "a/b", or "a" with "/a", which split into the same keys. "a/b" with "a/c" is
                // fine. Trying each pair both ways round means only the case of a being no longer
                // than b needs testing. Without overlaps, the order of the writes below cannot
                // change the result.
                if (i != j && a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin()))
                    return error(400, "Invalid data; PATCH paths may not overlap");
            }
        for (auto& [sub, value] : updates) setAt(sub, std::move(value));
        return silent({200, echo.dump()});
    }
    return error(405, "Method not allowed");
}

} // namespace kvserver
