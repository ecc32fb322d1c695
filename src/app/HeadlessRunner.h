#pragma once
#include "app/Script.h"

#include <memory>
#include <string>

namespace kv {

class Game;
class Renderer;
namespace more {
class ScreenMore;
}

// Drives a Game as a player would, one script command at a time: input goes into the game's
// input queue and reaches it through the normal frame, the manual clock moves between frames.
class HeadlessRunner {
public:
    HeadlessRunner(Game& game, int width, int height);
    ~HeadlessRunner();

    // Runs one command; false (with error()) stops the run.
    bool run(const ScriptCommand& cmd);
    bool quitRequested() const { return quit_; }
    const std::string& error() const { return error_; }

    void frames(int n);
    bool screenshot(const std::string& path);
    bool writeTexts(const std::string& path);
    // Where a tap on a registered control lands (a button's origin, else the centre of its
    // bounds) when a press there would reach it; error() says why not.
    bool tapPoint(const std::string& name, double& x, double& y);

    static constexpr double kFrameMs = 1000.0 / 60.0;

private:
    void press(double x, double y);
    // One mouse event (position, wheel, secondary button), then a frame.
    void mouse(double x, double y, double scrollY, bool secondary);
    void advance(double ms);
    Renderer* renderer();

    Game& game_;
    int width_, height_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<more::ScreenMore> more_;
    bool quit_ = false;
    std::string error_;
};

} // namespace kv
