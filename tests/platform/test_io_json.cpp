/*
 * Checks helpers for reading, repairing, parsing and printing JSON values. The reading helpers
 * turn an absent key, a wrong type or a parent that is not an object into no value or the caller's
 * default, without throwing. The ensure helpers instead change the value until the wanted
 * container is there. Parsing gives nothing for malformed or too deeply nested text, and printing
 * copes with strings that are not valid UTF-8.
 */
#include "platform/io/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kv::json;
namespace js = kv::js;

namespace {

// Parsed on first use and shared as const, so the checks cannot alter each other's input. Besides
// one key for each JSON type it holds near misses: a number written as text, a zero and an empty
// text.
const json& record()
{
    static const json r = json::parse(R"({
        "money": 500, "ratio": 0.25, "neg": -3, "text": "hi", "numtext": "3", "yes": true,
        "no": false, "nul": null, "list": [1, 2], "obj": {"a": 1}, "zero": 0, "empty": ""
    })");
    return r;
}

} // namespace

// A wrong type reads as missing, in every helper, and nothing throws.
TEST(JsonReads, WrongTypeReadsAsMissing)
{
    const json& r = record();
    // An empty want means the key reads as missing. num must then return the fallback -7, a value
    // that no key holds, so a fallback cannot be mistaken for data. The text "3" is not converted
    // to a number.
    struct NumCase {
        const char* key;
        std::optional<double> want;
    } nums[] = {{"money", 500}, {"ratio", 0.25}, {"neg", -3}, {"zero", 0}, {"text", {}}, {"numtext", {}},
                {"yes", {}},    {"nul", {}},     {"list", {}}, {"obj", {}}, {"absent", {}}};
    for (const auto& c : nums) {
        EXPECT_EQ(js::optNum(r, c.key), c.want) << c.key;
        EXPECT_EQ(js::num(r, c.key, -7), c.want.value_or(-7)) << c.key;
    }
    struct TextCase {
        const char* key;
        std::optional<std::string> want;
    } texts[] = {{"text", "hi"}, {"numtext", "3"}, {"empty", ""}, {"money", {}}, {"yes", {}}, {"nul", {}}, {"absent", {}}};
    for (const auto& c : texts) {
        EXPECT_EQ(js::optText(r, c.key), c.want) << c.key;
        EXPECT_EQ(js::text(r, c.key, "def"), c.want.value_or("def")) << c.key;
    }
    // flag accepts real booleans alone, so for "money" it returns whichever default was passed.
    // truthy is true for any value present except false and null, which makes zero and the empty
    // text true, unlike in JavaScript.
    struct FlagCase {
        const char* key;
        bool flag;   // flag(key, false)
        bool flagT;  // flag(key, true)
        bool truthy;
    } flags[] = {{"yes", true, true, true},   {"no", false, false, false},  {"nul", false, true, false},
                 {"zero", false, true, true}, {"empty", false, true, true}, {"money", false, true, true},
                 {"absent", false, true, false}};
    for (const auto& c : flags) {
        EXPECT_EQ(js::flag(r, c.key), c.flag) << c.key;
        EXPECT_EQ(js::flag(r, c.key, true), c.flagT) << c.key;
        EXPECT_EQ(js::truthy(r, c.key), c.truthy) << c.key;
    }
    EXPECT_NE(js::list(r, "list"), nullptr);
    EXPECT_EQ(js::list(r, "obj"), nullptr);
    EXPECT_NE(js::object(r, "obj"), nullptr);
    EXPECT_EQ(js::object(r, "list"), nullptr);
    EXPECT_EQ(js::object(r, "absent"), nullptr);
}

TEST(JsonReads, NonObjectsAndOddNumbersNeverThrow)
{
    for (const json& v : {json(nullptr), json(3), json("s"), json::array({1}), json(true)}) {
        EXPECT_FALSE(js::has(v, "a"));
        EXPECT_EQ(js::num(v, "a", 1), 1);
        EXPECT_EQ(js::text(v, "a", "d"), "d");
        EXPECT_EQ(js::list(v, "a"), nullptr);
    }
    json big = json::parse(R"({"huge": 1e308, "u": 18446744073709551615, "over": 1e999})", nullptr, false);
    // 1e999 does not fit a double, and the parser may refuse the whole text because of it. The
    // other two numbers are checked only if it did not.
    if (!big.is_discarded()) {
        EXPECT_EQ(js::num(big, "huge"), 1e308);
        // 2^64 - 1 has no exact double; both sides round to 2^64 and compare equal.
        EXPECT_EQ(js::num(big, "u"), 18446744073709551615.0);
    }
    // JSON text cannot spell infinity or NaN, so they are placed in the value directly. Both read
    // as missing.
    json inf = {{"inf", std::numeric_limits<double>::infinity()}, {"nan", std::nan("")}};
    EXPECT_FALSE(js::optNum(inf, "inf"));
    EXPECT_FALSE(js::optNum(inf, "nan"));
}

