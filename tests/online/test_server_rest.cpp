// The stand-in's database semantics, step by step on one tree, as the public REST interface of
// realtime JSON databases behaves.
#include "server/RealtimeTree.h"

#include <gtest/gtest.h>

#include <set>

using kvserver::json;
using kvserver::RealtimeTree;
using kvserver::RestRequest;

namespace {

// One request and its expected outcome. The query map holds parameters already split and decoded,
// since no HTTP is involved here.
struct Step {
    const char* method;
    const char* path;
    std::map<std::string, std::string> query;
    const char* body;
    int status;
    const char* answer;  // JSON expected (compared as values), or "" for an empty body
};

class RestTree : public ::testing::Test {
protected:
    int64_t now = 1700000000123;
    // The tree asks the clock through this lambda, so a test moves time by changing now. The
    // lambda reads the member of this fixture, which is declared first and so is set before the
    // tree is built.
    RealtimeTree tree{[this] { return now; }};

    // Sends the rows in order to the same tree, so each row sees what the earlier ones stored. A
    // failed row does not stop the later ones.
    void run(const std::vector<Step>& steps)
    {
        for (const auto& s : steps) {
            RestRequest r{s.method, s.path, s.query, s.body};
            auto a = tree.handle(r);
            // Names the row in any failure message, since all rows share the same lines of code.
            SCOPED_TRACE(std::string(s.method) + " " + s.path + " " + s.body);
            EXPECT_EQ(a.status, s.status) << a.body;
            if (std::string(s.answer).empty()) {
                EXPECT_EQ(a.body, "");
            } else if (s.status >= 400) {
                // For refusals only the presence of an "error" member is checked. The "e" in those
                // rows is a non-empty marker that never gets parsed, because this branch comes
                // before the comparison.
                EXPECT_TRUE(json::parse(a.body).contains("error")) << a.body;
            } else {
                // Parsed values are compared, so member order and spacing of the answer do not
                // matter.
                EXPECT_EQ(json::parse(a.body), json::parse(s.answer)) << a.body;
            }
        }
    }
};

} // namespace

TEST_F(RestTree, PathsMethodsAndEmptyParents)
{
    // The rows depend on their order. In the row for /p, z goes because its only child w is empty,
    // while k stays because 0 is a value. After /l/1 is deleted the keys 0 and 2 remain, and the
    // gap reads back as null.
    run({
        {"GET", "/.json", {}, "", 200, "null"},
        {"PUT", "/a/b.json", {}, R"({"c":1,"d":"x"})", 200, R"({"c":1,"d":"x"})"},
        {"GET", "/a.json", {}, "", 200, R"({"b":{"c":1,"d":"x"}})"},
        // A trailing "/.json" is the node itself; keys are percent-decoded.
        {"GET", "/a/b/.json", {}, "", 200, R"({"c":1,"d":"x"})"},
        {"PUT", "/caf%C3%A9.json", {}, "7", 200, "7"},
        {"GET", "/caf\xC3\xA9.json", {}, "", 200, "7"},
        {"DELETE", "/caf%C3%A9.json", {}, "", 200, "null"},
        {"GET", "/a/b/zz.json", {}, "", 200, "null"},
        // Writing a child under a number replaces the number by an object.
        {"PUT", "/a/b/c/e.json", {}, "true", 200, "true"},
        {"GET", "/a/b.json", {}, "", 200, R"({"c":{"e":true},"d":"x"})"},
        // null and {} delete, and parents left empty vanish with them.
        {"PUT", "/a/b/d.json", {}, "null", 200, "null"},
        {"PUT", "/a/b/c.json", {}, "{}", 200, "null"},
        {"GET", "/.json", {}, "", 200, "null"},
        // Null members and empty objects inside a written value are not stored.
        {"PUT", "/p.json", {}, R"({"x":null,"y":{},"z":{"w":{}}, "k":0})", 200, R"({"k":0})"},
        // Lists are kept as objects with index keys and read back as lists.
        {"PUT", "/l.json", {}, R"([10,20,30])", 200, "[10,20,30]"},
        {"GET", "/l/1.json", {}, "", 200, "20"},
        {"DELETE", "/l/1.json", {}, "", 200, "null"},
        {"GET", "/l.json", {}, "", 200, "[10,null,30]"},
        {"PUT", "/.json", {}, R"({"root":1})", 200, R"({"root":1})"},
        {"GET", "/.json", {}, "", 200, R"({"root":1})"},
        {"DELETE", "/.json", {}, "", 200, "null"},
        {"GET", "/root.json", {}, "", 200, "null"},
    });
}

