/*
 * Registers languages, loads the texts of the chosen one and answers text lookups for the game.
 * Registration has to come before loadSettings, which accepts registered ids only and ends in
 * setLanguage; that call picks the fonts, replaces the text table, stores the choice and then
 * fills gaps from the supplements. Lookups go to the current table, then to the English one read
 * at construction. The flag buttons run the same setLanguage, and the Game methods at the end
 * forward to the language object.
 */
#include "toolkit/ostrelLang.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "platform/io/Json.h"
#include "platform/io/Tsv.h"
#include "platform/io/Xml.h"
#include "platform/system/System.h"
#include "toolkit/injectScrGUI.h"

#include <cctype>

namespace kv {

std::shared_ptr<FontTable> makeGameFonts()
{
    auto f = std::make_shared<FontTable>();
    f->setFont(fonts::pixelMain, {"DotGothic16-Regular.ttf", "DejaVuSans.ttf", "LiberationSans-Regular.ttf"});
    // The pixel font draws Cyrillic letters full-width, so Russian would read spaced out: those
    // texts take a pixel font with letters of the Latin width.
    f->setScriptFont(fonts::pixelMain, 0x0400, 0x052F, {"unifont.otf", "DejaVuSans.ttf"});
    std::vector<std::string> cjk = {"NotoSansCJK-Regular.ttc", "NotoSansCJKjp-Regular.otf", "NotoSansCJKkr-Regular.otf",
                                    "DroidSansFallbackFull.ttf", "DejaVuSans.ttf"};
    f->setFont(fonts::korean, cjk);
    f->setFont(fonts::cjk, cjk);
    return f;
}

namespace {

// Length of the valid UTF-8 character that starts at s[i] (2 to 4), 0 when none does.
size_t utf8Char(std::string_view s, size_t i)
{
    auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    // The second byte's range depends on the lead byte: after E0 and F0 it shuts out overlong
    // forms, after ED the surrogates, after F4 values above U+10FFFF. C0 and C1 could only begin
    // overlong forms, so they fall through to 0. E0 80 80, for example, fails because 80 is below
    // A0.
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) { n = 3; lo = 0xA0; }
    else if (c == 0xED) { n = 3; hi = 0x9F; }
    else if (c >= 0xE1 && c <= 0xEF) n = 3;
    else if (c == 0xF0) { n = 4; lo = 0x90; }
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else if (c == 0xF4) { n = 4; hi = 0x8F; }
    else return 0;
    // A character cut off by the end of the string counts as invalid; the check must precede the
    // reads of the following bytes.
    if (i + n > s.size()) return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    return n;
}

} // namespace

// Example: "Bob's Iron-Axe #2" becomes "bobs_iron_axe_2". Bytes of 0x80 and above are not
// lowercased, so keys with accented or Cyrillic letters must match in case.
std::string get_name_id(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80) {
            // Whole characters are copied before the 0x92 test because 0x92 is also a legal
            // continuation byte: the Cyrillic letter U+0412 is D0 92 and would be cut in half.
            if (size_t n = utf8Char(name, i)) {
                out.append(name.substr(i, n));
                i += n;
                continue;
            }
            // A lone 0x92 is a single-byte apostrophe from an old code page.
            if (c != 0x92) out.push_back(char(c));
            ++i;
            continue;
        }
        ++i;
        if (c == '`' || c == '\'' || c == '#' || c == '/') continue;
        if (c == ' ' || c == '-') c = '_';
        out.push_back(char(std::tolower(c)));
    }
    return out;
}

// ---- The language object -------------------------------------------------------------------------

namespace {

struct GameLanguage {
    const char* id;
    const char* name;
    // Empty leaves the choice to the default given to setDefLangFiles.
    const char* font;
};

// The order is the order of the flag list.
constexpr GameLanguage kLanguages[] = {
    {"en", "English", ""},
    {"fr", "French", ""},
    {"de", "German", ""},
    {"es", "Spanish", ""},
    {"pt", "Portuguese", ""},
    {"it", "Italian", ""},
    {"tr", "Turkish", ""},
    {"jp", "Japanese", fonts::cjk},
    {"ko", "Korean", fonts::korean},
    {"ru", "Russian", ""},
    {"zh_cn", "Chinese-Simplified", fonts::cjk},
    {"zh_tw", "Chinese-Traditional", fonts::cjk},
};

} // namespace

Language::Language(Game& game) : game_(game)
{
    langObjEn = readXml("en");
}

