#pragma once
// The window object: one column of the screen, a display group in `mainGroup` kept in `screens`.
// This is the least the start-up and the frame tick need (open state, opening stamp, hooks,
// position); titles, frames, close buttons, masks and scroll lists are added to this class as the
// window's parts arrive. Screens derive from it and fill in the hooks.
#include "platform/display/DisplayObject.h"
#include "platform/io/Json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kv {

class Game;

class Wnd {
public:
    Wnd(Game& game, std::string name);
    virtual ~Wnd();
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;

    // The window's name in the game ("questsmc"); also the name of its display group.
    const std::string& name() const { return name_; }
    // The display group of the window; everything the window draws lives under it.
    const std::shared_ptr<Group>& group() const { return group_; }

    bool isVisible() const { return group_->isVisible; }
    // Shows or hides directly: no hook runs and `_timeOpened` stays as it was.
    void setVisible(bool v) { group_->isVisible = v; }
    double x() const { return group_->x; }
    void setX(double v) { group_->x = v; }

    // getTimer() of the last opening; missing until the window is first opened by on().
    std::optional<double> _timeOpened;

    // Hooks a screen fills in; each is called only when set.
    std::function<void()> refresh;               // rebuild the whole content
    std::function<void(const json& prm)> onHandler; // just opened, with on()'s argument
    std::function<void()> offHandler;            // just closed (unless off(false))
    std::function<bool()> onClose;               // asked before a right-click close
    std::function<void()> onResize;              // before the layout pass refreshes or closes it
    // Per-frame work of the windows the tick names; the crafters read the smooth seconds.
    std::function<void(double seconds)> turn;

    // Opens a closed window (stamp, onHandler); an open one is left as it is.
    void on(const json& prm = nullptr);
    // Closes an open window; its offHandler runs unless force is false.
    void off(std::optional<bool> force = std::nullopt);
    // Closes an open window or opens a closed one, passing force on; clears the modal overlay.
    void switch_(std::optional<bool> force = std::nullopt);
    // Rebuilds only while the window is open.
    void ifRefresh();

protected:
    Game& game_;

private:
    std::string name_;
    std::shared_ptr<Group> group_;
};

} // namespace kv
