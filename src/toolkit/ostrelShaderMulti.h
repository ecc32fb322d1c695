#pragma once
// The composite tint `ostrelMulti`: hue rotation, then saturation, then added brightness, in one
// pass. Every hero and tavern offer gets its own hair colour from one grey-toned hair image per
// hero type this way.
//
// Hair records (`hair` of a hero, of a tavern offer, of another player's public hero copy) come
// from saves and from the network, so applying one takes only the three named parameters with
// finite values, kept within a range the renderer can draw; anything else in the record is
// ignored.
#include "platform/io/Json.h"

#include <set>
#include <string>
#include <vector>

namespace kv {

class DisplayObject;

// One node of a composite effect: a standard image filter fed by the previous node.
struct EffectNode {
    std::string name;    // "hue"
    std::string filter;  // the standard filter it is: "hueRotate", "saturate", "brightness"
    std::string input;   // "paint1" (the image's own colours) or the node before it
    std::string param;   // the one parameter the game sets: "angle", "intensity"
    double neutral = 0;  // the value that leaves the image unchanged
};

// A composite effect as it is registered: "filter.custom.ostrelMulti" names it on an image.
struct EffectDefinition {
    std::string category;  // "filter"
    std::string group;     // "custom"
    std::string name;      // "ostrelMulti"
    std::vector<EffectNode> nodes;
    std::string output;    // the node whose output is the result

    std::string fullName() const { return category + "." + group + "." + name; }
};

// The definition of the hair tint.
EffectDefinition ostrelShaderMulti();

// The named custom effects a game has registered. An image asks for one by its full name.
class FillEffects {
public:
    void registerEffect(const EffectDefinition& def);
    bool registered(const std::string& fullName) const { return names_.count(fullName) > 0; }

    // Gives obj the effect by name, with its neutral parameters; false when the name is not
    // registered or obj has no fill.
    bool setFillEffect(DisplayObject& obj, const std::string& fullName) const;

private:
    std::set<std::string> names_;
};

// Sets one parameter of the tint on obj: only ("hue", "angle"), ("saturate", "intensity") and
// ("brightness", "intensity") with a finite value; the value is brought into the drawable range
// (angle turned into -360..360, saturation 0..10, brightness -1..1). False when refused.
bool setTintParam(DisplayObject& obj, const std::string& node, const std::string& param, double value);

// Gives obj the tint and sets every acceptable entry {prm1, prm2, val} of a hair list, in order.
// A hair value that is no list leaves the tint neutral. Returns how many entries were taken.
int applyHairTint(const FillEffects& effects, DisplayObject& obj, const json& hair);

} // namespace kv
