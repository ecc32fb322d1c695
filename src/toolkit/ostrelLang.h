#pragma once
// Localisation: the twelve languages of the game, the texts of the chosen one with English and
// then the key itself as fall-backs, the main font of each language, the player's choice kept in
// "lang.settings", and the row of flag buttons the options list is made from.
//
// Texts: "data/lang_<id>.xml" (resource folder), one root element whose attributes are the texts;
// then up to five supplements "data/lang_<id>1.tsv" .. "5.tsv", lines of key <tab> text, that only
// fill keys the language does not have yet.
#include "core/DocGuard.h"
#include "platform/display/DisplayObject.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kv {

class Game;
class FontTable;
struct Btn;

// Logical font names of the game (the font table maps them to installed files).
namespace fonts {
inline constexpr const char* pixelMain = "Pixel Digivolve Cyrillic"; // Latin and Cyrillic pixel font
inline constexpr const char* korean = "Godo M";
inline constexpr const char* cjk = "Noto Sans CJK"; // Japanese and Chinese
} // namespace fonts

// A font table that knows the game's logical font names (and the built-in ones).
std::shared_ptr<FontTable> makeGameFonts();

// A display tag as a text key: drops backticks, stray 0x92 bytes (never a byte of a valid UTF-8
// character), apostrophes, "#" and "/", turns spaces and hyphens into "_", lowercases (ASCII).
std::string get_name_id(std::string_view name);

// One registered language.
struct lang_obj {
    std::string id;
    std::string fontName;    // its own main font; empty: the default
    std::string fontNumbers; // its own number font; empty: the default
    std::weak_ptr<DisplayObject> mc; // its flag, set by showList
    std::shared_ptr<Btn> btn;        // the flag's button (its action sets the language)
};

using TextTable = std::unordered_map<std::string, std::string>;

class Language {
public:
    // Reads the English texts (the fall-back table) at once.
    explicit Language(Game& game);
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    // The current language's texts; absent until the first language is set.
    std::optional<TextTable> langObj;
    // The English file alone.
    TextTable langObjEn;
    std::optional<std::string> current_id;
    std::vector<lang_obj> langs_list;
    std::map<std::string, size_t> langs_obj; // id -> index in langs_list
    std::map<std::string, std::string> lang_names;
    std::string fontName, fontNumbers; // the defaults

    // Runs when a language is set, before its texts are read (the hint bar drops its drawing).
    std::function<void()> dropHint;

    void add_lang_xml(const std::string& id, const std::string& fontName = "", const std::string& fontNumbers = "");
    void setDefLangFiles(const std::string& fontName, const std::string& fontNumbers);
    // Registers the game's twelve languages in their fixed order.
    void addGameLanguages();
    // Makes a registered language current ("zh" means "zh_cn"); any other id changes nothing.
    void setLanguage(const std::string& id);
    // The stored choice of "lang.settings"; when there is none that names a registered language,
    // def when it is registered and named, else English.
    // A file that does not decode is kept aside before it is rewritten; one that cannot be read
    // is not rewritten in this run.
    void loadSettings(const std::string& def);
    void saveSettings();
    const DocGuard& settingsGuard() const { return guard_; }
    // Sets the current language's text of key only when it has none (no language yet: nothing).
    void addCurWord(const std::string& key, const std::string& text);
    const std::vector<lang_obj>& getList() const { return langs_list; }
    const lang_obj* find(const std::string& id) const;

    // Flag buttons at (sx + dx * i, sy + dy * i), scaled s / 2, in a new top-level group; a tap
    // sets that language and then runs act. An earlier list goes first.
    std::shared_ptr<Group> showList(double sx, double sy, double dx, double dy, double s, std::function<void()> act);
    void closeList();

    std::string get_txt(const std::string& key) const;
    std::optional<std::string> get_txt_force(const std::string& key, bool en = false) const;

private:
    TextTable readXml(const std::string& id) const;

    Game& game_;
    DocGuard guard_;
    std::weak_ptr<Group> list_;
    std::function<void()> listAct_;
};

} // namespace kv
