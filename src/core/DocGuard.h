#pragma once
// What the game knows of one of its documents (the save, the settings, the preference files)
// that it must not lose: a text that could not be read as a record is kept aside under a name
// with the time in it before anything may overwrite it, and a file that is there but cannot be
// read at all (no permission, a pipe, a folder) is never written for the rest of the run.
#include "platform/io/Files.h"
#include "platform/io/Json.h"

#include <functional>
#include <optional>
#include <string>

namespace kv {

class Game;

using PrintFn = std::function<void(const std::string&)>;

struct DocGuard {
    std::string name;                   // the document it came from
    std::optional<std::string> pending; // text still to keep aside
    std::string keptAs;                 // where it went, once kept
    bool refused = false;               // there but unreadable: not written this run
    std::string refusedReason;

    // Tries to keep the pending text aside; true when nothing is left pending.
    bool keep(const Files& files, double wallSeconds);
    // Marks the text as one to keep aside and tries at once.
    void keepAside(const std::string& text, const Files& files, double wallSeconds);
    // Whether a write of the document may go ahead now (never once refused; not while a copy
    // aside is still pending). Says why not on the console, except for a refused file, which
    // was reported when it was read.
    bool mayWrite(const Files& files, double wallSeconds, const PrintFn& print);
};

// Reads a document's text through its guard. Missing or empty: nothing. There but unreadable:
// nothing, the guard refuses later writes, and one console line says so.
std::optional<std::string> readGuardedText(const Files& files, const std::string& name, DocGuard& guard,
                                           const PrintFn& print);

// Reads a JSON object document. Missing: nullopt and `found` false. Present but not an object
// (or nested deeper than the JSON reader takes): nullopt, `found` true, and the text kept aside
// through the guard before anything can write. Unreadable: nullopt, `found` false, refused.
// `text`, when given, receives the text read.
std::optional<json> readObjectDoc(Game& game, const std::string& name, DocGuard& guard, bool& found,
                                  std::string* text = nullptr);

// The console line and the toast of a document the player should hear about (refused or kept
// aside), shown once the game runs; nothing for a document read cleanly.
void noticeDocProblem(Game& game, const DocGuard& guard, const std::string& refusedKey,
                      const std::string& keptKey);

// "save3.json.broken-20240101-120000" (UTC), with "-2", "-3"... when that name is taken.
std::string asideName(const Files& files, const std::string& name, double wallSeconds);

} // namespace kv