TEST_F(RestTree, BadKeysBodiesAndMethodsAreRefused)
{
    // Keys are checked after percent-decoding, so %2F is a slash inside a key and is refused, not
    // taken as a separator. Keys in a body are checked at depth too. The patch with both "b" and
    // "b/c" is refused since one path lies inside the other.
    run({
        {"GET", "/a.b.json", {}, "", 400, "e"},
        {"GET", "/a$.json", {}, "", 400, "e"},
        {"GET", "/a%23.json", {}, "", 400, "e"},
        {"GET", "/a%5B0%5D.json", {}, "", 400, "e"},
        {"GET", "/a%2Fb.json", {}, "", 400, "e"},
        {"GET", "/a%01.json", {}, "", 400, "e"},
        {"GET", "/a%zz.json", {}, "", 400, "e"},
        {"GET", "/a", {}, "", 400, "e"},
        {"PUT", "/a.json", {}, R"({"b.c":1})", 400, "e"},
        {"PUT", "/a.json", {}, R"({"b":{"$x":1}})", 400, "e"},
        {"PUT", "/a.json", {}, "{not json", 400, "e"},
        {"PUT", "/a.json", {}, R"({".sv":"now"})", 400, "e"},
        {"PATCH", "/a.json", {}, "[1]", 400, "e"},
        {"PATCH", "/a.json", {}, R"({"b":1,"b/c":2})", 400, "e"},
        {"HEAD", "/a.json", {}, "", 405, "e"},
        // Nothing of the refused writes was stored.
        {"GET", "/.json", {}, "", 200, "null"},
    });
    // 769 characters are one too many. Dropping one gives 768, which is accepted, and the missing
    // node reads as null with status 200.
    std::string longKey(769, 'k');
    RestRequest r{"GET", "/" + longKey + ".json", {}, ""};
    EXPECT_EQ(tree.handle(r).status, 400);
    r.rawPath = "/" + longKey.substr(1) + ".json";
    EXPECT_EQ(tree.handle(r).status, 200);
}

TEST_F(RestTree, PatchMergesOneLevelWithPathsAsKeys)
{
    // "b/y" and "b/z" reach into b and leave x alone, whereas the later patch naming "b" drops x
    // and z. The answer repeats the patch with the timestamp filled in and the nulls kept; it is
    // not the merged node.
    run({
        {"PUT", "/u.json", {}, R"({"a":1,"b":{"x":1,"y":2},"c":3})", 200, R"({"a":1,"b":{"x":1,"y":2},"c":3})"},
        {"PATCH", "/u.json", {}, R"({"a":10,"b/y":null,"b/z":{"q":1},"c":null,"d":{".sv":"timestamp"}})", 200,
         R"({"a":10,"b/y":null,"b/z":{"q":1},"c":null,"d":1700000000123})"},
        {"GET", "/u.json", {}, "", 200, R"({"a":10,"b":{"x":1,"z":{"q":1}},"d":1700000000123})"},
        // One level only: a member replaces the child whole.
        {"PATCH", "/u.json", {}, R"({"b":{"w":5}})", 200, R"({"b":{"w":5}})"},
        {"GET", "/u/b.json", {}, "", 200, R"({"w":5})"},
    });
}

TEST_F(RestTree, ServerTimestampAtAnyDepth)
{
    run({
        {"PUT", "/t.json", {}, R"({".sv":"timestamp"})", 200, "1700000000123"},
        {"PUT", "/n.json", {}, R"({"a":{"b":[{"at":{".sv":"timestamp"}}]}})", 200,
         R"({"a":{"b":[{"at":1700000000123}]}})"},
    });
    // The clock moves from ...123 to ...128, so the stored number shows that the time is taken at
    // each write and not once.
    now += 5;
    auto a = tree.handle({"POST", "/log.json", {}, R"({"at":{".sv":"timestamp"}})"});
    // A POST answers with the key it made, under "name"; the value is then looked up by it in the
    // tree itself.
    std::string id = json::parse(a.body)["name"];
    EXPECT_EQ(tree.root()["log"][id]["at"], 1700000000128);
}

