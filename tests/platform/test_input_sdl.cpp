/*
 * Feeds hand-built SDL events to SdlInput and compares the resulting InputEvents with expected
 * text, so no window or real device is needed. Small builders fill in the SDL fields a test cares
 * about, run() passes them through translate() and describe() prints the result one line per
 * event. SdlInput remembers held buttons, pressed fingers and suspend state between calls, so the
 * order of events within a case matters and table cases that translate events start from a new
 * instance. The last test goes through feed() and an InputQueue instead.
 */
#include "platform/input/SdlInput.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kv;

namespace {

// A which of SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a finger; the default 0
// stands for a real mouse.
SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// The motion.state button mask is not filled in, so the P on a drag's move lines has to come from
// the earlier press that SdlInput remembers.
SDL_Event motion(int x, int y, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

SDL_Event wheel(float y, bool flipped = false)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // The cast drops any fraction while preciseY keeps it: 0.5 would give y 0 and preciseY 0.5.
    // The tests pass whole steps, so both fields agree.
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.preciseY = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// Positions are fractions of the window, 0 to 1, as SDL reports fingers. The default id 5 shows up
// as touch #6 in the expected texts, because finger ids are moved up by one to leave #0 to the
// mouse.
SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id = 5, SDL_TouchID touch = 1)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.fingerId = id;
    e.tfinger.touchId = touch;
    return e;
}

// Only the keycode is set, not the scancode, so the expected names depend on keysym.sym alone.
SDL_Event key(bool down, SDL_Keycode sym, bool repeat = false)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event pad(bool down, Uint8 button)
{
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    return e;
}

// For size events w and h are the new size; the other window events leave them at 0.
SDL_Event window(Uint8 what, int w = 0, int h = 0)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}

SDL_Event plain(Uint32 type)
{
    SDL_Event e{};
    e.type = type;
    return e;
}

SDL_Event text(const char* t)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The text is copied into the event's own fixed array, and snprintf cuts longer text to fit
    // and still ends it with a zero.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", t);
    return e;
}

// One line per event, so a whole translation compares as one readable text.
std::string describe(const std::vector<InputEvent>& events)
{
    std::ostringstream out;
    for (const auto& ev : events) {
        // The lambda is instantiated once for each type the variant can hold. The if constexpr
        // chain is needed because the types have different fields: a plain if would have to
        // compile e.scrollY for a KeyEvent too. The last branch takes whatever type is left, so a
        // new variant type needs its own branch above it.
        std::visit(
            [&](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, TouchEvent>)
                    out << "touch " << touchPhaseName(e.phase) << " " << e.x << "," << e.y << " #" << e.id;
                else if constexpr (std::is_same_v<T, MouseEvent>)
                    out << "mouse " << e.x << "," << e.y << " scroll " << e.scrollY << (e.isPrimaryButtonDown ? " P" : "")
                        << (e.isSecondaryButtonDown ? " S" : "");
                else if constexpr (std::is_same_v<T, KeyEvent>)
                    out << "key " << (e.phase == KeyPhase::down ? "down " : "up ") << e.keyName << (e.repeat ? " repeat" : "");
                else if constexpr (std::is_same_v<T, TextInputEvent>)
                    out << "text " << e.text;
                else if constexpr (std::is_same_v<T, ResizeEvent>)
                    out << "resize " << e.width << "x" << e.height;
                else
                    out << "system " << systemEventName(e.type);
            },
            ev);
        // Every event ends its line, so an empty list gives an empty string; that is how the
        // tables say that input was dropped.
        out << "\n";
    }
    return out.str();
}

std::string run(SdlInput& in, const std::vector<SDL_Event>& events)
{
    std::vector<InputEvent> all;
    // One SDL event may give no, one or several InputEvents; a left press gives a mouse event and
    // then a touch.
    for (const auto& e : events)
        for (auto& ev : in.translate(e)) all.push_back(std::move(ev));
    return describe(all);
}

} // namespace

