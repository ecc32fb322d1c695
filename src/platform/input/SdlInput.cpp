/*
 * Translates one SDL event at a time into zero or more input events, which feed() pushes to the
 * queue in order. Mouse and finger positions pass through toContent(), so window size and mapping
 * must be set before they mean anything. The object remembers pressed buttons, live fingers and
 * the suspended and exited states; these keep begins paired with ends or cancels, and suspends
 * with resumes, even when SDL repeats or omits an event. Controllers are opened and closed here
 * too, but their presses come out as ordinary key events.
 */
#include "platform/input/SdlInput.h"

#include <cstring>

namespace kv {

namespace {

// Finger ids are kept apart from the mouse's touch id 0.
int64_t fingerTouchId(SDL_FingerID id) { return static_cast<int64_t>(id) + 1; }

} // namespace

SdlInput::~SdlInput()
{
    // Each handle in the map stands for one open, so one close each balances it.
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
}

void SdlInput::setContentMapping(double scaleX, double scaleY, double offsetX, double offsetY)
{
    // A scale of zero, below zero or NaN becomes 1, because toContent() divides by it.
    scaleX_ = scaleX > 0 ? scaleX : 1;
    scaleY_ = scaleY > 0 ? scaleY : 1;
    offX_ = offsetX;
    offY_ = offsetY;
}

void SdlInput::toContent(double wx, double wy, double& x, double& y) const
{
    // With scale 2 and offset 100, window x 300 becomes content x 100.
    x = (wx - offX_) / scaleX_;
    y = (wy - offY_) / scaleY_;
}

// Ends the live touches at their last known positions, the mouse's first. Clearing the state
// matters as much as the events: a release that still arrives later finds nothing pressed and adds
// no second end.
void SdlInput::cancelTouches(std::vector<InputEvent>& out)
{
    if (primaryDown_) {
        out.push_back(TouchEvent{TouchPhase::cancelled, mouseX_, mouseY_, 0});
        primaryDown_ = false;
    }
    for (const auto& [id, p] : fingers_) out.push_back(TouchEvent{TouchPhase::cancelled, p.first, p.second, id});
    fingers_.clear();
}

void SdlInput::feed(const SDL_Event& e, InputQueue& queue)
{
    for (auto& ev : translate(e)) queue.push(std::move(ev));
}

std::vector<InputEvent> SdlInput::translate(const SDL_Event& e)
{
    std::vector<InputEvent> out;
    // Reads the members when called, so positions and button flags must be updated before the
    // call.
    auto mouseEvent = [&](double scrollY) {
        out.push_back(MouseEvent{mouseX_, mouseY_, scrollY, primaryDown_, secondaryDown_});
    };

    switch (e.type) {
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // SDL's copy of a finger
        toContent(e.motion.x, e.motion.y, mouseX_, mouseY_);
        mouseSeen_ = true;
        mouseEvent(0);
        if (primaryDown_) out.push_back(TouchEvent{TouchPhase::moved, mouseX_, mouseY_, 0});
        break;

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL can also report a finger as a mouse; without this test one tap would press touch 0
        // as well.
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        toContent(e.button.x, e.button.y, mouseX_, mouseY_);
        mouseSeen_ = true;
        if (e.button.button == SDL_BUTTON_LEFT) {
            // Comparing with the earlier state drops a repeated press, and a release whose touch
            // cancelTouches() has already ended.
            bool was = primaryDown_;
            primaryDown_ = down;
            mouseEvent(0);
            if (down && !was) out.push_back(TouchEvent{TouchPhase::began, mouseX_, mouseY_, 0});
            if (!down && was) out.push_back(TouchEvent{TouchPhase::ended, mouseX_, mouseY_, 0});
        } else {
            // Other buttons change no flag but still send a MouseEvent.
            if (e.button.button == SDL_BUTTON_RIGHT) secondaryDown_ = down;
            mouseEvent(0);
        }
        break;
    }

    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // Before the first motion or click there is no stored position, so the wheel event's own
        // is used.
        if (!mouseSeen_) toContent(e.wheel.mouseX, e.wheel.mouseY, mouseX_, mouseY_);
        // Smooth wheels report fractions: preciseY 0.5 with y 0 gives amount 0.5 and a scrollY of
        // -0.5. A purely sideways turn leaves 0 and is dropped below.
        double amount = e.wheel.preciseY != 0 ? e.wheel.preciseY : e.wheel.y;
        // Flipped means the system has reversed the values; negating them gives the same sign for
        // both settings.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
        if (amount == 0) break;
        // SDL counts away from the player as positive; the game counts towards.
        mouseEvent(-amount);
        break;
    }

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // SDL's copy of the mouse
        double x, y;
        // Finger positions run from 0 to 1: x 0.25 in a window 800 wide is pixel 200, which is
        // then mapped like a mouse position.
        toContent(e.tfinger.x * winW_, e.tfinger.y * winH_, x, y);
        int64_t id = fingerTouchId(e.tfinger.fingerId);
        auto it = fingers_.find(id);
        if (e.type == SDL_FINGERDOWN) {
            // A second down for a live finger is ignored, and so are moves and releases of a
            // finger not in the map, such as one cancelled by a focus loss.
            if (it != fingers_.end()) break;
            fingers_[id] = {x, y};
            out.push_back(TouchEvent{TouchPhase::began, x, y, id});
        } else if (it != fingers_.end()) {
            if (e.type == SDL_FINGERMOTION) {
                // Stored so that cancelTouches() can report where the finger last was.
                it->second = {x, y};
                out.push_back(TouchEvent{TouchPhase::moved, x, y, id});
            } else {
                fingers_.erase(it);
                out.push_back(TouchEvent{TouchPhase::ended, x, y, id});
            }
        }
        break;
    }

    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Uses the keycode, which follows the keyboard layout, not the physical key position.
        std::string name = keyName(e.key.keysym.sym);
        if (name.empty()) break;
        out.push_back(KeyEvent{e.type == SDL_KEYDOWN ? KeyPhase::down : KeyPhase::up, std::move(name), e.key.repeat != 0});
        break;
    }

    case SDL_TEXTINPUT:
        // The length is bounded by the array size, so the read stops there even without a
        // terminating zero.
        out.push_back(TextInputEvent{std::string(e.text.text, strnlen(e.text.text, sizeof e.text.text))});
        break;

    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        // Some names are shared with the keyboard, such as "back" and "left", so the receiver
        // cannot tell the two devices apart by them.
        std::string name = buttonName(e.cbutton.button);
        if (name.empty()) break;
        out.push_back(KeyEvent{e.type == SDL_CONTROLLERBUTTONDOWN ? KeyPhase::down : KeyPhase::up, std::move(name), false});
        break;
    }

    case SDL_CONTROLLERDEVICEADDED:
        // For an added device `which` is a device index, but for a removed one it is an instance
        // id. The map is keyed by instance id so that removal can find the handle.
        if (SDL_IsGameController(e.cdevice.which)) {
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                SDL_JoystickID jid = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                // Opening an open controller again only raises SDL's reference count; this close
                // takes the extra reference back.
                if (controllers_.count(jid)) SDL_GameControllerClose(c);  // already open
                else controllers_[jid] = c;
            }
        }
        break;

    case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
            SDL_GameControllerClose(it->second);
            controllers_.erase(it);
        }
        break;

    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Later finger positions scale by the new size at once. The content mapping is not
            // recomputed here; a caller whose mapping depends on the size must set it again.
            winW_ = e.window.data1;
            winH_ = e.window.data2;
            out.push_back(ResizeEvent{e.window.data1, e.window.data2});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The release would go to another window; the touch must not stay pressed.
            cancelTouches(out);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            cancelTouches(out);
            // Minimised, hidden and background events can follow one another for a single change;
            // the flag lets only the first send a suspend.
            if (!suspended_) {
                suspended_ = true;
                out.push_back(SystemEvent{SystemEventType::applicationSuspend});
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            // Showing or maximising a window that was not suspended sends no resume.
            if (suspended_) {
                suspended_ = false;
                out.push_back(SystemEvent{SystemEventType::applicationResume});
            }
            break;
        default:
            break;
        }
        break;

    case SDL_APP_WILLENTERBACKGROUND:
        cancelTouches(out);
        if (!suspended_) {
            suspended_ = true;
            out.push_back(SystemEvent{SystemEventType::applicationSuspend});
        }
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        if (suspended_) {
            suspended_ = false;
            out.push_back(SystemEvent{SystemEventType::applicationResume});
        }
        break;

    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        // Never reset, so quit and terminating together send one exit.
        if (!exited_) {
            exited_ = true;
            out.push_back(SystemEvent{SystemEventType::applicationExit});
        }
        break;

    default:
        break;
    }
    return out;
}

