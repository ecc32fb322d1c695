#include "online/Untrusted.h"

#include <cmath>

namespace kv::untrusted {

namespace {

// The deepest nesting of lists and objects in a JSON text (strings skipped), found before the
// parser builds anything, so a hostile answer of a million brackets costs one pass.
int nestingDepth(std::string_view text, int stopAt)
{
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest > stopAt) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Length of the UTF-8 sequence starting at s[i] when it is valid (shortest form, no surrogates,
// at most U+10FFFF), else 0. cp receives the code point.
size_t utf8Sequence(std::string_view s, size_t i, uint32_t& cp)
{
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    size_t n;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool invisible(uint32_t cp)
{
    // Direction overrides and isolates reorder the text around a name; zero-width marks hide
    // look-alike names. Neither belongs in a name or message from outside.
    return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200B ||
           cp == 0x200E || cp == 0x200F || cp == 0xFEFF;
}

} // namespace

std::optional<json> parse(std::string_view text, const Limits& limits)
{
    if (text.size() > limits.maxBytes) return std::nullopt;
    if (nestingDepth(text, limits.maxDepth) > limits.maxDepth) return std::nullopt;
    return js::parse(text);
}

std::optional<json> parseObject(std::string_view text, const Limits& limits)
{
    auto j = parse(text, limits);
    if (!j || !j->is_object()) return std::nullopt;
    return j;
}

bool isValidId(std::string_view id)
{
    if (id.empty() || id.size() > maxIdLength) return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<double> readNumber(const json& j, std::string_view key, double min, double max)
{
    auto v = js::optNum(j, key);
    if (!v || *v < min || *v > max) return std::nullopt;
    return v;
}

std::optional<int64_t> readInt(const json& j, std::string_view key, int64_t min, int64_t max)
{
    auto v = js::optNum(j, key);
    if (!v || *v != std::floor(*v) || *v < static_cast<double>(min) || *v > static_cast<double>(max))
        return std::nullopt;
    return static_cast<int64_t>(*v);
}

std::optional<bool> readBool(const json& j, std::string_view key)
{
    const json* v = js::get(j, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

std::optional<std::string> readId(const json& j, std::string_view key)
{
    auto t = js::optText(j, key);
    if (!t || !isValidId(*t)) return std::nullopt;
    return t;
}

std::optional<std::string> readText(const json& j, std::string_view key, size_t maxChars)
{
    auto t = js::optText(j, key);
    if (!t) return std::nullopt;
    std::string clean = cleanText(*t, maxChars);
    if (clean.empty()) return std::nullopt;
    return clean;
}

std::string cleanText(std::string_view text, size_t maxChars, bool keepLineBreaks)
{
    std::string out;
    out.reserve(std::min(text.size(), maxChars * 4));
    size_t chars = 0;
    for (size_t i = 0; i < text.size() && chars < maxChars;) {
        uint32_t cp = 0;
        size_t n = utf8Sequence(text, i, cp);
        if (n == 0) {
            ++i;
            continue;
        }
        bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
        bool keep = (!control || (keepLineBreaks && cp == '\n')) && !invisible(cp);
        if (keep) {
            out.append(text.substr(i, n));
            ++chars;
        } else if (cp == '\t' && !out.empty() && out.back() != ' ') {
            // A tab between words stays a space rather than gluing them.
            out += ' ';
            ++chars;
        }
        i += n;
    }
    size_t a = out.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    size_t b = out.find_last_not_of(' ');
    return out.substr(a, b - a + 1);
}

std::string publicName(const json& login)
{
    // A name the player typed counts even when empty: that is how a player asks for none.
    for (const char* key : {"nick", "playerName"})
        if (auto name = js::optText(login, key)) return cleanText(*name, maxNameChars);
    return "Member";
}

} // namespace kv::untrusted
