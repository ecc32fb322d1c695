/*
 * Feeds whole script texts and argument lists to the two kv parsers and checks what comes back.
 * Both return a result with an optional error beside the parsed data, so each test looks at the
 * error before it reads commands or args. Script errors are matched by line number and wording,
 * while refused arguments need only set some error. Neither test runs a command or starts the
 * game.
 */
#include "app/Args.h"
#include "app/Script.h"

#include <gtest/gtest.h>

using kv::ScriptCommand;

TEST(Script, ParsesEveryCommandAndSkipsCommentsAndBlanks)
{
    // The text holds 18 lines. The comment and the blank line give no command, which leaves 16,
    // indexed 0 (frames) to 15 (quit).
    auto r = kv::parseScript(
        "# a run\n\nframes 3\nwait 250\nsuspend 7200\ntap bot_barrack\ntapAt 10 20\n"
        "drag 1 2 3 4\nkey escape\nwheel 5 6 -3\nrightclick 7 8\nhover 9 9\nresize 720 1280\n"
        "type Hello world\nsave\nscreenshot out.png\ntexts out.jsonl\nquit\n");
    // The bounds themselves are taken.
    ASSERT_FALSE(kv::parseScript("frames 100000000\nresize 64 16384\nwait 0.5\ntapAt -1.5 +2\n").error);
    ASSERT_FALSE(r.error) << *r.error;
    ASSERT_EQ(r.commands.size(), 16u);
    EXPECT_EQ(r.commands[0].kind, ScriptCommand::Kind::Frames);
    EXPECT_EQ(r.commands[0].nums[0], 3);
    EXPECT_EQ(r.commands[0].line, 3);
    EXPECT_EQ(r.commands[3].arg, "bot_barrack");
    EXPECT_EQ(r.commands[7].nums, (std::vector<double>{5, 6, -3}));
    EXPECT_EQ(r.commands[9].kind, ScriptCommand::Kind::Hover);
    // type takes the rest of its line as one argument, inner blank included.
    EXPECT_EQ(r.commands[11].arg, "Hello world");
    EXPECT_EQ(r.commands[15].kind, ScriptCommand::Kind::Quit);
}

TEST(Script, BadLinesNameTheirLine)
{
    // expect is only the start of the message, so the wording after it may change freely.
    struct Case { const char* text; const char* expect; };
    const Case cases[] = {
        {"frames 1\njump 3\n", "line 2: unknown command"},
        {"frames\n", "line 1: expected 1 number"},
        {"frames x\n", "line 1: not a number"},
        {"tapAt 1\n", "line 1: expected 2 number"},
        {"tap\n", "line 1: missing argument"},
        {"wait -5\n", "line 1: negative amount"},
        {"resize 0 10\n", "line 1: size must be positive"},
        {"frames 1 2\n", "line 1: expected 1 number"},
        // Counts and sizes are plain whole numbers within the same bounds as the command line.
        {"frames 2.5\n", "line 1: a count must be a whole number"},
        {"frames 0x10\n", "line 1: not a number"},
        {"frames 1e3\n", "line 1: not a number"},
        {"frames 100000001\n", "line 1: more than 100000000 frames"},
        {"frames 99999999999999999999\n", "line 1: not a number"},
        {"frames -\n", "line 1: not a number"},
        {"wait inf\n", "line 1: not a number"},
        {"wait 1e300\n", "line 1: not a number"},
        {"wait 1000000000001\n", "line 1: duration too long"},
        {"suspend 1000000001\n", "line 1: duration too long"},
        {"resize 30000 30000\n", "line 1: size must be a whole number from 64 to 16384"},
        {"resize 63 500\n", "line 1: size must be a whole number from 64 to 16384"},
        {"resize 720.5 1280\n", "line 1: size must be a whole number from 64 to 16384"},
        {"tapAt 10 2000000\n", "line 1: coordinate out of range"},
        {"wheel 1 1 nan\n", "line 1: not a number"},
    };
    for (const auto& c : cases) {
        auto r = kv::parseScript(c.text);
        ASSERT_TRUE(r.error) << c.text;
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(r.error->rfind(c.expect, 0), 0u) << *r.error;
    }
}

TEST(Args, ParsesOptionsAndRefusesBadOnes)
{
    const char* ok[] = {"kv", "--headless", "--documents", "/tmp/d", "--size", "720x1280", "--time", "1000",
                        "--seed", "7", "--target", "android", "--store", "steam", "--frames", "5", "--set", "web_server=http://127.0.0.1:9"};
    // 18 is the length of ok, program name included. Change it whenever an option is added above,
    // or the tail is not parsed.
    auto r = kv::parseArgs(18, ok);
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_TRUE(r.args.headless);
    EXPECT_EQ(r.args.width, 720);
    EXPECT_EQ(r.args.height, 1280);
    EXPECT_EQ(*r.args.time, 1000);
    EXPECT_EQ(*r.args.seed, 7u);
    EXPECT_EQ(r.args.target, "android");
    EXPECT_EQ(r.args.store, "steam");
    EXPECT_EQ(*r.args.frames, 5);
    // The value keeps its colons and slashes; the key is what stands before the equals sign.
    EXPECT_EQ(r.args.settings.at("web_server"), "http://127.0.0.1:9");

    const std::vector<std::vector<const char*>> bad = {
        {"kv", "--size", "big"}, {"kv", "--size", "10x10"}, {"kv", "--frames", "-1"},
        {"kv", "--seed"}, {"kv", "--wat"}, {"kv", "--set", "=x"}, {"kv", "--time", "nan"},
    };
    for (const auto& b : bad) {
        auto br = kv::parseArgs(static_cast<int>(b.size()), b.data());
        EXPECT_TRUE(br.error) << b[1];
    }
}
