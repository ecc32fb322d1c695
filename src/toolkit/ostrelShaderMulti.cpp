/*
 * Describes a three-node tint effect and applies it to display objects from loosely typed JSON
 * records. An effect must be registered in FillEffects before setFillEffect accepts its name, and
 * an object must carry the tint before setTintParam takes a value for it. applyHairTint keeps that
 * order.
 */
#include "toolkit/ostrelShaderMulti.h"

#include "platform/display/DisplayObject.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
constexpr const char* kTintName = "filter.custom.ostrelMulti";
} // namespace

EffectDefinition ostrelShaderMulti()
{
    EffectDefinition d;
    d.category = "filter";
    d.group = "custom";
    d.name = "ostrelMulti";
    // Each row's third field names the node that feeds it, so renaming a node means changing the
    // row below as well, or output for the last one.
    d.nodes = {
        {"hue", "hueRotate", "paint1", "angle", 0},
        {"saturate", "saturate", "hue", "intensity", 1},
        {"brightness", "brightness", "saturate", "intensity", 0},
    };
    d.output = "brightness";
    return d;
}

void FillEffects::registerEffect(const EffectDefinition& def)
{
    names_.insert(def.fullName());
}

bool FillEffects::setFillEffect(DisplayObject& obj, const std::string& fullName) const
{
    // The display layer draws exactly one composite of this shape; other names are unknown to it.
    if (!registered(fullName) || fullName != kTintName) return false;
    return obj.setEffect(EffectKind::Tint);
}

bool setTintParam(DisplayObject& obj, const std::string& node, const std::string& param, double value)
{
    if (obj.effect().kind != EffectKind::Tint || !std::isfinite(value)) return false;
    // Huge finite numbers would overflow the colour matrix and the texture-cache key.
    if (node == "hue" && param == "angle") {
        // fmod keeps the sign: 725 becomes 5 and -370 becomes -10, the same hues as the full
        // angles.
        value = std::fmod(value, 360.0);
    } else if (node == "saturate" && param == "intensity") {
        value = std::clamp(value, 0.0, 10.0);
    } else if (node == "brightness" && param == "intensity") {
        value = std::clamp(value, -1.0, 1.0);
    } else {
        return false;
    }
    return obj.setEffectParam(node, param, value);
}

int applyHairTint(const FillEffects& effects, DisplayObject& obj, const json& hair)
{
    if (!effects.setFillEffect(obj, kTintName)) return 0;
    if (!hair.is_array()) return 0;
    int taken = 0;
    for (const auto& entry : hair) {
        if (!entry.is_object()) continue;
        auto node = js::optText(entry, "prm1");
        auto param = js::optText(entry, "prm2");
        auto val = js::optNum(entry, "val");
        if (!node || !param || !val) continue;
        // Refused entries are not counted, so one good entry beside one with an unknown node gives
        // 1.
        if (setTintParam(obj, *node, *param, *val)) ++taken;
    }
    return taken;
}

} // namespace kv
