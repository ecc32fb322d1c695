#pragma once
// The loading box: a black full-screen cover with the word "loading" that a caller raises while
// it waits (a cloud save, the browser build's start) and lowers when done. When the wait lasts
// too long it turns into an error notice that the player dismisses with a tap or any key.
//
// The time-out belongs to the box it was armed for: hiding the box cancels it, so an old
// time-out never touches a newer box; hiding also stops a fade-in still under way.
#include "platform/display/DisplayObject.h"
#include "platform/input/InputEvents.h"
#include "platform/time/Timers.h"
#include "platform/time/Transitions.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Game;
class Text;
class Rect;

class OstrelLoading {
public:
    struct Box {
        std::shared_ptr<Group> view;
        std::shared_ptr<Rect> cover;
        std::shared_ptr<Text> dtxt;   // the main text (the browser build writes its progress here)
        std::shared_ptr<Text> second; // the error notice's line, once it shows
        bool closing = false;
        bool notice = false;
        TimerId timeout = 0;
        TransitionId fadeIn = 0;
        std::vector<std::function<void()>> actions; // run once the fade-out has ended
    };

    explicit OstrelLoading(Game& game);

    // Nothing while a box exists (also while it fades out). Otherwise the box fades in over
    // appeartime ms; ttl > 0 arms the time-out that shows the error notice.
    void show_loading(double ttl = 13000, double appeartime = 500);
    // Fades the box out over 300 ms, then removes the box, forgets it and runs action (so an
    // action may raise a new box). Without a box nothing happens and the action does not run.
    void hide_loading(std::function<void()> action = nullptr);

    // `loading_wnd`: the box while one exists.
    const std::shared_ptr<Box>& loading_wnd() const { return box_; }

    static constexpr double kHideTime = 300;

    // While a box exists (fading in, up, showing its notice or fading out) it covers the whole
    // screen: the game hands it every touch, mouse and key event and nothing beneath sees them.
    bool coversInput() const { return static_cast<bool>(box_); }
    void onInput(const InputEvent& e);

private:
    void timedOut(const std::shared_ptr<Box>& box);

    Game& game_;
    std::shared_ptr<Box> box_;
};

} // namespace kv
