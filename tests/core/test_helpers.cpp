// The shared helpers: text splitting, number and time texts, list and map helpers, file helpers.
#include "core/mainExtra.h"
#include "platform/display/Text.h"
#include "support/GameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

namespace {

using kv::json;
using Fields = std::vector<std::string>;

// One empty field is dropped at the start and one at the end, while empty fields between
// separators stay. So ",,a" splits into "", "" and "a", loses the first and gives {"", "a"}, and
// "," alone loses both its fields and gives an empty list.
TEST(Helpers, StringSplitKeepsInnerEmptyFieldsOnly)
{
    struct Case { const char* text; const char* sep; Fields want; };
    const Case cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {",a", ",", {"a"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a,", ",", {"a"}},
        {"", ",", {}},
        {"abc", ",", {"abc"}},
        {",,a", ",", {"", "a"}},
        {"2024x37", "x", {"2024", "37"}},
        {"one--two", "--", {"one", "two"}},
        {",", ",", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(kv::string_split(c.text, c.sep), c.want) << '"' << c.text << '"';
}

// Both modes drop one empty field at each end. "andand" cut by "and" in Text mode gives three
// empty fields, of which the middle one survives. In RunOf mode the separator is a set of
// characters and neighbouring ones merge into a single match, so no empty field can appear in the
// middle.
TEST(Helpers, StringSplitByWordsLinesTabsAndRunsOfSlashes)
{
    using kv::SplitBy;
    struct Case { const char* text; const char* sep; SplitBy by; Fields want; };
    const Case cases[] = {
        // A separator is matched as it stands, whatever characters it has.
        {"fire and ice and ", " and ", SplitBy::Text, {"fire", "ice"}},
        {"andand", "and", SplitBy::Text, {""}},
        {"k1\tv1\tv2", "\t", SplitBy::Text, {"k1", "v1", "v2"}},
        {"\tlead\t\ttail\t", "\t", SplitBy::Text, {"lead", "", "tail"}},
        {"one\ntwo\n\nfour\n", "\n", SplitBy::Text, {"one", "two", "", "four"}},
        {"a.b", ".", SplitBy::Text, {"a", "b"}},          // no wildcard: "." is a dot
        {"1+2+3", "+", SplitBy::Text, {"1", "2", "3"}},
        {"a/b", "", SplitBy::Text, {"a/b"}},             // an empty separator never matches
        {"aaaa", "aa", SplitBy::Text, {""}},             // matches do not overlap
        // A run of separator characters is one match.
        {"units//faces\\\\elf.png", "/\\", SplitBy::RunOf, {"units", "faces", "elf.png"}},
        {"/\\/a\\b/", "/\\", SplitBy::RunOf, {"a", "b"}},
        {"a/\\/", "/\\", SplitBy::RunOf, {"a"}},
        {"///", "/\\", SplitBy::RunOf, {}},
        {"plain", "/\\", SplitBy::RunOf, {"plain"}},
        {"", "/\\", SplitBy::RunOf, {}},
        {"a  b   c", " ", SplitBy::RunOf, {"a", "b", "c"}},
        {"a  b", " ", SplitBy::Text, {"a", "", "b"}},
        {"a/b", "", SplitBy::RunOf, {"a/b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::string_split(c.text, c.sep, c.by), c.want)
            << '"' << c.text << "\" by \"" << c.sep << '"' << (c.by == SplitBy::RunOf ? " (runs)" : "");
}

// Digits are cut, never rounded up: 999 gives 0.9k and 9999 gives 9.9k. The k form starts at 900
// and loses its decimal from 10000 on. A larger unit needs a value strictly above its threshold,
// so 1000000 is still 1000k and 1000001 is 1m. Negative numbers and small fractions are printed
// unchanged.
TEST(Helpers, PrettyNumbers)
{
    const std::map<double, std::string> cases = {
        {899, "899"},     {900, "0.9k"},     {999, "0.9k"},    {1000, "1k"},
        {1050, "1k"},     {1234, "1.2k"},    {9999, "9.9k"},   {10000, "10k"},
        {10500, "10k"},   {1000000, "1000k"}, {1000001, "1m"}, {2500000000, "2g"},
        {1e12, "1000g"},  {1e12 + 1, "1t"},  {-5000, "-5000"}, {12.5, "12.5"},
    };
    for (const auto& [n, want] : cases) EXPECT_EQ(kv::ostrel::getPrettyNumber(n), want) << n;
}

// The short form shows minutes and seconds below an hour, hours and minutes below a day, and days,
// hours and minutes from there on. 7325 seconds is 2 h 2 min 5 s and reads 02:02; the seconds are
// cut off.
TEST(Helpers, TimerTexts)
{
    const std::map<double, std::string> smp = {
        {0, "00:00"},       {59, "00:59"},       {61, "01:01"},    {3599, "59:59"},
        {3600, "01:00"},    {7325, "02:02"},     {86399, "23:59"}, {86400, "01:00:00"},
        {90061, "01:01:01"}, {59.7, "00:59"},
        // A time left that is already past shows nothing left, not the day wrapped round.
        {-5, "00:00"},      {-86400 * 3, "00:00"}, {NAN, "00:00"},
    };
    for (const auto& [s, want] : smp) EXPECT_EQ(kv::get_time_smp(s), want) << s;

    // This form has no day part: a full day reads 24:00, where the short form above switches to
    // 01:00:00.
    const std::map<double, std::string> norm = {
        {0, "00:00"}, {61, "01:01"}, {3600, "01:00"}, {3661, "01:01"}, {86400, "24:00"}, {-1, "00:00"},
    };
    for (const auto& [s, want] : norm) EXPECT_EQ(kv::get_time_normilized(s), want) << s;
}

TEST(Helpers, ShuffleGivesEveryOrder)
{
    // With a fair shuffle the swapped order comes up about 1000 times in 2000, with a standard
    // deviation near 22, so a margin of 100 leaves room for chance but catches a biased draw.
    kv::Random rnd(3);
    int swapped = 0;
    for (int i = 0; i < 2000; ++i) {
        std::vector<int> v = {1, 2};
        kv::shuffle(v, rnd);
        if (v[0] == 2) ++swapped;
    }
    EXPECT_NEAR(swapped, 1000, 100);

    // The shuffled list itself is the map key, so each distinct order gets its own counter.
    std::map<std::vector<int>, int> seen;
    for (int i = 0; i < 6000; ++i) {
        std::vector<int> v = {1, 2, 3};
        ++seen[kv::shuffle(v, rnd)];
    }
    // Three elements have 3! = 6 orders. The size is checked first because the loop below visits
    // only orders that occurred and would miss an absent one.
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, n] : seen) EXPECT_NEAR(n, 1000, 150);

    // Lists with nothing to swap must pass through without an access outside their bounds.
    std::vector<int> empty, one = {5};
    kv::shuffle(empty, rnd);
    kv::shuffle(one, rnd);
    EXPECT_EQ(one, std::vector<int>{5});
}

// The sort is descending: b with 9 comes before a with 5. The results are reached through a
// pointer, and each record carries its map key as "id".
TEST(Helpers, ResortExOrdersBySortFieldAndGivesIds)
{
    json map = {{"a", {{"lvl", 5}}}, {"b", {{"lvl", 9}}}, {"c", {{"name", "x"}}}};
    auto some = kv::resortEx(map, "lvl");
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ((*some[0])["id"], "b");
    EXPECT_EQ((*some[1])["id"], "a");
    // With the third argument set, a record that lacks the field is kept and goes last; without
    // it, c is left out.
    auto all = kv::resortEx(map, "lvl", true);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ((*all[2])["id"], "c");
}

TEST(Helpers, ListAndMapHelpers)
{
    json list = {1, 2, 1, 3};
    EXPECT_TRUE(kv::removeByRef(list, 1));
    EXPECT_EQ(list, json({1, 2, 3})); // the last equal element goes
    EXPECT_FALSE(kv::removeByRef(list, 7));
    // On a map the value is what gets compared, not the key: passing 2 removes "y".
    json map = {{"x", 1}, {"y", 2}};
    EXPECT_TRUE(kv::removeByRef(map, 2));
    EXPECT_FALSE(map.contains("y"));
    EXPECT_TRUE(kv::match(json({"a", "b"}), "b"));
    EXPECT_FALSE(kv::match(json({"a", "b"}), "c"));

    // The second argument names the field that receives each record's map key.
    json recs = {{"k1", {{"v", 1}}}, {"k2", {{"v", 2}}}};
    auto arr = kv::toArray(recs, "key");
    ASSERT_EQ(arr.size(), 2u);
    EXPECT_EQ(arr[0]["key"], "k1");
    EXPECT_EQ(kv::keys(recs), (std::vector<std::string>{"k1", "k2"}));

    // Copies are shallow and new: changing the copy leaves the original.
    json orig = {1, 2, 3};
    json copy = kv::clone(orig);
    copy.push_back(4);
    EXPECT_EQ(orig.size(), 3u);
    // The list part is the run of keys counting up from "1", so "x" is dropped. A value that is
    // neither list nor map gives an empty list.
    EXPECT_EQ(kv::clone(json{{"1", "a"}, {"2", "b"}, {"x", "c"}}), json({"a", "b"})); // list part only
    EXPECT_EQ(kv::clone(json("text")), json::array());
    json byAttr = kv::cloneByAttr(recs);
    byAttr.erase("k1");
    EXPECT_TRUE(recs.contains("k1"));
    EXPECT_EQ(kv::cloneByAttr(json::array()), json::object());
    EXPECT_EQ(kv::cloneEx(json({1, 2, 3}), [](const json& v) { return v.get<int>() * 10; }), json({10, 20, 30}));
}

TEST(Helpers, AddValAddsOrCreatesAndKeepsWholeNumbersWhole)
{
    // The sum is compared as dumped text because the json library treats 5 and 5.0 as equal; only
    // the text shows that the number stayed an integer.
    json rec = json::object();
    kv::ostrel::addVal(rec, "n", 2);
    kv::ostrel::addVal(rec, "n", 3);
    EXPECT_EQ(rec["n"].dump(), "5");
    kv::ostrel::addVal(rec, "f", 0.5);
    EXPECT_EQ(rec["f"], 0.5);
    rec["t"] = "text"; // a field of another kind reads as missing
    kv::ostrel::addVal(rec, "t", 4);
    EXPECT_EQ(rec["t"], 4);
}

// Texts are made by the game, so each test needs a running one before its first call to text().
class FitText : public kvtest::GameFixture {
protected:
    void SetUp() override { makeGame(); }
    std::shared_ptr<kv::Text> text(const std::string& t, double size) { return game().makeText(t, size); }
};

TEST_F(FitText, ShrinksToTheLargestFittingStepAndNeverBelowFive)
{
    // start is the size the text is made with; given, when present, replaces it as the first size
    // tried. Steps go down by one from there, so 27.5 tries 26.5 next, and the last step is
    // clamped to the floor.
    struct Case { const char* text; double start; std::optional<double> given; double limit; };
    const Case cases[] = {
        {"Not enough materials for this order", 40, std::nullopt, 200},
        {"Not enough materials for this order", 12, 40.0, 200}, // the given size comes first
        {"Barracks", 30, 27.5, 60},                             // steps keep the fraction
        {"A line far too long for any box at all", 20, std::nullopt, 1},
        {"Tight", 5.5, std::nullopt, 1},                        // 5.5 -> 5, not 4.5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.limit));
        auto t = text(c.text, c.start);
        kv::fitTextFildByW(*t, c.limit, c.given);
        EXPECT_GE(t->size(), kv::minFitSize);
        // Above the floor the result must fit and be the largest step that does. At the floor the
        // text may still be too wide, so only the size is checked. The check with a larger text
        // relies on cases that start too wide, since a text that fits at once was never tried one
        // step larger.
        if (t->size() > kv::minFitSize) {
            EXPECT_LE(t->width(), c.limit);
            // One step larger would not have fitted.
            auto bigger = text(c.text, t->size() + 1);
            EXPECT_GT(bigger->width(), c.limit);
        } else {
            EXPECT_EQ(t->size(), kv::minFitSize);
        }
    }
}

TEST_F(FitText, ATextThatFitsKeepsItsSize)
{
    auto t = text("ok", 20);
    kv::fitTextFildByW(*t, 1000);
    EXPECT_EQ(t->size(), 20);
    // A given size is applied even when the text already fits, and it stays: the height fit below
    // has no size of its own and starts from 32.
    kv::fitTextFildByW(*t, 1000, 32);
    EXPECT_EQ(t->size(), 32);
    kv::fitTextFildByH(*t, 1000);
    EXPECT_EQ(t->size(), 32);
    // A size already below the floor is not raised, and nothing below it is tried.
    auto small = text("a long line of text", 3);
    kv::fitTextFildByW(*small, 1);
    EXPECT_EQ(small->size(), 3);
    // A size that is not a number has no steps; the call returns.
    auto odd = text("x", INFINITY);
    kv::fitTextFildByW(*odd, 1);
    EXPECT_EQ(odd->size(), INFINITY);
}

TEST_F(FitText, ByHeightMeasuresTheLines)
{
    auto t = text("one\ntwo\nthree", 30);
    const double tall = t->height();
    // Without this the text could fit at 30 already, and the checks for shrinking would prove
    // nothing.
    ASSERT_GT(tall, 60);
    kv::fitTextFildByH(*t, 60);
    EXPECT_LT(t->size(), 30);
    EXPECT_LE(t->height(), 60);
    // One step larger must overflow the limit, which shows that the fit stopped at the first size
    // that was low enough.
    EXPECT_GT(text("one\ntwo\nthree", t->size() + 1)->height(), 60);
    // The height fit leaves a wide text alone when it is low enough.
    auto wide = text("a single very very wide line of words", 20);
    kv::fitTextFildByH(*wide, 500);
    EXPECT_EQ(wide->size(), 20);
}

TEST(Helpers, LoadFileTreatsEmptyAsMissingAndSaveFileReportsItsOutcome)
{
    kvtest::TempDir dir;
    // The same directory serves as the first argument and in the list of the second, so the file
    // saved below can also be read back through Folder::Resources.
    kv::Files files(dir.path(), {dir.path()});
    std::vector<std::string> lines;
    auto print = [&](const std::string& s) { lines.push_back(s); };
    EXPECT_FALSE(kv::loadFile(files, "none.txt"));
    // Saving an empty text succeeds, yet loading it afterwards gives nothing, so a caller can't
    // tell an empty file from a missing one.
    EXPECT_TRUE(kv::saveFile(files, "a.txt", "", "test", print));
    EXPECT_FALSE(kv::loadFile(files, "a.txt"));
    EXPECT_TRUE(kv::saveFile(files, "a.txt", "hello", "test", print));
    EXPECT_EQ(kv::loadFile(files, "a.txt"), "hello");
    EXPECT_EQ(kv::loadFile(files, "a.txt", kv::Folder::Resources), "hello");
    // A name that leads out of the directory is refused, and the refusal is printed too: three
    // saves give three lines, each with the caller's tag after a tab.
    EXPECT_FALSE(kv::saveFile(files, "../escape.txt", "x", "src", print));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Saving(a.txt): ok!\ttest");
    EXPECT_EQ(lines[2], "Saving(../escape.txt): fail!\tsrc");
}

} // namespace

// Control characters other than tab are written as \x and two hex digits, so a name can't clear
// the terminal or set its title through an escape sequence, nor break a line in two.
TEST(Helpers, ConsoleLinesShowControlCharactersEscaped)
{
    // U+009B is a control character coded in two bytes, and both are escaped, while other two-byte
    // characters pass unchanged. Its literal is split because the hex escape would otherwise
    // swallow the 3 that follows. The string with a zero byte needs an explicit length, or it
    // would end at that byte.
    const std::pair<std::string, std::string> cases[] = {
        {"plain name", "plain name"},
        {"tab\tstays", "tab\tstays"},
        {"Ann\x1b[2J\x1b]0;owned\x07", "Ann\\x1b[2J\\x1b]0;owned\\x07"},
        {"two\nlines\r", "two\\x0alines\\x0d"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b" "31m", "c1 \\xc2\\x9b31m"},
        {"\xc3\xa9t\xc3\xa9 \xc2\xa0ok", "\xc3\xa9t\xc3\xa9 \xc2\xa0ok"}, // letters and a no-break space
        {"cut \xc2", "cut \xc2"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(kv::consoleSafe(in), want) << want;
}
