/*
 * Turns catalogue text into offset, perk and effect records. Both offset loaders split their text
 * into entries, skip those without a readable pair of numbers, and write into the caller's map,
 * where a later entry overwrites an earlier one under the same key. PerkList keeps its list and
 * uid counter between calls, so the order in which perk texts are loaded decides which line
 * replaces which. Effects are cut by merging neighbouring frames that share a run name.
 */
#include "battles/rules/ArtFiles.h"

#include <cctype>
#include <cstdlib>

namespace kv {

namespace {

// Returns at least one piece: "" gives one empty string and "a;" gives "a" and "". Callers may
// therefore use front() unchecked, but must expect empty pieces.
std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace((unsigned char)s[a])) ++a;
    while (b > a && std::isspace((unsigned char)s[b - 1])) --b;
    return s.substr(a, b - a);
}

// The search resumes after the inserted text, so a replacement that contains the searched word is
// not replaced again. The searched word must not be empty, or the loop would not end.
std::string replaceAll(std::string s, const std::string& from, const std::string& to)
{
    size_t p = 0;
    while ((p = s.find(from, p)) != std::string::npos) {
        s.replace(p, from.size(), to);
        p += to.size();
    }
    return s;
}

// "a,b" -> the two numbers; nothing when either is not a number.
std::optional<std::pair<double, double>> twoNumbers(const std::string& text)
{
    auto comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    std::string as = trim(text.substr(0, comma)), bs = trim(text.substr(comma + 1));
    char* end = nullptr;
    double a = std::strtod(as.c_str(), &end);
    // The whole piece has to be a number, so "12px" is refused. Empty text needs its own test
    // because strtod then stops at the terminator, which looks like success.
    if (as.empty() || *end) return std::nullopt;
    double b = std::strtod(bs.c_str(), &end);
    if (bs.empty() || *end) return std::nullopt;
    return std::make_pair(a, b);
}

// Text that is empty or not wholly a number reads as 0. A missing perk class thus becomes class 0,
// which addPerk treats specially.
double number(const std::string& s)
{
    char* end = nullptr;
    std::string t = trim(s);
    double v = std::strtod(t.c_str(), &end);
    return t.empty() || *end ? 0 : v;
}

} // namespace

void handle_offsets(ArtOffsets& deltas, const std::string& key, double x, double y)
{
    // Derived keys are not passed through again: "amazon_attack_sw" yields "amazon2_attack_sw",
    // "amazon3_attack_sw" and "amazon_reload_sw" here, and nothing further.
    if (key.find("amazon") != std::string::npos) {
        std::string rest = replaceAll(key, "amazon", "");
        deltas["amazon2" + rest] = {x, y};
        deltas["amazon3" + rest] = {x, y};
    }
    if (key.find("attack") != std::string::npos) deltas[replaceAll(key, "attack", "reload")] = {x, y};
    if (key.find("mag_evil_idle") != std::string::npos) deltas[replaceAll(key, "idle", "pause")] = {x, y};
}

void load_offsets(ArtOffsets& deltas, const std::string& text, double xFactor)
{
    for (const auto& raw : split(text, ';')) {
        std::string entry = trim(raw);
        // The last colon separates the numbers, so the path itself may contain colons.
        auto colon = entry.rfind(':');
        if (colon == std::string::npos) continue;
        std::string path = entry.substr(0, colon);
        auto nums = twoNumbers(entry.substr(colon + 1));
        if (!nums) continue;
        auto slash = path.rfind('/');
        std::string key = slash == std::string::npos ? path : path.substr(slash + 1);
        // With xFactor 0.5, the entry "units/a_go_sw:10,8" stores x = 5 and y = -4 under
        // "a_go_sw".
        double x = nums->first * xFactor, y = -nums->second / 2;
        deltas[key] = {x, y};
        handle_offsets(deltas, key, x, y);
    }
}

void load_kavor_offsets(ArtOffsets& deltas, const std::string& text)
{
    for (const auto& entry : split(text, ';')) {
        // Passes over the empty piece after a closing semicolon, and a leftover line break.
        if (entry.size() <= 2) continue;
        auto colon = entry.find(':');
        if (colon == std::string::npos) continue;
        std::string key = entry.substr(0, colon);
        auto nums = twoNumbers(entry.substr(colon + 1));
        if (!nums) continue;
        double x = nums->first, y = -nums->second / 2;
        deltas[key] = {x, y};
        handle_offsets(deltas, key, x, y);
    }
}

