// Parameter strings: what applying a string does to a record, how it is described as icon pairs
// and as text, and how a record is written back.
#include "core/perkParser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

using kv::json;

// One row of the table: applying str at the given quality to before must leave exactly after, so a
// field that was created or changed by mistake also fails the row.
struct ApplyCase {
    const char* what;
    json before;
    const char* str;
    double quality;
    json after;
    const char* console; // a part of a console line that must be printed; nullptr: none at all
};

// GoogleTest finds this function through the type's own namespace and prints the row's name in
// place of a dump of its bytes. It has to stay in the same namespace as ApplyCase.
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.what; }

class ApplyTable : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyTable, RecordAfterApplying)
{
    const ApplyCase& c = GetParam();
    // The parameter is const and shared, so the string is applied to a copy.
    json rec = c.before;
    std::vector<std::string> lines;
    kv::proccedItem(rec, std::string_view(c.str), c.quality, [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(rec, c.after) << c.str;
    // Silence is part of the expectation: a row without a console text fails on any printed line,
    // and the first such line is shown.
    if (!c.console) {
        EXPECT_TRUE(lines.empty()) << c.str << ": " << (lines.empty() ? "" : lines[0]);
    } else {
        bool found = false;
        // Only a part of the line is looked for, so the wording around the key may change without
        // breaking the rows.
        for (const auto& l : lines) found = found || l.find(c.console) != std::string::npos;
        EXPECT_TRUE(found) << c.str << " should print a line with \"" << c.console << "\"";
    }
}

// Quality q multiplies a value by 1 + (q - 1) / 4 and the product is rounded down: 10 at quality 2
// is 12.5 and adds 12, -5 is -6.25 and adds -7. Reload ignores quality and takes 10 off the field
// per point, so 5 turns 1000 into 950. A refused entry leaves its field untouched, prints a line
// and doesn't stop the entries after it. In the overflowing sum, 1e308 scales to a finite
// 1.25e308, but adding the 1e308 already there exceeds the range of a double.
INSTANTIATE_TEST_SUITE_P(
    ParameterStrings, ApplyTable,
    ::testing::Values(
        // Ordinary entries, the reload rule and the favourite-weapon bonus.
        ApplyCase{"favourite bonus", {{"reload", 1000}, {"dmg", 20}}, kv::favoriteBonus, 1,
                  {{"reload", 950}, {"dmg", 30}}, nullptr},
        ApplyCase{"reload starts at 1000 when missing", {{"dmg", 20}}, "reload:5,dmg:10", 1,
                  {{"reload", 950}, {"dmg", 30}}, nullptr},
        ApplyCase{"reload ignores quality", {{"reload", 1000}}, "reload:5", 5, {{"reload", 950}}, nullptr},
        ApplyCase{"reload from 0 goes negative", {{"reload", 0}}, "reload:5", 1, {{"reload", -50}}, nullptr},
        // Quality scaling, rounded towards minus infinity.
        ApplyCase{"dmg q1", {{"dmg", 0}}, "dmg:10", 1, {{"dmg", 10}}, nullptr},
        ApplyCase{"dmg q2", {{"dmg", 0}}, "dmg:10", 2, {{"dmg", 12}}, nullptr},
        ApplyCase{"dmg q3", {{"dmg", 0}}, "dmg:10", 3, {{"dmg", 15}}, nullptr},
        ApplyCase{"dmg q4", {{"dmg", 0}}, "dmg:10", 4, {{"dmg", 17}}, nullptr},
        ApplyCase{"dmg q5", {{"dmg", 0}}, "dmg:10", 5, {{"dmg", 20}}, nullptr},
        ApplyCase{"negative rounds down", {{"dodge", 0}}, "dodge:-5", 2, {{"dodge", -7}}, nullptr},
        ApplyCase{"fraction at q1", {{"armor", 1}}, "armor:2.5", 1, {{"armor", 3}}, nullptr},
        ApplyCase{"hp raises hpmax only", {{"hp", 40}, {"hpmax", 200}}, "hp:100", 3,
                  {{"hp", 40}, {"hpmax", 350}}, nullptr},
        ApplyCase{"hp without hpmax", json::object(), "hp:100", 1, {{"hpmax", 100}}, nullptr},
        // Party forms.
        ApplyCase{"troops creates its field silently", json::object(), "troops:hp;100", 1,
                  {{"hp_party", 100}}, nullptr},
        ApplyCase{"aura is the same", {{"hp_party", 5}}, "aura:hp;100", 1, {{"hp_party", 105}}, nullptr},
        ApplyCase{"party scales with quality", json::object(), "troops:dmg;15", 2, {{"dmg_party", 18}}, nullptr},
        ApplyCase{"the mistyped resist string", json::object(), "troops:resist:50", 1,
                  {{"resist_party", 50}}, nullptr},
        // Flags and spells.
        ApplyCase{"flag without value", json::object(), "longreach", 1, {{"longreach", true}}, nullptr},
        ApplyCase{"flag ignores its value", {{"holy", false}}, "holy:0", 1, {{"holy", true}}, nullptr},
        ApplyCase{"spell joins the list once", {{"spells", {"heal"}}}, "spell:burn,spell:heal,spell:burn", 1,
                  {{"spells", {"heal", "burn"}}}, nullptr},
        ApplyCase{"spell creates the list", json::object(), "spell:meteor", 1, {{"spells", {"meteor"}}}, nullptr},
        // Unknown keys are created, with a line.
        ApplyCase{"unknown key", {{"dmg", 1}}, "value_crafters:5", 1, {{"dmg", 1}, {"value_crafters", 5}},
                  "undefined parameter value_crafters:5"},
        ApplyCase{"known key again", {{"value_crafters", 5}}, "value_crafters:5", 1, {{"value_crafters", 10}},
                  nullptr},
        ApplyCase{"gap between commas", {{"dmg", 0}, {"armor", 0}}, ",dmg:5,,armor:3,", 1,
                  {{"dmg", 5}, {"armor", 3}}, nullptr},
        ApplyCase{"text after a second colon", {{"dmg", 0}}, "dmg:5:99", 1, {{"dmg", 5}}, nullptr},
        // Fields that hold no number are left alone.
        ApplyCase{"text field", {{"nick", "Bob"}}, "nick:5", 1, {{"nick", "Bob"}}, "nick"},
        ApplyCase{"list field", {{"slots", json::array({1, 2})}}, "slots:1", 1, {{"slots", json::array({1, 2})}},
                  "slots"},
        ApplyCase{"flag field", {{"dwarf", true}}, "dwarf:3", 1, {{"dwarf", true}}, "dwarf"},
        ApplyCase{"false flag field", {{"dark", false}}, "dark:3", 1, {{"dark", false}}, "dark"},
        ApplyCase{"hpmax as text", {{"hpmax", "x"}}, "hp:10", 1, {{"hpmax", "x"}}, "hpmax"},
        ApplyCase{"reload as text", {{"reload", "slow"}}, "reload:5", 1, {{"reload", "slow"}}, "reload"},
        ApplyCase{"party field as list", {{"hp_party", json::array()}}, "troops:hp;5", 1,
                  {{"hp_party", json::array()}}, "hp_party"},
        ApplyCase{"spells as text", {{"spells", "heal"}}, "spell:burn", 1, {{"spells", "heal"}}, "spells"},
        ApplyCase{"flag over a list", {{"holy", json::array()}}, "holy", 1, {{"holy", json::array()}}, "holy"},
        // Numbers that are not finite, and malformed entries.
        ApplyCase{"overflowing number", {{"dmg", 1}}, "dmg:1e999", 1, {{"dmg", 1}}, "dmg"},
        ApplyCase{"nan", {{"dmg", 1}}, "dmg:nan", 1, {{"dmg", 1}}, "dmg"},
        ApplyCase{"inf", {{"dmg", 1}}, "dmg:inf", 1, {{"dmg", 1}}, "dmg"},
        ApplyCase{"hexadecimal", {{"dmg", 1}}, "dmg:0x10", 1, {{"dmg", 1}}, "dmg"},
        ApplyCase{"sum overflows", {{"dmg", 1e308}}, "dmg:1e308", 2, {{"dmg", 1e308}}, "dmg"},
        ApplyCase{"no value", {{"dmg", 1}}, "dmg", 1, {{"dmg", 1}}, "dmg"},
        ApplyCase{"empty value", {{"dmg", 1}}, "dmg:", 1, {{"dmg", 1}}, "dmg"},
        ApplyCase{"word value", {{"dmg", 1}}, "dmg:lots,armor:2", 1, {{"dmg", 1}, {"armor", 2}}, "dmg"},
        ApplyCase{"no key", json::object(), ":5", 1, json::object(), "plain"},
        ApplyCase{"party without number", json::object(), "troops:hp", 1, json::object(), "party"},
        ApplyCase{"party without field", json::object(), "troops:;5", 1, json::object(), "party"},
        ApplyCase{"spell without id", json::object(), "spell", 1, json::object(), "spell"},
        // Keys that would become field names or image paths must be plain names.
        ApplyCase{"path in key", json::object(), "../../x:5", 1, json::object(), "plain"},
        ApplyCase{"space in key", json::object(), "a b:5", 1, json::object(), "plain"},
        ApplyCase{"dot in key", json::object(), "dmg.x:5", 1, json::object(), "plain"},
        ApplyCase{"path in party field", json::object(), "troops:../hp;5", 1, json::object(), "party"},
        ApplyCase{"path in spell id", json::object(), "spell:../x", 1, json::object(), "spell"}),
    [](const ::testing::TestParamInfo<ApplyCase>& info) {
        // Test names may hold only letters, digits and underscores and must be unique, so other
        // characters become underscores and the row's index is appended: "dmg q1" becomes
        // dmg_q1_4. The cast is needed because isalnum is undefined for negative char values.
        std::string n;
        for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n + "_" + std::to_string(info.index);
    });

TEST(ParameterStrings, AbsentStringsAndOtherRecordsApplyNothing)
{
    // An empty string, a null and a number all count as no parameters, while a json string is
    // applied like plain text: 3 + 2 = 5.
    json rec = {{"dmg", 3}};
    kv::proccedItem(rec, std::string_view(""), 1);
    kv::proccedItem(rec, json(), 1);
    kv::proccedItem(rec, json(42), 1);
    EXPECT_EQ(rec, json({{"dmg", 3}}));
    kv::proccedItem(rec, json("dmg:2"), 1);
    EXPECT_EQ(rec, json({{"dmg", 5}}));

    // The target must be a map. A list is neither filled nor turned into one.
    json notRecord = json::array();
    kv::proccedItem(notRecord, std::string_view("dmg:2"), 1);
    EXPECT_EQ(notRecord, json::array());
}

TEST(ParameterStrings, QualityThatIsNoNumberCountsAsOne)
{
    // A quality that is NaN or infinite falls back to factor 1, so a damaged value can't spread
    // into the hero's numbers.
    EXPECT_EQ(kv::qualityFactor(std::nan("")), 1);
    EXPECT_EQ(kv::scaledValue(10, INFINITY), 10);
    EXPECT_EQ(kv::scaledValue(7, 3), 10); // 10.5 rounded down
    // The factor at quality 3 is 1.5, and -10.5 goes down to -11, not towards zero.
    EXPECT_EQ(kv::scaledValue(-7, 3), -11);
}

struct PairCase {
    const char* str;
    double quality;
    std::vector<kv::PerkPair> pairs;
};

// Each pair is an icon key and an optional text; flags and spells have no text. The value shown
// follows its own rules per key: dodge keeps its fraction (10 at quality 2 is 12.5%), exp and
// armor are rounded down to 12, and poison_power stays 3 even at quality 5. Reload shows the
// opposite sign, since more points mean a shorter reload.
TEST(ParameterStrings, DescribedAsPairs)
{
    const std::vector<PairCase> cases = {
        {"dodge:10", 2, {{"dodge", "12.5%"}}},
        {"reload:5", 1, {{"reload", "-5%"}}},
        {"reload:-5", 1, {{"reload", "+5%"}}},
        {"regen:1", 1, {{"regen", "1% hp"}}},
        {"troops:dmg;15", 1, {{"dmg_party", "15"}}},
        {"aura:hp;100", 3, {{"hp_party", "150"}}},
        {"hp:100", 3, {{"hp", "150"}}},
        {"armor:10", 2, {{"armor", "12"}}},
        {"poison_power:3", 5, {{"poison_power", "3"}}},
        {"exp:10", 2, {{"exp", "12%"}}},
        {"longreach:1,holy", 1, {{"longreach", std::nullopt}, {"holy", std::nullopt}}},
        {"spell:heal", 1, {{"spell", std::nullopt}}},
        {"troops:resist:50", 1, {{"resist_party", "50"}}},
        {"dmg:10", 1, {{"dmg", "10"}}},
        {"dmg:10,,armor:1", 1, {{"dmg", "10"}, {"armor", "1"}}},
        // Malformed entries and keys that are not plain names are not described.
        {"dmg:x,../a:5,troops:hp,spell:../x,armor:2", 1, {{"armor", "2"}}},
        {"", 1, {}},
    };
    // The comparison covers the order too: pairs come in the order of the entries in the string.
    for (const auto& c : cases) EXPECT_EQ(kv::perkDescParserEx(c.str, c.quality), c.pairs) << c.str;
}

// Unlike the pairs, the text puts a plus sign before positive numbers and names a party entry with
// a separate word, so its key is listed as dmg and not as dmg_party.
TEST(ParameterStrings, DescribedAsText)
{
    // Brackets show where the localised text of a key stands.
    kv::Translate tr = [](const std::string& k) { return "[" + k + "]"; };
    // keys holds the entry's key as written in the string, not the words used in the text: a spell
    // is listed as "spell" although the text begins with adds_spell.
    struct Case {
        const char* str;
        const char* text;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases = {
        {kv::favoriteBonus, "[reload]: -5%, [dmg]: +10", {"reload", "dmg"}},
        {"dodge:-10", "[dodge]: -10%", {"dodge"}},
        {"dodge:10", "[dodge]: +10%", {"dodge"}},
        {"troops:dmg;15,holy", "[party] [dmg]: +15, [holy]", {"dmg", "holy"}},
        {"hp:100", "[hp]: +100", {"hp"}},
        {"exp:5", "[exp]: +5%", {"exp"}},
        {"regen:2", "[regen]: +2% [hp]", {"regen"}},
        {"spell:heal", "[adds_spell]: [heal]", {"spell"}},
        {"armor:-3", "[armor]: -3", {"armor"}},
        {"", "", {}},
    };
    // Quality and separator are left at their defaults here. Keys and parts must match in number,
    // one of each per described entry.
    for (const auto& c : cases) {
        auto t = kv::perkDescParser(c.str, tr);
        EXPECT_EQ(t.text, c.text) << c.str;
        EXPECT_EQ(t.keys, c.keys) << c.str;
        EXPECT_EQ(t.parts.size(), c.keys.size()) << c.str;
    }
    // The third argument replaces the comma between entries.
    EXPECT_EQ(kv::perkDescParser("dmg:10,armor:2", tr, " / ").text, "[dmg]: +10 / [armor]: +2");
    // Quality scales the counted keys in the text, not the percentages.
    EXPECT_EQ(kv::perkDescParser("dmg:10,dodge:10", tr, ", ", 3).text, "[dmg]: +15, [dodge]: +10%");
}

// Writing reverses the reload rule: the field's change of -50 is divided by -10 and becomes
// reload:5. Other numbers are written as they stand, a true flag is written as its bare key, and a
// false one is left out because reading any flag back would set it to true.
TEST(ParameterStrings, WrittenBackAsString)
{
    EXPECT_EQ(kv::encodeItemToStr({{"reload", -50}}), "reload:5");
    EXPECT_EQ(kv::encodeItemToStr({{"hpmax", 150}}), "hpmax:150");
    EXPECT_EQ(kv::encodeItemToStr({{"longreach", true}}), "longreach");
    EXPECT_EQ(kv::encodeItemToStr({{"dmg", 2.5}, {"holy", false}}), "dmg:2.5");
    // What could not be read back is left out.
    EXPECT_EQ(kv::encodeItemToStr({{"a,b", 1}, {"x", json::array()}, {"y", "no:way"}, {"z", 1}}), "z:1");
    EXPECT_EQ(kv::encodeItemToStr(json::array()), "");

    // A consumed perk survives the trip: applied to a scratch record, written, applied again.
    json scratch = {{"reload", 0}};
    // With the 0 in place the field ends at -50, the change alone. Starting from 1000 it would
    // hold 950, and writing that back would give a reload of -95 instead of 5.
    kv::proccedItem(scratch, std::string_view("reload:5"), 1);
    std::string perk = kv::encodeItemToStr(scratch);
    EXPECT_EQ(perk, "reload:5");
    // The hero gets the string, not the scratch field, so the rule runs a second time: 1000 - 5 *
    // 10 = 950.
    json hero = {{"reload", 1000}};
    kv::proccedItem(hero, std::string_view(perk), 1);
    EXPECT_EQ(hero["reload"], 950);
}

// The factor is 100 / (100 + value) with the denominator held at 1 or more, and the percentage is
// what it takes away, rounded down. A value of 50 gives 100 / 150, which removes 33.3 and shows
// 33; 35 removes 25.9 and shows 25.
TEST(ParameterStrings, ReductionNeverDividesByZeroOrFlips)
{
    EXPECT_EQ(kv::reductionPercent(0), 0);
    EXPECT_EQ(kv::reductionPercent(50), 33);
    EXPECT_EQ(kv::reductionPercent(35), 25);
    EXPECT_EQ(kv::reductionPercent(100), 50);
    // At -100 and below the denominator stays 1: a large bonus to damage, never infinity and
    // never a sign flip into a reduction.
    EXPECT_EQ(kv::reductionFactor(-100), 100);
    EXPECT_EQ(kv::reductionFactor(-250), 100);
    // Here the denominator would be 0.5, still positive, but it is raised to 1 as well, so the
    // factor never exceeds 100.
    EXPECT_EQ(kv::reductionFactor(-99.5), 100);
    // Between -100 and 0 the factor rises above 1: at -50 it is 100 / 50 = 2, which doubles the
    // damage.
    EXPECT_GT(kv::reductionFactor(-50), 1);
    // A value that is not a number changes nothing, as factor 1 leaves the damage as it is.
    EXPECT_EQ(kv::reductionFactor(NAN), 1);
}

// A plain name is not empty and consists of unaccented letters, digits and underscores, in any
// position, so a lone underscore passes. Dots and slashes are refused because such a name could
// lead to another directory when used in an image path.
TEST(ParameterStrings, PlainNames)
{
    for (const char* ok : {"dmg", "dmg_crit_c", "value_crafters", "A1", "_"}) EXPECT_TRUE(kv::isPlainName(ok)) << ok;
    for (const char* bad : {"", "a b", "../x", "a/b", "a.b", "a-b", "é", "a\nb"}) EXPECT_FALSE(kv::isPlainName(bad)) << bad;
}

} // namespace
