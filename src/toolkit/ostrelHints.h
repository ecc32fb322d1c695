#pragma once
// The hint bar: one line of text on a dark strip along the bottom edge of the screen, showing the
// hint of whatever the pointer is over (owner "map") or a language's name (no owner).
#include "platform/display/DisplayObject.h"

#include <memory>
#include <string>

namespace kv {

class Game;
class Rect;
class Text;

class OstrelHints {
public:
    // Makes `hintGroup` in mainGroup.
    explicit OstrelHints(Game& game);

    // Nothing for an empty text. Otherwise shows it (fitted to the screen width), records the
    // owner ("" for none) and brings the bar above everything else in mainGroup.
    void addHint(const std::string& text, const std::string& owner = "");
    // Hides the bar when owner is "" or is the owner of the hint shown last.
    void removeHint(const std::string& owner = "");
    // Drops the text and the strip; the next hint builds them anew (layout pass, new language).
    void updateHints();

    const std::shared_ptr<Group>& hintGroup() const { return hintGroup_; }
    const std::shared_ptr<Text>& tfHint() const { return tfHint_; }
    const std::shared_ptr<Rect>& dark_mc() const { return dark_mc_; }
    const std::string& utype() const { return utype_; }
    bool shown() const;
    int builds() const { return builds_; }

private:
    void fit();

    Game& game_;
    std::shared_ptr<Group> hintGroup_;
    std::shared_ptr<Text> tfHint_;
    std::shared_ptr<Rect> dark_mc_;
    std::string utype_;
    double iy_ = 0, displayH_ = 0;
    int builds_ = 0;
};

} // namespace kv
