// The headless runner drives a started game with script lines: taps reach controls only through
// the pointer layer, typed text and keys go to the focused text field first, and the clock
// commands move both clocks.
#include "support/GameFixture.h"

#include "app/HeadlessRunner.h"
#include "platform/display/Shapes.h"
#include "platform/input/TextField.h"

#include <functional>

using namespace kvtest;

namespace {

class Runner : public GameFixture {
protected:
    kv::Game& start()
    {
        kv::Game& g = startPlaying();
        runner = std::make_unique<kv::HeadlessRunner>(g, 1280, 720);
        layer = kv::Group::make();
        g.mainGroup.view->insert(layer);
        g.inputListeners.push_back([this](const kv::InputEvent& e) {
            if (auto* k = std::get_if<kv::KeyEvent>(&e); k && k->phase == kv::KeyPhase::down) ++gameKeys;
        });
        return g;
    }

    // Runs script text line by line; the error of the first line that fails, empty when all ran.
    std::string run(const std::string& text)
    {
        auto parsed = kv::parseScript(text);
        if (parsed.error) return *parsed.error;
        for (const auto& c : parsed.commands)
            if (!runner->run(c)) return runner->error();
        return {};
    }

    // A 100 x 40 button registered under name, centred at (x, y).
    std::shared_ptr<kv::Rect> button(const std::string& name, double x, double y)
    {
        auto r = kv::Rect::make(100, 40);
        r->setPosition(x, y);
        layer->insert(r);
        auto b = kv::iniBtn(game(), r);
        b->act = [this, name] { ++acts[name]; };
        game().links[name] = r;
        return r;
    }

