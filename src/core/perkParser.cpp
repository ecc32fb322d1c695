/*
 * Reads comma-separated parameter strings and either applies them to a JSON record or describes
 * them as pairs or localised text; the reverse step writes a record back as a string. Each reader
 * first lets splitPerkString cut the text, then checks the key and sorts the entry as flag, party,
 * spell or number, in that order. proccedItem, perkDescParserEx and perkDescParser each hold their
 * own chain of key tests, so a new kind of key has to be added to all three. Numeric changes reach
 * the record through addTo, which refuses fields it cannot add to. Nothing is remembered between
 * calls.
 */
#include "core/perkParser.h"

#include "core/mainExtra.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv {

namespace {

std::string nt(double v)
{
    return js::numberText(v);
}

// "+5" or "-5": the sign always shown, never "+-5".
std::string signedText(double v)
{
    // Zero counts as not negative and gets a plus.
    return v < 0 ? nt(v) : "+" + nt(v);
}

// A reload entry lowers the reload time, so a positive step reads as a minus.
std::string reloadText(double v)
{
    // One step is 10 ms, which is one percent of the 1000 ms that proccedItem starts from, so
    // callers can put "%" behind the bare step: 5 gives "-5", -5 gives "+5".
    return v < 0 ? "+" + nt(-v) : "-" + nt(v);
}

// Presence alone switches a flag on; "holy:0" sets it just as "holy" does.
bool isFlagKey(std::string_view k)
{
    return k == "longreach" || k == "holy";
}

bool isPartyKey(std::string_view k)
{
    return k == "troops" || k == "aura";
}

// Keys whose scaled number is shown as it stands.
bool isPlainCountKey(std::string_view k)
{
    // Used for display only. A key that is neither here nor named in a branch of its own is still
    // applied by proccedItem, but its text ends in "%".
    static const char* const list[] = {"armor",         "range",    "resist",  "dmg",
                                       "mp",            "spells_lvl", "chain", "potions",
                                       "penetration",   "regenreducion", "suicide",
                                       "armorreducion"};
    for (const char* s : list)
        if (k == s) return true;
    return false;
}

// The result is a view into the argument and must not outlive the string behind it.
std::string_view trim(std::string_view s)
{
    auto sp = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && sp(s.front())) s.remove_prefix(1);
    while (!s.empty() && sp(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal number (sign, digits, fraction, exponent); nothing for anything else, hexadecimal,
// "inf" and "nan" included, or for a number too large to be finite.
std::optional<double> parseNumber(std::optional<std::string> text)
{
    if (!text) return std::nullopt;
    std::string_view t = trim(*text);
    if (t.empty() || t.size() > 64) return std::nullopt;
    // The filter below lets signs, points and exponent letters through, so "+" or "e" alone would
    // pass it without this check.
    bool digit = false;
    // Filtering comes before strtod because strtod itself accepts "inf", "nan" and hexadecimal.
    for (char c : t) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') return std::nullopt;
    }
    if (!digit) return std::nullopt;
    // strtod needs a terminated string, which a view does not promise.
    std::string s(t);
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it cannot use, so "1-2" ends early and is refused;
    // "1e999" is read to its end but is infinite.
    if (end != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// The field name and number of a party value ("resist;50").
struct PartyValue {
    std::string field;
    double n;
};
std::optional<PartyValue> parseParty(const std::optional<std::string>& value)
{
    if (!value) return std::nullopt;
    // The first semicolon splits. A second one stays in the number part and makes it fail, so
    // "resist;50;1" yields nothing.
    auto semi = value->find(';');
    if (semi == std::string::npos) return std::nullopt;
    std::string field(trim(std::string_view(*value).substr(0, semi)));
    auto n = parseNumber(value->substr(semi + 1));
    if (!isPlainName(field) || !n) return std::nullopt;
    return PartyValue{field, *n};
}

// Rebuilds an entry for console lines from its trimmed parts; text after a second colon is already
// gone.
std::string entryText(const PerkEntry& e)
{
    return e.value ? e.key + ":" + *e.value : e.key;
}

// A field that may be added to: missing (or null) counts as 0; a finite number is itself;
// anything else (text, list, flag, record, a number that is not finite) is not touched.
std::optional<double> addable(const json& record, const std::string& key)
{
    const json* f = js::get(record, key);
    if (!f || f->is_null()) return 0.0;
    if (f->is_number()) {
        double d = f->get<double>();
        if (std::isfinite(d)) return d;
    }
    return std::nullopt;
}

// Returns true only when the sum was stored; on false the record is unchanged. A missing field is
// created by the store.
bool addTo(json& record, const std::string& key, double n, const Printer& print)
{
    auto cur = addable(record, key);
    if (!cur) {
        if (print) print("parameter " + key + " skipped: the field holds no number");
        return false;
    }
    // Two finite numbers can still overflow when added, and a huge quality can make n infinite
    // before it gets here.
    double sum = *cur + n;
    if (!std::isfinite(sum)) {
        if (print) print("parameter " + key + " skipped: the sum is not finite");
        return false;
    }
    storeNum(record[key], sum);
    return true;
}

} // namespace

bool isPlainName(std::string_view s)
{
    if (s.empty() || s.size() > 64) return false;
    // Compares ASCII ranges directly, so the result does not depend on the locale and accented
    // letters fail.
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

double qualityFactor(double quality)
{
    if (!std::isfinite(quality)) quality = 1;
    // Each quality step adds a quarter: 3 gives 1 + 2 / 4 = 1.5. The range is not limited, so 0
    // gives 0.75.
    return 1 + (quality - 1) / 4;
}

// Rounding down makes a negative value larger in size: -5 at quality 2 is -6.25 and becomes -7.
double scaledValue(double v, double quality)
{
    double x = v * qualityFactor(quality);
    // Products such as 0.7 * 1.5 land a hair below the whole number they mean.
    return std::floor(x + 1e-9 * std::max(1.0, std::fabs(x)));
}

double reductionFactor(double value)
{
    if (!std::isfinite(value)) value = 0;
    // 50 gives 100 / 150, about 0.67; -50 gives 2; from -99 downwards the denominator stays 1 and
    // the result is 100.
    return 100 / std::max(1.0, 100 + value);
}

double reductionPercent(double value)
{
    // The small addend keeps whole percents whole: for 25 the factor is 0.8, and 100 * (1 - 0.8)
    // lands just under 20, which would floor to 19.
    return std::floor(100 * (1 - reductionFactor(value)) + 1e-9);
}

std::vector<PerkEntry> splitPerkString(std::string_view str)
{
    std::string s(str);
    // Compares the whole string, so the same text inside a longer list is not replaced and loses
    // its "50" at the second colon.
    if (s == "troops:resist:50") s = "troops:resist;50";
    std::vector<PerkEntry> out;
    size_t pos = 0;
    // pos may equal the size after a trailing comma; that last entry is empty and skipped. Without
    // a further comma, pos ends one past the size and stops the loop.
    while (pos <= s.size()) {
        size_t comma = s.find(',', pos);
        if (comma == std::string::npos) comma = s.size();
        std::string_view entry = std::string_view(s).substr(pos, comma - pos);
        pos = comma + 1;
        if (trim(entry).empty()) continue;
        PerkEntry e;
        // Without a colon c1 is npos and the whole entry becomes the key. ":5" gives an empty key,
        // which the readers reject through isPlainName.
        size_t c1 = entry.find(':');
        e.key = std::string(trim(entry.substr(0, c1)));
        // "dmg:" gets an empty value while "dmg" gets none; neither passes as a number. "dmg:10:x"
        // keeps only "10".
        if (c1 != std::string_view::npos) {
            std::string_view rest = entry.substr(c1 + 1);
            size_t c2 = rest.find(':');
            e.value = std::string(trim(rest.substr(0, c2)));
        }
        out.push_back(std::move(e));
    }
    return out;
}

void proccedItem(json& record, std::string_view str, double quality, const Printer& print)
{
    if (str.empty()) return;
    if (!record.is_object()) {
        if (print) print("parameter string not applied: the record is no record");
        return;
    }
    // Entries stand alone: a bad one is skipped and the rest still apply. Repeated keys add up,
    // and so does applying the same string twice.
    for (const auto& e : splitPerkString(str)) {
        if (!isPlainName(e.key)) {
            if (print) print("parameter skipped: \"" + entryText(e) + "\" has no plain key");
            continue;
        }
        const std::string& k = e.key;
        if (isFlagKey(k)) {
            // Numbers, null and booleans are replaced by true; text, lists and records are kept.
            const json* f = js::get(record, k);
            if (f && (f->is_string() || f->is_array() || f->is_object())) {
                if (print) print("parameter " + k + " skipped: the field holds no flag");
                continue;
            }
            record[k] = true;
            continue;
        }
        if (isPartyKey(k)) {
            auto p = parseParty(e.value);
            if (!p) {
                if (print) print("parameter skipped: malformed party entry \"" + entryText(e) + "\"");
                continue;
            }
            // Both party keys feed the same field: "troops:resist;50" at quality 3 adds 75 to
            // resist_party.
            addTo(record, p->field + "_party", scaledValue(p->n, quality), print);
            continue;
        }
        if (k == "spell") {
            // The spell joins the record's spell list (once); the barrack rebuilds that list from
            // the catalogue before it applies perks, so it does not pile up.
            if (!e.value || !isPlainName(*e.value)) {
                if (print) print("parameter skipped: malformed spell entry \"" + entryText(e) + "\"");
                continue;
            }
            // The type check must come before record["spells"] below, which creates a null field
            // when there is none; that null then becomes an empty list.
            json* spells = js::get(record, "spells");
            if (spells && !spells->is_null() && !spells->is_array()) {
                if (print) print("parameter spell skipped: spells holds no list");
                continue;
            }
            json& list = record["spells"];
            if (list.is_null()) list = json::array();
            if (std::find(list.begin(), list.end(), json(*e.value)) == list.end()) list.push_back(*e.value);
            continue;
        }
        auto v = parseNumber(e.value);
        if (!v) {
            if (print) print("parameter skipped: \"" + entryText(e) + "\" has no number");
            continue;
        }
        if (k == "hp") {
            // The maximum grows; the hit points themselves are left for the healing.
            addTo(record, "hpmax", scaledValue(*v, quality), print);
            continue;
        }
        if (k == "reload") {
            // Reload is a time in ms: each step takes 10 ms off, whatever the quality.
            const json* f = js::get(record, "reload");
            // Without this start value a missing reload would count as 0 and turn negative, and
            // false would be refused by addTo. "reload:5" on a record without the field gives 1000
            // - 50 = 950.
            if (!f || f->is_null() || (f->is_boolean() && !f->get<bool>())) record["reload"] = 1000;
            addTo(record, "reload", -10 * *v, print);
            continue;
        }
        // This only reports the new field; addTo then starts it from 0.
        const json* f = js::get(record, k);
        if (!f || f->is_null()) {
            if (print) print("undefined parameter " + k + ":" + nt(*v));
        }
        addTo(record, k, scaledValue(*v, quality), print);
    }
}

void proccedItem(json& record, const json& str, double quality, const Printer& print)
{
    if (str.is_string()) proccedItem(record, std::string_view(str.get_ref<const std::string&>()), quality, print);
}

std::vector<PerkPair> perkDescParserEx(std::string_view str, double quality)
{
    std::vector<PerkPair> out;
    for (const auto& e : splitPerkString(str)) {
        if (!isPlainName(e.key)) continue;
        const std::string& k = e.key;
        if (isFlagKey(k)) {
            out.push_back({k, std::nullopt});
            continue;
        }
        if (isPartyKey(k)) {
            // The pair's key is the record field that proccedItem would change, such as
            // resist_party.
            if (auto p = parseParty(e.value)) out.push_back({p->field + "_party", nt(scaledValue(p->n, quality))});
            continue;
        }
        if (k == "spell") {
            if (e.value && isPlainName(*e.value)) out.push_back({"spell", std::nullopt});
            continue;
        }
        auto v = parseNumber(e.value);
        if (!v) continue;
        double s = scaledValue(*v, quality);
        if (k == "hp" || isPlainCountKey(k)) out.push_back({k, nt(s)});
        else if (k == "reload") out.push_back({k, reloadText(*v) + "%"});
        else if (k == "poison_power") out.push_back({k, nt(*v)});
        else if (k == "exp" || k == "s") out.push_back({k, nt(s) + "%"});
        else if (k == "regen") out.push_back({k, nt(*v) + "% hp"});
        else {
            // This percentage keeps its fraction: 5 at quality 2 shows as "6.25%". The product can
            // overflow, and such an entry is left out.
            double x = *v * qualityFactor(quality);
            if (std::isfinite(x)) out.push_back({k, nt(x) + "%"});
        }
    }
    return out;
}

namespace {

// The text part of a plain numeric entry.
std::string numberPart(const std::string& k, double v, double quality, const Translate& tr)
{
    double s = scaledValue(v, quality);
    std::string name = tr(k);
    if (k == "hp" || isPlainCountKey(k) || k == "poison_power") return name + ": " + signedText(s);
    if (k == "reload") return name + ": " + reloadText(v) + "%";
    if (k == "exp" || k == "s") return name + ": " + signedText(s) + "%";
    if (k == "regen") return name + ": " + signedText(v) + "% " + tr("hp");
    return name + ": " + signedText(v) + "%";
}

} // namespace

PerkText perkDescParser(std::string_view str, const Translate& trIn, std::string_view separator, double quality)
{
    // Calling an empty std::function throws, so without a translator the keys stand for their own
    // text.
    Translate tr = trIn ? trIn : Translate([](const std::string& k) { return k; });
    PerkText out;
    for (const auto& e : splitPerkString(str)) {
        if (!isPlainName(e.key)) continue;
        const std::string& k = e.key;
        if (isFlagKey(k)) {
            out.parts.push_back(tr(k));
            out.keys.push_back(k);
            continue;
        }
        if (isPartyKey(k)) {
            auto p = parseParty(e.value);
            if (!p) continue;
            // parts and keys are filled together, so the same index means the same entry in both.
            // Here the key is the inner field, without "_party".
            out.parts.push_back(tr("party") + " " + numberPart(p->field, p->n, quality, tr));
            out.keys.push_back(p->field);
            continue;
        }
        if (k == "spell") {
            if (!e.value || !isPlainName(*e.value)) continue;
            out.parts.push_back(tr("adds_spell") + ": " + tr(*e.value));
            out.keys.push_back("spell");
            continue;
        }
        auto v = parseNumber(e.value);
        // The scaled number is checked here because numberPart formats whatever it is given.
        if (!v || !std::isfinite(*v * qualityFactor(quality))) continue;
        out.parts.push_back(numberPart(k, *v, quality, tr));
        out.keys.push_back(k);
    }
    // Joining comes after the reading, so skipped entries leave no stray separators.
    for (size_t i = 0; i < out.parts.size(); ++i) {
        if (i) out.text += separator;
        out.text += out.parts[i];
    }
    return out;
}

std::string encodeItemToStr(const json& map)
{
    std::string out;
    if (!map.is_object()) return out;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const std::string& k = it.key();
        if (!isPlainName(k)) continue;
        std::string entry;
        const json& v = *it;
        if (v.is_boolean()) {
            // A false flag must vanish, because the key alone would read back as true.
            if (!v.get<bool>()) continue;
            entry = k;
        } else if (v.is_number()) {
            double d = v.get<double>();
            if (!std::isfinite(d)) continue;
            // Undoes the -10 ms per step of proccedItem; a reload of zero or more is written
            // unchanged.
            if (k == "reload" && d < 0) d = -d / 10;
            entry = k + ":" + nt(d);
        } else if (v.is_string() && isPlainName(v.get_ref<const std::string&>())) {
            // Carries entries such as "spell:heal"; the plain-name test keeps commas and colons
            // out of the value, where they would split the entry on reading.
            entry = k + ":" + v.get<std::string>();
        } else {
            continue;
        }
        // Tests the output and not the position, since the first fields may have been skipped.
        if (!out.empty()) out += ",";
        out += entry;
    }
    return out;
}

} // namespace kv
