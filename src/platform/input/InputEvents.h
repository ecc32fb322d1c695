#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace kv {

// Positions are content coordinates (the display tree's screen space).

enum class TouchPhase { began, moved, ended, cancelled };

// A finger, or the mouse's primary button (id 0) pressed, dragged and released.
struct TouchEvent {
    TouchPhase phase = TouchPhase::began;
    double x = 0, y = 0;
    int64_t id = 0;
};

// Every mouse movement, button change and wheel turn. scrollY > 0 turns the wheel towards the
// player (the content should move up).
struct MouseEvent {
    double x = 0, y = 0;
    double scrollY = 0;
    bool isPrimaryButtonDown = false;
    bool isSecondaryButtonDown = false;
};

enum class KeyPhase { down, up };

// Keyboard keys and controller buttons by name: "escape", "deleteBack", "back", "enter",
// "space", "tab", "up", "down", "left", "right", "a".."z", "0".."9", "f1".."f12", "buttonA" ...
struct KeyEvent {
    KeyPhase phase = KeyPhase::down;
    std::string keyName;
    bool repeat = false;  // a down repeated by the keyboard while the key is held
};

// Typed text (UTF-8), for the focused text field.
struct TextInputEvent {
    std::string text;
};

struct ResizeEvent {
    int width = 0, height = 0;
};

enum class SystemEventType { applicationStart, applicationSuspend, applicationResume, applicationExit };

struct SystemEvent {
    SystemEventType type = SystemEventType::applicationStart;
};

using InputEvent = std::variant<TouchEvent, MouseEvent, KeyEvent, TextInputEvent, ResizeEvent, SystemEvent>;

// "began", "moved", "ended", "cancelled".
const char* touchPhaseName(TouchPhase phase);
// "applicationStart", "applicationSuspend", "applicationResume", "applicationExit".
const char* systemEventName(SystemEventType type);

} // namespace kv
