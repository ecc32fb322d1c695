#pragma once
// The window object: one full-height column of the screen, a display group in `mainGroup` kept in
// `screens`. A window has a title row with up to three small buttons (close and two toggles), a
// framed body down to the bottom menu, a clip group that masks its scroll lists to that body, an
// optional scrollbar and, while the player edits a name, a one-line text field that moves with the
// window. Screens derive from it (or use it as it is) and fill in the hooks.
//
// The window's own coordinates: x = 0 is the middle of its column (the column manager sets the
// window's x every frame), y = 0 is the top of the screen.
#include "platform/display/DisplayObject.h"
#include "platform/input/TextField.h"
#include "platform/io/Json.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace kv {

class Game;
class Text;
class Wnd;
struct Btn;

// One scroll list of a window (an entry of `scrollingList`). Its group is a child of the window's
// clip group; the group's y is the scroll offset (0 at the top, negative when scrolled down).
struct ScrollList {
    std::shared_ptr<Group> group;
    Wnd* wnd = nullptr;               // the window whose clip group holds it
    double h = 0;                     // content height, measured again when the list changed
    // What the height was measured from: the subtree's version and the places of the rows.
    uint64_t measuredVersion = 0;
    size_t measuredRows = 0;
    bool measured = false;
    int measures = 0; // how often the per-frame clamp measured it (tests and benchmarks)
    bool scrollable = true;           // false: touch drags do not scroll it (the wheel still does)
    bool rearrangement = false;       // true: the per-frame clamp leaves it alone
    std::function<void()> onScroll;   // after each scroll step

    double y() const { return group->y; }
    void setY(double v) { group->y = v; }
    // Shown itself and through the clip group and window.
    bool isVisible() const { return group->isVisible; }
};

// The window's one-line text entry (its `nativetxt`): the platform's text field plus the display
// object that draws it. The field follows its window once per frame (off screen too, when the
// window is closed and parked). Ending or submitting the edit reports the text once to the
// callback and removes the field; removeMe() removes it without calling back.
class NativeText {
public:
    NativeText(Wnd& wnd, double x, double y, double w, double h,
               std::function<void(const std::string&)> callback);
    ~NativeText();
    NativeText(const NativeText&) = delete;
    NativeText& operator=(const NativeText&) = delete;

    TextField& field() { return *field_; }
    const std::shared_ptr<TextField>& fieldPtr() const { return field_; }
    std::string text() const { return field_->text(); }
    void setText(const std::string& t) { field_->setText(t); }
    void setInputType(TextField::InputType t) { field_->setInputType(t); }
    // Starts the edit (the field takes the keys).
    void focus();
    // Removes the field at once without calling back; clears `nativetxt` of its window.
    void removeMe();
    bool removed() const { return removed_; }
    // The drawing of the field (its box, its text and, while focused, the caret).
    const std::shared_ptr<Group>& view() const { return view_; }
    // Offset of the field's centre from its window's origin.
    double offsetX() const { return x_; }
    double offsetY() const { return y_; }

    // Places the field at (window x + x, window y + y) and redraws it; run once per frame.
    void follow();

private:
    void ended(const std::string& text);
    void redraw();

    Wnd* wnd_;
    double x_, y_;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<Group> view_;
    std::function<void(const std::string&)> callback_;
    uint64_t listener_ = 0;
    bool removed_ = false;
    bool reported_ = false;
    std::string drawnText_;
    bool drawnFocus_ = false;
    size_t drawnCaret_ = 0;
};

// How the window class and the column manager draw their few pieces, through the game's display
// helpers and texts (one place, so the pieces look like the rest of the game).
namespace wndlook {
// A pixel-art picture of the resource tree; null when it is missing.
std::shared_ptr<DisplayObject> image(Game& game, const std::string& name);
// A frame of a frame kind, w x h, centred at (x, y) of parent; its inside (fill) in *inside.
std::shared_ptr<Group> frame(Game& game, const std::shared_ptr<Group>& parent, const std::string& kind,
                             double w, double h, double x, double y, std::optional<bool> fill,
                             std::shared_ptr<DisplayObject>* inside = nullptr);
// A one-line text in the main font.
std::shared_ptr<Text> text(Game& game, const std::string& s, double size);
// One-pixel dark outline of a text (once it stands in its parent).
void outline(Game& game, const std::shared_ptr<Text>& t);
// The localised text of a key.
std::string txt(Game& game, const std::string& key);
// A short toast message.
void toast(Game& game, const std::string& text);
} // namespace wndlook

class Wnd {
public:
    // Made by Game::newWnd: the group, the clip group with its mask fitted, the empty scrollbar
    // group; the window starts visible (its creator closes it).
    Wnd(Game& game, std::string name);
    virtual ~Wnd();
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;

    // The window's name in the game ("questsmc"); also the name of its display group.
    const std::string& name() const { return name_; }
    // The display group of the window; everything the window draws lives under it.
    const std::shared_ptr<Group>& group() const { return group_; }
    Game& game() const { return game_; }

