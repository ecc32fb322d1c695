// Paragraph text: word layout, line breaks, centring and the colour markup.
#include "platform/display/Text.h"
#include "toolkit/ostrelText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kv;

namespace {

// Lays out paragraphs with real font metrics and compares the outcome as plain values. words()
// flattens a paragraph into text, colour and line index, with colourOf mapping each fill to one of
// these names, so a whole markup case is checked by one equality. The wrapping and centring tests
// read the positions of the word groups directly, and the last test watches the outline callback.
// All of them are skipped where the font cannot be resolved.
enum Col { White, Yellow, Green, Blue, Red };

Col colourOf(const Text& t)
{
    const Color& c = t.fill;
    // Exact float comparison works because the expected colours use only the channel values 0 and
    // 1.
    auto is = [&](float r, float g, float b) { return c.r == r && c.g == g && c.b == b; };
    if (is(1, 1, 1)) return White;
    if (is(1, 1, 0)) return Yellow;
    if (is(0, 1, 0)) return Green;
    if (is(0, 0, 1)) return Blue;
    if (is(1, 0, 0)) return Red;
    // Marks the test as failed but does not stop it, so a value still has to be returned.
    ADD_FAILURE() << "unexpected colour " << c.r << "," << c.g << "," << c.b;
    return White;
}

struct Seen {
    std::string text;
    Col colour;
    int line; // from 0
    bool operator==(const Seen&) const = default;
};

// Used for failure messages; the colour prints as its enum number, so 1 means Yellow.
std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    return os << "{" << s.text << ", colour " << s.colour << ", line " << s.line << "}";
}

class ParagraphTest : public ::testing::Test {
protected:
    std::shared_ptr<FontTable> fonts = std::make_shared<FontTable>();
    // The callback names the same font that textWidth measures with, so widths computed in a test
    // match the layout.
    OstrelText ostrelText{fonts, [] { return std::string("main"); }, 2};

    void SetUp() override
    {
        if (fonts->resolve("main").empty()) GTEST_SKIP() << "no font on this machine";
    }

    static std::vector<Seen> words(const Paragraph& p)
    {
        std::vector<Seen> out;
        // The index also counts empty lines, so a skipped line shows up as a gap in the numbers.
        for (size_t i = 0; i < p.lines.size(); ++i)
            for (const auto& w : p.lines[i]) out.push_back({w.text->text(), colourOf(*w.text), int(i)});
        return out;
    }
    double textWidth(const std::string& s, double size) { return Text::make(fonts, s, "main", size)->width(); }
};

struct MarkupCase {
    const char* name;
    std::string text;
    Markup markup;
    std::vector<Seen> expect;
    // Kept apart from expect because an empty line has no words: "a%e%eb" yields two words but
    // three lines.
    size_t lines;
};

} // namespace

