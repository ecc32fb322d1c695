/*
 * Small helpers for files, console text, splitting, fitting text to a size, time and number
 * formats, and json lists. They keep no state between calls, though some write into the json they
 * are given. Where a list may be an array or an object, array positions are numbered from 1, so
 * that they match objects keyed "1", "2" and so on. Numbers written by `addVal` go through
 * `storeNum`, which decides between integer and floating storage.
 */
#include "core/mainExtra.h"

#include "platform/display/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv {

// An empty file counts as missing, so a returned text has at least one byte.
std::optional<std::string> loadFile(const Files& files, const std::string& name, Folder folder)
{
    auto text = folder == Folder::Documents ? files.readDoc(name) : files.readRes(name);
    if (!text || text->empty()) return std::nullopt;
    return text;
}

// Replaces control bytes with visible `\xNN` text, so that a printed line can't steer the
// terminal. Tab passes through; a line feed is escaped.
std::string consoleSafe(std::string_view line)
{
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(line.size());
    auto esc = [&](unsigned char c) {
        out += "\\x";
        // High half first, then low: byte 0x1b gives 1 and 11, written as `\x1b`.
        out += hex[c >> 4];
        out += hex[c & 15];
    };
    for (size_t i = 0; i < line.size(); ++i) {
        // Plain `char` may be signed; without the cast, bytes from 0x80 up would be negative, pass
        // the `< 0x20` test and break UTF-8 text.
        auto c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7f) {
            // In UTF-8, 0xc2 followed by 0x80 to 0x9f encodes the second block of control
            // characters. Both bytes are escaped and `++i` consumes the second; other pairs, such
            // as 0xc2 0xa9, pass unchanged.
            esc(c);
        } else if (c == 0xc2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(line[i + 1]) <= 0x9f) {
            esc(c);
            esc(static_cast<unsigned char>(line[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool saveFile(const Files& files, const std::string& name, const std::string& text,
              const std::string& source, const std::function<void(const std::string&)>& print,
              unsigned mode)
{
    bool ok = files.writeDoc(name, text, mode);
    if (print) print("Saving(" + name + "): " + (ok ? "ok!" : "fail!") + "\t" + source);
    return ok;
}

// With `SplitBy::Text` the whole separator must match; otherwise any run of its characters is one
// separator. Splitting ",a,,b," at "," gives "a", "", "b" in the first mode and "a", "b" in the
// second. Empty fields at the start and the end are dropped in both.
std::vector<std::string> string_split(std::string_view text, std::string_view separator, SplitBy by)
{
    std::vector<std::string> out;
    if (text.empty()) return out;
    if (separator.empty()) {
        out.emplace_back(text);
        return out;
    }
    // The next match at or after pos: where it starts and how long it is.
    auto next = [&](size_t pos) -> std::pair<size_t, size_t> {
        if (by == SplitBy::Text) return {text.find(separator, pos), separator.size()};
        size_t at = text.find_first_of(separator, pos);
        if (at == std::string_view::npos) return {at, 0};
        size_t end = text.find_first_not_of(separator, at);
        // A run that reaches the end of the text has no character after it, so its length is taken
        // up to the text's size.
        return {at, (end == std::string_view::npos ? text.size() : end) - at};
    };
    size_t pos = 0;
    while (true) {
        auto [at, len] = next(pos);
        if (at == std::string_view::npos) break;
        // The empty field in front of a separator at the very start is not a field.
        if (at != 0) out.emplace_back(text.substr(pos, at - pos));
        pos = at + len;
    }
    if (pos < text.size()) out.emplace_back(text.substr(pos));
    return out;
}

namespace {

// Shrinks the text one size step at a time until the measure fits. It stops at `minFitSize` even
// if the text is still too large, and never enlarges a text to fill the limit.
template <class Measure>
void fitText(Text& text, double limit, std::optional<double> size, Measure measure)
{
    // A missing, non-finite or non-positive size keeps the text's current one as the starting
    // point.
    if (size && std::isfinite(*size) && *size > 0) text.setSize(*size);
    // A size that is not a finite number has no step below it.
    while (std::isfinite(text.size()) && text.size() > minFitSize && measure(text) > limit)
        text.setSize(std::max(minFitSize, text.size() - 1));
}

} // namespace

void fitTextFildByW(Text& text, double width, std::optional<double> size)
{
    fitText(text, width, size, [](const Text& t) { return t.width(); });
}

void fitTextFildByH(Text& text, double height, std::optional<double> size)
{
    fitText(text, height, size, [](const Text& t) { return t.height(); });
}

namespace {

// Whole part with at least two digits; works for values far beyond any integer type.
std::string two(double v)
{
    // The largest double has 309 digits before the point, so the buffer holds any finite value.
    char buf[400];
    // `%.0f` rounds to nearest, so without `floor` 59.7 seconds would print as 60.
    std::snprintf(buf, sizeof buf, "%02.0f", std::floor(v));
    return buf;
}

double nonNegative(double s)
{
    // A time left that is already past (or garbage) reads as nothing left.
    return std::isfinite(s) && s > 0 ? s : 0.0;
}

} // namespace

// Minutes are always shown, days and hours only when above zero, and seconds only when the hour
// part is zero. 90061 seconds split into 1 day, 1 hour, 1 minute and 1 second, and read "01:01:01"
// with the seconds left out.
std::string get_time_smp(double seconds)
{
    double s = nonNegative(seconds);
    double d = std::floor(s / 86400);
    s -= d * 86400;
    double h = std::floor(s / 3600);
    s -= h * 3600;
    double m = std::floor(s / 60);
    double sec = s - m * 60;
    std::vector<std::string> parts;
    if (d > 0) parts.push_back(two(d));
    if (h > 0) parts.push_back(two(h));
    parts.push_back(two(m));
    if (h == 0) parts.push_back(two(sec));
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += ":";
        out += parts[i];
    }
    return out;
}

// Has two fields and no days, so hours run past 24: 90061 seconds read "25:01", while 65 seconds
// read "01:05".
std::string get_time_normilized(double seconds)
{
    double s = nonNegative(seconds);
    double h = std::floor(s / 3600);
    double rest = s - h * 3600;
    double m = std::floor(rest / 60);
    double sec = rest - m * 60;
    if (h > 0) return two(h) + ":" + two(m);
    return two(m) + ":" + two(sec);
}

// Returns an array in either case. An object is read from key "1" up to the first gap, so keys 1,
// 2 and 4 give two elements; other types give an empty array.
json clone(const json& list)
{
    json out = json::array();
    if (list.is_array()) return list;
    if (!list.is_object()) return out;
    for (size_t i = 1;; ++i) {
        const json* e = js::get(list, std::to_string(i));
        if (!e) break;
        out.push_back(*e);
    }
    return out;
}

json cloneByAttr(const json& map)
{
    return map.is_object() ? map : json::object();
}

std::vector<std::string> keys(const json& map)
{
    std::vector<std::string> out;
    if (!map.is_object()) return out;
    for (auto it = map.begin(); it != map.end(); ++it) out.push_back(it.key());
    return out;
}

// Writes each record's key, or its position from 1, into `attr` before copying it, so the caller's
// `map` changes too. An empty `attr` leaves the map untouched; entries that aren't objects are
// copied without a mark.
std::vector<json> toArray(json& map, const std::string& attr)
{
    std::vector<json> out;
    if (map.is_object()) {
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!attr.empty() && it->is_object()) (*it)[attr] = it.key();
            out.push_back(*it);
        }
    } else if (map.is_array()) {
        for (size_t i = 0; i < map.size(); ++i) {
            if (!attr.empty() && map[i].is_object()) map[i][attr] = i + 1;
            out.push_back(map[i]);
        }
    }
    return out;
}

// Compares by value and removes at most one entry. Arrays are searched from the end, so taking 5
// out of [5, 7, 5] leaves [5, 7].
bool removeByRef(json& t, const json& v)
{
    if (t.is_array()) {
        for (size_t i = t.size(); i-- > 0;) {
            if (t[i] == v) {
                t.erase(t.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }
    if (t.is_object()) {
        for (auto it = t.begin(); it != t.end(); ++it) {
            if (*it == v) {
                t.erase(it);
                return true;
            }
        }
    }
    return false;
}

bool match(const json& t, const json& v)
{
    // Iterating over a single json number or string visits the value itself, so without this test
    // a plain 5 would match 5.
    if (!t.is_array() && !t.is_object()) return false;
    for (const auto& e : t)
        if (e == v) return true;
    return false;
}

// Stamps every record with its `id` and sorts by `attr`, largest first. Values 3, 5, none, 3 come
// out as second, first, fourth, with the third added only when `all` is set. The pointers lead
// into `map`, so they hold only until entries are added to it or removed.
std::vector<json*> resortEx(json& map, const std::string& attr, bool all)
{
    std::vector<std::pair<double, json*>> with;
    std::vector<json*> without;
    auto take = [&](json& rec, json id) {
        if (!rec.is_object()) return;
        rec["id"] = std::move(id);
        if (auto v = js::optNum(rec, attr)) with.emplace_back(*v, &rec);
        else without.push_back(&rec);
    };
    if (map.is_object()) {
        for (auto it = map.begin(); it != map.end(); ++it) take(*it, it.key());
    } else if (map.is_array()) {
        for (size_t i = 0; i < map.size(); ++i) take(map[i], i + 1);
    }
    // Stable, so records with equal values keep the order they had in the map.
    std::stable_sort(with.begin(), with.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<json*> out;
    for (auto& w : with) out.push_back(w.second);
    if (all) out.insert(out.end(), without.begin(), without.end());
    return out;
}

bool storeNum(json& slot, double v)
{
    if (!std::isfinite(v)) return false;
    // Whole numbers below 2^53 are stored as integers, so 3.0 is written out as 3. The limit also
    // keeps the cast within the range of `long long`.
    if (v == std::floor(v) && std::fabs(v) < 9007199254740992.0)
        slot = static_cast<long long>(v);
    else
        slot = v;
    return true;
}

bool storeNum(json& rec, const std::string& key, double v)
{
    // Tested before `rec[key]` is evaluated, because that access creates a null entry for a
    // missing key and throws on a json value such as a string or number.
    if (!std::isfinite(v) || !rec.is_object()) return false;
    return storeNum(rec[key], v);
}

namespace ostrel {

// A field without a number starts at `n`. A sum that is not finite is refused by `storeNum`, which
// leaves the old value in place.
void addVal(json& rec, const std::string& key, double n)
{
    if (!rec.is_object()) return;
    auto cur = js::optNum(rec, key);
    storeNum(rec, key, cur ? *cur + n : n);
}

// Rounds down, never up: 10999 reads "10k" and 2500000 reads "2m". From 900 to below 10000 one
// decimal is kept by flooring the hundreds first: 1250 gives 12, then 1.2, so "1.2k".
std::string getPrettyNumber(double n)
{
    if (n > 1e12) return js::numberText(std::floor(n / 1e12)) + "t";
    if (n > 1e9) return js::numberText(std::floor(n / 1e9)) + "g";
    if (n > 1e6) return js::numberText(std::floor(n / 1e6)) + "m";
    if (n >= 10000) return js::numberText(std::floor(n / 1000)) + "k";
    if (n >= 900) return js::numberText(std::floor(n / 100) / 10) + "k";
    return js::numberText(n);
}

} // namespace ostrel

} // namespace kv