// A missing or malformed file is reported and gives an empty table, so lookups fall through to
// English or the key instead of failing.
TextTable Language::readXml(const std::string& id) const
{
    TextTable t;
    const std::string name = "data/lang_" + id + ".xml";
    auto text = loadFile(game_.files(), name, Folder::Resources);
    if (!text) {
        game_.print(name + " is missing");
        return t;
    }
    auto root = xml::parse(*text);
    if (!root) {
        game_.print(name + " is not well-formed XML");
        return t;
    }
    for (auto& [k, v] : root->attributes) t.emplace(k, v);
    return t;
}

void Language::add_lang_xml(const std::string& id, const std::string& font, const std::string& numbers)
{
    if (langs_obj.count(id)) return;
    // The size before the push is the index the new record gets. A repeated id returns above, so
    // its first registration stands.
    langs_obj[id] = langs_list.size();
    langs_list.push_back(lang_obj{id, font, numbers, {}, nullptr});
}

// The defaults are read when a language is set, so a later call takes effect only at the next
// setLanguage.
void Language::setDefLangFiles(const std::string& font, const std::string& numbers)
{
    fontName = font;
    fontNumbers = numbers;
}

void Language::addGameLanguages()
{
    for (const auto& l : kLanguages) {
        add_lang_xml(l.id, l.font);
        lang_names[l.id] = l.name;
    }
}

// The pointer goes into langs_list and is void once a registration makes the vector grow.
const lang_obj* Language::find(const std::string& id) const
{
    auto it = langs_obj.find(id);
    return it == langs_obj.end() ? nullptr : &langs_list[it->second];
}

void Language::setLanguage(const std::string& id)
{
    const lang_obj* o = find(id);
    if (!o) {
        if (id == "zh" && find("zh_cn")) {
            setLanguage("zh_cn");
            return;
        }
        game_.print("language \"" + id + "\" is not registered");
        return;
    }
    const std::string lid = o->id; // the record may move when the list is rebuilt
    if (!o->fontName.empty()) game_.fontMain = o->fontName;
    else if (!fontName.empty()) game_.fontMain = fontName;
    game_.fontNumbers = !o->fontNumbers.empty() ? o->fontNumbers : fontNumbers;
    // Texts take their font when they are made, so the hint must be dropped for the next one to
    // use the font chosen above.
    if (dropHint) dropHint();

    langObj = readXml(lid);
    current_id = lid;
    // Has to follow the assignment of current_id, which is what gets written. A stored "zh" is
    // thus rewritten as "zh_cn".
    saveSettings();
    // Earlier files win: the XML file over the supplements, supplement 1 over 2 and so on.
    for (int n = 1; n <= 5; ++n) {
        auto text = loadFile(game_.files(), "data/lang_" + lid + std::to_string(n) + ".tsv", Folder::Resources);
        // A gap in the numbering does not end the search: with 1 absent, 2 to 5 are still tried.
        if (!text) continue;
        for (const auto& row : tsv::rows(*text))
            if (row.size() >= 2) addCurWord(row[0], row[1]);
    }
}

void Language::loadSettings(const std::string& def)
{
    auto print = [this](const std::string& s) { game_.print(s); };
    if (auto text = readGuardedText(game_.files(), "lang.settings", guard_, print)) {
        auto j = js::parse(*text);
        std::optional<std::string> id = j && j->is_object() ? js::optText(*j, "current_id") : std::nullopt;
        // "zh" is let through although no such id is registered, because setLanguage maps it to
        // "zh_cn".
        if (id && (find(*id) || *id == "zh")) {
            setLanguage(*id);
            return;
        }
        if (!j || !j->is_object()) {
            game_.print("lang.settings does not decode; keeping it aside");
            // Must happen before the fall-back below, since setLanguage saves and would otherwise
            // write over the unreadable content.
            guard_.keepAside(*text, game_.files(), game_.getSeconds());
        } else {
            // Not a record of a registered language: as if there were no stored choice.
            game_.print("lang.settings names no registered language; ignored");
        }
    }
    // lang_names is filled by addGameLanguages, so an id registered through add_lang_xml alone is
    // not taken as the default.
    if (find(def) && lang_names.count(def)) setLanguage(def);
    else setLanguage("en");
}

void Language::saveSettings()
{
    if (!current_id) return;
    json rec = {{"current_id", *current_id}};
    if (!guard_.mayWrite(game_.files(), game_.getSeconds(), [this](const std::string& s) { game_.print(s); }))
        return;
    saveFile(game_.files(), "lang.settings", js::dump(rec), "language",
             [this](const std::string& s) { game_.print(s); });
}

