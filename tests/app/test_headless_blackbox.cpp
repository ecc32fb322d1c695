// Runs the game binary headless with scripts, as a player's test run would, and checks what it
// writes: the screenshot, the visible texts and the exit codes of bad scripts.
#include "support/GameFixture.h"
#include "support/RunBinary.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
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
}

TEST(HeadlessBinary, WindowModeWithoutDisplaySaysSoAndNamesHeadless)
{
    // The binary is started with DISPLAY unset by this test's own environment rules.
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "a display is present";
    auto r = runGameBinary({});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}
