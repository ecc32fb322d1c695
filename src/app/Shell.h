#pragma once
#include <functional>

struct SDL_Window;

namespace kv {

// The full-screen switch a window gives the game: the desktop's full screen or a window; answers
// whether the window is now in the mode asked for.
std::function<bool(bool)> windowFullScreenSwitch(SDL_Window* window);

// Parses the command line and runs the game in a window or headless. Returns the exit code.
int runShell(int argc, char** argv);

} // namespace kv
