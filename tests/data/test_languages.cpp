// Checks of the translated text files against the English one: every language the game
// registers has the same keys as English, keeps every placeholder and markup token of the
// English text, and uses only letters the font chosen for that language can draw. A missing
// key falls back to English silently in the game, and a lost "VAL" or "%y%" shows up only as
// a wrong number or a colour that never ends, so these faults are caught here.

#include "support/GameFixture.h"

#include "platform/display/Text.h"
#include "platform/io/Xml.h"
#include "toolkit/ostrelLang.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kvtest {
namespace {

const fs::path kData = fs::path(KV_SOURCE_DIR) / "res" / "data";

std::optional<std::string> readText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The parts of a text that the game or its layout reads rather than shows as words: colour and
// line markup ("%y%", "%e", any other "%"), braces, upper-case placeholders ("VAL", "ITEMS"),
// question-mark slots ("???"), numbers, "#", line breaks and the spaces at either end (some
// texts are joined to a number, "Rank " + 3). Sorted, since a translation may reorder them.
std::vector<std::string> tokens(const std::string& s)
{
    std::vector<std::string> out;
    auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto letter = [&](char c) { return upper(c) || (c >= 'a' && c <= 'z'); };
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '%') {
            if (i + 2 < s.size() && std::string("ygbr").find(s[i + 1]) != std::string::npos && s[i + 2] == '%') {
                out.push_back(s.substr(i, 3));
                i += 3;
            } else if (i + 1 < s.size() && letter(s[i + 1])) {
                out.push_back(s.substr(i, 2));
                i += 2;
            } else {
                out.push_back("%");
                ++i;
            }
        } else if (c == '{') {
            size_t e = s.find('}', i);
            if (e == std::string::npos) e = s.size() - 1;
            out.push_back(s.substr(i, e - i + 1));
            i = e + 1;
        } else if (c >= '0' && c <= '9') {
            size_t e = i;
            while (e < s.size() && s[e] >= '0' && s[e] <= '9') ++e;
            out.push_back(s.substr(i, e - i));
            i = e;
        } else if (upper(c) && (i == 0 || !letter(s[i - 1]))) {
            size_t e = i;
            while (e < s.size() && upper(s[e])) ++e;
            bool word = e - i >= 3 && (e == s.size() || !letter(s[e]));
            if (word) out.push_back(s.substr(i, e - i));
            i = e;
        } else if (c == '?' && i + 1 < s.size() && s[i + 1] == '?') {
            size_t e = i;
            while (e < s.size() && s[e] == '?') ++e;
            out.push_back(s.substr(i, e - i));
            i = e;
        } else if (c == '#' || c == '\n' || c == '}') {
            out.push_back(std::string(1, c));
            ++i;
        } else if (c == '\\' && i + 1 < s.size()) {
            out.push_back(s.substr(i, 2));
            i += 2;
        } else {
            ++i;
        }
    }
    size_t first = s.find_first_not_of(' '), last = s.find_last_not_of(' ');
    size_t lead = first == std::string::npos ? s.size() : first;
    size_t trail = last == std::string::npos ? 0 : s.size() - 1 - last;
    out.push_back("lead" + std::to_string(lead));
    out.push_back("trail" + std::to_string(trail));
    std::sort(out.begin(), out.end());
    return out;
}

std::string joined(const std::vector<std::string>& v)
{
    std::string s;
    for (const auto& t : v) s += (s.empty() ? "" : " ") + t;
    return s;
}

TEST(LanguageTokens, TellAFaithfulTranslationFromABrokenOne)
{
    struct Case {
        const char* en;
        const char* other;
        bool same;
    } cases[] = {
        {"Craft ITEMS: VAL", "VAL ITEMS herstellen", true},
        {"for VAL", "pour VALEUR", false},                             // placeholder translated
        {"%y%Gold%y% found", "%y%Or%y% trouvé", true},
        {"%y%Gold%y% found", "%y%Or trouvé", false},                   // colour never closed
        {"Line one%eline two", "Ligne un ligne deux", false},          // break lost
        {"Remove a hero (100 gold)", "Renvoyer un héros (100 or)", true},
        {"Remove a hero (100 gold)", "Renvoyer un héros (10 or)", false},
        {"Rank ", "Rang", false},                                      // joined to a number
        {"Sold for {n} gold", "Vendu pour {n} or", true},
        {"Sold for {n} gold", "Vendu pour {count} or", false},
        {"Slot ???", "Emplacement ???", true},
        {"Your PIN has 4 digits", "Dein PIN hat vier Ziffern", false}, // a number is a number
        {"Tap OK", "Appuie sur Valider", true},                        // short words are words
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokens(c.en) == tokens(c.other), c.same) << c.en << " | " << c.other;
}

// The UTF-8 code points of a text; false when it is not valid UTF-8.
bool codePoints(const std::string& s, std::vector<uint32_t>& out)
{
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n; ++k) {
            unsigned char b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        out.push_back(cp);
        i += n;
    }
    return true;
}

struct LangFile {
    std::string id;
    std::vector<std::pair<std::string, std::string>> texts; // in file order
};

class Languages : public GameFixture {
protected:
    void SetUp() override
    {
        startGame();
        auto en = readText(kData / "lang_en.xml");
        ASSERT_TRUE(en) << "lang_en.xml is missing";
        auto root = kv::xml::parse(*en);
        ASSERT_TRUE(root) << "lang_en.xml does not parse";
        for (auto& [k, v] : root->attributes) english[k] = v;
        for (const auto& l : game().language->getList()) {
            if (l.id == "en") continue;
            auto text = readText(kData / ("lang_" + l.id + ".xml"));
            if (!text) continue; // written later; the game falls back to English meanwhile
            LangFile f{l.id, {}};
            auto r = kv::xml::parse(*text);
            EXPECT_TRUE(r) << "lang_" << l.id << ".xml does not parse";
            if (r) f.texts = r->attributes;
            files.push_back(std::move(f));
        }
    }

