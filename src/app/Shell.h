#pragma once

namespace kv {

// Parses the command line and runs the game in a window or headless. Returns the exit code.
int runShell(int argc, char** argv);

} // namespace kv
