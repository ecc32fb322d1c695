/*
 * Gives typed access to JSON values and converts them from and to text. The keyed reads go through
 * get, which turns a missing key or a non-object into nullptr, and then check the type, so wrong
 * data ends as nullopt, nullptr or the caller's default. The ensure functions are the ones that
 * change the value they are given.
 */
#include "platform/io/Json.h"

#include <cmath>
#include <cstdio>

namespace kv::js {

const json* get(const json& j, std::string_view key)
{
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

json* get(json& j, std::string_view key)
{
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

bool has(const json& j, std::string_view key) { return get(j, key) != nullptr; }

std::optional<double> asNum(const json& v)
{
    if (!v.is_number()) return std::nullopt;
    // Integers are converted to double as well, so one beyond 2^53 may come back rounded.
    double d = v.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<std::string> asText(const json& v)
{
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

std::optional<double> optNum(const json& j, std::string_view key)
{
    const json* v = get(j, key);
    return v ? asNum(*v) : std::nullopt;
}

double num(const json& j, std::string_view key, double def)
{
    return optNum(j, key).value_or(def);
}

bool flag(const json& j, std::string_view key, bool def)
{
    const json* v = get(j, key);
    // No conversion takes place: a 1 or "true" at the key gives def.
    if (!v || !v->is_boolean()) return def;
    return v->get<bool>();
}

bool truthy(const json& j, std::string_view key)
{
    const json* v = get(j, key);
    if (!v || v->is_null()) return false;
    if (v->is_boolean()) return v->get<bool>();
    // Numbers and texts are not looked into, so 0 and "" count as true here.
    return true;
}

std::optional<std::string> optText(const json& j, std::string_view key)
{
    const json* v = get(j, key);
    return v ? asText(*v) : std::nullopt;
}

std::string text(const json& j, std::string_view key, const std::string& def)
{
    return optText(j, key).value_or(def);
}

const json* list(const json& j, std::string_view key)
{
    const json* v = get(j, key);
    return v && v->is_array() ? v : nullptr;
}

json* list(json& j, std::string_view key)
{
    json* v = get(j, key);
    return v && v->is_array() ? v : nullptr;
}

const json* object(const json& j, std::string_view key)
{
    const json* v = get(j, key);
    return v && v->is_object() ? v : nullptr;
}

json* object(json& j, std::string_view key)
{
    json* v = get(j, key);
    return v && v->is_object() ? v : nullptr;
}

json& ensureObject(json& j, std::string_view key)
{
    // A j of another type is replaced as a whole, and its former content is lost; the same goes
    // for the value at key below.
    if (!j.is_object()) j = json::object();
    json& v = j[std::string(key)];
    if (!v.is_object()) v = json::object();
    return v;
}

json& ensureList(json& j, std::string_view key)
{
    if (!j.is_object()) j = json::object();
    json& v = j[std::string(key)];
    if (!v.is_array()) v = json::array();
    return v;
}

// Counts brackets without parsing or matching them, so parse can run it before building anything.
// The 256th open level passes, the 257th does not.
bool nestsTooDeep(std::string_view text)
{
    int depth = 0;
    bool inText = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inText) {
            // Skips the escaped character, so that \" does not end the text.
            if (c == '\\') ++i;
            else if (c == '"') inText = false;
            continue;
        }
        if (c == '"') inText = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::optional<json> parse(std::string_view text)
{
    if (nestsTooDeep(text)) return std::nullopt;
    // The last argument turns exceptions off; bad input then comes back as a discarded value.
    json out = json::parse(text.begin(), text.end(), nullptr, false);
    if (out.is_discarded()) return std::nullopt;
    return out;
}

std::string dump(const json& v, int indent)
{
    try {
        return v.dump(indent, ' ', false, json::error_handler_t::replace);
    } catch (...) {
        // JSON text is never empty, so an empty result means that writing failed.
        return {};
    }
}

std::string numberText(double v)
{
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // Whole numbers below 1e15 are written in full: 3.0 gives "3" and 123456789012345 keeps its 15
    // digits, which %.14g would round. 1e15 itself falls through and gives "1e+15".
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        // Negative zero prints as "-0".
        return std::string(buf) == "-0" ? "0" : buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14g", v);
    return buf;
}

} // namespace kv::js
