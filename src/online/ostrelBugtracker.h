#pragma once
// Error reports: the first unhandled error of a run and every `reportBug` of `kavor` become a
// record under "bugs/<game id>/<version id>/" of the error-report database, stamped with the
// database's time. Nothing is shown to the player and the game goes on.
#include "platform/io/Json.h"

#include <map>
#include <memory>
#include <string>

namespace kv {

class Game;
class Firebase;

class OstrelBugtracker {
public:
    explicit OstrelBugtracker(Game& game);
    ~OstrelBugtracker();

    // Makes the client, works out the report node, attaches `reportBug` to `kavor` and the
    // listener for unhandled errors to the Game.
    void load();

    // The listener: posts the first error of the run (with its stack), writes every one to the
    // console, and always lets the game go on.
    void onUnhandledError(const std::string& message, const std::string& stack);
    // Posts a report without a stack; not limited by the first-error flag.
    void reportBug(const std::string& text);

    // "bugs/" + game id + "/" + version id + "/"; empty when no report can be filed.
    const std::string& node() const { return node_; }
    bool reportFlag() const { return reportFlag_; }

    // get_name_id of the version with every "." as "_" ("0.895" gives "0_895").
    static std::string versionId(const std::string& version);
    // What goes into a report: control characters out, at most maxChars characters, and the
    // values of credentials ("pin=", "password=", "token=", "key=", "auth=", user parts of
    // addresses) replaced by "***".
    static std::string reportText(const std::string& text, size_t maxChars);
    // A trace of the calls that led here, headed by the place that caught the error.
    static std::string currentStack(const std::string& where);

    static constexpr size_t maxTextChars = 2000;
    static constexpr size_t maxStackChars = 8000;
    // Identical texts are posted at most this many times a run.
    static constexpr int maxRepeats = 3;

private:
    void post(json record);

    Game& game_;
    std::shared_ptr<Firebase> db_;
    std::string node_;
    bool reportFlag_ = true;
    std::map<std::string, int> posted_;
};

} // namespace kv
