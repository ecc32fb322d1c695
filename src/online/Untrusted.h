#pragma once
// Reading what other players and outside servers send. Everything that arrives over the network
// goes through here before it reaches a save record, a path, a query or the screen:
//   - parse: size and nesting caps before any record is built;
//   - typed reads: a value of the wrong type, out of its range or not finite reads as missing;
//   - ids: only [A-Za-z0-9_-]{1,64} may go into a database path or query;
//   - texts: cleaned (length cap, control characters and broken UTF-8 removed) and drawn with
//     Markup::Plain, so markup in a name shows as the characters it is;
//   - the public name shown for a player.
#include "platform/io/Json.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::untrusted {

struct Limits {
    size_t maxBytes = 512 * 1024;  // the answer's text, before parsing
    int maxDepth = 24;             // nesting of objects and lists
};

// The decoded answer, or nothing when it is too large, too deep or not JSON.
std::optional<json> parse(std::string_view text, const Limits& limits = {});
// The decoded answer when it is an object (the form of every record); nothing otherwise.
std::optional<json> parseObject(std::string_view text, const Limits& limits = {});

// The ids that database keys, push ids and online ids are made of.
constexpr size_t maxIdLength = 64;
bool isValidId(std::string_view id);

// A finite number within [min, max].
std::optional<double> readNumber(const json& j, std::string_view key, double min, double max);
// A whole number within [min, max] (a number with a fraction part is refused).
std::optional<int64_t> readInt(const json& j, std::string_view key, int64_t min, int64_t max);
std::optional<bool> readBool(const json& j, std::string_view key);
// A text that is a valid id.
std::optional<std::string> readId(const json& j, std::string_view key);
// A text, cleaned (cleanText) and capped at maxChars characters; nothing when missing, not a
// text, or empty once cleaned.
std::optional<std::string> readText(const json& j, std::string_view key, size_t maxChars);

// Keeps at most maxChars characters (UTF-8 code points) of valid UTF-8; drops control characters
// (C0, DEL, C1; line breaks too unless keepLineBreaks), bytes that are not valid UTF-8 and the
// invisible direction overrides; trims spaces at both ends.
std::string cleanText(std::string_view text, size_t maxChars, bool keepLineBreaks = false);

// How a player is named to others: `nick` of the save record, else its `playerName`, else
// "Member"; cleaned and capped. A name that is there counts even when empty.
constexpr size_t maxNameChars = 24;
std::string publicName(const json& login);

} // namespace kv::untrusted
