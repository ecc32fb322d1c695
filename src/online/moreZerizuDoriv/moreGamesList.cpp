/*
 * Computes what the more-games screen and banner need from the parsed list: links, cache age, tile
 * order and count, picture names and a JSON form. The functions keep no state between calls, and
 * the tile order takes its randomness from the caller. Both link lookups share the same build name
 * and store attribute and differ only in which attribute wins.
 */
#include "online/moreZerizuDoriv/moreGamesList.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <deque>

namespace kv::more {

std::vector<const XmlElement*> entries(const XmlElement& root)
{
    // The pointers lead into root, so they hold only while root lives and its children are not
    // changed.
    std::vector<const XmlElement*> out;
    if (const XmlElement* games = root.child("games"))
        for (const auto& c : games->children) out.push_back(&c);
    return out;
}

namespace {

std::string buildOf(const LinkTarget& t)
{
    // The desktop store overrides any build name that is set.
    if (t.steam) return "win32";
    return t.build.empty() ? "ios" : t.build;
}

const char* storeAttr(const std::string& b)
{
    if (b == "ios") return "url";
    if (b == "android") return "androidurl";
    if (b == "amazon") return "amazonurl";
    if (b == "nook") return "nookurl";
    if (b == "samsung") return "samsung";
    return nullptr;
}

std::optional<std::string> attrOf(const XmlElement& e, std::string_view key)
{
    const std::string* v = e.attr(key);
    // An empty attribute counts as missing, so the lookups fall through to the next candidate.
    if (!v || v->empty()) return std::nullopt;
    return *v;
}

} // namespace

std::optional<std::string> storeLink(const XmlElement& entry, const LinkTarget& t)
{
    const std::string b = buildOf(t);
    if (const char* a = storeAttr(b))
        if (auto v = attrOf(entry, a)) return v;
    return attrOf(entry, b);
}

std::optional<std::string> tileLink(const XmlElement& entry, const LinkTarget& t)
{
    // Later finds overwrite earlier ones: with both androidurl and android filled in, an android
    // build gets android, where storeLink would return androidurl.
    const std::string b = buildOf(t);
    std::optional<std::string> link;
    if (const char* a = storeAttr(b)) link = attrOf(entry, a);
    if (auto own = attrOf(entry, b)) link = own;
    if (t.steam)
        if (auto s = attrOf(entry, "steam")) link = s;
    return link;
}

bool cacheExpired(double cachedYear, double cachedDay, double year, double day)
{
    // Cached on day 10, the list is still good on day 12 and expired on day 13. The absolute
    // difference also expires a copy dated more than two days ahead.
    return cachedYear != year || std::abs(day - cachedDay) > 2;
}

std::vector<size_t> tileOrder(size_t count, const std::function<bool()>& coin)
{
    if (count == 0) return {};
    std::deque<size_t> rest;
    // With four entries and coins true, false, true, rest grows as 1, then 1 2, then 3 1 2, giving
    // the order 0 3 1 2.
    for (size_t i = 1; i < count; ++i) {
        if (coin()) rest.push_front(i);
        else rest.push_back(i);
    }
    std::vector<size_t> out{0};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

int maxTiles(double W, double scaleGraphics)
{
    if (scaleGraphics <= 0) return 1;
    // A width of 1000 at scale 1.5 gives floor(6.67) - 1 = 5 tiles.
    return std::max(1, int(std::floor(W / (100 * scaleGraphics))) - 1);
}

std::string cacheName(const std::string& address)
{
    // FNV-1a, 64 bits: stable across runs and builds.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : address) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // The query is cut only to find the extension; the hash covers the whole address, so a.png?v=1
    // and a.png?v=2 get separate names.
    std::string path = address.substr(0, address.find_first_of("?#"));
    std::string ext = ".png";
    auto dot = path.find_last_of('.');
    auto slash = path.find_last_of('/');
    // A dot before the last slash belongs to a host or folder name, not to an extension.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string e = path.substr(dot);
        for (auto& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (e == ".png" || e == ".jpg" || e == ".jpeg") ext = e;
    }
    static const char* hex = "0123456789abcdef";
    std::string name = "moregames/";
    // Sixteen hex digits, highest first, so the name has a fixed length and takes no character
    // from the address.
    for (int i = 15; i >= 0; --i) name += hex[(h >> (i * 4)) & 15];
    return name + ext;
}

bool linkAllowed(const std::string& address, const std::vector<std::string>& extraSchemes)
{
    auto colon = address.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string scheme = address.substr(0, colon);
    for (auto& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Control characters anywhere in the address refuse it, whatever its scheme.
    for (unsigned char c : address)
        if (c < 0x20 || c == 0x7f) return false;
    if (scheme == "http" || scheme == "https") return address.compare(colon, 3, "://") == 0 && address.size() > colon + 3;
    // The scheme was lowercased above, so extra schemes match only when given in lower case.
    for (const auto& s : extraSchemes)
        if (scheme == s) return true;
    return false;
}

json toJson(const XmlElement& e)
{
    json attrs = json::array();
    // Attributes are stored as name and value pairs in an array, which keeps their order.
    for (const auto& [k, v] : e.attributes) attrs.push_back({k, v});
    json children = json::array();
    for (const auto& c : e.children) children.push_back(toJson(c));
    return {{"name", e.name}, {"attributes", attrs}, {"children", children}, {"text", e.text}};
}

namespace {

std::optional<XmlElement> elementOf(const json& node, int depth)
{
    // The depth limit bounds the recursion on nested input. A child refused here is dropped by its
    // parent, while a refused root makes fromJson return nothing.
    if (!node.is_object() || depth > xml::maxDepth) return std::nullopt;
    XmlElement e;
    e.name = js::text(node, "name");
    e.text = js::text(node, "text");
    if (const json* attrs = js::list(node, "attributes"); attrs && attrs->is_array())
        for (const auto& a : *attrs)
            if (a.is_array() && a.size() == 2 && a[0].is_string() && a[1].is_string())
                e.attributes.emplace_back(a[0].get<std::string>(), a[1].get<std::string>());
    if (const json* kids = js::list(node, "children"); kids && kids->is_array())
        for (const auto& k : *kids)
            if (auto c = elementOf(k, depth + 1)) e.children.push_back(std::move(*c));
    return e;
}

} // namespace

std::optional<XmlElement> fromJson(const json& j) { return elementOf(j, 0); }

} // namespace kv::more
