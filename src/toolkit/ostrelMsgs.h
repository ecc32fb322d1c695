#pragma once
// Toasts: short messages that stack at the top of the screen. A toast stays 7 seconds plus 0.1
// second for every toast already listed, then fades over 1.5 seconds; showing a text that is
// already listed makes the older copy fade at once, twice as fast. Texts are shown as they are
// (no markup), so server answers and names are safe here.
#include "platform/display/DisplayObject.h"
#include "platform/time/FrameListeners.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

class Game;
class Text;

class OstrelMsgs {
public:
    struct Toast {
        std::string text;
        std::shared_ptr<Group> view;
        std::shared_ptr<Text> label;
        double ttl = 0;   // ms left at full opacity (fading once below 0)
        double speed = 1; // fade speed factor
        double alpha = 1;
    };

    // `new` of the toast stack: made once at start.
    explicit OstrelMsgs(Game& game);
    ~OstrelMsgs();
    OstrelMsgs(const OstrelMsgs&) = delete;
    OstrelMsgs& operator=(const OstrelMsgs&) = delete;

    // The stack's group; toast k (from 0, the oldest) stands at (_W/2, 32 k) in it.
    const std::shared_ptr<Group>& view() const { return view_; }
    // Adds a toast and starts the frame work.
    void show_msg(const std::string& text);
    // Frame clock to now; (re)starts the frame work.
    void refresh();
    const std::vector<Toast>& toasts() const { return toasts_; }
    // True while the frame step is registered (only while toasts are listed).
    bool running() const { return listener_ != 0; }

    static constexpr double kLife = 7000, kLifeStep = 100, kFade = 1500, kRowH = 32;

private:
    void step();
    void place();

    Game& game_;
    std::shared_ptr<Group> view_;
    std::vector<Toast> toasts_;
    double clock_ = 0;
    ListenerId listener_ = 0;
};

} // namespace kv
