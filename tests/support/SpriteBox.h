#pragma once
// The pixels a sprite's current frame draws, on screen (the unit sheets keep trimmed frames, so
// this is the figure itself, not its cell).
#include "platform/display/Image.h"

namespace kvtest {

inline kv::Bounds drawnBox(const kv::Sprite& sp)
{
    const kv::SheetFrame& f = sp.sheet()->frame(sp.sheetFrame());
    const double l = -sp.anchorX * f.fullWidth() + f.sourceX, t = -sp.anchorY * f.fullHeight() + f.sourceY;
    kv::Bounds b;
    for (double x : {l, l + f.width})
        for (double y : {t, t + f.height}) {
            const kv::Point p = sp.localToContent(x, y);
            b.add(p.x, p.y);
        }
    return b;
}

} // namespace kvtest
