/*
 * Turns a fill effect into a 3x4 colour matrix and uses it to recolour single colours; a packed
 * integer key tells looks apart. Small helpers build one filter matrix each, matrix() picks or
 * multiplies them by kind, and apply() runs the result on a colour. setParam() and param() accept
 * the same names, and the current kind decides which field a name reaches.
 */
#include "platform/display/Effect.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
// Luminance weights of the greyscale and saturation filters.
constexpr float kLr = 0.2125f, kLg = 0.7154f, kLb = 0.0721f;

// The weights of a row sum to 1 at every angle, as the cosine and sine parts cancel, so greys stay
// as they are. At 0 degrees (c = 1, s = 0) this is the identity.
ColorMatrix hueRotate(double degrees)
{
    float r = float(degrees * M_PI / 180.0), c = std::cos(r), s = std::sin(r);
    ColorMatrix m;
    float v[3][3] = {
        {0.213f + c * 0.787f - s * 0.213f, 0.715f - c * 0.715f - s * 0.715f, 0.072f - c * 0.072f + s * 0.928f},
        {0.213f - c * 0.213f + s * 0.143f, 0.715f + c * 0.285f + s * 0.140f, 0.072f - c * 0.072f - s * 0.283f},
        {0.213f - c * 0.213f - s * 0.787f, 0.715f - c * 0.715f + s * 0.715f, 0.072f + c * 0.928f + s * 0.072f}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = v[i][j];
    return m;
}

// Mixes luminance grey with the colour itself: 0 gives three equal rows of weights, 1 the
// identity, and larger factors push away from grey (at 2 the red diagonal is 2 - 0.2125 = 1.7875).
ColorMatrix saturate(double f)
{
    float s = float(f), t = 1 - s;
    ColorMatrix m;
    float w[3] = {kLr, kLg, kLb};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = t * w[j] + (i == j ? s : 0.f);
    return m;
}

ColorMatrix add(double v)
{
    ColorMatrix m;
    for (int i = 0; i < 3; ++i) m.m[i][3] = float(v);
    return m;
}

bool isAny(std::string_view n, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), n) != names.end();
}
} // namespace

ColorMatrix ColorMatrix::operator*(const ColorMatrix& o) const
{
    ColorMatrix r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The implied last row is 0 0 0 1, so this matrix's own offset enters the fourth
            // column only.
            float v = j == 3 ? m[i][3] : 0.f;
            for (int k = 0; k < 3; ++k) v += m[i][k] * o.m[k][j];
            r.m[i][j] = v;
        }
    }
    return r;
}

bool ColorMatrix::identity() const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::abs(m[i][j] - (i == j ? 1.f : 0.f)) > 1e-6f) return false;
    return true;
}

// "brightness" reaches intensity under Brightness but the brightness field under Tint. Values are
// stored unclamped.
bool FillEffect::setParam(std::string_view n, double v)
{
    switch (kind) {
    case EffectKind::Brightness:
        if (isAny(n, {"intensity", "brightness"})) { intensity = v; return true; }
        return false;
    case EffectKind::Tint:
        if (isAny(n, {"hue.angle", "hue"})) { hueAngle = v; return true; }
        if (isAny(n, {"saturate.intensity", "saturate", "saturation"})) { saturation = v; return true; }
        if (isAny(n, {"brightness.intensity", "brightness"})) { brightness = v; return true; }
        return false;
    default:
        return false;
    }
}

std::optional<double> FillEffect::param(std::string_view n) const
{
    switch (kind) {
    case EffectKind::Brightness:
        if (isAny(n, {"intensity", "brightness"})) return intensity;
        return std::nullopt;
    case EffectKind::Tint:
        if (isAny(n, {"hue.angle", "hue"})) return hueAngle;
        if (isAny(n, {"saturate.intensity", "saturate", "saturation"})) return saturation;
        if (isAny(n, {"brightness.intensity", "brightness"})) return brightness;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

ColorMatrix FillEffect::matrix() const
{
    switch (kind) {
    case EffectKind::Greyscale: return saturate(0.0);
    case EffectKind::Brightness: return add(intensity);
    case EffectKind::Tint: return add(brightness) * (saturate(saturation) * hueRotate(hueAngle));
    default: return {};
    }
}

Color FillEffect::apply(Color c) const
{
    if (kind == EffectKind::None) return c;
    ColorMatrix m = matrix();
    float in[3] = {c.r, c.g, c.b}, out[3];
    // Clamped once, after the whole matrix: 0.7 with 0.5 added ends at 1. Alpha passes through.
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(m.m[i][0] * in[0] + m.m[i][1] * in[1] + m.m[i][2] * in[2] + m.m[i][3], 0.f, 1.f);
    return {out[0], out[1], out[2], c.a};
}

uint64_t FillEffect::key() const
{
    // The clamp keeps v * 1000 within +-32000, which fits 16 signed bits. Intensity 0.5 becomes
    // 500, and the Brightness key 2 | 500 << 8 = 128002.
    auto q = [](double v) { return uint64_t(uint16_t(int16_t(std::lround(std::clamp(v, -32.0, 32.0) * 1000.0)))); };
    switch (kind) {
    case EffectKind::None: return 0;
    case EffectKind::Greyscale: return 1;
    case EffectKind::Brightness: return 2 | (q(intensity) << 8);
    // Low 8 bits hold the kind, then 16 each for hue, saturation and brightness, so the fields
    // cannot overlap.
    case EffectKind::Tint:
        // Hue is periodic; steps of 1/50 degree keep it in 16 bits.
        return 3 | (uint64_t(uint16_t(int16_t(std::lround(std::fmod(hueAngle, 360.0) * 50.0)))) << 8) |
               (q(saturation) << 24) | (q(brightness) << 40);
    }
    return 0;
}

} // namespace kv
