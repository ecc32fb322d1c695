// Reading what other players and servers send: caps, typed reads, ids, texts, public names.
#include "online/Untrusted.h"

#include <gtest/gtest.h>

namespace u = kv::untrusted;
using kv::json;

TEST(Untrusted, ParseCapsSizeAndNesting)
{
    // At most 64 bytes and three levels. In the first row the outer object, the list and the inner
    // object make three; one more list makes four.
    u::Limits small{64, 3};
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {R"({"a":[1,{"b":2}]})", true},
        {R"({"a":[1,{"b":[2]}]})", false},                  // four deep
        {R"({"a":"[[[[[[[[ in a string ]"})", true},        // brackets in strings do not count
        {R"({"a":"\"[[[[[["})", true},                      // nor after an escaped quote
        {std::string(60, ' ') + "1", true},
        {std::string(65, ' ') + "1", false},                // too large before parsing
        {"{broken", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(u::parse(c.text, small).has_value(), c.ok) << c.text;
    // Nesting this deep could exhaust the stack of a recursive parser. The default limits must
    // refuse it.
    EXPECT_FALSE(u::parse(std::string(100000, '[') + std::string(100000, ']')));
    EXPECT_TRUE(u::parseObject(R"({"a":1})"));
    // All of these are valid JSON, but callers of parseObject rely on getting an object.
    for (const char* notObject : {"[1]", "null", "3", R"("x")"}) EXPECT_FALSE(u::parseObject(notObject)) << notObject;
}

TEST(Untrusted, IdsAreShortPlainNames)
{
    // The longest accepted id has 64 characters; the last refused one below has 65.
    for (const char* ok : {"a", "-Nx3_kq9", "ABCdef012_-", "0123456789012345678901234567890123456789012345678901234567890123"})
        EXPECT_TRUE(u::isValidId(ok)) << ok;
    // Several of these characters, such as "/", "?", "#" and "%", would change the meaning of a
    // URL the id is put into. Letters beyond ASCII are refused too.
    for (const char* bad : {"", "a/b", "..", "a.b", "a b", "a\"", "$key", "a%2F", "a?b", "a#", "\xC3\xA9",
                            "01234567890123456789012345678901234567890123456789012345678901234"})
        EXPECT_FALSE(u::isValidId(bad)) << bad;
    json j = {{"id", "ok_1"}, {"bad", "x/y"}, {"num", 5}};
    EXPECT_EQ(u::readId(j, "id"), "ok_1");
    EXPECT_FALSE(u::readId(j, "bad"));
    // A number is not turned into text, even though "5" would be a valid id.
    EXPECT_FALSE(u::readId(j, "num"));
}

TEST(Untrusted, TypedReadsWithinRanges)
{
    json j = json::parse(R"({"n":5,"f":2.5,"neg":-1,"big":1e300,"t":"7","b":true,"z":null})");
    EXPECT_EQ(u::readNumber(j, "f", 0, 10), 2.5);
    EXPECT_FALSE(u::readNumber(j, "big", 0, 1e9));
    EXPECT_FALSE(u::readNumber(j, "neg", 0, 10));
    EXPECT_FALSE(u::readNumber(j, "t", 0, 10));  // a text is no number
    EXPECT_FALSE(u::readNumber(j, "missing", 0, 10));
    // Both bounds belong to the range, so 5 passes for 1 to 5.
    EXPECT_EQ(u::readInt(j, "n", 1, 5), 5);
    EXPECT_FALSE(u::readInt(j, "n", 6, 9));
    // 2.5 is refused, not rounded to a whole number.
    EXPECT_FALSE(u::readInt(j, "f", 0, 10));
    // Even the widest range refuses 1e300. Converting a double that does not fit into an int64 is
    // undefined in C++, so it must be checked before the conversion.
    EXPECT_FALSE(u::readInt(j, "big", INT64_MIN, INT64_MAX));
    EXPECT_EQ(u::readBool(j, "b"), true);
    EXPECT_FALSE(u::readBool(j, "n"));
    // A value that is no object gives nothing, just like a missing member.
    EXPECT_FALSE(u::readBool(json::array(), "b"));
}

TEST(Untrusted, TextsAreCleanedAndCapped)
{
    // Line breaks are dropped without a space, but a tab becomes one. In the broken UTF-8 row the
    // lone \xC3 goes and the "(" after it stays. \xC0\xAF is an overlong slash, and \xED\xA0\x80
    // encodes a surrogate, which UTF-8 does not allow.
    struct Case {
        std::string in;
        size_t max;
        std::string out;
    } cases[] = {
        {"  Ann  ", 24, "Ann"},
        {"A\x01n\x1bn\x7f", 24, "Ann"},
        {"two\nlines\r", 24, "twolines"},
        {"tab\tbetween", 24, "tab between"},
        {"%r%red%r% <b>", 24, "%r%red%r% <b>"},           // shown as typed, never as markup
        {"caf\xC3\xA9 \xE2\x9C\x93", 24, "caf\xC3\xA9 \xE2\x9C\x93"},
        {"bad\xC3(\xFF\xC0\xAF utf8", 24, "bad( utf8"},         // broken and overlong bytes go
        {"\xED\xA0\x80surrogate", 24, "surrogate"},
        {"right\xE2\x80\xAEtxt.exe", 24, "righttxt.exe"},        // direction override
        {"\xC2\x85next", 24, "next"},                           // C1 control
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, "\xC3\xA9\xC3\xA9\xC3\xA9"},  // characters, not bytes
        {std::string(1000, 'n'), 24, std::string(24, 'n')},
    };
    for (const auto& c : cases) EXPECT_EQ(u::cleanText(c.in, c.max), c.out) << c.in;
    // The third argument keeps line breaks; other control characters still go.
    EXPECT_EQ(u::cleanText("a\nb\x01", 10, true), "a\nb");
    json j = {{"name", " \x01 "}, {"msg", "hi"}};
    // A text with nothing left after cleaning counts as missing.
    EXPECT_FALSE(u::readText(j, "name", 10));
    EXPECT_EQ(u::readText(j, "msg", 10), "hi");
}

TEST(Untrusted, PublicNameIsNickThenPlayerNameThenMember)
{
    // The first field that holds a string decides, even when it cleans to nothing, so the
    // control-character nick gives an empty name and not "ann". A field of another type is passed
    // over.
    struct Case {
        json login;
        std::string name;
    } cases[] = {
        {{{"nick", "Lady Ann"}, {"playerName", "ann"}}, "Lady Ann"},
        {{{"playerName", "ann"}}, "ann"},
        {{{"nick", ""}, {"playerName", "ann"}}, ""},  // a typed empty name stays empty
        {{{"nick", "\x01\x02"}, {"playerName", "ann"}}, ""},
        {{{"nick", 5}, {"playerName", "ann"}}, "ann"},
        {{{"playerName", 5}}, "Member"},
        {json::object(), "Member"},
        {json::array(), "Member"},
        {{{"nick", std::string(100, 'a')}}, std::string(u::maxNameChars, 'a')},
    };
    for (const auto& c : cases) EXPECT_EQ(u::publicName(c.login), c.name) << c.login.dump();
}
