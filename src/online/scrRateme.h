#pragma once
// The rate-me window: one to five stars; five send the player on to the game's page in the
// build's store, fewer get a thank-you. `showRateMeWnd` of `mainGroup` opens it after a quest
// result behind the gate of ratemeGate; `showRateMeWndEx` opens it at once (the options window).
#include "online/ratemeGate.h"
#include "platform/io/Json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
class SquareBox;
class Text;
class Group;

class ScrRateme {
public:
    // Attaches showRateMeWnd and showRateMeWndEx to `mainGroup`.
    explicit ScrRateme(Game& game);

    // The gated prompt; record: anything with a level `lvl` (null json: none).
    void showRateMeWnd(const json& record);
    void showRateMeWndEx();

    // The store link of this build, from the build's settings.
    std::optional<std::string> rate_url() const;
    RateParams params;
    // Opens a web address; the system's browser or store unless a test records it.
    std::function<bool(const std::string&)> openUrl;

    // The open window's parts (null while closed).
    std::shared_ptr<SquareBox> box() const { return box_.lock(); }
    int rating() const { return rating_; }
    std::shared_ptr<Text> ratingText() const { return ratingText_.lock(); }

private:
    void redraw();
    void confirm();

    Game& game_;
    std::weak_ptr<SquareBox> box_;
    std::weak_ptr<Group> stars_;
    std::weak_ptr<Text> ratingText_;
    int rating_ = 5;
};

} // namespace kv
