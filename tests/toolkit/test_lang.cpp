// Languages: the look-up with its fall-backs, supplements, the stored choice, broken or missing
// files, the font per language and text keys made from display tags.
#include "support/GameFixture.h"
#include "platform/display/Image.h"

#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/ostrelLang.h"

#include <algorithm>

namespace kvtest {
namespace {

using kv::Language;

class LangTest : public GameFixture {
protected:
    // The test texts (tests/fixtures/lang) in front of the build's resources.
    kv::GameOptions langOptions(const std::string& locale = "en", const std::string& target = "linux")
    {
        auto o = options();
        o.resourceDirs = {fixturesDir() / "lang", resourceDir()};
        o.locale = locale;
        o.target = target;
        return o;
    }
    kv::Game& start(const std::string& locale = "en", const std::string& target = "linux")
    {
        return startGame(langOptions(locale, target));
    }
    std::string current() { return game().language->current_id.value_or("(none)"); }
    json storedChoice()
    {
        auto t = readDoc("lang.settings");
        if (!t) return nullptr;
        return json::parse(*t);
    }
};

TEST_F(LangTest, TwelveLanguagesInOrderWithNames)
{
    start();
    std::vector<std::string> ids;
    for (const auto& l : game().language->getList()) ids.push_back(l.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"en", "fr", "de", "es", "pt", "it", "tr", "jp", "ko", "ru", "zh_cn",
                                              "zh_tw"}));
    EXPECT_EQ(game().language->lang_names.at("zh_tw"), "Chinese-Traditional");
    EXPECT_EQ(game().language->lang_names.size(), 12u);
}

TEST_F(LangTest, TextFallsBackToEnglishThenToTheKey)
{
    start("de");
    ASSERT_EQ(current(), "de");
    struct Case {
        const char* key;
        const char* want;
    } cases[] = {
        {"greet", "Hallo"},              // German has it
        {"only_en", "English only"},     // English only
        {"nowhere_at_all", "nowhere_at_all"},
        {"umlaut", "Grüße"},             // UTF-8 as written
        {"escaped", "Fish & Chips <3"},  // XML escapes decoded (English fall-back)
    };
    for (const auto& c : cases) EXPECT_EQ(game().get_txt(c.key), c.want) << c.key;

    // Optional texts come from the current language alone unless English is asked for.
    EXPECT_EQ(game().get_txt_force("opt_hint"), std::nullopt);
    EXPECT_EQ(game().get_txt_force("opt_hint", true), "English hint");
    EXPECT_EQ(game().get_txt_force("greet"), "Hallo");
    game().language->setLanguage("en");
    EXPECT_EQ(game().get_txt_force("opt_hint"), "English hint");
}

TEST_F(LangTest, BeforeAnyLanguageTheKeyItselfShows)
{
    makeGame(langOptions());
    Language lang(game());
    EXPECT_EQ(lang.langObjEn.at("greet"), "Hello"); // read when made
    EXPECT_EQ(lang.get_txt("greet"), "greet");
    EXPECT_EQ(lang.get_txt_force("greet"), std::nullopt);
    EXPECT_EQ(game().get_txt("greet"), "greet"); // the game has no language object yet
}

TEST_F(LangTest, NamesOfTags)
{
    start("de");
    EXPECT_EQ(game().get_name("Quest 2"), "The Second Quest"); // English text of quest_2
    EXPECT_EQ(game().get_name("Quest 1"), "quest 1");          // no text: the id with spaces
    EXPECT_EQ(game().get_name("_Odd-Tag_"), "odd tag");       // end underscores dropped
    EXPECT_EQ(game().get_name("a__b"), "a  b");
}

TEST(GetNameId, MakesKeysAndKeepsUtf8Whole)
{
    struct Case {
        std::string in, want;
    } cases[] = {
        {"Quest 1", "quest_1"},
        {"Fire-Ball", "fire_ball"},
        {"Hero's `Sword` #1/2", "heros_sword_12"},
        {"Rock\x92n Roll", "rockn_roll"},               // a stray old-code-page apostrophe goes
        {"\x92\x92", ""},
        {"\xC4\x92LF", "\xC4\x92lf"},                   // U+0112 ends in 0x92: kept whole
        {"\xF0\x9F\x92\xA9 X", "\xF0\x9F\x92\xA9_x"},   // U+1F4A9 has 0x92 inside: kept whole
        {"\xE2\x80\x99s", "\xE2\x80\x99s"},             // a typographic apostrophe is a letter here
        {"\xE2\x92", "\xE2"},                           // cut-off character: the 0x92 is stray
        {"\xC0\x92", "\xC0"},                           // overlong lead byte: not a character
        {"\xED\xA0\x92", "\xED\xA0"},                   // surrogate: not a character
        {"ÄÖ", "ÄÖ"},                                   // only ASCII is lowercased
    };
    for (const auto& c : cases) EXPECT_EQ(kv::get_name_id(c.in), c.want) << c.in;
}

