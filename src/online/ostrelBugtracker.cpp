#include "online/ostrelBugtracker.h"

#include "core/Game.h"
#include "online/Firebase.h"
#include "online/Untrusted.h"
#include "toolkit/ostrelLang.h"

#include <cxxabi.h>
#include <execinfo.h>

namespace kv {

OstrelBugtracker::OstrelBugtracker(Game& game) : game_(game) {}

OstrelBugtracker::~OstrelBugtracker() = default;

std::string OstrelBugtracker::versionId(const std::string& version)
{
    std::string id = get_name_id(version);
    for (char& c : id)
        if (c == '.') c = '_';
    return id;
}

std::string OstrelBugtracker::reportText(const std::string& text, size_t maxChars)
{
    std::string t = untrusted::cleanText(text, maxChars, true);
    // Credentials never leave the machine in a report: blank the value after each known name.
    static const char* names[] = {"pin=", "password=", "passwd=", "token=", "key=", "auth=", "secret="};
    std::string lowerText = t;
    for (char& c : lowerText)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::string out;
    size_t i = 0;
    while (i < t.size()) {
        size_t hit = std::string::npos, len = 0;
        for (const char* n : names) {
            size_t at = lowerText.find(n, i);
            if (at != std::string::npos && at < hit) {
                hit = at;
                len = std::char_traits<char>::length(n);
            }
        }
        if (hit == std::string::npos) {
            out.append(t, i, std::string::npos);
            break;
        }
        out.append(t, i, hit + len - i);
        size_t end = t.find_first_of("& \n\t\"',;", hit + len);
        if (end == std::string::npos) end = t.size();
        if (end > hit + len) out += "***";
        i = end;
    }
    // "scheme://user:password@host" keeps only the host.
    for (size_t at = out.find("://"); at != std::string::npos; at = out.find("://", at + 3)) {
        size_t hostEnd = out.find_first_of("/ \n", at + 3);
        size_t sign = out.find('@', at + 3);
        if (sign != std::string::npos && (hostEnd == std::string::npos || sign < hostEnd))
            out.replace(at + 3, sign - (at + 3), "***");
    }
    return out;
}

std::string OstrelBugtracker::currentStack(const std::string& where)
{
    std::string out = "caught at " + where;
    if (auto* type = abi::__cxa_current_exception_type()) {
        int status = 0;
        char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
        out += std::string(" (") + (status == 0 && name ? name : type->name()) + ")";
        std::free(name);
    }
    void* frames[32];
    int n = ::backtrace(frames, 32);
    char** symbols = ::backtrace_symbols(frames, n);
    // The first frame is this function itself.
    for (int i = 1; symbols && i < n; ++i) {
        out += "\n";
        out += symbols[i];
    }
    std::free(symbols);
    return out;
}

void OstrelBugtracker::load()
{
    game_.kavor.reportBug = [this](const std::string& text) { reportBug(text); };
    game_.errorListener = [this](const std::string& message, const std::string& stack) {
        onUnhandledError(message, stack);
    };
    const std::string& root = game_.addresses().errorReportsDatabase;
    if (root.empty()) return;  // no database to file reports in: errors reach the console only
    const std::string& name = game_.addresses().gameName;
    if (name.empty()) {
        game_.show_msg("game name is not set!");
        return;
    }
    std::string node = "bugs/" + get_name_id(name) + "/" + versionId(game_.build.optionsVersion) + "/";
    if (!Firebase::validReference(node)) {
        game_.print("error reports: the game name or version cannot form a database node");
        return;
    }
    node_ = node;
    db_ = firebase(game_, root);
}

void OstrelBugtracker::onUnhandledError(const std::string& message, const std::string& stack)
{
    game_.print("unhandled error: " + message);
    if (!reportFlag_) return;
    // Cleared before the post goes out: errors while it is in flight are not posted.
    reportFlag_ = false;
    post({{"text", message}, {"stack", stack}});
}

void OstrelBugtracker::reportBug(const std::string& text)
{
    post({{"text", text}});
}

void OstrelBugtracker::post(json record)
{
    std::string text = reportText(js::text(record, "text"), maxTextChars);
    record["text"] = text;
    if (js::has(record, "stack")) record["stack"] = reportText(js::text(record, "stack"), maxStackChars);
    record["version"] = game_.build.optionsVersion;
    record["build"] = game_.build.optionsBuild;
    if (!db_) return;
    if (++posted_[text] > maxRepeats) return;  // the same fault again and again: enough said

    std::weak_ptr<Firebase> weak = db_;
    std::string node = node_;
    Game* game = &game_;
    db_->post(node, js::dump(record), "", [weak, node, game](FirebaseAnswer& a) {
        if (a.failed) {
            game->print("Network error!");
            return;
        }
        auto id = a.pushId();
        auto db = weak.lock();
        if (!id || !db) return;
        db->put(node + *id + "/timestamp", Firebase::serverTimestamp().dump());
    });
}

} // namespace kv
