#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace kv {

// Distances from the screen edges that the system keeps for itself (notch, bars), in pixels.
struct SafeAreaInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
};

// What the game asks of the operating system: opening web addresses, the locale's language,
// the safe-area insets and the window's full-screen switch.
class System {
public:
    // `opener` is the program that opens addresses, found on PATH.
    explicit System(std::string opener = "xdg-open");
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Opens an http, https or mailto address in the system's browser or mail program. The
    // address goes to the opener as one argument (no shell). False when the address is refused
    // (other scheme, control characters, too long) or the opener cannot be started. Never waits.
    bool openUrl(const std::string& url);
    static bool urlAllowed(std::string_view url);

    // Two-letter language code of the locale preference ("de_DE.UTF-8" -> "de"); "en" for the
    // C/POSIX locale or none. Taken from LC_ALL, LC_MESSAGES, LANG (first one set), unless
    // setLocaleLanguage() overrode it.
    std::string localeLanguage() const;
    void setLocaleLanguage(std::optional<std::string> code) { localeOverride_ = std::move(code); }
    // The rule itself, for one locale value (nullptr or empty: none).
    static std::string languageOfLocale(const char* locale);

    // 0 on the desktop; a phone target or a test sets them.
    const SafeAreaInsets& safeAreaInsets() const { return insets_; }
    void setSafeAreaInsets(const SafeAreaInsets& insets) { insets_ = insets; }

    // The window owner installs the switch; it gets the wanted mode and answers whether the
    // window is in it now.
    void setFullScreenSwitch(std::function<bool(bool)> fn) { fullScreenSwitch_ = std::move(fn); }
    // False when there is no switch or it failed; the state stays as it was then.
    bool setFullScreen(bool on);
    bool isFullScreen() const { return fullScreen_; }

private:
    void reapChildren();

    std::string opener_;
    std::vector<pid_t> children_;
    std::optional<std::string> localeOverride_;
    SafeAreaInsets insets_;
    std::function<bool(bool)> fullScreenSwitch_;
    bool fullScreen_ = false;
};

} // namespace kv
