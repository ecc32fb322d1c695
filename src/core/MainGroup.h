#pragma once
// `mainGroup`: the root display group of windows, menus and overlays, and the fields the game
// keeps on it.
#include "core/Neighbours.h"
#include "platform/display/DisplayObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kv {

class MainGroup {
public:
    MainGroup() : view(Group::make()) { view->name = "mainGroup"; }

    std::shared_ptr<Group> view;
    // Clock anchors of the smooth seconds: a wall-clock second and the millisecond timer read at
    // the same moment (set when the tick is defined and at every system event).
    double otime1 = 0;
    double otime1000 = 0;
    // Millisecond stamp of the last automatic cloud save of this run.
    std::optional<double> autosavecloudtime;
    // True while the browser build constructs its windows; the layout pass waits.
    bool loading = false;
    // The modal overlay opened last; while set, ordinary buttons are inert.
    std::weak_ptr<DisplayObject> wnd;
    bool scrolling = false;
    // Controller mode and the controller kind (image folder of the button icons).
    bool joystick = false;
    std::string jtype = "xbox";
    // The running arena fight's row, present only while a fight runs.
    std::unique_ptr<ArenaBar> arenaBar;
    // The black cover in front of everything while the game starts.
    std::shared_ptr<DisplayObject> startCover;
    // Money one diamond buys (set by the bank) and the hiring module's operations; the
    // operations are empty until that module loads.
    double goldPerDiamond = 50;
    std::function<void(double price, std::function<void()> then)> showOverpay;
    std::function<void(const std::string& mat, double amount)> needMoreMats;
    std::function<void(const json* hero)> removeHeroFromRooster;
    // The rating prompt behind its gate (record: the quest shown, with its `lvl`; null json for
    // none), and the rating window at once. Attached by the rate-me module; empty until then.
    std::function<void(const json& record)> showRateMeWnd;
    std::function<void()> showRateMeWndEx;
};

} // namespace kv
