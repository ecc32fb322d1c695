// Runs the game binary headless with scripts, as a player's test run would, and checks what it
// writes: the screenshot, the visible texts and the exit codes of bad scripts.
#include "support/GameFixture.h"
#include "support/RunBinary.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

using kvtest::runGameBinary;
using kvtest::TempDir;

namespace {

void writeFile(const std::filesystem::path& p, const std::string& text)
{
    std::ofstream(p) << text;
}

std::vector<std::string> args(const TempDir& d, std::vector<std::string> more)
{
    std::vector<std::string> a{"--headless", "--documents", (d.path() / "docs").string(), "--time", "1700000000",
                               "--seed", "3", "--size", "640x360"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

} // namespace

TEST(HeadlessBinary, ScriptWritesScreenshotAndTexts)
{
    TempDir d;
    auto shot = d.path() / "shot.png";
    auto texts = d.path() / "texts.jsonl";
    writeFile(d.path() / "run.txt", "frames 10\nwait 500\nscreenshot " + shot.string() + "\ntexts " + texts.string() +
                                        "\nresize 360 640\nframes 2\nscreenshot " + (d.path() / "tall.png").string() +
                                        "\nquit\nframes 100000000\n");
    auto r = runGameBinary(args(d, {"--script", (d.path() / "run.txt").string()}));
    ASSERT_EQ(r.exitCode, 0) << r.err;

    SDL_Surface* s = IMG_Load(shot.c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 640);
    EXPECT_EQ(s->h, 360);
    SDL_FreeSurface(s);
    SDL_Surface* tall = IMG_Load((d.path() / "tall.png").c_str());
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->w, 360);
    EXPECT_EQ(tall->h, 640);
    SDL_FreeSurface(tall);

    // Every line of the texts file is one visible text with its place on screen.
    std::ifstream in(texts);
    ASSERT_TRUE(in);
    std::string line;
    while (std::getline(in, line)) {
        auto j = kv::js::parse(line);
        ASSERT_TRUE(j && j->is_object()) << line;
        EXPECT_TRUE((*j)["text"].is_string());
        EXPECT_TRUE((*j)["x"].is_number() && (*j)["y"].is_number());
    }
}

TEST(HeadlessBinary, BadScriptsStopWithCodeTwoAndNameTheLine)
{
    struct Case { std::string script; std::string message; };
    const Case cases[] = {
        {"frames 2\nfly away\n", "line 2"},
        {"frames 1\n\ntap no_such_control\n", "line 3"},
        {"type hello\n", "line 1"},
    };
    for (const auto& c : cases) {
        TempDir d;
        writeFile(d.path() / "run.txt", c.script);
        auto r = runGameBinary(args(d, {"--script", (d.path() / "run.txt").string()}));
        EXPECT_EQ(r.exitCode, 2) << c.script << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    TempDir d;
    auto r = runGameBinary(args(d, {"--script", (d.path() / "missing.txt").string()}));
    EXPECT_EQ(r.exitCode, 2);
    r = runGameBinary({"--frames", "x"});
    EXPECT_EQ(r.exitCode, 2);
    r = runGameBinary(args(d, {"--resources", (d.path() / "no-such-folder").string(), "--frames", "1"}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--resources"), std::string::npos) << r.err;
}

namespace {

// Sets or unsets environment variables for the binaries this test starts, and puts them back.
class ScopedEnv {
public:
    void set(const char* name, const char* value)
    {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace

TEST(HeadlessBinary, WindowModeWithoutDisplaySaysSoAndNamesHeadless)
{
    // No display named at all; then one named that does not answer, where SDL would quietly
    // fall back to a window-less driver and the game would run unseen for ever.
    struct Case { const char* display; const char* said; };
    const Case cases[] = {{nullptr, "no display found"}, {":4093", "no display could be reached"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "unset");
        ScopedEnv env;
        env.set("DISPLAY", c.display);
        env.set("WAYLAND_DISPLAY", nullptr);
        env.set("SDL_VIDEODRIVER", nullptr);
        TempDir d;
        auto r = runGameBinary({"--documents", (d.path() / "docs").string()}, 30);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(d.path() / "docs")) << "a run that shows nothing wrote files";
    }
}
