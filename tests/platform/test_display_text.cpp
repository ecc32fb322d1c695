#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/display/Text.h"
#include "test_display_support.h"

using namespace kv;

namespace {

struct TextFixture : ::testing::Test {
    std::shared_ptr<FontTable> fonts = std::make_shared<FontTable>();

    void SetUp() override
    {
        if (fonts->resolve("sans").empty()) GTEST_SKIP() << "no font on this machine";
    }
    // Columns [first, last] that hold any visible pixel of the rasterised layout.
    std::pair<int, int> inkColumns(const Text& t)
    {
        SDL_Surface* s = fonts->rasterize(*t.layout());
        int first = s->w, last = -1;
        for (int x = 0; x < s->w; ++x)
            for (int y = 0; y < s->h; ++y)
                if (kvtest::pixelAt(s, x, y).a > 64) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        SDL_FreeSurface(s);
        return {first, last};
    }
};

} // namespace

TEST_F(TextFixture, MeasuresOneLineAndGrowsWithTextAndSize)
{
    auto t = Text::make(fonts, "Gold", "main", 20);
    double w = t->width(), h = t->height();
    EXPECT_GT(w, 20);
    EXPECT_GT(h, 15);
    EXPECT_EQ(t->numLines(), 1);
    t->setText("Gold and diamonds");
    EXPECT_GT(t->width(), w);
    EXPECT_DOUBLE_EQ(t->height(), h);

    // Fractional sizes give sizes between their whole neighbours.
    double w20 = Text::make(fonts, "Gold and diamonds", "sans", 20)->width();
    double w21 = Text::make(fonts, "Gold and diamonds", "sans", 21)->width();
    double wHalf = Text::make(fonts, "Gold and diamonds", "sans", 20.5)->width();
    EXPECT_LT(w20, w21);
    EXPECT_GE(wHalf, w20);
    EXPECT_LE(wHalf, w21);

    auto empty = Text::make(fonts, "", "main", 20);
    EXPECT_DOUBLE_EQ(empty->width(), 0);
    EXPECT_GT(empty->height(), 0);
}

TEST_F(TextFixture, WrappedTextIsTallerAndKeepsItsWidth)
{
    const std::string s = "the quick brown fox jumps over the lazy dog again and again";
    auto one = Text::make(fonts, s, "sans", 16);
    auto wrapped = Text::make(fonts, s, "sans", 16, 120);
    EXPECT_GT(wrapped->numLines(), 2);
    EXPECT_GT(wrapped->height(), 2 * one->height());
    EXPECT_DOUBLE_EQ(wrapped->width(), 120);
    for (double lw : wrapped->layout()->lineWidths) EXPECT_LE(lw, 120);

    // A word wider than the width stands alone and is not cut.
    auto longWord = Text::make(fonts, "a supercalifragilistic b", "sans", 16, 40);
    EXPECT_EQ(longWord->numLines(), 3);
    EXPECT_EQ(longWord->layout()->lines[1], "supercalifragilistic");

    // Explicit line breaks count in both modes.
    EXPECT_EQ(Text::make(fonts, "a\nb\n\nc", "sans", 16)->numLines(), 4);
}