void Language::addCurWord(const std::string& key, const std::string& text)
{
    // emplace leaves an existing entry alone, which is what gives earlier files their precedence.
    if (langObj) langObj->emplace(key, text);
}

std::string Language::get_txt(const std::string& key) const
{
    if (!langObj) return key;
    // An entry with an empty text counts as found and stops the search.
    if (auto it = langObj->find(key); it != langObj->end()) return it->second;
    if (auto it = langObjEn.find(key); it != langObjEn.end()) return it->second;
    return key;
}

// Unlike get_txt this never hands back the key, so a caller can tell a missing text from a present
// one. English is consulted only on request.
std::optional<std::string> Language::get_txt_force(const std::string& key, bool en) const
{
    if (langObj)
        if (auto it = langObj->find(key); it != langObj->end()) return it->second;
    if (en)
        if (auto it = langObjEn.find(key); it != langObjEn.end()) return it->second;
    return std::nullopt;
}

// ---- The flag list -------------------------------------------------------------------------------

std::shared_ptr<Group> Language::showList(double sx, double sy, double dx, double dy, double s,
                                          std::function<void()> act)
{
    closeList();
    listAct_ = std::move(act);
    auto outer = Group::make();
    outer->name = "langList";
    game_.stage().root()->insert(outer);
    auto inner = newGroup(outer);
    for (size_t i = 0; i < langs_list.size(); ++i) {
        auto& rec = langs_list[i];
        std::shared_ptr<DisplayObject> flag;
        double fw = 0, fh = 0;
        if (auto img = game_.ostrel.pixelImage("gfx/langs/lang_" + rec.id + ".png")) {
            img->setScale(s / 2, s / 2);
            fw = img->width() * s / 2;
            fh = img->height() * s / 2;
            flag = img;
        } else {
            // Without its flag picture a language shows its code on a small plate.
            auto g = Group::make();
            auto plate = game_.ostrel.add_bg(g, "kv_3", 56, 40);
            // Two letters only, so "zh_cn" and "zh_tw" both read "ZH" on their plates.
            std::string up = rec.id.substr(0, 2);
            for (auto& ch : up) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            g->insert(game_.makeText(up, 20, 0, TextAlign::Center));
            g->setScale(s / 2, s / 2);
            fw = plate->w * s / 2;
            fh = plate->h * s / 2;
            flag = g;
        }
        flag->setPosition(sx + dx * double(i), sy + dy * double(i));
        inner->insert(flag);
        rec.mc = flag;
        rec.btn = iniBtn(game_, flag, fw, fh);
        // Opts out of the default rule, under which a button is inert while `wnd` of mainGroup
        // names an overlay.
        rec.btn->disabled = false;
        // Captures the index, not the record, because records move when the vector grows.
        rec.btn->act = [this, i] {
            if (i >= langs_list.size()) return;
            auto keep = langs_list[i].btn; // the list may be rebuilt by the action
            // Copied first, since the action may call showList, which assigns listAct_ anew while
            // the old function would still be running.
            auto after = listAct_;
            setLanguage(langs_list[i].id);
            if (after) after();
        };
    }
    // Held weakly: the stage owns the group, and closeList finds nothing to do if it has already
    // gone.
    list_ = outer;
    return outer;
}

void Language::closeList()
{
    if (auto g = list_.lock()) transitionRemoveSelfHandler(g);
    list_.reset();
}

// ---- What the game calls -------------------------------------------------------------------------

std::string Game::get_txt(const std::string& key) const
{
    return language ? language->get_txt(key) : key;
}

std::optional<std::string> Game::get_txt_force(const std::string& key, bool en) const
{
    if (!language) return std::nullopt;
    return language->get_txt_force(key, en);
}

// With no text for it, "Iron Axe" becomes the key "iron_axe", comes back unchanged and is shown as
// "iron axe". One underscore is cut from each end before the rest turn into spaces, so
// "_iron_axe_" gives the same.
std::string Game::get_name(std::string_view name) const
{
    std::string t = get_txt(get_name_id(name));
    if (!t.empty() && t.front() == '_') t.erase(t.begin());
    if (!t.empty() && t.back() == '_') t.pop_back();
    for (auto& c : t)
        if (c == '_') c = ' ';
    return t;
}

std::shared_ptr<Text> Game::makeText(const std::string& text, double size, double wrapWidth, TextAlign align,
                                     const std::string& font)
{
    // An empty font means fontMain as it stands at this call.
    return Text::make(fonts_, text, font.empty() ? fontMain : font, size, wrapWidth, align);
}

} // namespace kv
