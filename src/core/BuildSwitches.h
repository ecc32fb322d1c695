#pragma once
// The build switches made once at start-up from the target name: what the build is and which
// services exist.
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct BuildSwitches {
    std::string optionsBuild = "linux";
    std::string optionsPublisher = "zerizudoriv";
    std::string optionsVersion = "0.895";
    // The desktop store service the build was made for; empty when none.
    std::string optionsStore;
    bool options_gamecenter = false;
    bool options_steam = false;
    bool options_console = false;
    bool options_desctop = true;
    bool options_mobile = false;
    bool options_web = false;
    bool options_analytic = false;
    bool options_ads = false;
    bool options_adsbar = false;
    bool options_gameshop_on = false;
    bool options_gamealtar_on = true;

    // The switches of a target ("android", "linux", ...); nothing for a name the game does not
    // know. A store name selects the desktop store service on the targets that have one.
    static std::optional<BuildSwitches> forTarget(const std::string& target,
                                                  const std::string& store = "");
    static const std::vector<std::string>& knownTargets();
};

} // namespace kv
