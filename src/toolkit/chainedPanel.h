#pragma once
// Pieces that the bank, the arena and the slave market draw alike: outlined labels, pixel icons,
// and the chained overlay (a dark backdrop over the whole screen whose first tap arms it and
// whose second closes it, two chains hanging from the top of the screen and a titled panel in
// the middle). Taps on the panel never reach the backdrop.
#include <functional>
#include <memory>
#include <string>

namespace kv {

class Frame;
class Game;
class Group;
class Image;
class Rect;
class Text;

namespace panel {

// An outlined text at (x, y) in parent; anchorX 0 puts its left edge there.
std::shared_ptr<Text> label(Game& g, const std::shared_ptr<Group>& parent, const std::string& s, double size,
                            double x, double y, double anchorX = 0.5);
// A picture scaled by k at (x, y) in parent; nothing when the picture is missing.
std::shared_ptr<Image> icon(Game& g, const std::shared_ptr<Group>& parent, const std::string& path, double k,
                            double x, double y);

struct ChainedOverlay {
    std::shared_ptr<Rect> backdrop;
    std::shared_ptr<Frame> frame;
};
// Draws the overlay into root (centred on the screen by the caller): backdrop at `alpha`, the
// chains and a w x h panel titled `title`. close runs on the backdrop's second tap.
ChainedOverlay addChainedOverlay(Game& g, const std::shared_ptr<Group>& root, double w, double h, double alpha,
                                 const std::string& title, std::function<void()> close);

} // namespace panel
} // namespace kv
