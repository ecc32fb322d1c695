/*
 * Checks XML parsing, Base64 coding and the splitting of tab-separated text against inputs written
 * out or generated here, with no files involved. The XML parser and the Base64 decoder give an
 * empty result for input they refuse, so their tests set accepted input beside refused input. The
 * tab-separated reader returns its rows directly. Base64 is tested in both directions, and its
 * decoder accepts more forms than its encoder produces.
 */
#include "platform/io/Base64.h"
#include "platform/io/Tsv.h"
#include "platform/io/Xml.h"

#include <gtest/gtest.h>

#include <random>

namespace base64 = kv::base64;

// ---- XML

TEST(Xml, ElementsAttributesChildrenAndText)
{
    auto doc = kv::xml::parse(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- list -->
<root version="2" quote="&quot;a&amp;b&lt;c&gt;&#x41;&#66;">
  <games>
    <game name="One" url="http://a/?x=1&amp;y=2"><descShort>Short &amp; sweet</descShort></game>
    <other name="Two"><descAddX><l>line 1</l><l><![CDATA[<line 2>]]></l></descAddX></other>
  </games>
</root>)");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->name, "root");
    ASSERT_EQ(doc->attributes.size(), 2u);
    // Attributes are kept as name and value pairs in document order, so they can be read by index
    // as well as by name.
    EXPECT_EQ(doc->attributes[0].first, "version");
    // Named and numeric references are both resolved: hexadecimal 41 gives A and decimal 66 gives
    // B.
    EXPECT_EQ(doc->attrOr("quote"), "\"a&b<c>AB");
    // attr returns null for a missing attribute, while attrOr puts the caller's default in its
    // place.
    EXPECT_EQ(doc->attr("missing"), nullptr);
    EXPECT_EQ(doc->attrOr("missing", "def"), "def");
    const kv::XmlElement* games = doc->child("games");
    ASSERT_TRUE(games);
    ASSERT_EQ(games->children.size(), 2u);
    EXPECT_EQ(games->children[0].attrOr("url"), "http://a/?x=1&y=2");
    EXPECT_EQ(games->children[0].child("descShort")->text, "Short & sweet");
    EXPECT_EQ(games->children[1].name, "other");
    const auto& lines = games->children[1].child("descAddX")->children;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "line 1");
    // CDATA content is taken literally, so its angle brackets are text and open no element.
    EXPECT_EQ(lines[1].text, "<line 2>");
}

TEST(Xml, LanguageFileShape)
{
    std::string text = "\xEF\xBB\xBF<lang";  // with a byte-order mark, as editors write it
    for (int i = 0; i < 3000; ++i) text += " key_" + std::to_string(i) + "=\"text " + std::to_string(i) + "\"";
    text += " umlaut=\"M\xC3\xBCnze\" newline=\"a&#10;b\"/>";
    auto doc = kv::xml::parse(text);
    ASSERT_TRUE(doc);
    // The 3000 generated keys plus umlaut and newline make 3002, and index 2999 is the last
    // generated one.
    EXPECT_EQ(doc->attributes.size(), 3002u);
    EXPECT_EQ(doc->attributes[2999].second, "text 2999");
    EXPECT_EQ(doc->attrOr("umlaut"), "M\xC3\xBCnze");
    // The line break is written as a character reference because XML turns a literal one inside an
    // attribute into a space.
    EXPECT_EQ(doc->attrOr("newline"), "a\nb");
}

// Some of these are made of well-formed pieces but are still no document, which needs exactly one
// root element: two roots, a lone comment and a lone declaration are refused.
TEST(Xml, BadDocumentsGiveNothing)
{
    const char* bad[] = {
        "", "   ", "just text", "<a>", "<a></b>", "<a x=1/>", "<a x=\"1\"", "<a/><b/>",
        "<!-- only a comment -->", "<a><b></a></b>", "<?xml version=\"1.0\"?>",
    };
    for (const char* t : bad) EXPECT_FALSE(kv::xml::parse(t)) << t;
}

