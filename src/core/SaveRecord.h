#pragma once
// The save record `login`: made or loaded at start with its defaults and migrations, and written
// to "save3.json" by the frame tick when a save was requested (at most once per frame).
#include "core/DocGuard.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"

#include <optional>
#include <string>

namespace kv {

class Game;

class SaveRecord {
public:
    static constexpr const char* fileName = "save3.json";

    explicit SaveRecord(Game& game) : game_(game) {}

    // A brand-new record, before the start rules.
    static json newRecord();
    // Makes or loads `login` and applies the start rules. True when a save file was found (the
    // start is not the first, even when its text did not decode).
    bool load();
    bool found() const { return found_; }

    // Requests a save; the tick writes it.
    void saveGame() { requested_ = true; }
    bool requested() const { return requested_; }
    // Writes the record when a save was requested. A failed write stays requested and is tried
    // again at most once a second.
    void _saveGame();

    // Successful writes so far (tests and benchmarks count them).
    int writes() const { return writes_; }
    const DocGuard& broken() const { return broken_; }

    // The quest save record at list position 1 to 40 (or an outland boss by name) in `quests`.
    static json* questSave(json& login, int position);
    static json* questSave(json& login, const std::string& name);

private:
    // The start rules; true when one of them dropped a field of the wrong kind.
    bool applyStartRules();

    Game& game_;
    bool found_ = false;
    bool requested_ = false;
    std::optional<double> lastFailTimer_;
    int writes_ = 0;
    DocGuard broken_;
};

} // namespace kv
