#pragma once
// The battle logs: lines kept in memory per battle save record, never saved. A record's log key
// comes from where the record lives in the save record, so quest 3 and the expedition whose id is
// 3 keep two logs, and a log reaches its record through the save record of the moment (a record
// that was replaced gets its log back by its key, never through an old pointer).
#include "battles/rules/RulesJson.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kv::battle {

enum class LogKind { Quest, Outland, Other };

struct LogKey {
    LogKind kind = LogKind::Other;
    std::string key; // compared as text: 1 and "1" are one key
    bool operator<(const LogKey& o) const { return std::tie(kind, key) < std::tie(o.kind, o.key); }
    bool operator==(const LogKey& o) const { return kind == o.kind && key == o.key; }
};

class BattleLogs {
public:
    using Print = std::function<void(const std::string&)>;
    explicit BattleLogs(Print print = {}) : print_(std::move(print)) {}

    // The record's key: a stored `sid` stays; quest i gets i, an expedition its `id`, any other
    // record "temp" + a counter that starts at 124 with every program start. Stores `sid`.
    LogKey getQuestSid(json& login, json& record);

    // Appends a line (a record of nothing files it under a new temporary key nobody reads).
    void logs_add(json& login, json* record, const std::string& text);
    // Appends the line only when the log does not carry the marker yet (the text itself when no
    // marker is given), then sets the marker.
    void logs_add_once(json& login, json& record, const std::string& text, const std::string& marker = "");
    // The lines in the order written; nullptr when nothing was written under the key in this run.
    const std::vector<std::string>* logs_get(json& login, json& record);
    // Empties the log, lines and markers; prints "clear!" with the reason.
    void logs_clear(json& login, json& record, const std::string& reason);

    const std::vector<std::string>* get(const LogKey& key) const;

private:
    struct Log {
        std::vector<std::string> lines;
        std::set<std::string> markers;
    };
    std::string nextTemp() { return "temp" + std::to_string(tempCounter_++); }
    Print print_;
    std::map<LogKey, Log> logs_;
    int tempCounter_ = 124;
};

} // namespace kv::battle
