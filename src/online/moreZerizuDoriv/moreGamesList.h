#pragma once
// The makers' list of their other games, as the more-games screen and banner read it: the entries
// of the list, each game's store link for a build, the age of the cached copy, the order of the
// tiles, and safe names for downloaded pictures. Plain computations; no display.
#include "platform/io/Json.h"
#include "platform/io/Xml.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv::more {

// The build a link is looked up for: `optionsBuild` ("ios" when none is set) and whether the
// desktop store is on (such builds look up "win32").
struct LinkTarget {
    std::string build = "ios";
    bool steam = false;
};

// The game entries: the children of the root's "games" child (none when it is missing).
std::vector<const XmlElement*> entries(const XmlElement& root);

// `getURL`: url / androidurl / amazonurl / nookurl / samsung by build, else the attribute named
// after the build.
std::optional<std::string> storeLink(const XmlElement& entry, const LinkTarget& t);
// The tiles' link: the attribute named after the build wins over the store's own, and in desktop
// store builds `steam` wins over both.
std::optional<std::string> tileLink(const XmlElement& entry, const LinkTarget& t);

// Whether a cached list of that date is too old for today: more than 2 days apart, or another year.
bool cacheExpired(double cachedYear, double cachedDay, double year, double day);

// The tile order: the first entry first, each further one put at the front or the back of those
// placed so far at even odds (coin() true: the front).
std::vector<size_t> tileOrder(size_t count, const std::function<bool()>& coin);

// How many tiles a screen of that width holds: floor(W / (100 x scaleGraphics)) - 1, at least 1.
int maxTiles(double W, double scaleGraphics);

// The documents-folder name a picture from that address is kept under: a folder of its own and
// a name made from a hash of the address, with the address's extension when it is a picture's
// (".png", ".jpg", ".jpeg"), else ".png". Never a name the game uses for anything else.
std::string cacheName(const std::string& address);

// Links that may be opened: http and https, and the extra schemes given (store apps).
bool linkAllowed(const std::string& address, const std::vector<std::string>& extraSchemes = {});

// The list as a JSON record ("morexml") and back.
json toJson(const XmlElement& e);
std::optional<XmlElement> fromJson(const json& j);

} // namespace kv::more
