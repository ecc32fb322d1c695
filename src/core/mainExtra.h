#pragma once
// Small shared helpers every module uses: files, number and time texts, text splitting, list and
// map helpers, and the numeric field helpers of the save record.
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/system/Random.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

class Text;

// A line as it may reach a terminal: control characters (C0 but the tab, DEL, and C1 in UTF-8)
// shown as \xNN, so that a name or id from a save cannot move the cursor, retitle the window or
// forge a second line.
std::string consoleSafe(std::string_view line);

// Where loadFile reads from.
enum class Folder { Documents, Resources };

// The whole text of a file; nothing when it is missing or empty.
std::optional<std::string> loadFile(const Files& files, const std::string& name,
                                    Folder folder = Folder::Documents);

// Writes a document atomically and prints "Saving(name): ok!" or "... fail!", a tab and the
// source. Returns whether the file now holds the text.
bool saveFile(const Files& files, const std::string& name, const std::string& text,
              const std::string& source, const std::function<void(const std::string&)>& print,
              unsigned mode = 0644);

// How string_split finds its separator.
enum class SplitBy {
    Text,  // the separator as it stands: ",", "x", a word, "\t", "\n"
    RunOf, // any run of one or more of the separator's characters: "/\\" splits at "/", "\\//" ...
};

// Fields of text between the matches of the separator. A leading separator gives no empty first
// field and a trailing one no empty last field; two in a row elsewhere give an empty field. An
// empty separator never matches.
std::vector<std::string> string_split(std::string_view text, std::string_view separator,
                                      SplitBy by = SplitBy::Text);

// The smallest font size text fitting steps down to.
inline constexpr double minFitSize = 5;
// With a size, the text takes it first. Then its size drops one point at a time while it is wider
// (higher) than the limit and above minFitSize, never below it. A text that fits keeps its size.
void fitTextFildByW(Text& text, double width, std::optional<double> size = std::nullopt);
void fitTextFildByH(Text& text, double height, std::optional<double> size = std::nullopt);

// Timer text: days, hours, minutes, seconds joined by ":" (see the helpers' tests for examples).
// Negative or unreadable durations show as zero.
std::string get_time_smp(double seconds);
// Hours and minutes from one hour on, else minutes and seconds.
std::string get_time_normilized(double seconds);

// Puts the list into a uniformly random order (Fisher-Yates from the back) and returns it.
template <class T>
std::vector<T>& shuffle(std::vector<T>& list, Random& rnd)
{
    for (size_t p = list.size(); p >= 2; --p) {
        size_t k = static_cast<size_t>(rnd.range(1, static_cast<long long>(p)));
        std::swap(list[p - 1], list[k - 1]);
    }
    return list;
}

// One element picked uniformly; the list must not be empty.
template <class T>
const T& random(const std::vector<T>& list, Random& rnd)
{
    return list[static_cast<size_t>(rnd.range(0, static_cast<long long>(list.size()) - 1))];
}

// Shallow copies: the list part of a record (a list, or an object's values under "1", "2", ...
// in order, as older saves keep lists), and every key of a map. Anything else copies as empty.
json clone(const json& list);
json cloneByAttr(const json& map);
// A new list of f(element) for each element of the list.
template <class F>
json cloneEx(const json& list, F&& f)
{
    json out = json::array();
    for (const auto& e : clone(list)) out.push_back(f(e));
    return out;
}

// Keys of a JSON object (empty for anything else).
std::vector<std::string> keys(const json& map);
// Values of a JSON object; with attr, each value that is an object first gets its key there.
std::vector<json> toArray(json& map, const std::string& attr = "");
// Removes the last element of a list equal to v, or else clears the first member of an object
// holding v. True when something was removed.
bool removeByRef(json& t, const json& v);
// True when some value of the list or object equals v.
bool match(const json& t, const json& v);
// Gives every record of the map its key in `id` and returns the records that have a numeric attr,
// largest first; with all, the records without it follow.
std::vector<json*> resortEx(json& map, const std::string& attr, bool all = false);

// Writes a number into a JSON slot, as a whole number when it is one (saves stay tidy). A value
// that is not finite is refused (it would be written as null) and the slot keeps what it held;
// false then.
bool storeNum(json& slot, double v);
// The same for a record's field, which is not made at all for a value refused.
bool storeNum(json& rec, const std::string& key, double v);

// Display and record helpers that hang off `ostrel`.
namespace ostrel {
// Adds n to the numeric field key of rec, or sets it to n when it is missing or not a number.
void addVal(json& rec, const std::string& key, double n);
// Short number text: 900 -> "0.9k", 10500 -> "10k", 1000001 -> "1m".
std::string getPrettyNumber(double n);
} // namespace ostrel

} // namespace kv
