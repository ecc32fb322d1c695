#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

using json = nlohmann::json;

// Typed reads that never throw: a missing key or a value of the wrong type reads as missing.
namespace js {

// The member of an object, or nullptr when j is no object or has no such key.
const json* get(const json& j, std::string_view key);
json* get(json& j, std::string_view key);
bool has(const json& j, std::string_view key);

// A finite number (bools are not numbers here).
std::optional<double> optNum(const json& j, std::string_view key);
double num(const json& j, std::string_view key, double def = 0.0);
// A boolean; `truthy` reads anything but missing, null, false as true (numbers, texts, objects).
bool flag(const json& j, std::string_view key, bool def = false);
bool truthy(const json& j, std::string_view key);
std::optional<std::string> optText(const json& j, std::string_view key);
std::string text(const json& j, std::string_view key, const std::string& def = "");
// The list or object at key, nullptr when missing or of another type.
const json* list(const json& j, std::string_view key);
json* list(json& j, std::string_view key);
const json* object(const json& j, std::string_view key);
json* object(json& j, std::string_view key);
// Makes key an object (or list) when it is missing or of another type, and returns it.
json& ensureObject(json& j, std::string_view key);
json& ensureList(json& j, std::string_view key);

// Value reads of a json value itself.
std::optional<double> asNum(const json& v);
std::optional<std::string> asText(const json& v);

// Deepest nesting of lists and objects a document may have (as for XML): far above any record
// the game writes, and low enough that writing and freeing a record never exhausts the stack.
inline constexpr int maxDepth = 256;
// True when the text's lists and objects nest deeper than maxDepth (texts inside are skipped).
bool nestsTooDeep(std::string_view text);

// Parses text; nullopt when it is not JSON or nests deeper than maxDepth (never throws).
std::optional<json> parse(std::string_view text);
// Writes a value as JSON text (indent < 0: one line). Never throws: bytes of a text that are not
// valid UTF-8 are written as U+FFFD instead of failing the whole record.
std::string dump(const json& v, int indent = -1);

// Numbers written in their shortest form with up to 14 significant digits.
std::string numberText(double v);

} // namespace js
} // namespace kv
