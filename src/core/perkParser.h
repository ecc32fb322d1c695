#pragma once
// Parameter strings: the one small text language of every bonus in the game (item properties,
// hero perks, the castle buff, pet levels, boosts, the favourite-weapon bonus).
//
//   "reload:5,dmg:10"     entries of key:number, separated by commas
//   "longreach", "holy"   flags, any value ignored
//   "spell:heal"          adds a spell
//   "troops:resist;50"    party form ("troops" or "aura"): adds to resist_party
//
// Numbers from items scale with the item's quality: v * (1 + (q - 1) / 4), rounded down.
// Strings come from catalogues, from saves and from other players' heroes, so nothing here trusts
// them: keys must be plain names, numbers must be finite, and applying never overwrites a field
// that does not hold a number.
#include "platform/io/Json.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

using Printer = std::function<void(const std::string&)>;
// The localised text of a text key.
using Translate = std::function<std::string(const std::string&)>;

// The bonus for fighting with a favourite weapon.
inline constexpr const char* favoriteBonus = "reload:5,dmg:10";

// Letters, digits and underscore only, not empty: safe as a field name, a text key and a part of
// an image path.
bool isPlainName(std::string_view s);

// 1, 1.25, 1.5, 1.75, 2 for qualities 1 to 5 (a quality that is no finite number counts as 1).
double qualityFactor(double quality);
// v * qualityFactor(q), rounded towards minus infinity.
double scaledValue(double v, double quality);

// 100 / (100 + value) with the denominator held at 1 or more, so a stat of -100 or less never
// divides by zero or flips the sign.
double reductionFactor(double value);
// The share that a stat takes away, in whole percent: floor(100 * (1 - reductionFactor)).
double reductionPercent(double value);

// One entry of a string as read, before any meaning is given to it.
struct PerkEntry {
    std::string key;
    std::optional<std::string> value; // the text between the first and second colon
};
// The entries of a string in order; empty entries are skipped. The known mistyped string
// "troops:resist:50" is read as "troops:resist;50".
std::vector<PerkEntry> splitPerkString(std::string_view str);

// Applies the string to the record in place (see the table in the tests for what each key does).
// Entries that cannot be applied are skipped with a console line; so are fields that exist but do
// not hold a number.
void proccedItem(json& record, std::string_view str, double quality = 1, const Printer& print = {});
// The same for a string held in a JSON value; anything but a text applies nothing.
void proccedItem(json& record, const json& str, double quality = 1, const Printer& print = {});

// One described entry: the raw key (icon name, glossary key) and its value text; flags and spells
// have no value.
struct PerkPair {
    std::string key;
    std::optional<std::string> value;
    bool operator==(const PerkPair&) const = default;
};
std::vector<PerkPair> perkDescParserEx(std::string_view str, double quality = 1);

// The string as one line of localised text, its parts and the keys met (the inner field for the
// party form).
struct PerkText {
    std::string text;
    std::vector<std::string> parts;
    std::vector<std::string> keys;
};
PerkText perkDescParser(std::string_view str, const Translate& tr, std::string_view separator = ", ",
                        double quality = 1);

// A record of bonuses written back as a string: "key:value" joined by ",". A negative "reload"
// is written as the step it came from (-50 -> "reload:5"); true flags as the key alone. Entries
// that could not be read back (keys that are not plain names, values that are no finite number
// or plain name) are left out.
std::string encodeItemToStr(const json& map);

} // namespace kv