    std::unique_ptr<kv::HeadlessRunner> runner;
    std::shared_ptr<kv::Group> layer;
    std::map<std::string, int> acts;
    int gameKeys = 0;  // key presses that reached the game
};

TEST_F(Runner, TapReachesOnlyAControlThatTakesThePress)
{
    kv::Game& g = start();
    button("plain", 400, 300);
    button("hidden", 600, 300)->isVisible = false;
    button("gone", 800, 300)->removeSelf();
    button("away", 2000, 300);
    // A nearer button in front: a press at the first one's centre lands on the second.
    button("under", 400, 500);
    button("over", 400, 500);
    // Not a button: tapped at the centre of its bounds, through the normal input path.
    auto plainShape = kv::Rect::make(50, 50);
    plainShape->setPosition(900, 500);
    layer->insert(plainShape);
    g.links["shape"] = plainShape;

    struct Case { const char* name; const char* error; };
    const Case cases[] = {
        {"plain", nullptr},
        {"shape", nullptr},
        {"over", nullptr},
        {"nobody", "no control is registered"},
        {"hidden", "not visible"},
        {"gone", "removed"},
        {"away", "off screen"},
        {"under", "does not take a press"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err = run(std::string("tap ") + c.name + "\n");
        if (c.error) {
            EXPECT_NE(err.find(c.error), std::string::npos) << err;
            EXPECT_EQ(err.rfind("line 1: ", 0), 0u) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
    EXPECT_EQ(acts, (std::map<std::string, int>{{"plain", 1}, {"over", 1}}));

    // Under a modal overlay the ordinary buttons are inert: the tap is refused, nothing acts.
    auto overlay = kv::Group::make();
    g.mainGroup.view->insert(overlay);
    g.mainGroup.wnd = overlay;
    EXPECT_NE(run("tap plain\n").find("does not take a press"), std::string::npos);
    g.mainGroup.wnd.reset();
    EXPECT_EQ(run("tap plain\n"), "");
    EXPECT_EQ(acts["plain"], 2);
}

TEST_F(Runner, TapUnderTheStartCoverIsAnError)
{
    kv::Game& g = startGame();
    kv::HeadlessRunner r(g, 1280, 720);
    ASSERT_TRUE(g.mainGroup.startCover);
    ASSERT_TRUE(g.links.count("bot_options"));
    auto parsed = kv::parseScript("tap bot_options\n");
    ASSERT_FALSE(r.run(parsed.commands[0]));
    EXPECT_NE(r.error().find("start cover"), std::string::npos) << r.error();
}

TEST_F(Runner, KeysAndTextGoToTheFocusedFieldFirstAndItReportsOnce)
{
    kv::Game& g = start();
    std::vector<std::string> reports;
    auto field = std::make_shared<kv::TextField>(640, 200, 300, 40,
                                                 [&](const std::string& t) { reports.push_back(t); });
    g.input().addField(field);
    g.input().focusField(field);

    EXPECT_EQ(run("type Bob\nkey deleteBack\ntype by\nkey space\nkey enter\n"), "");
    EXPECT_EQ(reports, std::vector<std::string>{"Boby"});
    EXPECT_EQ(gameKeys, 0) << "a key reached the game while the field had the focus";
    // The edit is over: no field takes typed text now, and keys reach the game again.
    EXPECT_NE(run("type more\n").find("no text field has the focus"), std::string::npos);
    EXPECT_EQ(run("key space\n"), "");
    EXPECT_EQ(gameKeys, 1);

    // A field removed while it has the focus reports nothing, also when the focus moves on.
    g.input().focusField(field);
    EXPECT_EQ(run("type lost\n"), "");
    field->remove();
    EXPECT_NE(run("type again\n").find("no text field has the focus"), std::string::npos);
    g.input().focusField(nullptr);
    EXPECT_EQ(run("key enter\ntapAt 640 200\n"), "");
    EXPECT_EQ(reports, std::vector<std::string>{"Boby"});
}

TEST_F(Runner, SuspendWaitAndFramesMoveBothClocks)
{
    kv::Game& g = start();
    double wall = clock().getSeconds(), timer = clock().getTimer();
    EXPECT_EQ(run("suspend 7200\n"), "");
    // Two frames around the pause, and the pause itself.
    EXPECT_NEAR(clock().getSeconds() - wall, 7200 + 2 * kv::HeadlessRunner::kFrameMs / 1000, 1e-6);
    EXPECT_NEAR(clock().getTimer() - timer, 7200000 + 2 * kv::HeadlessRunner::kFrameMs, 1e-6);
    // The resume re-anchored the game's smooth clock at the new time.
    EXPECT_NEAR(g.mainGroup.otime1, wall + 7200, 1.0);

    wall = clock().getSeconds();
    EXPECT_EQ(run("wait 1500\nframes 60\n"), "");
    EXPECT_NEAR(clock().getSeconds() - wall, 1.5 + 1.0, 1e-6);
}

TEST_F(Runner, SaveIsWrittenByTheFrameThatFollows)
{
    start();
    ASSERT_FALSE(docExists("save3.json"));
    EXPECT_EQ(run("save\n"), "");
    EXPECT_TRUE(docExists("save3.json"));
    EXPECT_EQ(readSave()["money"], 500);
}

TEST_F(Runner, ASaveBeforeTheLaunchIsWrittenOnceTheGameRuns)
{
    kv::Game& g = makeGame();
    g.start();
    runner = std::make_unique<kv::HeadlessRunner>(g, 1280, 720);
    ASSERT_FALSE(g.started());
    EXPECT_EQ(run("save\n"), "");
    EXPECT_TRUE(g.started());
    EXPECT_EQ(readSave()["money"], 500);
}

TEST_F(Runner, ASaveThatCannotBeWrittenSaysWhy)
{
    fs::create_directory(docs() / "save3.json");
    start();
    EXPECT_EQ(run("save\n").rfind("line 1: save3.json cannot be opened", 0), 0u);
    fs::remove(docs() / "save3.json");
    restart(10);
    runner = std::make_unique<kv::HeadlessRunner>(game(), 1280, 720);
    fs::create_directories(docs() / "save3.json.tmp"); // every write fails
    EXPECT_EQ(run("save\n").rfind("line 1: save3.json could not be written", 0), 0u);
}

} // namespace
