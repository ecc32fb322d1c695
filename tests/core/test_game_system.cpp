// The Game's link to the operating system: the window's full-screen switch and the locale's
// language both go through the one System the game owns.
#include "support/GameFixture.h"

#include <gtest/gtest.h>

namespace kvtest {
namespace {

class GameSystem : public GameFixture {};

TEST_F(GameSystem, FullScreenGoesThroughTheGamesSystem)
{
    auto& g = makeGame();
    EXPECT_FALSE(g.system().setFullScreen(true)) << "no window owner yet";
    EXPECT_FALSE(g.setFullScreen(true));

    std::vector<bool> asked;
    bool windowAgrees = true;
    g.system().setFullScreenSwitch([&](bool on) {
        asked.push_back(on);
        return windowAgrees;
    });
    // The game's own door and the system's reach the same switch and keep one state.
    EXPECT_TRUE(g.setFullScreen(true));
    EXPECT_TRUE(g.system().isFullScreen());
    EXPECT_TRUE(g.system().setFullScreen(false));
    EXPECT_FALSE(g.system().isFullScreen());
    // A switch that did not take leaves the state as it was.
    windowAgrees = false;
    EXPECT_FALSE(g.setFullScreen(true));
    EXPECT_FALSE(g.system().isFullScreen());
    EXPECT_EQ(asked, (std::vector<bool>{true, false, true}));

    // A switch installed through the game is the system's too.
    int calls = 0;
    g.setFullScreenSwitch([&](bool) { return ++calls > 0; });
    EXPECT_TRUE(g.system().setFullScreen(true));
    EXPECT_EQ(calls, 1);
    g.system().setFullScreenSwitch({});
    EXPECT_FALSE(g.setFullScreen(false));
}

TEST_F(GameSystem, TwoGamesHaveTheirOwnSystem)
{
    TempDir otherDocs;
    auto o = options();
    o.documentsDir = otherDocs.path();
    kv::Game other(o);
    auto& g = makeGame();
    g.setFullScreenSwitch([](bool) { return true; });
    EXPECT_TRUE(g.setFullScreen(true));
    EXPECT_FALSE(other.setFullScreen(true));
    EXPECT_FALSE(other.system().isFullScreen());
}

TEST_F(GameSystem, FirstStartTakesTheLanguageOfTheGamesLocale)
{
    auto& g = makeGame();
    g.system().setLocaleLanguage("de");
    g.start();
    ASSERT_TRUE(g.language);
    EXPECT_EQ(g.language->current_id, "de");
}

} // namespace
} // namespace kvtest