TEST_F(RestTree, PushIdsAreTwentyCharactersInMakingOrder)
{
    std::vector<std::string> ids;
    // The clock ticks only at 99, 199 and 299, so up to 100 ids share a millisecond. Time alone
    // could not keep them apart or in order.
    for (int i = 0; i < 300; ++i) {
        if (i % 100 == 99) now += 1;  // most within one millisecond, a few across
        auto a = tree.handle({"POST", "/q.json", {}, std::to_string(i)});
        ASSERT_EQ(a.status, 200);
        ids.push_back(json::parse(a.body)["name"]);
    }
    std::set<std::string> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size());
    // Each id must be strictly greater than the one before; the first has no neighbour to compare
    // with. The stored value i shows that no push overwrote another.
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(ids[i].size(), 20u);
        EXPECT_TRUE(RealtimeTree::validKey(ids[i]));
        if (i) {
            EXPECT_LT(ids[i - 1], ids[i]);
        }
        EXPECT_EQ(tree.root()["q"][ids[i]], static_cast<int>(i));
    }
    // A clock that steps back does not break the order either.
    now -= 1000;
    // The clock now stands a second before the last id was made, yet the new id must still sort
    // after it.
    std::string later = tree.pushId();
    EXPECT_LT(ids.back(), later);
}

TEST_F(RestTree, ValueOrderIsTheDatabaseOrder)
{
    std::vector<json> ascending = {nullptr, false, true, -5, 0, 2.5, 10, "", "A", "a", "b", json::object({{"x", 1}})};
    for (size_t i = 0; i < ascending.size(); ++i)
        for (size_t j = 0; j < ascending.size(); ++j) {
            // The list index is the rank, so every pair is checked both ways and against itself.
            // For -5 at 3 and 0 at 4 the result must be -1, and swapped 1.
            int want = i < j ? -1 : (i > j ? 1 : 0);
            EXPECT_EQ(RealtimeTree::compareValues(ascending[i], ascending[j]), want)
                << ascending[i].dump() << " vs " << ascending[j].dump();
        }
    // Whole numbers come first, by value: -3, 2, 10. "007" counts as text because of its leading
    // zeros, and text goes by character, so "b10" comes before "b9".
    std::vector<std::string> keys = {"-3", "2", "10", "007", "a", "b10", "b9"};
    for (size_t i = 0; i + 1 < keys.size(); ++i) EXPECT_LT(RealtimeTree::compareKeys(keys[i], keys[i + 1]), 0) << keys[i];
}

