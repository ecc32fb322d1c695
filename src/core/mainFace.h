#pragma once
// The fixed frame around the column windows: the top bar's boxes (`facemc`), the bottom menu of
// building buttons (`botmc`), the effects layer with its floating texts and images, the count
// badges, and the background picture with its veil.
#include "platform/display/DisplayObject.h"
#include "platform/io/Json.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
class Frame;
class Image;
class Rect;
class Text;
class Wnd;
struct Btn;

// One button of the bottom menu.
struct BotItem {
    std::string tag;
    Wnd* wnd = nullptr;
    std::shared_ptr<Group> view;    // a child of botmc
    std::shared_ptr<Frame> frame;
    std::shared_ptr<Image> icon;    // the building's icon (plain or "open" art); null when missing
    std::shared_ptr<Image> lock;    // the lock icon while the building is locked
    std::shared_ptr<Btn> btn;
    // The building's "open" art: not tried yet, shown now, or known to be missing.
    enum class OpenArt { untried, inUse, missing } openArt = OpenArt::untried;
};

class MainFace {
public:
    explicit MainFace(Game& game);
    MainFace(const MainFace&) = delete;
    MainFace& operator=(const MainFace&) = delete;

    // Start-up: the top bar's builder; the bottom menu with its "shortcuts" and "options" buttons
    // and its hooks into the windows and the layout pass.
    void loadTopBar();
    void loadBottomMenu();

    // ---- Top bar -----------------------------------------------------------------------------------
    // Money, diamonds, honor, morale, potions, then the 25 materials in catalogue order.
    static const std::vector<std::string>& counterIds();
    // Rebuilds the boxes now (the frame tick runs it through `__refresh` of `facemc`).
    void buildTopBar();
    // The bank's page for a counter; set by the bank. The money box calls it with "money".
    std::function<void(const std::string& page)> openBank;
    // Whether the native window is full-screen (desktop targets switch it from the top bar).
    void toggleFullScreen();

    // ---- Bottom menu -------------------------------------------------------------------------------
    // Appends the button of a building whose window is wnd; nothing when the player removed it
    // (`cnfg_bot_` + tag is false). The press opens or closes wnd itself.
    std::shared_ptr<BotItem> addItem(const std::string& tag, Wnd* wnd);
    // Takes a building's button off the menu (and out of `links`).
    void removeItem(const std::string& tag);
    std::shared_ptr<BotItem> findItem(const std::string& tag) const;
    // The buttons in display order (left to right).
    std::vector<std::shared_ptr<BotItem>> items() const;
    // `refresh` of botmc: buildings in shortcut-table order, the others behind them; relights all.
    void refreshBot();
    // `resizeBotMenu` of mainGroup: steps, scale, hit boxes, the frame behind, the menu's box.
    void resizeBotMenu();
    // A press on a button (what its act does).
    void press(BotItem& item);
    // The button's look: lock icon, brighter frame and "open" art while its window is open.
    void relight(BotItem& item);
    // Whether `unlocks` of `login` holds true for the tag.
    bool unlocked(const std::string& tag) const;
    std::shared_ptr<Frame> botFrame;
    // Set by the shortcuts module: building tags in table order (empty while there is no table),
    // and what a press on a locked building shows.
    std::function<std::vector<std::string>()> shortcutOrder;
    std::function<void(const std::string& tag)> showLockedInfo;

    // ---- Effects layer -------------------------------------------------------------------------------
    void createEffectsLayer();
    std::shared_ptr<Group> effects;
    // A text at content (x, y) that rises 60 while it fades, then goes.
    std::shared_ptr<Text> addMiniTxt(double x, double y, const std::string& text);
    // The same for a picture scaled `scale` x s.
    std::shared_ptr<Image> addMiniImg(double x, double y, const std::string& path, double s);
    // Puts obj on the effects layer at (x, y), rising, fading after fadeMs over fadeMs, then gone.
    void floatUp(const std::shared_ptr<DisplayObject>& obj, double x, double y, double fadeMs);

    // ---- Badges -------------------------------------------------------------------------------------------
    // A red disc with the value (a count or "!") at (x, y) in parent; size factor s (default
    // `scale`).
    std::shared_ptr<Group> addNotification(const std::shared_ptr<Group>& parent, double x, double y,
                                           const std::string& value, std::optional<double> s = std::nullopt);
    std::shared_ptr<Group> addNotification(const std::shared_ptr<Group>& parent, double x, double y, double value,
                                           std::optional<double> s = std::nullopt);
    // The badge a window keeps on its bottom-menu button (`notification`) and its last count
    // (`nval`). The layout pass removes every window's badge.
    struct WndBadge {
        std::shared_ptr<Group> notification;
        std::optional<double> nval;
    };
    WndBadge& badgeOf(const Wnd& wnd);
    void clearBadge(const Wnd& wnd);
    // Where a badge on the building's bottom-menu button goes in mainGroup (its upper right).
    std::optional<Point> botBadgePoint(const std::string& tag) const;

    // ---- Overlays and background -------------------------------------------------------------------
    // Hides the bank and credits overlays when shown, clearing `wnd` of mainGroup.
    void closeHangs();
    // The background picture "image/back" + bg_id + ".jpg" behind its veil, at the very back.
    void createBackground();
    // The background id a save names (`bg_id`: a whole number or a plain name), else "1".
    static std::string backgroundId(const json& login);
    // Starts decoding the background the save in the documents folder names, so that it is
    // ready when the start-up reaches the background.
    void prefetchBackground();
    // Replaces the picture (the options window's choice); the veil stays.
    void setBackground(const std::string& bgId);
    std::shared_ptr<Image> mainBG;
    std::shared_ptr<Rect> mainRc;

    // Width of a quest progress bar.
    double getBarW() const;

private:
    void setIcon(BotItem& item, const std::string& path);

    Game& game_;
    std::vector<std::shared_ptr<BotItem>> items_;
    std::map<const Wnd*, WndBadge> badges_;
};

} // namespace kv
