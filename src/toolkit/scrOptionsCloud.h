#pragma once
// The cloud-save credentials' rules: the name and PIN the player must give before the cloud
// service is asked. The placeholders stand in the panel only; they are never stored, and a stored
// one counts as unset.
#include "platform/io/Json.h"

#include <string>

namespace kv::cloud {

inline constexpr const char* defaultName = "(John Doe)";
inline constexpr const char* defaultPin = "7153";

// The name is refused when it is the placeholder, shorter than 6 bytes, or holds a character
// that would break the cloud form ("&", "=", "+", "%", control characters).
bool nameRefused(const std::string& name);
// The PIN is refused when it is the placeholder or not exactly 4 characters (code points).
bool pinRefused(const std::string& pin);
// Characters of a UTF-8 text (bytes that do not start a character are not counted).
size_t codePoints(const std::string& s);
// Both `playerName` and `playerPIN` of the settings record are stored and neither is a
// placeholder.
bool credentialsSet(const json& settings);
// What the panel shows: the stored value, or the placeholder when it is missing or a placeholder.
std::string shownName(const json& settings);
std::string shownPin(const json& settings);

} // namespace kv::cloud
