#pragma once
// The hero picker's filter rules: which heroes a caller may choose from. No display: the picker
// window lists what passes and asks again when a row is tapped.
#include "platform/io/Json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct PickerRule {
    enum class Kind {
        ExcludeAddon, // drops a hero whose addon is one of `addons` (reading goes on)
        AttrNot,      // drops a hero whose field `attr` is not `val`
        CastersNot,   // drops classes 1 and 2
        NotSlave,
        Rest,         // drops a hero that is not resting
        NotInQuest,   // drops "quest" and "outland"
        ProccedIfOne, // marks the list for an automatic pick
        Hero,         // drops that very record (none: nobody)
        List,         // first rule only: these records are the candidates
        CostCallback, // from this candidate on, rows show a diamond price
        Unknown,      // drops nobody
    };
    Kind kind = Kind::Unknown;
    std::vector<std::string> addons;
    std::string attr;
    json val;
    const json* hero = nullptr;
    bool similar = false;
    std::shared_ptr<json> list;
    std::function<double(const json&)> costcallback;

    static PickerRule rule(const std::string& name);
    static PickerRule excludeAddon(std::vector<std::string> addons);
    static PickerRule attrNot(std::string attr, json val);
    static PickerRule heroRule(const json* hero);
    static PickerRule listRule(json heroes);
    static PickerRule cost(std::function<double(const json&)> f);
};
using PickerRules = std::vector<PickerRule>;

// The reading of the rules for one candidate.
struct PickerVerdict {
    bool keep = true;
    bool proccedIfOne = false;                         // "procced_if_one" was read
    std::function<double(const json&)> costcallback;   // the one in force (read for it)
};

// Reads the rules in order for the hero; a dropping rule other than "exclude_addon" ends the
// reading. costSoFar is the cost callback found for earlier candidates (it stays in force).
PickerVerdict readPickerRules(const PickerRules& rules, const json& hero,
                              std::function<double(const json&)> costSoFar = nullptr);

// The candidate list: the first rule's list when it has one, else the roster.
json* pickerCandidates(const PickerRules& rules, json& login);

} // namespace kv
