#pragma once
// The top bar `facemc`: money, diamonds and the other counters. Any number of changes in a frame
// only mark it (`refresh`); the frame tick rebuilds it once (`__refresh`). The boxes themselves
// are drawn by the bottom-and-top frame module (core/mainFace.cpp), which sets `build`.
#include "platform/display/DisplayObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Frame;
class Image;
class Text;

class TopBar {
public:
    TopBar() : group(Group::make()) { group->name = "facemc"; }

    std::shared_ptr<Group> group;
    // Marks the bar for rebuilding.
    void refresh() { marked_ = true; }
    bool marked() const { return marked_; }
    // Rebuilds the bar now and clears the mark.
    void __refresh()
    {
        marked_ = false;
        ++rebuilds_;
        if (build) build();
    }
    // The bar's content builder, set by the top-bar module.
    std::function<void()> build;
    int rebuilds() const { return rebuilds_; }

    // What the last rebuild drew, left to right.
    struct Box {
        std::string id;             // counter id ("money"), or "fullscreen" for the desktop box
        std::shared_ptr<Group> view;
        std::shared_ptr<Frame> frame;
        std::shared_ptr<Image> icon;
        std::shared_ptr<Text> text; // null for the full-screen box
        double w = 0;
    };
    std::vector<Box> boxes;
    // The group of counter boxes inside `topmc` (shifted so the row is centred when it fits).
    std::shared_ptr<Group> row;
    double rowWidth = 0;

private:
    bool marked_ = false;
    int rebuilds_ = 0;
};

} // namespace kv