// Names that differ only in case, quotes, or space against underscore share an id and so can
// replace each other in addPerk.
std::string PerkList::perkId(const std::string& name)
{
    std::string id;
    for (char c : name) {
        if (c == '`' || c == '\'') continue;
        id += c == ' ' ? '_' : char(std::tolower((unsigned char)c));
    }
    return id;
}

void PerkList::addPerk(const std::string& name, const std::string& prms, const std::string& lvls,
                       const std::string& cls, const std::optional<std::string>& req)
{
    PerkLine e;
    e.id = perkId(name);
    e.cls = number(cls);
    e.prms = prms;
    e.req = req;
    e.lvls_arr = split(lvls, '/');
    e.min_lvl = number(e.lvls_arr.front());
    e.uid = nextUid_++;
    // Earlier entries are walked from the last; each replaced one is announced.
    std::vector<bool> drop(perks.size(), false);
    for (size_t i = perks.size(); i-- > 0;) {
        // A new line of class 0 replaces that id in every class. A line of class 2 replaces only
        // class 2 and leaves an existing class 0 entry alone.
        if (perks[i].id == e.id && (perks[i].cls == e.cls || e.cls == 0)) {
            if (toast) toast("Perk " + perks[i].id + " was changed to +" + prms);
            drop[i] = true;
        }
    }
    std::vector<PerkLine> kept;
    kept.reserve(perks.size() + 1);
    for (size_t i = 0; i < perks.size(); ++i)
        if (!drop[i]) kept.push_back(perks[i]);
    kept.push_back(e);
    perks = std::move(kept);
}

void PerkList::load_perks(const std::string& text)
{
    for (auto line : split(text, '\n')) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find("--") != std::string::npos) continue;
        auto f = split(line, '\t');
        if (f.size() < 3) continue;
        std::optional<std::string> req;
        // An empty fifth field still sets req, to ""; only a missing one leaves it unset.
        if (f.size() >= 5) req = f[4];
        addPerk(f[0], f[1], f[2], f.size() >= 4 ? f[3] : "", req);
    }
}

std::vector<EffectRun> buildEffects(const std::string& sheet, const ArtDescriptor& d, int repeat)
{
    struct Slow {
        const char* id;
        double ms;
    };
    static const Slow slow[] = {{"storm_cloud", 130}, {"wind", 120}, {"stun_stars", 80}, {"dd_add_units_progress", 90}};
    std::vector<EffectRun> out;
    auto add = [&](const std::string& id, int first, int count) {
        double ms = units_ani_speed;
        int loop = repeat;
        for (const auto& s : slow)
            if (id == s.id) {
                ms = s.ms;
                loop = 0;
            }
        // Five ordinary frames take 450 ms; four "storm_cloud" frames take 520 ms and loop forever
        // whatever repeat says.
        out.push_back({sheet, id, first, count, ms * count, loop});
    };
    std::string cur;
    int first = 0, count = 0;
    for (size_t i = 0; i < d.frames.size(); ++i) {
        std::string id = crop_set_name(sheet, d.names[i]);
        // Only adjacent frames merge. An id that returns after another one starts a second run.
        if (count > 0 && id == cur) {
            ++count;
            continue;
        }
        if (count > 0) add(cur, first, count);
        cur = id;
        first = int(i) + 1;
        count = 1;
    }
    // No later frame closes the last run, so it is added here; an empty sheet adds nothing.
    if (count > 0) add(cur, first, count);
    return out;
}

const std::map<std::string, EffectFix>& effectFixes()
{
    static const std::map<std::string, EffectFix> fixes = {
        {"magic_drain_life_cast", {std::nullopt, -60}},
        {"magic_drain_life_target", {std::nullopt, -70}},
        {"magic_wither_cast_back", {5, -25}},
        {"magic_wither_cast_front", {5, -104}},
        {"build_crash_small", {10, std::nullopt}},
        {"magic_shieldOfLight_target_back", {std::nullopt, -12}},
        {"magic_shieldOfLight_target_front", {std::nullopt, 12}},
        {"magic_teleport_target", {std::nullopt, -90}},
        {"magic_resurection_target_back", {std::nullopt, -10}},
        {"magic_resurection_target_front", {std::nullopt, -98}},
        {"fire_mid", {std::nullopt, -30}},
        {"levelup", {std::nullopt, -100}},
    };
    return fixes;
}

} // namespace kv