std::string SdlInput::keyName(SDL_Keycode key)
{
    // SDL's codes for letters and digits are their ASCII values, lower case for letters, so the
    // code itself is the name.
    if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>(key));
    if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, static_cast<char>(key));
    // The F keys have consecutive codes: F5 is four after F1, giving "f5".
    if (key >= SDLK_F1 && key <= SDLK_F12) return "f" + std::to_string(key - SDLK_F1 + 1);
    // Keypad 0 comes after 9 in SDL's order, not before 1, so the switch below handles it.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return "numPad" + std::to_string(key - SDLK_KP_1 + 1);
    switch (key) {
    case SDLK_ESCAPE: return "escape";
    case SDLK_BACKSPACE: return "deleteBack";
    case SDLK_DELETE: return "deleteForward";
    case SDLK_AC_BACK: return "back";
    case SDLK_RETURN:
    case SDLK_RETURN2: return "enter";
    case SDLK_KP_ENTER: return "numPadEnter";
    case SDLK_SPACE: return "space";
    case SDLK_TAB: return "tab";
    case SDLK_UP: return "up";
    case SDLK_DOWN: return "down";
    case SDLK_LEFT: return "left";
    case SDLK_RIGHT: return "right";
    case SDLK_HOME: return "home";
    case SDLK_END: return "end";
    case SDLK_PAGEUP: return "pageUp";
    case SDLK_PAGEDOWN: return "pageDown";
    case SDLK_INSERT: return "insert";
    case SDLK_LSHIFT: return "leftShift";
    case SDLK_RSHIFT: return "rightShift";
    case SDLK_LCTRL: return "leftCtrl";
    case SDLK_RCTRL: return "rightCtrl";
    case SDLK_LALT: return "leftAlt";
    case SDLK_RALT: return "rightAlt";
    case SDLK_LGUI: return "leftCommand";
    case SDLK_RGUI: return "rightCommand";
    case SDLK_MENU:
    case SDLK_APPLICATION: return "menu";
    case SDLK_CAPSLOCK: return "capsLock";
    case SDLK_KP_0: return "numPad0";
    case SDLK_KP_PLUS: return "numPad+";
    case SDLK_KP_MINUS: return "numPad-";
    case SDLK_KP_MULTIPLY: return "numPad*";
    case SDLK_KP_DIVIDE: return "numPad/";
    case SDLK_KP_PERIOD: return "numPad.";
    default: break;
    }
    // The remaining printable keys ("-", "=", "[", ...) are named by their character.
    if (key > 32 && key < 127) return std::string(1, static_cast<char>(key));
    // Keys outside ASCII, such as accented letters, end here and translate() drops them.
    return {};
}

std::string SdlInput::buttonName(int button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return "buttonA";
    case SDL_CONTROLLER_BUTTON_B: return "buttonB";
    case SDL_CONTROLLER_BUTTON_X: return "buttonX";
    case SDL_CONTROLLER_BUTTON_Y: return "buttonY";
    case SDL_CONTROLLER_BUTTON_BACK: return "back";
    case SDL_CONTROLLER_BUTTON_START: return "buttonStart";
    case SDL_CONTROLLER_BUTTON_GUIDE: return "buttonMode";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "leftShoulderButton1";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "rightShoulderButton1";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "leftJoystickButton";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "rightJoystickButton";
    // The D-pad shares the arrow keys' names, so it also moves the caret in a focused text field.
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "right";
    default: return {};
    }
}

} // namespace kv