TEST_F(ParagraphTest, MarkupColoursAndBreaksAsWritten)
{
    // A colour runs until the next marker, whatever that marker's kind. In "a %y%b %r%c d" the %y%
    // turns b yellow, then %r% ends the run instead of starting red, so c and d are white.
    const std::vector<MarkupCase> cases = {
        {"number between yellow markers", "You get %y%25%y% gold", Markup::Colour,
         {{"You", White, 0}, {"get", White, 0}, {"25", Yellow, 0}, {"gold", White, 0}}, 1},
        {"closing marker of another colour still closes", "a %y%b %r%c d", Markup::Colour,
         {{"a", White, 0}, {"b", Yellow, 0}, {"c", White, 0}, {"d", White, 0}}, 1},
        {"only the first marker kind of a word acts", "%y%a%g%b c", Markup::Colour,
         {{"a%g%b", Yellow, 0}, {"c", Yellow, 0}}, 1},
        {"unmatched red colours to the end", "one %r%two three four", Markup::Colour,
         {{"one", White, 0}, {"two", Red, 0}, {"three", Red, 0}, {"four", Red, 0}}, 1},
        {"green and blue", "%g%ok%g% %b%sea%b%", Markup::Colour, {{"ok", Green, 0}, {"sea", Blue, 0}}, 1},
        {"two breaks leave an empty line", "a%e%eb", Markup::Colour, {{"a", White, 0}, {"b", White, 2}}, 3},
        {"break inside a coloured run", "%y%up%edown%y% end", Markup::Colour,
         {{"up", Yellow, 0}, {"down", Yellow, 1}, {"end", White, 1}}, 2},
        {"leading and double spaces add nothing", " a  b", Markup::Colour, {{"a", White, 0}, {"b", White, 0}}, 1},
        {"empty text", "", Markup::Colour, {}, 1},
        {"plain text shows markers as characters", "%y%Bob%e %r%", Markup::Plain,
         {{"%y%Bob%e", White, 0}, {"%r%", White, 0}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Width 1000 is far more than these short texts need at size 18, so line breaks come from
        // the markup alone.
        auto p = ostrelText.newText(c.text, 1000, 18, false, false, c.markup);
        EXPECT_EQ(words(*p), c.expect);
        EXPECT_EQ(p->lines.size(), c.lines);
        // The line step is floor(22.5) = 22 and the height counts the steps between lines: 0 for
        // one line, 44 for three.
        EXPECT_DOUBLE_EQ(p->h, double(c.lines - 1) * std::floor(18 * 5.0 / 4));
        EXPECT_DOUBLE_EQ(p->w, 1000);
    }
}

TEST_F(ParagraphTest, CentredLineStandsInTheMiddleOfTheWidth)
{
    const double size = 18, width = 400;
    auto p = ostrelText.newText("You get %y%25%y% gold", width, size, false, true);
    ASSERT_EQ(p->lines.size(), 1u);
    const auto& line = p->lines[0];
    ASSERT_EQ(line.size(), 4u);
    // A group's x is the centre of its word, so half the width is taken off or added to reach an
    // edge.
    double left = line.front().group->x - line.front().width / 2;
    double right = line.back().group->x + line.back().width / 2;
    EXPECT_NEAR(left, width - right, 1e-9);
    // Words stand a quarter of the size apart and on the first line's centre.
    for (size_t i = 1; i < line.size(); ++i) {
        double gap = (line[i].group->x - line[i].width / 2) - (line[i - 1].group->x + line[i - 1].width / 2);
        EXPECT_NEAR(gap, size / 4, 1e-9);
    }
    for (const auto& w : line) EXPECT_DOUBLE_EQ(w.group->y, std::floor(size * 5 / 4));
}

TEST_F(ParagraphTest, WordsWrapAndAnOverWideFirstWordLeavesTheFirstLineEmpty)
{
    const double size = 20;
    // Measured rather than fixed, so the wrapping cases hold for whatever font the machine has.
    double ww = textWidth("word", size);
    // Room for two words and their spaces, not three.
    double width = 2 * ww + 2 * (size / 4) + ww / 2;
    auto p = ostrelText.newText("word word word", width, size, false, false);
    ASSERT_EQ(p->lines.size(), 2u);
    EXPECT_EQ(p->lines[0].size(), 2u);
    EXPECT_EQ(p->lines[1].size(), 1u);
    // Without centring a line starts at 0, which puts the first word's centre at half its width.
    EXPECT_DOUBLE_EQ(p->lines[0][0].group->x, ww / 2);
    EXPECT_DOUBLE_EQ(p->lines[1][0].group->x, ww / 2);
    EXPECT_DOUBLE_EQ(p->lines[1][0].group->y, 2 * std::floor(size * 5 / 4));

    // "enormous" does not fit and moves down even though nothing stands before it, and x then
    // wraps as well: three lines, the first empty.
    auto wide = ostrelText.newText("enormous x", ww, size, false, false);
    ASSERT_EQ(wide->lines.size(), 3u);
    EXPECT_TRUE(wide->lines[0].empty());
    EXPECT_EQ(wide->lines[1][0].text->text(), "enormous");
    // Never cut: it sticks out to the right.
    EXPECT_GT(wide->lines[1][0].width, ww);
}

TEST_F(ParagraphTest, OutlineReachesEveryWord)
{
    std::vector<std::string> outlined;
    ostrelText.outliner = [&](const std::shared_ptr<Text>& t) { outlined.push_back(t->text()); };
    // The text mixes a break standing alone between spaces with a coloured word; the break must
    // not reach the callback as a word of its own.
    auto p = ostrelText.newText("a %e b %y%c%y%", 500, 16, false, true);
    p->addOutline();
    EXPECT_EQ(outlined, (std::vector<std::string>{"a", "b", "c"}));
}
