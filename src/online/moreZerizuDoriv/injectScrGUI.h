#pragma once
// The more-games package's own pointer layer: a short list of buttons over one group, the nearest
// centre under the pointer winning; touches highlight, a release acts, the mouse re-highlights on
// the next frame. Apart from the game's toolkit layer, so the package stands on its own.
#include "platform/display/DisplayObject.h"
#include "platform/input/InputEvents.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {
class Game;
}

namespace kv::more {

struct MoreBtn {
    std::weak_ptr<DisplayObject> obj;
    double w = 0, h = 0;
    std::optional<double> r;
    std::function<void()> act;
    std::function<bool()> disabled; // empty: live
    std::string hint;
    std::function<void()> onOver, onOut;
    bool over = false;
};

class InjectScrGUI {
public:
    InjectScrGUI(Game& game, const std::shared_ptr<Group>& group, std::vector<std::shared_ptr<MoreBtn>>& buttons);
    ~InjectScrGUI();
    InjectScrGUI(const InjectScrGUI&) = delete;
    InjectScrGUI& operator=(const InjectScrGUI&) = delete;

    // The live button under the content point, the later one on a tie; null when none.
    std::shared_ptr<MoreBtn> target(double x, double y);
    void touch(const TouchEvent& e);
    // Right clicks call this when set.
    std::function<void()> actRight;

private:
    void highlight(const std::shared_ptr<MoreBtn>& t);

    Game& game_;
    std::weak_ptr<Group> group_;
    std::vector<std::shared_ptr<MoreBtn>>& buttons_;
    size_t listener_ = 0;
    uint64_t frame_ = 0;
    std::optional<Point> mouse_;
    bool secondaryDown_ = false;
};

} // namespace kv::more