// Japanese and Chinese put no spaces between words: their lines break between letters, never
// before a closing mark, and nothing is lost or added on the way.
TEST_F(TextFixture, TextsWithoutSpacesWrapBetweenLetters)
{
    if (fonts->resolve("cjk").empty()) GTEST_SKIP() << "no CJK font on this machine";
    struct Case {
        std::string text;
        double width;
    } cases[] = {
        {"奴隷はアリーナで戦い、城の広間で訓練する。奴隷化は取り消せない。", 90},
        {"每次胜利后，队伍会自动再次出发。", 70},
        {"NAMEは別の用事で手が離せない", 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto t = Text::make(fonts, c.text, "cjk", 16, c.width);
        const auto& l = *t->layout();
        EXPECT_GT(l.lines.size(), 2u);
        std::string joined;
        for (size_t i = 0; i < l.lines.size(); ++i) {
            joined += l.lines[i];
            EXPECT_LE(l.lineWidths[i], c.width) << l.lines[i];
            for (const char* mark : {"、", "。", "，"})
                EXPECT_NE(l.lines[i].rfind(mark, 0), 0u) << "line starts with " << mark;
        }
        EXPECT_EQ(joined, c.text);
    }
    // Words in Latin letters still break only at spaces, with the spaces kept between them.
    auto mixed = Text::make(fonts, "Gold 金貨 and diamonds", "cjk", 16, 1000);
    EXPECT_EQ(mixed->layout()->lines, std::vector<std::string>{"Gold 金貨 and diamonds"});
}

TEST_F(TextFixture, AlignmentPlacesLinesInTheWrapWidth)
{
    auto left = Text::make(fonts, "ab", "sans", 20, 200, TextAlign::Left);
    auto centre = Text::make(fonts, "ab", "sans", 20, 200, TextAlign::Center);
    auto right = Text::make(fonts, "ab", "sans", 20, 200, TextAlign::Right);
    auto [l0, l1] = inkColumns(*left);
    auto [c0, c1] = inkColumns(*centre);
    auto [r0, r1] = inkColumns(*right);
    EXPECT_LT(l0, 5);
    EXPECT_NEAR((c0 + c1) / 2.0, 100, 6);
    EXPECT_GT(r1, 194);
    EXPECT_NEAR(l1 - l0, r1 - r0, 1);
}

TEST(FontTable, MissingFontsFallBackAndSayItOnce)
{
    auto fonts = std::make_shared<FontTable>();
    std::string sans = fonts->resolve("sans");
    if (sans.empty()) GTEST_SKIP() << "no font on this machine";
    fonts->setFont("fontMain", {"NoSuchFont-Regular.ttf", "/nowhere/Also.ttf"});
    std::string got = fonts->resolve("fontMain");
    EXPECT_FALSE(got.empty());
    fonts->resolve("fontMain");
    Text::make(fonts, "x", "fontMain", 12);
    EXPECT_EQ(fonts->fallbackReports(), 1u);

    // A settable search list: a folder of our own is searched first.
    kvtest::ResDir dir;
    std::filesystem::copy_file(sans, dir.path / "Mine.ttf");
    fonts->addSearchDir(dir.path);
    fonts->setFont("mine", {"Mine.ttf"});
    EXPECT_EQ(fonts->resolve("mine"), (dir.path / "Mine.ttf").string());
}

TEST(FontTable, WithoutAnyFontTextsStillMeasure)
{
    auto fonts = std::make_shared<FontTable>();
    kvtest::ResDir empty;
    fonts->setSearchDirs({empty.path});
    auto t = Text::make(fonts, "abcd", "main", 10, 0);
    EXPECT_EQ(t->layout()->fontPath, "");
    EXPECT_GT(t->width(), 0);
    EXPECT_GT(Text::make(fonts, "abcd abcd abcd", "main", 10, 30)->numLines(), 1);
}

TEST_F(TextFixture, LettersTheMainFontLacksComeFromAFallBackFont)
{
    std::string main = fonts->resolve("main");
    std::string sans = fonts->resolve("sans");
    if (main == sans) GTEST_SKIP() << "the main font is the fall-back here";
    // Latin text stays in the main font; a Turkish word with letters the pixel font lacks moves
    // whole to a font that has them, and Hangul (which neither has) goes to the CJK font.
    struct Case { const char* text; std::string expect; };
    const Case cases[] = {
        {"Gold and glory", main},
        {"Şövalye İğne", sans},
    };
    for (const auto& c : cases) {
        auto t = Text::make(fonts, c.text, "main", 20);
        EXPECT_EQ(t->layout()->fontPath, c.expect) << c.text;
    }
    std::string cjk = fonts->resolve("cjk");
    if (!cjk.empty() && cjk != sans) {
        auto t = Text::make(fonts, "용사의 검", "main", 20);
        EXPECT_EQ(t->layout()->fontPath, cjk);
    }
}