// Only the left button makes touches: a right press during a drag adds S to the mouse line, and
// the left release still ends touch #0. After a focus loss has cancelled the touches, the late
// mouse release gives just a mouse line and the late finger release nothing.
TEST(SdlInput, PointerSequences)
{
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        const char* want;
    } cases[] = {
        {"click",
         {motion(10, 20), mouseButton(true, 100, 50), motion(110, 60), mouseButton(false, 120, 70), motion(130, 80)},
         "mouse 10,20 scroll 0\n"
         "mouse 100,50 scroll 0 P\ntouch began 100,50 #0\n"
         "mouse 110,60 scroll 0 P\ntouch moved 110,60 #0\n"
         "mouse 120,70 scroll 0\ntouch ended 120,70 #0\n"
         "mouse 130,80 scroll 0\n"},
        {"right click is a mouse event only",
         {mouseButton(true, 5, 6, SDL_BUTTON_RIGHT), mouseButton(false, 5, 6, SDL_BUTTON_RIGHT)},
         "mouse 5,6 scroll 0 S\nmouse 5,6 scroll 0\n"},
        {"right click during a drag",
         {mouseButton(true, 1, 1), mouseButton(true, 2, 2, SDL_BUTTON_RIGHT), mouseButton(false, 3, 3)},
         "mouse 1,1 scroll 0 P\ntouch began 1,1 #0\nmouse 2,2 scroll 0 P S\nmouse 3,3 scroll 0 S\ntouch ended 3,3 #0\n"},
        {"release without press", {mouseButton(false, 4, 4)}, "mouse 4,4 scroll 0\n"},
        {"wheel towards the player is positive",
         {motion(7, 8), wheel(-1), wheel(2), wheel(1, true), wheel(0)},
         "mouse 7,8 scroll 0\nmouse 7,8 scroll 1\nmouse 7,8 scroll -2\nmouse 7,8 scroll 1\n"},
        {"SDL's mouse copies of fingers are dropped",
         {motion(1, 1, SDL_TOUCH_MOUSEID), mouseButton(true, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
         ""},
        {"fingers are scaled to the window",
         {finger(SDL_FINGERDOWN, 0.5f, 0.25f), finger(SDL_FINGERMOTION, 0.75f, 0.5f), finger(SDL_FINGERUP, 1.0f, 1.0f)},
         "touch began 400,150 #6\ntouch moved 600,300 #6\ntouch ended 800,600 #6\n"},
        {"finger moves without a press are dropped",
         {finger(SDL_FINGERMOTION, 0.5f, 0.5f), finger(SDL_FINGERUP, 0.5f, 0.5f)},
         ""},
        {"SDL's finger copies of the mouse are dropped", {finger(SDL_FINGERDOWN, 0.5f, 0.5f, 1, SDL_MOUSE_TOUCHID)}, ""},
        {"focus lost mid-press cancels the touch",
         {mouseButton(true, 9, 9), finger(SDL_FINGERDOWN, 0.1f, 0.1f, 2), window(SDL_WINDOWEVENT_FOCUS_LOST),
          mouseButton(false, 9, 9), finger(SDL_FINGERUP, 0.1f, 0.1f, 2)},
         "mouse 9,9 scroll 0 P\ntouch began 9,9 #0\ntouch began 80,60 #3\n"
         "touch cancelled 9,9 #0\ntouch cancelled 80,60 #3\nmouse 9,9 scroll 0\n"},
    };
    for (const auto& c : cases) {
        SdlInput in;
        // Fingers need the window size: 0.5, 0.25 in 800 x 600 becomes 400,150.
        in.setWindowSize(800, 600);
        EXPECT_EQ(run(in, c.events), c.want) << c.name;
    }
}

TEST(SdlInput, ContentMapping)
{
    SdlInput in;
    in.setWindowSize(1600, 1200);
    // Scale comes first, then offset, and the mapping is undone as (window - offset) / scale. The
    // mouse at 110,220 gives (110 - 10) / 2 = 50 and (220 - 20) / 2 = 100. The finger is first
    // scaled to 800,600 and then gives 395,290.
    in.setContentMapping(2, 2, 10, 20);
    EXPECT_EQ(run(in, {mouseButton(true, 110, 220), finger(SDL_FINGERDOWN, 0.5f, 0.5f)}),
              "mouse 50,100 scroll 0 P\ntouch began 50,100 #0\ntouch began 395,290 #6\n");
}

TEST(SdlInput, KeyNames)
{
    struct Case {
        SDL_Keycode sym;
        const char* name;
    } cases[] = {
        {SDLK_ESCAPE, "escape"}, {SDLK_BACKSPACE, "deleteBack"}, {SDLK_AC_BACK, "back"},   {SDLK_RETURN, "enter"},
        {SDLK_KP_ENTER, "numPadEnter"}, {SDLK_SPACE, "space"},   {SDLK_TAB, "tab"},        {SDLK_UP, "up"},
        {SDLK_DOWN, "down"},     {SDLK_LEFT, "left"},           {SDLK_RIGHT, "right"},    {SDLK_a, "a"},
        {SDLK_z, "z"},           {SDLK_0, "0"},                 {SDLK_9, "9"},            {SDLK_F1, "f1"},
        {SDLK_F12, "f12"},       {SDLK_DELETE, "deleteForward"}, {SDLK_MINUS, "-"},       {SDLK_PAGEUP, "pageUp"},
        {SDLK_LSHIFT, "leftShift"}, {SDLK_KP_5, "numPad5"},
    };
    for (const auto& c : cases) EXPECT_EQ(SdlInput::keyName(c.sym), c.name) << c.sym;
    // A key without a name gives an empty string, and the run below shows that pressing it
    // produces no event.
    EXPECT_EQ(SdlInput::keyName(SDLK_VOLUMEUP), "");

    SdlInput in;
    EXPECT_EQ(run(in, {key(true, SDLK_ESCAPE), key(true, SDLK_ESCAPE, true), key(false, SDLK_ESCAPE), key(true, SDLK_VOLUMEUP),
                       text("\xC3\xA9t\xC3\xA9")}),
              "key down escape\nkey down escape repeat\nkey up escape\ntext \xC3\xA9t\xC3\xA9\n");
}

// Controller buttons come out as ordinary key events, and the D-pad and BACK share the names "up",
// "down", "left", "right" and "back" with keyboard keys, so a listener cannot tell them apart by
// name.
TEST(SdlInput, ControllerButtonsUseKeyNames)
{
    struct Case {
        Uint8 button;
        const char* name;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, "buttonA"},       {SDL_CONTROLLER_BUTTON_B, "buttonB"},
        {SDL_CONTROLLER_BUTTON_X, "buttonX"},       {SDL_CONTROLLER_BUTTON_Y, "buttonY"},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "up"},      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "down"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "left"},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "right"},
        {SDL_CONTROLLER_BUTTON_BACK, "back"},       {SDL_CONTROLLER_BUTTON_START, "buttonStart"},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "leftShoulderButton1"},
    };
    for (const auto& c : cases) {
        SdlInput in;
        EXPECT_EQ(run(in, {pad(true, c.button), pad(false, c.button)}),
                  std::string("key down ") + c.name + "\nkey up " + c.name + "\n");
    }
}

