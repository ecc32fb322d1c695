#include "core/SaveRecord.h"

#include "core/Game.h"
#include "core/mainExtra.h"

#include <algorithm>
#include <cmath>

namespace kv {

json SaveRecord::newRecord()
{
    json r = json::object();
    r["money"] = 500;
    r["diamonds"] = 10;
    r["rooster"] = json::array();
    r["unlocks"] = json::object();
    r["moneyTotal"] = 500;
    r["crafted"] = 0;
    r["sacrifices"] = 0;
    r["selling"] = json::array();
    r["selling_i"] = 1;
    return r;
}

namespace {

// A field that holds null counts as missing, as if it were not there at all.
bool present(const json& rec, const char* key)
{
    const json* v = js::get(rec, key);
    return v && !v->is_null();
}

// A version stored as a number or as a numeric text.
std::optional<double> versionNumber(const json& login)
{
    const json* v = js::get(login, "version");
    if (!v) return std::nullopt;
    if (auto n = js::asNum(*v)) return n;
    if (auto t = js::asText(*v)) {
        char* end = nullptr;
        double d = std::strtod(t->c_str(), &end);
        if (end != t->c_str() && *end == '\0' && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

// A list field that is missing becomes an empty list. Older writers stored an empty list as {} and
// a list with holes as an object keyed "1", "2"...; both come back as the list they meant.
bool ensureList(Game& g, json& login, const char* key)
{
    json* v = js::get(login, key);
    if (v && v->is_array()) return false;
    json list = json::array();
    if (v && v->is_object()) {
        std::vector<std::pair<long, json*>> byPos;
        bool positional = true;
        for (auto it = v->begin(); it != v->end() && positional; ++it) {
            char* end = nullptr;
            long pos = std::strtol(it.key().c_str(), &end, 10);
            positional = end != it.key().c_str() && *end == '\0' && pos >= 1;
            byPos.emplace_back(pos, &*it);
        }
        if (positional) {
            std::sort(byPos.begin(), byPos.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& e : byPos) list.push_back(std::move(*e.second));
            login[key] = std::move(list);
            return false;
        }
    }
    bool dropped = v && !v->is_null();
    if (dropped) g.print(std::string("save: ") + key + " is not a list, starting it empty");
    login[key] = std::move(list);
    return dropped;
}

// `unlocks` of any other kind than a map starts empty; true when that drops a value.
bool ensureUnlocks(Game& g, json& login)
{
    if (js::object(login, "unlocks")) return false;
    bool dropped = present(login, "unlocks");
    if (dropped) g.print("save: unlocks is not a map, starting it empty");
    login["unlocks"] = json::object();
    return dropped;
}

} // namespace

bool SaveRecord::load()
{
    json login = newRecord();
    std::string text;
    if (auto parsed = readObjectDoc(game_, fileName, broken_, found_, &text)) login = std::move(*parsed);
    game_.login = std::move(login);
    bool dropped = false;
    if (found_) {
        json& l = game_.login;
        dropped |= ensureUnlocks(game_, l);
        if (!present(l, "version")) {
            l.erase("gui_scale");
            l.erase("gui_itemheight");
        }
        if (auto v = versionNumber(l); v && *v < 0.876) l["noads"] = true;
        ostrel::addVal(l, "loadcounter", 1);
    }
    dropped |= applyStartRules();
    // What the start rules dropped is still in the file: a copy goes aside before a save replaces it.
    if (dropped && !text.empty()) broken_.keepAside(text, game_.files(), game_.getSeconds());
    noticeDocProblem(game_, broken_, "save_refused",
                     dropped ? "save_partly_read" : "save_unreadable");
    return found_;
}

bool SaveRecord::applyStartRules()
{
    json& l = game_.login;
    bool dropped = ensureUnlocks(game_, l);
    dropped |= ensureList(game_, l, "items");
    dropped |= ensureList(game_, l, "rooster");

    json& unlocks = l["unlocks"];
    for (const char* k : {"quests_Quest 1", "crafter_druid", "barrack", "dress", "tavern", "quests",
                          "crafters", "goals", "workshop", "inventory", "altar", "guild",
                          "shortcuts", "options"})
        unlocks[k] = true;

    if (!present(l, "cnfg_bot_barrack"))
        for (const char* k : {"cnfg_bot_barrack", "cnfg_bot_quests", "cnfg_bot_crafters",
                              "cnfg_bot_inventory", "cnfg_bot_outland", "cnfg_bot_castle"})
            l[k] = true;

    // The hero types that can be hired for money from the start.
    const HeroLists& heroes = game_.heroes;
    auto hireable = [&](const char* pack, size_t i) {
        auto it = heroes.find(pack);
        if (it != heroes.end() && i < it->second.size()) unlocks["merc_" + it->second[i]] = true;
    };
    hireable("default", 0);
    hireable("default", 1);
    hireable("dwarfs", 0);
    hireable("empire", 1);
    // The picture numbers name files: anything but a whole number in range takes the default.
    auto pictureId = [&](const char* key, double def) {
        auto n = js::optNum(l, key);
        if (!n || *n != std::floor(*n) || *n < 1 || *n > 999) l[key] = def;
        else l[key] = *n;
    };
    pictureId("bg_id", 1);
    pictureId("face_id", 6);
    if (!present(l, "scrf_id")) l["scrf_id"] = "sheep";

    dropped |= ensureList(game_, l, "crafters");
    // Only a castle still at level 1 (or none yet) gets the starting pair; a level of any other
    // kind is a castle past its start.
    const bool firstCastle = !present(l, "castle_lvl") || js::optNum(l, "castle_lvl") == 1.0;
    if (l["crafters"].empty() && firstCastle) {
        l["crafters"].push_back({{"tag", "druid"}});
        l["crafters"].push_back({{"tag", "weaponsmith"}});
    }

    json& rooster = l["rooster"];
    for (size_t i = 0; i < rooster.size(); ++i)
        if (rooster[i].is_object() && !present(rooster[i], "hiredtime"))
            rooster[i]["hiredtime"] = i + 1;

    // Positional quest records saved as a plain list come back as keys "1", "2"..., so that named
    // records (outland bosses) can stand beside them.
    if (json* q = js::list(l, "quests")) {
        json obj = json::object();
        for (size_t i = 0; i < q->size(); ++i)
            if (!(*q)[i].is_null()) obj[std::to_string(i + 1)] = std::move((*q)[i]);
        l["quests"] = std::move(obj);
    }

    l["dwarfs"] = true;
    l["unholy"] = true;
    l["empire"] = true;
    requested_ = false;
    return dropped;
}

void SaveRecord::_saveGame()
{
    if (!requested_) return;
    double now = game_.getTimer();
    if (lastFailTimer_ && now - *lastFailTimer_ < 1000) return;
    if (broken_.refused) {
        // Not ours to replace this run: the next start reads it again.
        requested_ = false;
        return;
    }
    if (!broken_.mayWrite(game_.files(), game_.getSeconds(), [&](const std::string& s) { game_.print(s); })) {
        lastFailTimer_ = now;
        return;
    }
    json& l = game_.login;
    const std::string& version = game_.build.optionsVersion;
    if (!present(l, "versionmin")) l["versionmin"] = version;
    l["version"] = version;
    std::string text = l.dump(-1, ' ', false, json::error_handler_t::replace);
    if (saveFile(game_.files(), fileName, text, "", [&](const std::string& s) { game_.print(s); })) {
        requested_ = false;
        lastFailTimer_.reset();
        ++writes_;
    } else {
        lastFailTimer_ = now;
    }
}

json* SaveRecord::questSave(json& login, int position)
{
    json* q = js::get(login, "quests");
    if (!q) return nullptr;
    if (q->is_array()) {
        if (position < 1 || static_cast<size_t>(position) > q->size()) return nullptr;
        json& r = (*q)[static_cast<size_t>(position - 1)];
        return r.is_object() ? &r : nullptr;
    }
    return js::object(*q, std::to_string(position));
}

json* SaveRecord::questSave(json& login, const std::string& name)
{
    json* q = js::object(login, "quests");
    return q ? js::object(*q, name) : nullptr;
}

} // namespace kv
