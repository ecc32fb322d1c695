#pragma once
#include "platform/input/InputEvents.h"
#include "platform/input/InputQueue.h"

#include <SDL.h>

#include <map>
#include <vector>

namespace kv {

// Turns SDL events into the game's input events:
//  - the mouse's primary button and fingers become touches (began, moved while held, ended;
//    cancelled when the window loses the focus or is minimised mid-touch); every mouse movement,
//    button change and wheel turn is also a MouseEvent (right click: isSecondaryButtonDown);
//  - keys and game-controller buttons become KeyEvents by name (controllers are opened as they
//    are plugged in and closed by the destructor);
//  - window size changes become ResizeEvents; minimise/restore become suspend/resume, quit
//    becomes exit. The start event is the frame loop's to push.
// Mouse positions are window pixels and fingers a fraction of the window; both are mapped to
// content coordinates by the mapping below.
class SdlInput {
public:
    SdlInput() = default;
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void setWindowSize(int w, int h) { winW_ = w; winH_ = h; }
    // content = (window - offset) / scale
    void setContentMapping(double scaleX, double scaleY, double offsetX, double offsetY);

    std::vector<InputEvent> translate(const SDL_Event& e);
    void feed(const SDL_Event& e, InputQueue& queue);

    // The game's name of a key ("" for keys it has no name for).
    static std::string keyName(SDL_Keycode key);
    static std::string buttonName(int controllerButton);

private:
    void toContent(double wx, double wy, double& x, double& y) const;
    void cancelTouches(std::vector<InputEvent>& out);

    int winW_ = 0, winH_ = 0;
    double scaleX_ = 1, scaleY_ = 1, offX_ = 0, offY_ = 0;
    bool primaryDown_ = false;
    bool secondaryDown_ = false;
    double mouseX_ = 0, mouseY_ = 0;  // content coordinates of the last mouse event
    bool mouseSeen_ = false;
    bool suspended_ = false;
    bool exited_ = false;
    std::map<int64_t, std::pair<double, double>> fingers_;  // live finger touches by id
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
};

} // namespace kv
