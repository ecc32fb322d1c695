/*
 * Turns a target name into a set of build switches. A name outside the fixed list yields no value;
 * the others start from the struct's defaults, and the platform and service flags are then derived
 * from the target, publisher and store.
 */
#include "core/BuildSwitches.h"

#include <algorithm>

namespace kv {

const std::vector<std::string>& BuildSwitches::knownTargets()
{
    static const std::vector<std::string> t = {"android", "ios",  "win32", "mac",       "linux",
                                               "html5",   "ouya", "gamestick", "xiaomi"};
    return t;
}

std::optional<BuildSwitches> BuildSwitches::forTarget(const std::string& target, const std::string& store)
{
    const auto& known = knownTargets();
    if (std::find(known.begin(), known.end(), target) == known.end()) return std::nullopt;
    BuildSwitches b;
    b.optionsBuild = target;
    b.optionsStore = store;
    const bool publisher = b.optionsPublisher == "zerizudoriv";
    b.options_gamecenter = target == "android" && publisher;
    b.options_steam = (target == "win32" || target == "mac") && !store.empty() && publisher;
    b.options_console = target == "ouya" || target == "gamestick" || target == "xiaomi";
    b.options_desctop = target == "mac" || target == "win32" || target == "html5" || target == "linux";
    // Must follow the two lines above: of the listed targets, only android and ios remain.
    b.options_mobile = !b.options_console && !b.options_desctop;
    b.options_web = target == "html5";
    return b;
}

} // namespace kv
