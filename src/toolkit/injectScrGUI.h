#pragma once
// Buttons and the pointer layer.
//
// Any display object becomes a button by `iniBtn`: it is appended to the Game's button list with
// a hit box, an action and the other fields of `Btn`. The pointer layer (`InjectScrGUI`, installed
// once on `mainGroup`) turns every touch, mouse movement and key into button events for that whole
// list. A pointer hits the registered button whose centre is nearest among those whose hit area
// contains it; sliding the finger off the pressed button makes the gesture a scroll, so the release
// acts on nothing; dragable buttons follow the finger.
#include "platform/display/DisplayObject.h"
#include "platform/input/InputEvents.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace kv {

class Game;

// The `disabled` field of a button: false (only visibility counts), true (never live), or a rule
// asked with the pointer's content position (true: not live there).
//   btn->disabled = false;
//   btn->disabled = [](double x, double y) { return y < 100; };
class Disabled {
public:
    using Rule = std::function<bool(double x, double y)>;

    Disabled() = default;
    Disabled& operator=(bool always)
    {
        rule_ = nullptr;
        always_ = always;
        return *this;
    }
    template <class F, std::enable_if_t<std::is_invocable_r_v<bool, F, double, double> &&
                                            !std::is_same_v<std::decay_t<F>, bool>, int> = 0>
    Disabled& operator=(F f)
    {
        rule_ = Rule(std::move(f));
        always_ = false;
        return *this;
    }
    // True when the button is inert at the point.
    bool operator()(double x, double y) const { return always_ || (rule_ && rule_(x, y)); }
    bool isRule() const { return static_cast<bool>(rule_); }
    bool isAlways() const { return always_; }

private:
    bool always_ = false;
    Rule rule_;
};

// A registered button. The object is held weakly: once it is removed from the display (or gone),
// the pointer layer drops the button from the list during its next hit test.
struct Btn {
    std::weak_ptr<DisplayObject> obj;

    // Hit area: the w x h box centred on the object's origin on screen (strictly inside), or, when
    // r is set, the circle of that radius around the origin.
    double w = 0, h = 0;
    std::optional<double> r;

    std::function<void()> act;     // run on release over the button
    std::function<void()> actTut;  // run right after act (the tutorial's hook)
    Disabled disabled;             // iniBtn gives the default rule (see iniBtn)
    std::string hint;              // shown in the hint bar while hovered (desktop targets)
    std::function<void()> onOver, onOut;
    // Per-frame work of the button's row, run by the frame tick whether its window shows or not.
    std::function<void()> turn;

    // Drags: a press on a dragable button starts a drag; onPick at the press, onMove in the frame
    // after each move (the button has already been moved), onDrop at the end. A locked axis is not
    // moved by the drag.
    bool dragable = false;
    bool lockedX = false, lockedY = false;
    std::function<void()> onPick, onMove, onDrop;

    // Written by the pointer layer: true while this is the hovered button.
    bool _selected = false;

    std::shared_ptr<DisplayObject> object() const { return obj.lock(); }
    // Still on the display (not removed, not gone).
    bool alive() const;
};

using BtnPtr = std::shared_ptr<Btn>;

// Registers obj as a button of the game: appends it to the button list; w and h are the given
// sizes or the object's current content size; unless over is false, hovering lights body (the
// object itself when body is null) with brightness 0.1 and hover-out removes it; `disabled` gets
// the default rule: inert over the bottom menu's box, and while a modal overlay (`wnd` of
// `mainGroup`) is open. An overlay's own buttons set `disabled = false`; bottom-menu buttons too.
BtnPtr iniBtn(Game& game, const std::shared_ptr<DisplayObject>& obj,
              std::optional<double> w = std::nullopt, std::optional<double> h = std::nullopt,
              const std::shared_ptr<DisplayObject>& body = nullptr, bool over = true);
// The default rule on its own (for buttons that restore it).
Disabled::Rule defaultDisabledRule(Game& game);
// The button registered for obj (the latest one), or null.
BtnPtr findBtn(const Game& game, const DisplayObject* obj);

// cx - w/2 < x < cx + w/2 and cy - h/2 < y < cy + h/2, strict on all four sides.
bool hit_test_rec_ex(double cx, double cy, double w, double h, double x, double y);

// The pointer layer. Made and installed by the start-up (`inject`), before any button exists.
class InjectScrGUI {
public:
    explicit InjectScrGUI(Game& game);
    ~InjectScrGUI();
    InjectScrGUI(const InjectScrGUI&) = delete;
    InjectScrGUI& operator=(const InjectScrGUI&) = delete;

    // Installs the layer on group (mainGroup) with the Game's button list: touches, keys, the
    // frame step and, on desktop and browser targets, the mouse.
    void inject(const std::shared_ptr<Group>& group, std::vector<BtnPtr>& buttons);
    bool installed() const { return buttons_ != nullptr; }

    // Event entry points (the Game's input step calls them; touches before the list scrolling).
    void touch(const TouchEvent& e);
    void mouse(const MouseEvent& e);
    // Escape, deleteBack and back: `actEscape` of the host; the result is the "handled" answer.
    bool key(const KeyEvent& e);
    // The frame step: onMove of the dragged button or a hover pass, once per frame at most.
    void frameStep();

    // Ends the current drag (onDrop runs) and the current touch: the rest of its moves and its
    // release are ignored until the next press. `stopDraging` of `mainGroup`.
    void stopDraging();

    // The nearest live button containing the content point, pruning removed buttons.
    BtnPtr hitTest(double x, double y);
    // Hover pass: lights the target (onOver, hint), unlights the others (onOut), returns it.
    BtnPtr hover(double x, double y);

    BtnPtr dragged() const { return dragged_; }
    bool touchLive() const { return touchLive_; }
    // The button under the press (`__startedBtn` of the host), or null.
    BtnPtr startedBtn() const { return startedBtn_; }

    // The host's escape operation (the column manager's actEscape); empty: keys are not handled.
    std::function<bool()> actEscape;

private:
    bool inert(const Btn& b, double x, double y) const;
    void endDrag();

    Game& game_;
    std::weak_ptr<Group> host_;
    std::vector<BtnPtr>* buttons_ = nullptr;
    BtnPtr dragged_;
    BtnPtr startedBtn_;
    bool touchLive_ = false;
    double prevX_ = 0, prevY_ = 0;
    double lastX_ = 0, lastY_ = 0;
    bool moved_ = false;
    uint64_t frameListener_ = 0;
};

} // namespace kv