    bool isVisible() const { return group_->isVisible; }
    // Shows or hides directly: no hook runs and `_timeOpened` stays as it was.
    void setVisible(bool v) { group_->isVisible = v; }
    double x() const { return group_->x; }
    void setX(double v) { group_->x = v; }
    double y() const { return group_->y; }

    // getTimer() of the last opening; missing until the window is first opened by on().
    std::optional<double> _timeOpened;
    // Set by the shortcuts window when it toggles this window; consumed by off().
    bool __shortcutted = false;

    // Hooks a screen fills in; each is called only when set.
    std::function<void()> refresh;               // rebuild the whole content
    std::function<void(const json& prm)> onHandler; // just opened, with on()'s argument
    std::function<void()> offHandler;            // just closed (unless off(false))
    std::function<bool()> onClose;               // asked before a right-click close; true: refused
    std::function<void()> onResize;              // before the layout pass refreshes or closes it
    // Per-frame work of the windows the tick names; the crafters read the smooth seconds.
    std::function<void(double seconds)> turn;

    // Opens a closed window (stamp, onHandler); in one-window mode the others close first. A
    // window without onHandler keeps its content; only one never drawn, or closed through a
    // change of layout since, is drawn (refresh) as it opens.
    void on(const json& prm = nullptr);
    // Closes an open window; its offHandler runs unless force is false; a window reached from its
    // shortcut parent reopens that parent.
    void off(std::optional<bool> force = std::nullopt);
    // Closes an open window or opens a closed one, passing force on; clears the modal overlay.
    void switch_(std::optional<bool> force = std::nullopt);
    // Rebuilds only while the window is open.
    void ifRefresh();
    // The layout changed while the window was closed: its content no longer fits the screen.
    void markStale() { stale_ = true; }

    // ---- Parts a screen draws -----------------------------------------------------------------
    // The title text (get_txt of the key) and its plate; the previous title goes.
    std::pair<std::shared_ptr<Text>, std::shared_ptr<DisplayObject>> addTitle(const std::string& key);
    // The frame of the body and its fill (the fill at the very back).
    void addBG();
    // The close button in slot 1; its action is off().
    void addX();
    // A toggle in slot 2 (addO) or 3 (addBtn3): shows "image/gui/" + set + images[1] while isOn
    // answers true, else images[0]; a tap runs act and redraws by the same rule.
    void addO(std::function<void()> act, std::array<std::string, 2> images, std::function<bool()> isOn);
    void addBtn3(std::function<void()> act, std::array<std::string, 2> images, std::function<bool()> isOn);
    // Slot 2 with an image chosen by a function (replaces addO's button); returns its button.
    std::shared_ptr<Btn> addOMulti(std::function<void()> act, std::function<std::string()> image);
    // A new empty scroll list in the clip group; the scrollbar moves to it.
    std::shared_ptr<ScrollList> addScrollableGroup();
    // Refits the clip to the current layout and rebuilds the scrollbar.
    void resizeMask();
    // Rebuilds the scrollbar (only with `scrollbarBol` and a scroll list).
    void addScrollBar();
    // Places the thumb from the list's position.
    void refreshScroll();
    // A one-line text field of w x h centred at (x, y) of the window; kept in `nativetxt`.
    std::shared_ptr<NativeText> newNativeText(double x, double y, double w, double h,
                                              std::function<void(const std::string&)> callback);

    // Where the clip starts to show content (in the window's own coordinates): right under the
    // title row, where every screen starts its list.
    double listTop() const;
    // Body height: _H - wndTitleY - 72 x scaleS; scroll track height below the title gap.
    double wndBgH() const;
    double wndScrollH() const;
    // Slot k (1..3) of the title row: x of its centre.
    double slotX(int k) const;

    // ---- What the window holds ----------------------------------------------------------------
    const std::shared_ptr<Group>& clip() const { return clip_; }
    const std::shared_ptr<Group>& scrollbar() const { return scrollbar_; }
    std::shared_ptr<NativeText> nativetxt;
    std::shared_ptr<Group> dtxt;                 // title group (text and plate)
    std::shared_ptr<DisplayObject> xtxt, otxt, btxt3; // slot 1, 2, 3 buttons
    std::shared_ptr<DisplayObject> wndbg, bginsd;     // frame and its fill
    std::shared_ptr<ScrollList> _scrollmc;       // the scroll list the scrollbar drives
    std::shared_ptr<DisplayObject> _scrolltop;   // the scrollbar thumb

protected:
    Game& game_;
    bool stale_ = true; // never drawn by an opening, or the layout changed while closed

private:
    void slotButton(int slot, std::shared_ptr<DisplayObject>& field, std::function<void()> act,
                    std::function<std::string()> image, std::shared_ptr<Btn>* out);
    void thumbMoved();

    std::string name_;
    std::shared_ptr<Group> group_;
    std::shared_ptr<Group> clip_;
    std::shared_ptr<Group> scrollbar_;
};

} // namespace kv
