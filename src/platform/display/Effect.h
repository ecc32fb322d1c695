#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace kv {

// Colour with components in 0..1 (not premultiplied).
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

enum class EffectKind : uint8_t {
    None,
    Greyscale,
    Brightness, // param "intensity": added to red, green and blue (-1..1)
    Tint,       // composite: "hue.angle" (degrees), then "saturate.intensity" (factor), then "brightness.intensity" (added)
};

// 3x4 colour matrix on red, green, blue (the fourth column is added).
struct ColorMatrix {
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    ColorMatrix operator*(const ColorMatrix& o) const; // apply o first
    bool identity() const;
};

// The fill effect of an object: which one, and its named parameters.
struct FillEffect {
    EffectKind kind = EffectKind::None;
    double intensity = 0;   // brightness effect
    double hueAngle = 0;    // tint
    double saturation = 1;  // tint
    double brightness = 0;  // tint

    // Parameter names: "intensity" (brightness effect); "hue.angle", "saturate.intensity",
    // "brightness.intensity" and the short forms "hue", "saturate", "brightness" (tint).
    // False when the current effect has no parameter of that name.
    bool setParam(std::string_view name, double v);
    std::optional<double> param(std::string_view name) const;

    ColorMatrix matrix() const;
    Color apply(Color c) const;
    // Identifies the look for texture caches (parameters quantised to 1/1000).
    uint64_t key() const;
    bool operator==(const FillEffect&) const = default;

    static FillEffect make(EffectKind k) { FillEffect e; e.kind = k; return e; }
};

} // namespace kv
