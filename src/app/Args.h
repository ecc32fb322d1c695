#pragma once
#include <map>
#include <optional>
#include <string>

namespace kv {

// Bounds shared by the command line and the script runner: a window or screen side, and a run's
// frame count.
inline constexpr int kMinSide = 64, kMaxSide = 16384;
inline constexpr long long kMaxFrames = 100000000;

struct ShellArgs {
    bool headless = false;
    std::string documents;          // empty: the XDG data folder
    std::string resources;          // empty: the built resource tree
    int width = 1280;
    int height = 720;
    bool sizeGiven = false;
    std::optional<double> time;     // wall-clock start, for repeatable runs
    std::optional<unsigned long long> seed;
    std::string target = "linux";
    std::string store;              // desktop store service of the build; empty: none
    std::string script;
    std::optional<int> frames;
    std::string screenshot;
    // --set KEY=VALUE: service addresses and other build settings.
    std::map<std::string, std::string> settings;
    bool help = false;
};

struct ArgsResult {
    ShellArgs args;
    std::optional<std::string> error;
};

ArgsResult parseArgs(int argc, const char* const* argv);
std::string usageText(const char* program);

} // namespace kv