TEST_F(LangTest, SupplementsFillOnlyMissingKeys)
{
    start("de");
    ASSERT_EQ(current(), "de");
    EXPECT_EQ(game().get_txt("xml_and_tsv"), "Aus XML");  // the XML file wins
    EXPECT_EQ(game().get_txt("s1_and_s3"), "Erste");      // an earlier supplement wins
    EXPECT_EQ(game().get_txt("s3_only"), "Drei");         // supplement 2 is empty, 3 still read
    EXPECT_EQ(game().get_txt("tsv_only"), "Nur TSV");     // further fields ignored
    EXPECT_EQ(game().get_txt("leading_tabs"), "Vorne");   // empty fields do not count
    EXPECT_EQ(game().get_txt("short_line"), "short_line"); // one field: no text
    // English supplements go to English's own table, never into the fall-back table.
    EXPECT_EQ(game().get_txt("en_supp"), "en_supp");
    game().language->setLanguage("en");
    EXPECT_EQ(game().get_txt("en_supp"), "English supplement");
    EXPECT_EQ(game().get_txt("greet"), "Hello");
    EXPECT_EQ(game().language->langObjEn.count("en_supp"), 0u);
}

TEST_F(LangTest, StoredChoiceWinsOverTheLocaleAndIsWrittenOnEverySet)
{
    writeDoc("lang.settings", R"({"current_id":"de"})");
    start("fr");
    EXPECT_EQ(current(), "de");
    EXPECT_EQ(game().get_txt("greet"), "Hallo");

    game().language->setLanguage("ko");
    EXPECT_EQ(storedChoice(), json({{"current_id", "ko"}}));
    restart(60);
    EXPECT_EQ(current(), "ko");
}

TEST_F(LangTest, WithoutStoredChoiceTheLocaleDecides)
{
    struct Case {
        const char* locale;
        const char* want;
    } cases[] = {{"fr", "fr"}, {"de", "de"}, {"zh", "en"}, {"zh_cn", "zh_cn"}, {"xx", "en"}};
    for (const auto& c : cases) {
        std::error_code ec;
        fs::remove(docs() / "lang.settings", ec);
        startGame(langOptions(c.locale));
        EXPECT_EQ(current(), c.want) << "locale " << c.locale;
        EXPECT_EQ(storedChoice(), json({{"current_id", c.want}}));
    }
}

TEST_F(LangTest, BrokenStoredChoiceCountsAsMissing)
{
    // Each of these is ignored, so the locale ("de") decides.
    const char* files[] = {
        "",                                // empty
        "not json at all",
        R"(["de"])",                       // not an object
        R"("de")",
        R"(42)",
        R"({})",                           // no id
        R"({"current_id": 5})",            // id of the wrong type
        R"({"current_id": "xx"})",         // not a registered language
        R"({"current_id": "../../etc/passwd"})",
        R"({"current_id": "en/../de"})",
    };
    for (const char* f : files) {
        console.clear();
        writeDoc("lang.settings", f);
        startGame(langOptions("de"));
        EXPECT_EQ(current(), "de") << f;
        EXPECT_EQ(storedChoice(), json({{"current_id", "de"}})) << "rewritten after " << f;
        EXPECT_FALSE(consoleHas("etc/passwd")) << "no path is built from an unknown id";
    }
    // "zh" stands for Simplified Chinese.
    writeDoc("lang.settings", R"({"current_id":"zh"})");
    startGame(langOptions("de"));
    EXPECT_EQ(current(), "zh_cn");
}

TEST_F(LangTest, MissingOrBrokenLanguageFileShowsEnglish)
{
    start();
    // Every language of the game ships its file, so one without is registered here.
    game().language->add_lang_xml("la");
    for (const char* id : {"la", "fr"}) { // "la" has no file, "fr" is not well-formed
        console.clear();
        game().language->setLanguage(id);
        EXPECT_EQ(current(), id);
        ASSERT_TRUE(game().language->langObj.has_value());
        EXPECT_TRUE(game().language->langObj->empty()) << id;
        EXPECT_EQ(game().get_txt("greet"), "Hello") << id;
        EXPECT_EQ(game().get_txt("nowhere"), "nowhere") << id;
    }
    EXPECT_TRUE(consoleHas("data/lang_fr.xml is not well-formed XML"));
}