TEST(Xml, NestingIsBounded)
{
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "<e>";
        for (int i = 0; i < depth; ++i) s += "</e>";
        return s;
    };
    // The root counts as the first level, so maxDepth nested elements pass and one more fails. The
    // deeper texts are balanced, which leaves depth as the only reason to refuse them.
    EXPECT_TRUE(kv::xml::parse(nested(kv::xml::maxDepth)));
    EXPECT_FALSE(kv::xml::parse(nested(kv::xml::maxDepth + 1)));
    EXPECT_FALSE(kv::xml::parse(nested(100000)));
}

// ---- Base64

TEST(Base64, StandardVectors)
{
    // Three bytes make four characters, so "f" needs two padding signs, "fo" one and "foo" none.
    // The last two rows bring in "/" and "+", the characters of the alphabet that are neither
    // letters nor digits.
    struct Case {
        const char* plain;
        const char* coded;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"},
                 {"\xfb\xef", "++8="}};
    for (const auto& c : cases) {
        EXPECT_EQ(base64::encode(c.plain), c.coded) << c.plain;
        EXPECT_EQ(base64::decode(c.coded), c.plain) << c.coded;
    }
}

TEST(Base64, RoundTripsEveryByteAndLength)
{
    // The fixed seed makes a failure repeatable. Lengths 0 to 299 meet each remainder modulo 3,
    // and so each amount of padding, a hundred times.
    std::mt19937 rng(7);
    for (size_t len = 0; len < 300; ++len) {
        std::string data(len, '\0');
        for (auto& ch : data) ch = static_cast<char>(rng() & 0xFF);
        std::string coded = base64::encode(data);
        EXPECT_EQ(coded.size() % 4, 0u);
        EXPECT_EQ(coded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(base64::decode(coded), data) << len;
    }
}

// Once the data has ended, padding may be absent, short or split by whitespace. Input with padding
// but no data decodes to an empty text and is not refused.
TEST(Base64, PaddingAndTrailingWhitespace)
{
    struct Case {
        const char* coded;
        const char* plain;
    } cases[] = {{"Zm9vYg", "foob"},       {"Zm9vYg=", "foob"},         {"Zm9vYg==", "foob"},
                 {"Zm9vYg==\n", "foob"},   {"Zm9vYg==\r\n \t", "foob"}, {"Zm9v\n", "foo"},
                 {"Zm9vYmE", "fooba"},     {"Zm9vYg=\n=", "foob"},      {"=\n", ""}};
    for (const auto& c : cases) EXPECT_EQ(base64::decode(c.coded), c.plain) << c.coded;
}

// A single character left after a full group, as in "Zm9vY", carries six bits, too few for a byte.
// "Zg==Zg==" is refused because no data may follow padding.
TEST(Base64, InvalidInputIsRefused)
{
    const char* bad[] = {
        " Zm9v",       // whitespace before the data
        "Zm9v Zm9v",   // whitespace between Base64 characters
        "Zm9v\nZm9v",  // a line break inside
        "Zm9v-_",      // URL-safe alphabet
        "Zm=9v",       // padding inside
        "Zm9vY",       // a dangling single character
        "Zm9v*",       "\xc3\xa9\xc3\xa9", "Zg==Zg==",
    };
    for (const char* t : bad) EXPECT_FALSE(base64::decode(t)) << t;
    // The explicit length keeps the NUL in the input; a plain literal would end after "Zm".
    EXPECT_FALSE(base64::decode(std::string("Zm\0v", 4)));
}

// ---- Tab-separated text

TEST(Tsv, LinesAndNonEmptyFields)
{
    using Rows = std::vector<std::vector<std::string>>;
    // Lines end at \n, \r or the pair, runs of tabs count as one separator, and lines without a
    // field give no row. An empty column therefore cannot be expressed: in "a\t\t\tb" the b
    // becomes the second field, not the fourth.
    struct Case {
        std::string text;
        Rows rows;
    } cases[] = {
        {"", {}},
        {"key\ttext", {{"key", "text"}}},
        {"a\tb\r\nc\td\re\tf\ng\th", {{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}}},
        {"a\t\t\tb\t\n\n\r\n\t\t\n", {{"a", "b"}}},
        {"only\n", {{"only"}}},
        {"k\tv\textra\tmore", {{"k", "v", "extra", "more"}}},
        {"k\tv with spaces \xC3\xA4", {{"k", "v with spaces \xC3\xA4"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(kv::tsv::rows(c.text), c.rows) << c.text;
}
