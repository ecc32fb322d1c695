/*
 * Keeps battle log lines in memory under a key tied to each save record. A call that is handed a
 * record goes through getQuestSid, which settles the key and stores it in the record as `sid`, so
 * even reading or clearing a log can write to the save. The key then finds the lines in the map.
 */
#include "battles/rules/BattleLog.h"

#include "battles/rules/QuestCatalogue.h"

namespace kv::battle {

LogKey BattleLogs::getQuestSid(json& login, json& record)
{
    LogKey k;
    int questIndex = 0;
    // A stored quest key leads straight to its record; others are searched.
    if (const json* sid = field(record, "sid"))
        if (auto n = asNumber(*sid); n && *n >= 1 && *n <= questCount && *n == std::floor(*n) &&
                                     questSaveRecord(login, static_cast<int>(*n)) == &record)
            questIndex = static_cast<int>(*n);
    // Records are told apart by address, so `record` must be a reference into `login` itself; a
    // copy would match no quest and end up as Other.
    for (int i = 1; i <= questCount && !questIndex; ++i)
        if (questSaveRecord(login, i) == &record) questIndex = i;
    const json* outlandId = nullptr;
    if (!questIndex)
        if (json* outlands = field(login, "outlands"); outlands && outlands->is_array())
            for (json& rec : *outlands)
                if (&rec == &record) {
                    outlandId = field(rec, "id");
                    k.kind = LogKind::Outland;
                }
    if (questIndex) k.kind = LogKind::Quest;

    if (const json* sid = field(record, "sid"); sid && !keyText(*sid).empty()) {
        k.key = keyText(*sid);
        return k;
    }
    if (questIndex) {
        record["sid"] = questIndex;
    } else if (k.kind == LogKind::Outland && outlandId && !keyText(*outlandId).empty()) {
        record["sid"] = *outlandId;
    } else {
        k.kind = k.kind == LogKind::Outland ? LogKind::Outland : LogKind::Other;
        record["sid"] = nextTemp();
    }
    k.key = keyText(record["sid"]);
    return k;
}

void BattleLogs::logs_add(json& login, json* record, const std::string& text)
{
    LogKey k = record ? getQuestSid(login, *record) : LogKey{LogKind::Other, nextTemp()};
    logs_[k].lines.push_back(text);
}

void BattleLogs::logs_add_once(json& login, json& record, const std::string& text, const std::string& marker)
{
    Log& log = logs_[getQuestSid(login, record)];
    const std::string& m = marker.empty() ? text : marker;
    // insert reports false for a marker already present, so a line whose text varies can be held
    // to one entry by a fixed marker.
    if (!log.markers.insert(m).second) return;
    log.lines.push_back(text);
}

const std::vector<std::string>* BattleLogs::logs_get(json& login, json& record)
{
    return get(getQuestSid(login, record));
}

const std::vector<std::string>* BattleLogs::get(const LogKey& key) const
{
    auto it = logs_.find(key);
    return it == logs_.end() ? nullptr : &it->second.lines;
}

void BattleLogs::logs_clear(json& login, json& record, const std::string& reason)
{
    if (print_) print_("clear! " + reason);
    // The emptied entry stays in the map, so get then returns an empty list and not nullptr.
    logs_[getQuestSid(login, record)] = Log{};
}

} // namespace kv::battle
