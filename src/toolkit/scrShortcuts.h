#pragma once
// The buildings of the town and the shortcuts window.
//
// The shortcut table lists the fourteen buildings once, in the bottom menu's order: tag, window,
// the window it belongs under, and the box that explains a building still locked. The shortcuts
// window (`shortcutsmc`, the leftmost column) opens the unlocked buildings that have no bottom
// button, and lets the player choose which buildings have one. Both the table and the first
// bottom buttons are made by two start-up steps that run at startGame.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
class Wnd;
class Group;
struct ScrollList;
struct Btn;

// What a locked building's button shows: a title key and the text keys of its lines (an empty
// key is an empty line). The texts are looked up when the box is shown, in the language of that
// moment.
struct ShortcutInfo {
    std::string tag;
    std::vector<std::string> txts;
};

struct ShortcutRecord {
    int id = 0;              // place in the table, from 1; orders the bottom menu
    std::string tag;         // the building's id: text key, icon, "bot_" link, save keys
    Wnd* wnd = nullptr;      // the building's window (none when the build has no such window)
    Wnd* parent = nullptr;   // reopens when wnd closes while the building has no bottom button
    std::optional<ShortcutInfo> info;
};

class ScrShortcuts {
public:
    // Makes the shortcuts window (closed, first in `screens`) and appends the two start-up steps
    // to `loadingArr`; hooks the table into the bottom menu and the window class.
    explicit ScrShortcuts(Game& game);
    ScrShortcuts(const ScrShortcuts&) = delete;
    ScrShortcuts& operator=(const ScrShortcuts&) = delete;

    Wnd* wnd() const { return wnd_; }

    // Start-up step 1: the table. Step 2: the chosen bottom buttons, ordered and laid out.
    void buildTable();
    void addBotButtons();
    bool built() const { return built_; }
    const std::vector<ShortcutRecord>& shortcuts() const { return table_; }

    // The first record of the window or tag; none also before the table exists.
    const ShortcutRecord* getWndShortcutObjByWnd(const Wnd* wnd) const;
    const ShortcutRecord* getWndShortcutObjByTag(const std::string& tag) const;

    // Adds the building's bottom button when it has none and the player chose it
    // (`cnfg_bot_` + tag true). The caller orders and lays out the menu.
    void restoreBotItem(const std::string& tag);

    // The locked-building box of a record in the current language: the title and the lines.
    std::pair<std::string, std::vector<std::string>> infoTexts(const ShortcutRecord& rec) const;
    // A press on a locked building's button: its box, or nothing when it has none.
    void showLockedInfo(const std::string& tag);

    // Rebuilds the window: derived unlock flags, the open section, the configuration section.
    void refresh();
    // Tags of the rows the last rebuild drew in each section.
    const std::vector<std::string>& openSection() const { return openTags_; }
    const std::vector<std::string>& configSection() const { return configTags_; }
    // The row group of a tag in a section ("open" or "config"); null when not drawn.
    std::shared_ptr<Group> row(const std::string& section, const std::string& tag) const;

    // Whether the building's bottom button exists now.
    bool hasBotButton(const std::string& tag) const;
    // A configuration tap: removes or adds the building's bottom button and saves the choice.
    void toggleBotButton(const ShortcutRecord& rec);
    // An open-section tap: opens or closes the building from here (no parent reopens after).
    void openFromHere(const ShortcutRecord& rec);

private:
    void writeDerivedUnlocks();
    double heading(const std::string& key, double y);
    std::shared_ptr<Group> halfRow(const ShortcutRecord& rec, double y, bool check);

    Game& game_;
    Wnd* wnd_ = nullptr;
    std::shared_ptr<ScrollList> list_;
    std::vector<ShortcutRecord> table_;
    bool built_ = false;
    std::vector<std::string> openTags_, configTags_;
    std::vector<std::pair<std::string, std::weak_ptr<Group>>> rows_;
};

} // namespace kv