TEST(JsonWrites, EnsureReplacesWrongTypesAndKeepsRightOnes)
{
    json r = {{"unlocks", 5}, {"items", {{"a", 1}}}, {"keep", {{"x", 1}}}};
    // The 5 gives way to an empty object, and the returned reference points into r, so the new key
    // lands in the record itself.
    js::ensureObject(r, "unlocks")["barrack"] = true;
    EXPECT_EQ(r["unlocks"], json({{"barrack", true}}));
    js::ensureList(r, "items").push_back(1);
    EXPECT_EQ(r["items"], json::array({1}));
    js::ensureObject(r, "keep");
    EXPECT_EQ(r["keep"]["x"], 1);
    // The parent is converted as well: the 3 becomes an object before the list goes into it.
    json notObject = 3;
    js::ensureList(notObject, "l");
    EXPECT_TRUE(notObject.is_object());
    EXPECT_TRUE(notObject["l"].is_array());
}

TEST(JsonParse, BadTextGivesNothing)
{
    // Valid JSON followed by extra text, as with the trailing x, is refused as a whole and not
    // read up to that point.
    for (const char* bad : {"", "   ", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1}x", "\"\xff\"", "{'a':1}"})
        EXPECT_FALSE(js::parse(bad)) << bad;
    EXPECT_EQ(js::parse(" {\"a\": [1, {\"b\": null}]} ")->at("a")[1]["b"], nullptr);
    // Deep nesting from a hostile file must not take the stack down.
    std::string deep(200000, '[');
    EXPECT_FALSE(js::parse(deep));
    // Balanced but deeper than any record: refused too, so that writing it back cannot recurse
    // without bound.
    std::string balanced = std::string(20000, '[') + std::string(20000, ']');
    EXPECT_FALSE(js::parse(balanced));
}

TEST(JsonWrites, DumpSurvivesInvalidUtf8)
{
    json r = {{"nick", std::string("bad\xff\xfe")}, {"n", 1}};
    std::string out;
    EXPECT_NO_THROW(out = js::dump(r));
    auto back = js::parse(out);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)["n"], 1);
    // The library's own dump throws on invalid UTF-8 by default. Here each of the two bad bytes
    // becomes the replacement character U+FFFD, which takes three bytes.
    EXPECT_EQ((*back)["nick"], "bad\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(js::dump(json({{"a", 1}})), "{\"a\":1}");
}

TEST(JsonNumbers, ShortestPlainText)
{
    // 1.0 / 3 comes out with fourteen significant digits. The same rounding turns 0.1 + 0.2,
    // really 0.30000000000000004, into "0.3", so the text may not give back the exact double.
    // Negative zero loses its sign.
    struct Case {
        double v;
        const char* text;
    } cases[] = {{0, "0"},          {-0.0, "0"},      {500, "500"},          {-3, "-3"},
                 {0.25, "0.25"},    {0.1 + 0.2, "0.3"}, {1234567890123, "1234567890123"},
                 {2.5e-5, "2.5e-05"}, {1.0 / 3, "0.33333333333333"}};
    for (const auto& c : cases) EXPECT_EQ(js::numberText(c.v), c.text) << c.v;
}

TEST(JsonParse, NestingBeyondTheLimitIsRefused)
{
    auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<size_t>(depth), open) + std::string(static_cast<size_t>(depth), close);
    };
    EXPECT_TRUE(kv::js::parse(nested(kv::js::maxDepth, '[', ']')));
    EXPECT_FALSE(kv::js::parse(nested(kv::js::maxDepth + 1, '[', ']')));
    std::string objects;
    // The loop includes maxDepth itself and so opens maxDepth + 1 objects, one too many. The same
    // number of closing braces keeps the text well-formed, so only its depth can fail it.
    for (int i = 0; i <= kv::js::maxDepth; ++i) objects += "{\"a\":";
    objects += "1" + std::string(static_cast<size_t>(kv::js::maxDepth + 1), '}');
    EXPECT_FALSE(kv::js::parse(objects));
    // Brackets inside texts, escaped quotes included, are no nesting.
    std::string text = "{\"t\": \"\\\"" + nested(kv::js::maxDepth + 5, '[', '{') + "\"}";
    // The string begins with an escaped quote. A depth count that took it for the end of the
    // string would go on to count the brackets and refuse the text.
    auto parsed = kv::js::parse(text);
    ASSERT_TRUE(parsed);
    // The 1 is the quote, whose backslash is gone after parsing; the rest are the maxDepth + 5
    // opening and as many closing characters.
    EXPECT_EQ((*parsed)["t"].get<std::string>().size(), 1u + 2u * (kv::js::maxDepth + 5));
}