    std::map<std::string, std::string> english;
    std::vector<LangFile> files;
};

TEST_F(Languages, EveryFileHasExactlyTheEnglishKeysWithTheirPlaceholders)
{
    ASSERT_FALSE(files.empty()) << "no translated text file found in " << kData;
    for (const auto& f : files) {
        SCOPED_TRACE("lang_" + f.id + ".xml");
        std::map<std::string, std::string> own;
        for (const auto& [k, v] : f.texts)
            EXPECT_TRUE(own.emplace(k, v).second) << "key twice: " << k;
        std::vector<std::string> missing, extra;
        for (const auto& [k, v] : english)
            if (!own.count(k)) missing.push_back(k);
        for (const auto& [k, v] : own)
            if (!english.count(k)) extra.push_back(k);
        EXPECT_TRUE(missing.empty()) << missing.size() << " keys missing: " << joined(missing);
        EXPECT_TRUE(extra.empty()) << "keys English lacks: " << joined(extra);
        for (const auto& [k, v] : own) {
            auto en = english.find(k);
            if (en == english.end()) continue;
            EXPECT_EQ(joined(tokens(v)), joined(tokens(en->second))) << k << "=\"" << v << "\"";
            if (!en->second.empty()) {
                EXPECT_FALSE(v.empty()) << k << " is empty";
            }
        }
    }
}

// A key copied from English and never translated reads fine to whoever adds it, so it slips in
// unseen. Words in Latin letters can never be right in a language written in another script, and
// a text that all six Latin-script languages leave as the English one is as sure a sign. Only
// names that stay the same in every language may be identical: stores, sites, "PIN", "OK" and a
// plant's own name.
TEST_F(Languages, NoTextIsLeftInEnglish)
{
    const std::set<std::string> sameEverywhere = {"google_play", "itunes", "steam", "reddit",
                                                  "discord",     "pin",    "ok",    "raskovnik"};
    const std::set<std::string> otherScript = {"jp", "ko", "ru", "zh_cn", "zh_tw"};
    auto latinLetter = [](const std::string& v) {
        return std::any_of(v.begin(), v.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
    };
    std::map<std::string, int> sameInLatin; // key -> Latin-script files that keep the English text
    int latinFiles = 0;
    for (const auto& f : files) {
        const bool other = otherScript.count(f.id) > 0;
        if (!other) ++latinFiles;
        std::vector<std::string> english_left;
        for (const auto& [k, v] : f.texts) {
            auto en = english.find(k);
            if (en == english.end() || v != en->second || !latinLetter(v) || sameEverywhere.count(k)) continue;
            if (other) english_left.push_back(k);
            else ++sameInLatin[k];
        }
        EXPECT_TRUE(english_left.empty()) << "lang_" << f.id << ".xml keeps the English text of "
                                          << english_left.size() << " keys: " << joined(english_left);
    }
    std::vector<std::string> everywhere;
    for (const auto& [k, n] : sameInLatin)
        if (latinFiles > 1 && n == latinFiles) everywhere.push_back(k);
    EXPECT_TRUE(everywhere.empty()) << "every Latin-script file keeps the English text of " << joined(everywhere);
}

TEST_F(Languages, EveryLetterIsDrawnByTheFontTheLanguagePicks)
{
    auto fonts = game().fontTable();
    for (const auto& f : files) {
        SCOPED_TRACE("lang_" + f.id + ".xml");
        game().language->setLanguage(f.id);
        const std::string font = game().fontMain;
        std::set<uint32_t> lost;
        for (const auto& [k, v] : f.texts) {
            std::vector<uint32_t> cps;
            if (!codePoints(v, cps)) {
                ADD_FAILURE() << k << " is not valid UTF-8";
                continue;
            }
            // The layout picks the language's font or the first fall-back that has every letter.
            auto layout = fonts->layout(font, 20, v, 0, kv::TextAlign::Left);
            ASSERT_FALSE(layout->fontPath.empty()) << "no font found for " << font;
            TTF_Font* ttf = fonts->font(layout->fontPath, layout->size);
            ASSERT_NE(ttf, nullptr) << layout->fontPath;
            for (uint32_t cp : cps) {
                if (cp < 0x20 || cp == 0x7F) continue;
                if (!TTF_GlyphIsProvided32(ttf, cp) && lost.insert(cp).second)
                    ADD_FAILURE() << k << ": U+" << std::hex << cp << " is not in " << layout->fontPath;
            }
        }
    }
}

// Russian in the main font reads at the width of the same word in Latin letters: a font that
// draws Cyrillic full-width spreads every Russian label to twice its length.
TEST_F(Languages, CyrillicTakesNoMoreRoomThanLatin)
{
    auto fonts = game().fontTable();
    game().language->setLanguage("ru");
    const std::string font = game().fontMain;
    struct Case {
        const char* latin;
        const char* cyrillic;
    } cases[] = {{"Taverna", "Таверна"}, {"Rynok rabov", "Рынок рабов"}, {"Arena 3", "Арена 3"}};
    for (const auto& c : cases) {
        const double latin = fonts->layout(font, 18, c.latin, 0, kv::TextAlign::Left)->width;
        const double cyrillic = fonts->layout(font, 18, c.cyrillic, 0, kv::TextAlign::Left)->width;
        EXPECT_LT(cyrillic, latin * 1.35) << c.cyrillic << " is " << cyrillic << " wide, " << c.latin << " " << latin;
    }
}

} // namespace
} // namespace kvtest