TEST_F(RestTree, QueriesFilterSortAndLimit)
{
    // The scores mix numbers, a string, a boolean and a missing one, and the keys 9 and 10 tell
    // numeric from text order.
    tree.setRoot(json::parse(R"({"s":{
        "k1":{"score":5,"owner":"ann"}, "k2":{"score":1,"owner":"bob"}, "k3":{"score":"high"},
        "k4":{"score":5,"owner":"ann"}, "k5":{"owner":"cy"}, "k6":{"score":9,"owner":"ann"},
        "10":{"score":3}, "9":{"score":true}}})"));
    // Both range ends are inclusive: 3 to 5 gives 10, k1 and k4. A limit applies after the filter,
    // so the last two of ann's k1, k4 and k6 are k4 and k6.
    struct Case {
        std::map<std::string, std::string> query;
        std::vector<std::string> keys;  // in query order
    } cases[] = {
        {{{"orderBy", R"("$key")"}}, {"9", "10", "k1", "k2", "k3", "k4", "k5", "k6"}},
        {{{"orderBy", R"("$key")"}, {"limitToFirst", "2"}}, {"9", "10"}},
        {{{"orderBy", R"("$key")"}, {"limitToLast", "3"}}, {"k4", "k5", "k6"}},
        {{{"orderBy", R"("$key")"}, {"startAt", R"("k2")"}, {"endAt", R"("k4")"}}, {"k2", "k3", "k4"}},
        // Missing child < true < numbers < strings; equal values tie by key.
        {{{"orderBy", R"("score")"}}, {"k5", "9", "k2", "10", "k1", "k4", "k6", "k3"}},
        {{{"orderBy", R"("score")"}, {"limitToLast", "2"}}, {"k6", "k3"}},
        {{{"orderBy", R"("score")"}, {"startAt", "3"}, {"endAt", "5"}}, {"10", "k1", "k4"}},
        {{{"orderBy", R"("score")"}, {"equalTo", "5"}}, {"k1", "k4"}},
        {{{"orderBy", R"("owner")"}, {"equalTo", R"("ann")"}, {"limitToLast", "2"}}, {"k4", "k6"}},
        {{{"orderBy", R"("owner")"}, {"equalTo", R"("nobody")"}}, {}},
    };
    for (const auto& c : cases) {
        std::string text;
        for (const auto& [k, v] : c.query) text += k + "=" + v + " ";
        SCOPED_TRACE(text);
        auto a = tree.handle({"GET", "/s.json", c.query, ""});
        ASSERT_EQ(a.status, 200) << a.body;
        // Members in the reverse of the query order: a client must sort for itself.
        auto got = nlohmann::ordered_json::parse(a.body);
        std::vector<std::string> keys;
        // The ordered JSON type keeps members as they came. Inserting each at the front turns k6,
        // k4 back into k4, k6.
        for (auto it = got.begin(); it != got.end(); ++it) keys.insert(keys.begin(), it.key());
        EXPECT_EQ(keys, c.keys);
        // With at least two results, the first member must not be the first in query order. This
        // fails if the tree ever starts answering sorted.
        if (c.keys.size() > 1) {
            EXPECT_NE(got.begin().key(), c.keys.front());
        }
        // The query picks members but does not alter them: each comes back whole, as stored.
        for (const auto& k : keys) EXPECT_EQ(json(got[k]), tree.root()["s"][k]);
    }
    // Here the children are plain values, and "$value" sorts by the values themselves.
    auto byValue = tree.handle({"GET", "/s/k1.json", {{"orderBy", R"("$value")"}}, ""});
    auto got = nlohmann::ordered_json::parse(byValue.body);
    EXPECT_EQ(got.begin().key(), "owner");  // "ann" (a string) sorts after 5: reversed, it comes first
}

TEST_F(RestTree, QueryRefusalsShallowAndSilent)
{
    tree.setRoot(json::parse(R"({"f":{"a":{"deep":1},"b":2,"c":"t"}})"));
    // Limits and ranges need an orderBy, and orderBy must be a quoted JSON string. Key ranges take
    // strings, limits start at 1, and equalTo excludes startAt. Shallow turns objects into true
    // and leaves plain values. Silent writes answer 204 with no body but are still stored, as the
    // read of d shows.
    run({
        {"GET", "/f.json", {{"limitToLast", "2"}}, "", 400, "e"},
        {"GET", "/f.json", {{"startAt", "1"}}, "", 400, "e"},
        {"GET", "/f.json", {{"orderBy", R"("$key")"}, {"limitToFirst", "1"}, {"limitToLast", "1"}}, "", 400, "e"},
        {"GET", "/f.json", {{"orderBy", "$key"}}, "", 400, "e"},
        {"GET", "/f.json", {{"orderBy", R"("$key")"}, {"startAt", "1"}}, "", 400, "e"},
        {"GET", "/f.json", {{"orderBy", R"("x")"}, {"limitToFirst", "0"}}, "", 400, "e"},
        {"GET", "/f.json", {{"orderBy", R"("x")"}, {"limitToFirst", "-1"}}, "", 400, "e"},
        {"GET", "/f.json", {{"orderBy", R"("x")"}, {"startAt", "1"}, {"equalTo", "1"}}, "", 400, "e"},
        {"GET", "/f.json", {{"shallow", "true"}, {"orderBy", R"("$key")"}}, "", 400, "e"},
        {"GET", "/f.json", {{"shallow", "true"}}, "", 200, R"({"a":true,"b":2,"c":"t"})"},
        {"GET", "/f/b.json", {{"shallow", "true"}}, "", 200, "2"},
        {"PUT", "/f/d.json", {{"print", "silent"}}, "4", 204, ""},
        {"GET", "/f/d.json", {}, "", 200, "4"},
        {"POST", "/f.json", {{"print", "silent"}}, "5", 204, ""},
        {"DELETE", "/f/d.json", {{"print", "silent"}}, "", 204, ""},
    });
}
