#pragma once
// Small typed reads of JSON records for the battle rules. This library links without the
// platform layer, so it keeps its own few helpers: a missing key or a value of the wrong type
// reads as missing, and nothing here throws.
#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace kv::battle {

using json = nlohmann::json;

inline const json* field(const json& j, std::string_view key)
{
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}
inline json* field(json& j, std::string_view key)
{
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// A finite number; numeric texts ("2") count as numbers, booleans do not.
inline std::optional<double> asNumber(const json& v)
{
    double d = 0;
    if (v.is_number()) {
        d = v.get<double>();
    } else if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s.empty()) return std::nullopt;
        char* end = nullptr;
        d = std::strtod(s.c_str(), &end);
        if (end == s.c_str() || *end != '\0') return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}
inline std::optional<double> number(const json& j, std::string_view key)
{
    const json* v = field(j, key);
    return v ? asNumber(*v) : std::nullopt;
}
inline double number(const json& j, std::string_view key, double def)
{
    return number(j, key).value_or(def);
}
// True for true, a non-zero number or a non-empty text ("true").
inline bool isTrue(const json& j, std::string_view key)
{
    const json* v = field(j, key);
    if (!v || v->is_null()) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    if (v->is_string()) return !v->get_ref<const std::string&>().empty() && *v != "false";
    return true;
}
inline std::string text(const json& j, std::string_view key, const std::string& def = "")
{
    const json* v = field(j, key);
    if (v && v->is_string()) return v->get<std::string>();
    return def;
}
// A number as the game writes it in keys and lines: whole numbers without a fraction.
inline std::string numberKey(double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14g", v);
    return buf;
}
// Any scalar as a key text: numbers as numberKey, texts as they stand; empty for others.
inline std::string keyText(const json& v)
{
    if (v.is_string()) return v.get<std::string>();
    if (auto n = asNumber(v)) return numberKey(*n);
    return "";
}
// Whole part towards minus infinity, as the log shows numbers.
inline std::string floorText(double v) { return numberKey(std::floor(v)); }

} // namespace kv::battle
