#pragma once
// The modal box `showSquareWnd` of `mainGroup`: a framed square in the middle of the screen over
// a darkened backdrop, with a title banner, a few centred lines and either one OK button or Cancel
// beside a confirm button (plain OK or a price).
//
// While a box is open `wnd` of `mainGroup` names it, so every button with the default disabled
// rule is inert; the box's own buttons opt out. A first tap on the backdrop arms the box, a second
// closes it; taps on the frame do neither. Escape and back never close it (they reach the windows
// behind); a right click or a bottom-menu press does, through `closeMe`.
//
// Titles and lines are drawn as plain texts (no markup), so they may hold outside texts.
#include "platform/display/DisplayObject.h"
#include "platform/input/InputEvents.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
class Frame;
class Rect;
class Text;
struct Btn;

// The option record of showSquareWnd: with it the box shows Cancel and a confirm button.
struct SquareWndOptions {
    std::function<void()> act;   // run when the player confirms, before the box closes
    std::optional<double> price; // set: the confirm button is a price tag of this amount
    std::string ucost;           // the currency (material id) whose icon the price tag shows
    std::string color;           // frame kind of the plain OK button; empty: "kv_btn1_green"
};

class SquareBox : public std::enable_shared_from_this<SquareBox> {
public:
    // Back to front: the backdrop, the titled frame, the lines, the buttons (origin at the
    // screen centre; callers may add buttons of their own there, with `disabled` false).
    std::shared_ptr<Group> view;
    std::shared_ptr<Rect> backdrop;
    std::shared_ptr<Frame> frame;
    std::shared_ptr<Group> textGroup, buttonGroup;
    std::vector<std::shared_ptr<Text>> lines;
    double lineSize = 0;
    // The frame's width and height.
    double w = 0, h = 0;
    // Cancel (only with an option record) and the confirm or OK button.
    std::shared_ptr<Btn> cancelBtn, okBtn;

    // Removes the box when it is still shown. While `wnd` of `mainGroup` names this box it passes
    // to the box below, if one still shows, else it is cleared; `wnd` naming another overlay (a
    // confirm action may have opened one meanwhile) stays.
    void closeMe();
    bool isOpen() const;
    bool armed() const { return armed_; }
    // Whether a content point lies on the box (its frame with the title, or its buttons).
    bool onBox(double x, double y) const;

private:
    friend class ModalBox;
    Game* game_ = nullptr;
    bool armed_ = false;
    // What the box was built with, so that a resize places it afresh from there.
    struct Placed {
        std::shared_ptr<DisplayObject> obj;
        double x, y, sx, sy;
    };
    std::vector<Placed> placed_;
    double builtCx_ = 0, builtCy_ = 0, extentW_ = 0, extentH_ = 0;
    std::vector<std::pair<std::shared_ptr<Btn>, std::pair<double, double>>> builtHits_;
};

class ModalBox {
public:
    explicit ModalBox(Game& game);

    // title and lines are already localised; an empty line keeps its place. With callbackObj the
    // box shows Cancel and a confirm button, else one OK button whose press runs actOk. Opening
    // sets `wnd` of `mainGroup` to the box; a box already open stays under the new one.
    std::shared_ptr<SquareBox> showSquareWnd(const std::string& title, const std::vector<std::string>& lines,
                                             std::optional<SquareWndOptions> callbackObj = std::nullopt,
                                             std::function<void()> actOk = nullptr);

    // The open boxes, oldest first; the one in front (null when none is open).
    std::vector<std::shared_ptr<SquareBox>> openBoxes() const;
    std::shared_ptr<SquareBox> topBox() const;
    // True when obj lies in an open box that another overlay stands in front of: only the
    // front one answers.
    bool buried(const DisplayObject& obj) const;
    // After a resize: every open box keeps its size, is centred on the new screen (made smaller
    // only when it would not fit) and its backdrop covers the whole new screen.
    void relayout();

    // Button size (times `scale`) and how far a long label may widen it.
    static constexpr double kBtnW = 114, kBtnH = 30, kBtnMaxFactor = 2.4;

private:
    std::shared_ptr<Btn> labelButton(SquareBox& box, double x, double y, const std::string& kind,
                                     const std::string& label);
    std::shared_ptr<Btn> priceButton(SquareBox& box, double x, double y, const std::string& kind,
                                     const std::string& currency, double amount);
    void onInput(const InputEvent& e);

    Game& game_;
    std::vector<std::shared_ptr<SquareBox>> boxes_;
    // The box whose backdrop the current touch began on.
    std::weak_ptr<SquareBox> pressed_;
};

} // namespace kv
