/*
 * Checks web and mail addresses and hands them to an external opener process, reads the interface
 * language from the environment, and relays full-screen requests to an installed switch. Started
 * openers are remembered by process id and collected without waiting, at the next openUrl call or
 * on destruction.
 */
#include "platform/system/System.h"
#include "platform/system/TextCase.h"

#include <algorithm>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace kv {

namespace {

constexpr size_t kMaxUrl = 8192;

} // namespace

System::System(std::string opener) : opener_(std::move(opener)) {}

System::~System()
{
    // Openers that are still running are left alone; init adopts them when the game exits.
    reapChildren();
}

bool System::urlAllowed(std::string_view url)
{
    if (url.empty() || url.size() > kMaxUrl) return false;
    // Unsigned, so bytes of 0x80 and above count as large values and pass instead of looking
    // negative.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    // An address must have something after its scheme: a bare "mailto:" is refused.
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://"), std::string_view("mailto:")})
        if (startsWithNoCase(url, scheme)) return url.size() > scheme.size();
    return false;
}

bool System::openUrl(const std::string& url)
{
    reapChildren();
    if (!urlAllowed(url) || opener_.empty()) return false;
    // Copies, because argv wants writable char pointers.
    std::string prog = opener_;
    std::string arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
    // The browser launcher gets no descriptors of ours beyond the standard three (open sockets
    // of requests in flight, the audio device).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    int rc = ::posix_spawnp(&pid, prog.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    children_.push_back(pid);
    return true;
}

void System::reapChildren()
{
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](pid_t pid) {
                                       int status = 0;
                                       // 0 means the child still runs and stays listed; its id, or
                                       // -1 for an error, drops the entry.
                                       return ::waitpid(pid, &status, WNOHANG) != 0;
                                   }),
                    children_.end());
}

std::string System::languageOfLocale(const char* locale)
{
    if (!locale || !*locale) return "en";
    std::string_view v(locale);
    // Without a separator end is npos and the whole value is the code. "pt_BR.UTF-8" gives "pt";
    // "POSIX" gives five letters and so "en".
    size_t end = v.find_first_of("_.@-");
    std::string code(v.substr(0, end));
    for (char& c : code) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c < 'a' || c > 'z') return "en";
    }
    if (code.size() < 2 || code.size() > 3) return "en";  // "C", "POSIX" and anything odd
    return code;
}

std::string System::localeLanguage() const
{
    if (localeOverride_) return *localeOverride_;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // The first non-empty variable decides even if it falls back: LC_ALL=C with LANG=de_DE
        // yields "en".
        if (v && *v) return languageOfLocale(v);
    }
    return "en";
}

bool System::setFullScreen(bool on)
{
    if (!fullScreenSwitch_) return false;
    // The remembered state changes only after the switch reports success.
    if (!fullScreenSwitch_(on)) return false;
    fullScreen_ = on;
    return true;
}

} // namespace kv