TEST_F(LangTest, UnregisteredIdChangesNothingAndZhMeansSimplified)
{
    start("de");
    console.clear();
    game().language->setLanguage("xx");
    EXPECT_EQ(current(), "de");
    EXPECT_EQ(storedChoice(), json({{"current_id", "de"}}));
    EXPECT_TRUE(consoleHas("\"xx\" is not registered"));
    game().language->setLanguage("zh");
    EXPECT_EQ(current(), "zh_cn");
}

TEST_F(LangTest, BrowserBuildAlwaysStartsInEnglish)
{
    writeDoc("lang.settings", R"({"current_id":"de"})");
    makeGame(langOptions("fr", "html5"));
    game().start(); // the language is set during start-up; the browser's window building follows
    EXPECT_EQ(current(), "en");
    EXPECT_EQ(storedChoice(), json({{"current_id", "en"}}));
}

TEST_F(LangTest, MainFontFollowsTheLanguage)
{
    start("de");
    auto& lang = *game().language;
    EXPECT_EQ(game().fontMain, "Pixel Digivolve Cyrillic");
    lang.setLanguage("ko");
    EXPECT_EQ(game().fontMain, "Godo M");
    auto korean = game().makeText("Annyeong", 20);
    EXPECT_EQ(korean->font(), "Godo M");
    lang.setLanguage("ru");
    EXPECT_EQ(game().fontMain, "Pixel Digivolve Cyrillic");
    for (const char* id : {"jp", "zh_cn", "zh_tw"}) {
        lang.setLanguage(id);
        EXPECT_EQ(game().fontMain, kv::fonts::cjk) << id;
    }
    EXPECT_EQ(game().fontNumbers, ""); // no language has a number font of its own
    int hookRuns = 0;
    lang.dropHint = [&] { ++hookRuns; };
    lang.setLanguage("en");
    EXPECT_EQ(hookRuns, 1);
}

TEST_F(LangTest, FontNamesResolveToInstalledFiles)
{
    makeGame(langOptions());
    auto& fonts = *game().fontTable();
    std::string pixel = fonts.resolve("Pixel Digivolve Cyrillic");
    std::string korean = fonts.resolve("Godo M");
    std::string cjk = fonts.resolve(kv::fonts::cjk);
    EXPECT_FALSE(pixel.empty());
    EXPECT_NE(pixel.find("DotGothic16"), std::string::npos) << pixel;
    if (korean.find("NotoSansCJK") == std::string::npos) GTEST_SKIP() << "no CJK font installed: " << korean;
    EXPECT_EQ(cjk, korean);
}

TEST_F(LangTest, FlagListSetsTheLanguageAndRunsTheAction)
{
    start("de");
    int acted = 0;
    auto list = game().language->showList(100, 50, 0, 40, 2, [&] { ++acted; });
    ASSERT_TRUE(list);
    EXPECT_EQ(list->parent(), game().stage().root()); // not inside mainGroup
    const auto& langs = game().language->getList();
    ASSERT_EQ(langs.size(), 12u);
    for (size_t i = 0; i < langs.size(); ++i) {
        auto flag = langs[i].mc.lock();
        ASSERT_TRUE(flag) << langs[i].id;
        EXPECT_DOUBLE_EQ(flag->x, 100);
        EXPECT_DOUBLE_EQ(flag->y, 50 + 40.0 * double(i));
        ASSERT_TRUE(langs[i].btn);
        EXPECT_FALSE(langs[i].btn->disabled(0, 0)); // live under a modal overlay too
    }
    langs[9].btn->act(); // "ru"
    EXPECT_EQ(current(), "ru");
    EXPECT_EQ(acted, 1);

    // A second list replaces the first; closeList removes it.
    auto again = game().language->showList(0, 0, 40, 0, 2, nullptr);
    EXPECT_TRUE(list->isRemoved());
    game().language->closeList();
    EXPECT_TRUE(again->isRemoved());
}

TEST_F(LangTest, EveryLanguageShowsItsOwnFlagPicture)
{
    start("en");
    const double s = 3;
    game().language->showList(0, 0, 70, 0, s, nullptr);
    for (const auto& l : game().language->getList()) {
        SCOPED_TRACE(l.id);
        auto img = std::dynamic_pointer_cast<kv::Image>(l.mc.lock());
        ASSERT_TRUE(img) << "a picture, not the plate drawn when the picture is missing";
        EXPECT_EQ(img->data()->name(), "gfx/langs/lang_" + l.id + ".png");
        EXPECT_EQ(img->width(), 64);
        EXPECT_EQ(img->height(), 44);
        EXPECT_DOUBLE_EQ(img->xScale, s / 2);
        // The whole drawn flag is the button.
        EXPECT_DOUBLE_EQ(l.btn->w, 64 * s / 2);
        EXPECT_DOUBLE_EQ(l.btn->h, 44 * s / 2);
    }
    game().language->closeList();
}

} // namespace
} // namespace kvtest
