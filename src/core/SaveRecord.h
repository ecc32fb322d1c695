#pragma once
// The save record `login`: made or loaded at start with its defaults and migrations, and written
// to "save3.json" by the frame tick when a save was requested (at most once per frame).
#include "platform/io/Files.h"
#include "platform/io/Json.h"

#include <optional>
#include <string>

namespace kv {

class Game;

// A document whose text could not be read as a record is kept under a name with the time in it,
// before anything may overwrite it. Until that copy is made, `pending` holds the text.
struct BrokenFile {
    std::string name;                   // the document it came from
    std::optional<std::string> pending; // text still to keep aside
    std::string keptAs;                 // where it went, once kept
    // Tries to keep the text aside; true when nothing is left pending.
    bool keep(const Files& files, double wallSeconds);
};

class Game;

// Reads a JSON object document. Missing: nullopt and `found` false. Present but not an object:
// nullopt, `found` true, and the text kept aside through `broken` before anything can write.
std::optional<json> readObjectDoc(Game& game, const std::string& name, BrokenFile& broken, bool& found);

// "save3.json.broken-20240101-120000" (UTC), with "-2", "-3"... when that name is taken.
std::string asideName(const Files& files, const std::string& name, double wallSeconds);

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
    const BrokenFile& broken() const { return broken_; }

    // The quest save record at list position 1 to 40 (or an outland boss by name) in `quests`.
    static json* questSave(json& login, int position);
    static json* questSave(json& login, const std::string& name);

private:
    void applyStartRules();

    Game& game_;
    bool found_ = false;
    bool requested_ = false;
    std::optional<double> lastFailTimer_;
    int writes_ = 0;
    BrokenFile broken_;
};

} // namespace kv
