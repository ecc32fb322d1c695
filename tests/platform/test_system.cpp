/*
 * Checks how kv::System handles web addresses, the locale language, safe-area insets and full
 * screen. The address tests give System a shell script as its opener; the script records its
 * arguments in a temporary folder, and the test reads them back from there. The locale tests
 * change environment variables through a guard that restores them. The environment belongs to the
 * whole process, so no other thread may use it meanwhile.
 */
#include "platform/system/System.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using kv::System;

namespace {

// Sets or unsets an environment variable for one scope, then puts back the state it found.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // Copied into a string because setenv may invalidate the pointer from getenv. old_ stays
        // empty when the variable was not set, which tells the destructor to unset it.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An opener that writes how many arguments it got and each one, so the test sees exactly what
// a browser launcher would.
class OpenerTest : public ::testing::Test {
protected:
    OpenerTest()
    {
        std::string tmpl = (fs::temp_directory_path() / "kv-open-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        opener = dir / "opener.sh";
        // The script writes args.part and then renames it, so args never appears half written. The
        // temporary stream closes at the end of this statement, before anything runs the script.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << (dir / "args.part").string()
                              << "'\nmv '" << (dir / "args.part").string() << "' '" << (dir / "args").string() << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
    }
    ~OpenerTest() override { fs::remove_all(dir); }

    // Polls because the opener is a separate process; after 500 waits of 10 ms, about 5 seconds,
    // it gives up and returns nothing.
    std::optional<std::string> waitForArgs()
    {
        for (int i = 0; i < 500; ++i) {
            if (fs::exists(dir / "args")) return slurp(dir / "args");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    fs::path dir, opener;
};

} // namespace

TEST(SystemUrls, OnlyWebAndMailAddressesWithoutControlCharacters)
{
    // In the row with length 21, the text up to the last slash is 20 characters, so the string
    // ends with the NUL itself. Without the length it would stop before the NUL and lose the
    // character under test.
    struct Case {
        std::string url;
        bool ok;
    } cases[] = {
        {"https://example.org/forum", true},
        {"http://example.org/?a=1&b=$(id)`x`;y|z", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:dev@example.org?subject=Hi%20there", true},
        {"https://", false},
        {"mailto:", false},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://x", false},
        {"--help", false},
        {"example.org", false},
        {"https://example.org/\nnext", false},
        {"https://example.org/\x7f", false},
        {std::string("https://example.org/\0x", 21), false},
        {"https://example.org/" + std::string(9000, 'a'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(System::urlAllowed(c.url), c.ok) << c.url;
}

TEST_F(OpenerTest, AddressGoesAsOneArgumentWithoutAShell)
{
    System sys(opener.string());
    // A shell would split this at the spaces and run both touch commands. The script prints its
    // argument count first, so the expected text starts with 1.
    std::string url = "https://example.org/a b?x=1&y=$(touch " + (dir / "pwned").string() + ");touch " +
                      (dir / "pwned2").string();
    ASSERT_TRUE(sys.openUrl(url));
    auto args = waitForArgs();
    ASSERT_TRUE(args);
    EXPECT_EQ(*args, "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_FALSE(fs::exists(dir / "pwned2"));
}

TEST_F(OpenerTest, RefusedAddressOrMissingOpenerReportsFalse)
{
    System sys(opener.string());
    EXPECT_FALSE(sys.openUrl("file:///etc/passwd"));
    EXPECT_FALSE(sys.openUrl("https://x/\n--new-window"));
    // The missing file proves something only after a wrongly started script has had time to write
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(dir / "args"));

    System missing("kv-no-such-opener-program");
    EXPECT_FALSE(missing.openUrl("https://example.org"));
    System none("");
    EXPECT_FALSE(none.openUrl("https://example.org"));
}

TEST(SystemLocale, LanguageCodeOfALocaleValue)
{
    // The part before the underscore counts, in lower case: EN_us gives en. C, POSIX, empty, null
    // and malformed values such as d3_x fall back to en.
    struct Case {
        const char* locale;
        const char* code;
    } cases[] = {
        {"de_DE.UTF-8", "de"}, {"fr_FR", "fr"},  {"pt_BR.UTF-8", "pt"}, {"ru", "ru"},       {"EN_us", "en"},
        {"ja_JP.eucJP", "ja"}, {"zh_CN.UTF-8", "zh"}, {"sr_RS@latin", "sr"}, {"C", "en"}, {"POSIX", "en"},
        {"C.UTF-8", "en"},     {"", "en"},       {nullptr, "en"},       {"../../etc", "en"}, {"d3_x", "en"},
    };
    for (const auto& c : cases) EXPECT_EQ(System::languageOfLocale(c.locale), c.code) << (c.locale ? c.locale : "null");
}

TEST(SystemLocale, EnvironmentOrderAndOverride)
{
    struct Case {
        const char *all, *messages, *lang;
        const char* code;
    } cases[] = {
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, "ru_RU.UTF-8", "de_DE.UTF-8", "ru"},
        {"fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE.UTF-8", "fr"},
        {"", "", "it_IT", "it"},
        {"C", nullptr, "de_DE", "en"},
    };
    for (const auto& c : cases) {
        // LC_ALL wins over LC_MESSAGES, which wins over LANG. An empty value counts as unset, but
        // C in LC_ALL is a real choice and gives en even when LANG is de_DE. The guards end with
        // each pass, so rows do not affect each other.
        ScopedEnv a("LC_ALL", c.all), m("LC_MESSAGES", c.messages), l("LANG", c.lang);
        System sys;
        EXPECT_EQ(sys.localeLanguage(), c.code);
        sys.setLocaleLanguage("ko");
        EXPECT_EQ(sys.localeLanguage(), "ko");
        sys.setLocaleLanguage(std::nullopt);
        EXPECT_EQ(sys.localeLanguage(), c.code);
    }
}

TEST(SystemWindow, SafeAreaAndFullScreenSwitch)
{
    System sys;
    EXPECT_EQ(sys.safeAreaInsets().top, 0);
    EXPECT_EQ(sys.safeAreaInsets().bottom, 0);
    sys.setSafeAreaInsets({30, 0, 12, 0});
    EXPECT_EQ(sys.safeAreaInsets().top, 30);
    EXPECT_EQ(sys.safeAreaInsets().bottom, 12);

    EXPECT_FALSE(sys.setFullScreen(true));  // no window owner yet
    EXPECT_FALSE(sys.isFullScreen());
    std::vector<bool> asked;
    bool works = true;
    // The request refused above is not replayed once a switch is installed: asked ends with just
    // the two later calls.
    sys.setFullScreenSwitch([&](bool on) {
        asked.push_back(on);
        return works;
    });
    EXPECT_TRUE(sys.setFullScreen(true));
    EXPECT_TRUE(sys.isFullScreen());
    // A switch that reports failure leaves the state as it was, so isFullScreen stays true.
    works = false;
    EXPECT_FALSE(sys.setFullScreen(false));
    EXPECT_TRUE(sys.isFullScreen());
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
}
