#pragma once
// The top bar `facemc`: money, diamonds and the other counters. Any number of changes in a frame
// only mark it (`refresh`); the frame tick rebuilds it once (`__refresh`).
#include "platform/display/DisplayObject.h"

#include <functional>
#include <memory>

namespace kv {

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

private:
    bool marked_ = false;
    int rebuilds_ = 0;
};

} // namespace kv
