/*
 * Holds the quest table and turns it, on first use, into JSON entries that the rest of the rules
 * read. A row's place in the table decides its number: the first row is quest 1 with `lvl` 0 and
 * save key "1". The save functions work on `quests` of the save record: linkQuestSaves brings it
 * into object form and fills gaps, while questSaveRecord looks a record up in either form and
 * changes nothing.
 */
#include "battles/rules/QuestCatalogue.h"

namespace kv::battle {

namespace {

// One quest as written in the table. Its number and level are not stored here, since they follow
// from the row's position.
struct QuestRow {
    int time;
    const char* pface;
    bool boss;
    std::vector<const char*> mats;
};

// The order is part of the data: a row inserted in the middle would renumber the later quests and
// so pair them with other save records. The number of rows has to equal questCount, which bounds
// the loops over the saves.
const std::vector<QuestRow>& rows()
{
    static const std::vector<QuestRow> r = {
        {10, "barrel_simple", false, {"lotus"}},
        {25, "dragonfly_green", false, {"pine", "pine", "pine", "pine", "lotus", "lotus", "copper"}},
        {30, "skelet", false, {"copper", "copper", "copper", "lotus"}},
        {35, "skeletarcher", false, {"cotton", "cotton", "cotton", "pine", "pine", "lotus"}},
        {40, "skeletwarrior", false, {"cotton", "copper", "pine"}},
        {45, "skeletmage", false, {"cotton", "copper", "pine"}},
        {50, "dwarrior", false, {"cotton", "copper", "pine"}},
        {55, "vampire", false, {"cotton", "copper", "pine", "cotton", "copper", "pine", "fire"}},
        {60, "mag_black", false, {"fire", "fire", "fire", "cotton", "copper", "pine"}},
        {180, "veigar", true, {"fire"}},
        {20, "goblin_axe", false, {"lotus", "teak", "teak"}},
        {100, "goblin", false, {"teak", "teak", "teak", "teak", "teak", "iron"}},
        {110, "goblin_sword", false, {"teak", "teak", "teak", "iron", "iron", "iron"}},
        {120, "goblin_archer", false, {"rope", "rope", "rope", "teak", "teak"}},
        {130, "goblin_swords", false, {"rope", "iron", "teak"}},
        {140, "goblin_shaman", false, {"rope", "iron", "teak"}},
        {150, "goblin_sniper", false, {"rope", "iron", "teak"}},
        {160, "goblin_warrior", false, {"rope", "iron", "teak", "linen", "steel", "hickory", "water"}},
        {170, "goblin_elder", false, {"water", "water", "rope", "iron", "teak"}},
        {360, "goblin_shield", true, {"fire", "water", "earth"}},
        {190, "airsword", false, {"austras", "barnacle"}},
        {200, "airbow", false, {"hickory", "hickory", "hickory", "hickory", "hickory", "steel"}},
        {210, "sandspear", false, {"hickory", "hickory", "hickory", "steel", "steel", "steel"}},
        {220, "sandpriest", false, {"linen", "linen", "linen", "hickory", "hickory"}},
        {230, "orc", false, {"linen", "steel", "hickory"}},
        {240, "orc_heavy", false, {"linen", "steel", "hickory"}},
        {250, "orc_beast", false, {"linen", "steel", "hickory"}},
        {260, "azir", false, {"linen", "steel", "hickory", "linen", "steel", "hickory", "earth"}},
        {270, "nasus", false, {"earth", "earth", "linen", "steel", "hickory"}},
        {600, "renekton", true, {"earth"}},
        {300, "pirate", false, {"barnacle", "raskovnik"}},
        {310, "mermaid", false, {"oak", "oak", "oak", "oak", "oak", "adamantin", "yggdrasil"}},
        {320, "medusa", false, {"oak", "oak", "oak", "adamantin", "adamantin", "adamantin", "yggdrasil"}},
        {330, "trol", false, {"flax", "flax", "flax", "oak", "oak"}},
        {340, "zombe", false, {"flax", "adamantin", "oak"}},
        {350, "witch", false, {"flax", "adamantin", "oak"}},
        {380, "ent", false, {"flax", "adamantin", "oak"}},
        {400, "garpy", false, {"flax", "adamantin", "oak", "flax", "adamantin", "oak", "air"}},
        {750, "witch_red", false, {"air", "air", "flax", "adamantin", "oak"}},
        {900, "dragon", true, {"air", "earth", "air", "earth", "yggdrasil"}},
    };
    return r;
}

} // namespace

const std::vector<json>& questCatalogue()
{
    // Built once and kept for the whole run, so references into the list stay valid.
    static const std::vector<json> quests = [] {
        std::vector<json> out;
        int n = 0;
        for (const QuestRow& r : rows()) {
            ++n;
            json q = {{"tag", "Quest " + std::to_string(n)},
                      {"lvl", n - 1},
                      {"time", r.time},
                      {"pface", r.pface},
                      {"mats", json::array()}};
            // Repeated materials are kept as repeated entries, so quest 2 lists "pine" four times
            // among its seven.
            for (const char* m : r.mats) q["mats"].push_back(m);
            // Ordinary quests have no `boss` key at all, so a reader has to accept its absence.
            if (r.boss) q["boss"] = true;
            out.push_back(std::move(q));
        }
        return out;
    }();
    return quests;
}

void linkQuestSaves(json& login)
{
    if (!login.is_object()) login = json::object();
    json& q = login["quests"];
    if (q.is_array()) {
        json obj = json::object();
        // List places count from 0 and keys from 1: [a, null, b] becomes "1" and "3", and the loop
        // below then gives "2" its starting record.
        for (size_t i = 0; i < q.size(); ++i)
            if (!q[i].is_null()) obj[std::to_string(i + 1)] = std::move(q[i]);
        q = std::move(obj);
    } else if (!q.is_object()) {
        q = json::object();
    }
    for (int i = 1; i <= questCount; ++i) {
        // Indexing creates a null under a missing key, so one test covers both a missing record
        // and one that is no object.
        json& rec = q[std::to_string(i)];
        if (!rec.is_object()) rec = json{{"p", 0}};
    }
}

// The pointer leads into `login` itself, which lets callers compare it with a record's address; it
// must not be kept across changes to `quests`.
json* questSaveRecord(json& login, int i)
{
    json* q = field(login, "quests");
    if (!q || i < 1) return nullptr;
    if (q->is_array()) {
        if (static_cast<size_t>(i) > q->size()) return nullptr;
        // In list form quest 1 sits at place 0; the checks above keep the index inside the list.
        json& r = (*q)[static_cast<size_t>(i - 1)];
        return r.is_object() ? &r : nullptr;
    }
    json* r = field(*q, std::to_string(i));
    return r && r->is_object() ? r : nullptr;
}

std::optional<size_t> questIndexByTag(const std::vector<json>& quests, const std::string& tag)
{
    // An empty tag finds nothing, even if an entry had no tag to compare.
    if (tag.empty()) return std::nullopt;
    for (size_t i = 0; i < quests.size(); ++i)
        if (text(quests[i], "tag") == tag) return i;
    return std::nullopt;
}

// The level doubles as the index, because each entry's `lvl` is its place in the catalogue: 9 is
// the tenth quest, a boss, while 9.5, -1 and 40 give false.
bool isBossLevel(const std::vector<json>& quests, double lvl)
{
    // NaN and infinity have to go before the cast below, which has no defined result for them.
    if (!std::isfinite(lvl) || lvl < 0 || lvl != std::floor(lvl)) return false;
    size_t i = static_cast<size_t>(lvl);
    return i < quests.size() && isTrue(quests[i], "boss");
}

} // namespace kv::battle