// SDL can report one change through two events, and the pair must count once: SIZE_CHANGED with
// RESIZED, MINIMIZED with HIDDEN, SHOWN with RESTORED. A restore without an earlier suspend gives
// nothing, and touches are cancelled before the suspend is announced.
TEST(SdlInput, WindowAndApplicationEvents)
{
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        const char* want;
    } cases[] = {
        {"resize", {window(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768), window(SDL_WINDOWEVENT_RESIZED, 1024, 768)},
         "resize 1024x768\n"},
        {"minimise and restore",
         {window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_HIDDEN), window(SDL_WINDOWEVENT_SHOWN),
          window(SDL_WINDOWEVENT_RESTORED)},
         "system applicationSuspend\nsystem applicationResume\n"},
        {"restore without minimise", {window(SDL_WINDOWEVENT_RESTORED), window(SDL_WINDOWEVENT_SHOWN)}, ""},
        {"minimise mid-touch",
         {mouseButton(true, 3, 4), window(SDL_WINDOWEVENT_MINIMIZED)},
         "mouse 3,4 scroll 0 P\ntouch began 3,4 #0\ntouch cancelled 3,4 #0\nsystem applicationSuspend\n"},
        {"phone background",
         {plain(SDL_APP_WILLENTERBACKGROUND), plain(SDL_APP_DIDENTERFOREGROUND)},
         "system applicationSuspend\nsystem applicationResume\n"},
        {"quit once", {plain(SDL_QUIT), plain(SDL_QUIT), plain(SDL_APP_TERMINATING)}, "system applicationExit\n"},
    };
    for (const auto& c : cases) {
        SdlInput in;
        EXPECT_EQ(run(in, c.events), c.want) << c.name;
    }
}

TEST(SdlInput, FeedFillsTheQueueInOrder)
{
    SdlInput in;
    InputQueue q;
    in.feed(mouseButton(true, 1, 2), q);
    in.feed(key(true, SDLK_SPACE), q);
    // The press adds two events, mouse and touch, and the key adds one.
    EXPECT_EQ(q.size(), 3u);
    std::vector<InputEvent> seen;
    q.dispatch([&](const InputEvent& e) { seen.push_back(e); });
    EXPECT_EQ(describe(seen), "mouse 1,2 scroll 0 P\ntouch began 1,2 #0\nkey down space\n");
    EXPECT_TRUE(q.empty());
}
