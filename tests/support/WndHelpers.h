#pragma once
// Small builders for window tests.
#include "platform/display/Shapes.h"
#include "toolkit/scrWnd.h"

#include <memory>

namespace kvtest {

// A scroll list in the window whose content is h tall (one rectangle from the list's top).
inline std::shared_ptr<kv::ScrollList> listOf(kv::Wnd* w, double h)
{
    auto l = w->addScrollableGroup();
    auto r = kv::Rect::make(50, h);
    r->y = h / 2;
    l->group->insert(r);
    return l;
}

} // namespace kvtest
