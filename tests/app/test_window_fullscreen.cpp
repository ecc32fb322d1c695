// The switch the shell gives the game for its window, on SDL's window-less video driver.
#include "app/Shell.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// gtest calls TearDown even when an ASSERT in SetUp failed, so window may still be null there.
class WindowSwitch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL picks its video driver during initialisation, so this must come first. The 1
        // overwrites a value already in the environment.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, 320, 200, SDL_WINDOW_RESIZABLE);
        ASSERT_TRUE(window) << SDL_GetError();
    }
    void TearDown() override
    {
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // The desktop full-screen flag contains this bit as well, so both kinds of full screen count.
    bool fullScreen() const { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }
    SDL_Window* window = nullptr;
};

TEST_F(WindowSwitch, SwitchesTheWindowBothWays)
{
    auto sw = kv::windowFullScreenSwitch(window);
    ASSERT_FALSE(fullScreen());
    EXPECT_TRUE(sw(true));
    EXPECT_TRUE(fullScreen());
    EXPECT_TRUE(sw(true)) << "asking for the mode it is in already";
    EXPECT_TRUE(sw(false));
    EXPECT_FALSE(fullScreen());
    // A null window still yields a callable switch, which reports false.
    EXPECT_FALSE(kv::windowFullScreenSwitch(nullptr)(true));
}

} // namespace
