#pragma once
// The column manager: the layout pass `resizeHandler` (the layout values every window and row is
// drawn with), the placing of open windows in their columns and of closed ones out of view, the
// auto-close of the oldest window when more are open than there are columns, the scroll lists'
// clamp, touch-drag and wheel scrolling, the right-click close, the escape keys, and the selection
// that a game controller moves between controls on desktop targets.
#include "platform/display/DisplayObject.h"
#include "platform/input/InputEvents.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
class Wnd;
struct Btn;
struct ScrollList;

// A control the game controller can select (`addArea` of `mainGroup`). btnGreen is pressed by
// "buttonA", btnRight by "right"; the offsets (times `scale`) place the button icon.
struct NavArea {
    struct Target {
        std::shared_ptr<Btn> btn;
        double dx = 0, dy = 0;
    };
    std::weak_ptr<DisplayObject> obj;
    std::optional<Target> btnGreen, btnRight;
};

class MainColumns {
public:
    explicit MainColumns(Game& game);
    ~MainColumns();
    MainColumns(const MainColumns&) = delete;
    MainColumns& operator=(const MainColumns&) = delete;

    // ---- Layout pass ----------------------------------------------------------------------------
    // Recomputes the layout values from the content size and the settings, lays out the menus,
    // rebuilds the first `windows` open windows, closes the rest, refits every window's mask.
    void resizeHandler();
    // The window body height every clamp uses: _H - wndTitleY - 72 x scaleS.
    double bodyHeight() const;

    // ---- Frame tick steps -------------------------------------------------------------------------
    // Multi-column mode: more open windows than `windows` closes the one opened longest ago.
    void autoCloseWindows();
    // Open windows left to right in `screens` order; closed ones parked at 2 x W.
    void placeWindows();
    // The clamp of every shown list of a shown window.
    void clampScrolls();

    // ---- Operations of `mainGroup` ------------------------------------------------------------------
    void checkScroll(ScrollList& list);
    // Every list back to the top.
    void dropMasks();
    // Escape, deleteBack, back: hides the bank or closes the rightmost open window. Always true.
    bool actEscape();
    // Right click at the pointer: closes the modal box, the bank, or the window under the pointer
    // unless its onClose refuses.
    void closeOneWnd(double x, double y);
    // Controller navigation areas (only while controller mode is on; else null).
    std::shared_ptr<NavArea> addArea(const std::shared_ptr<DisplayObject>& obj);
    const std::vector<std::shared_ptr<NavArea>>& areas() const { return areas_; }
    std::shared_ptr<NavArea> selectedArea() const { return selected_.lock(); }

    // The modal overlay's close operation: closeOneWnd runs it while `wnd` of `mainGroup` names
    // that overlay. The modal box registers it when it opens.
    void setCloseMe(const std::shared_ptr<DisplayObject>& overlay, std::function<void()> closeMe);
    // Runs the close operation of the overlay `wnd` names, when it has one; true when it ran.
    bool closeOverlay();

    // ---- Listeners ----------------------------------------------------------------------------------
    // The touch listener of the background (after the pointer layer): list scrolling and the
    // top-bar drag; clears `scrolling` of `mainGroup` at the end of every touch.
    void touch(const TouchEvent& e);
    // Wheel and right click.
    void mouse(const MouseEvent& e);
    // Controller keys (desktop targets); true when the key was consumed.
    bool controllerKey(const KeyEvent& e);

    // ---- Outside operations, run when their modules have set them --------------------------------
    std::function<void()> resizeBotMenu;      // the bottom menu's own layout (after scaleS is set)
    // The top ads bar's part (one-window mode or not); it sets `topAdsOffset` of the rows.
    std::function<void(bool oneWindow)> layoutTopAds;
    std::function<void()> rebuildBank;        // the bank overlay, rebuilt while shown
    std::function<void()> redrawTutorial;     // the tutorial box
    std::function<void()> redrawHints;        // the hint bar
    // The window's notification badge goes at every layout pass.
    std::function<void(Wnd&)> clearWndNotification;
    // The game's background image and rectangle (refitted by the layout pass).
    std::shared_ptr<DisplayObject> mainBG, mainRc;

    // Whether the bank overlay shows (a visible bankmc with content).
    bool bankShown() const;
    void hideBank();

private:
    // Scrolls the lists under x (touch or wheel) by dy; true when a limit stopped the event.
    void scrollListsBy(double x, double dy, bool touchDrag);
    bool windowUnder(const ScrollList& l, double x, bool touchDrag) const;
    void refreshSelection();
    bool areaOnScreen(const NavArea& a, double& x, double& y) const;

    Game& game_;
    // Touch scrolling.
    double prevX_ = 0, prevY_ = 0, startY_ = 0;
    bool topDrag_ = false;
    bool touchStarted_ = false;
    // Right click: the secondary button's state at the previous mouse event.
    bool secondaryDown_ = false;
    // Controller.
    std::vector<std::shared_ptr<NavArea>> areas_;
    std::weak_ptr<NavArea> selected_;
    std::vector<std::weak_ptr<DisplayObject>> marks_;
    // Modal overlays' close operations.
    std::vector<std::pair<std::weak_ptr<DisplayObject>, std::function<void()>>> closeMes_;
};

} // namespace kv
