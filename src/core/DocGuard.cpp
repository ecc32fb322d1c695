/*
 * Reads documents through a DocGuard, which remembers whether the file on disk may be overwritten.
 * A read resets the guard, then either marks it refused or hands undecodable text to keepAside,
 * which tries the copy at once. Code that writes the document asks mayWrite first, and that
 * retries a copy still pending. noticeDocProblem must come after the read and before startGame
 * walks loadingArr, or its toast is not shown.
 */
#include "core/DocGuard.h"

#include "core/Game.h"
#include "core/mainExtra.h"

#include <cmath>
#include <ctime>

namespace kv {

std::string asideName(const Files& files, const std::string& name, double wallSeconds)
{
    // Casting NaN or infinity to an integer is undefined, so such a clock gives time 0 and the
    // stamp 19700101-000000.
    std::time_t t = static_cast<std::time_t>(std::isfinite(wallSeconds) ? wallSeconds : 0);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = name + ".broken-" + stamp;
    std::string out = base;
    for (int i = 2; files.docExists(out); ++i) out = base + "-" + std::to_string(i);
    return out;
}

bool DocGuard::keep(const Files& files, double wallSeconds)
{
    if (!pending) return true;
    std::string to = asideName(files, name, wallSeconds);
    // Owner-only: the settings file may carry the cloud-save PIN.
    if (!files.writeDoc(to, *pending, 0600)) return false;
    // Reached only after a successful write. On failure the text stays pending, and the next
    // mayWrite tries again under a name with the new time.
    keptAs = to;
    pending.reset();
    return true;
}

void DocGuard::keepAside(const std::string& text, const Files& files, double wallSeconds)
{
    // One copy per read: a second text is ignored until readGuardedText resets the guard.
    if (!keptAs.empty() || pending) return;
    pending = text;
    keep(files, wallSeconds);
}

bool DocGuard::mayWrite(const Files& files, double wallSeconds, const PrintFn& print)
{
    if (refused) return false;
    if (keep(files, wallSeconds)) return true;
    if (print) print("cannot keep the unreadable " + name + " aside; not saving yet");
    return false;
}

std::optional<std::string> readGuardedText(const Files& files, const std::string& name, DocGuard& guard,
                                           const PrintFn& print)
{
    guard = DocGuard{};
    guard.name = name;
    Files::ReadResult r = files.readDocChecked(name);
    if (r.status == Files::ReadStatus::Refused) {
        guard.refused = true;
        guard.refusedReason = r.reason;
        if (print)
            print(name + " cannot be read (" + r.reason + "); playing on without it, and it will not be written");
        return std::nullopt;
    }
    // An empty file holds nothing to keep, so the guard stays open and a later write may replace
    // it.
    if (r.status == Files::ReadStatus::Missing || r.text.empty()) return std::nullopt;
    return std::move(r.text);
}

std::optional<json> readObjectDoc(Game& game, const std::string& name, DocGuard& guard, bool& found,
                                  std::string* textOut)
{
    found = false;
    auto print = [&](const std::string& s) { game.print(s); };
    auto text = readGuardedText(game.files(), name, guard, print);
    if (!text) return std::nullopt;
    found = true;
    auto parsed = js::parse(*text);
    if (parsed && parsed->is_object()) {
        if (textOut) *textOut = std::move(*text);
        return parsed;
    }
    game.print(name + " does not decode; keeping it aside");
    guard.keepAside(*text, game.files(), game.getSeconds());
    return std::nullopt;
}

void noticeDocProblem(Game& game, const DocGuard& guard, const std::string& refusedKey,
                      const std::string& keptKey)
{
    std::string key, file;
    // A copy still pending sets neither key, so it gives no toast here.
    if (guard.refused) key = refusedKey, file = guard.name;
    else if (!guard.keptAs.empty()) key = keptKey, file = guard.keptAs;
    if (key.empty()) return;
    // Shown when the game runs: the toast stack and the texts exist by then.
    game.kavor.loadingArr.push_back([&game, key, file] { game.show_msg(game.get_txt(key) + " " + file); });
}

} // namespace kv
