#pragma once
// The layout values every window and row is drawn with. Start-up sets provisional values; the
// layout pass recomputes them on every resize.
#include <cmath>

namespace kv {

struct Layout {
    double W = 0, H = 0, _W = 0, _H = 0;
    bool scrOneMode = false;   // one window at a time, one column
    int windows = 4;           // windows that may stay open in multi-column mode
    double wndX = 0;           // column width
    double wndW = 0;           // window width
    double wndItemH = 0;       // list row height
    double scale = 1;
    double wndTitleY = 0, wndTitleD = 0;
    static constexpr int wndInnerW = 16, wndInnerH = 4;
    double barX = 0, barY = 0; // quest progress bar offsets in its row
    // The bottom menu: its scale and its box (centred on `botmc`), over which ordinary buttons are
    // inert. The bottom menu sets the box; the layout pass sets the scale.
    double scaleS = 1;
    double botW = 10, botH = 10;

    void setContentSize(double w, double h) { W = _W = w; H = _H = h; }
    // The values used by everything built before the first layout pass.
    void setProvisional()
    {
        windows = 4;
        scrOneMode = false;
        wndX = std::floor(W / 4);
        wndW = wndX - 20;
        wndItemH = std::floor(wndW / 5);
        scale = wndItemH / 90;
        wndTitleY = 62 * scale;
        wndTitleD = 10 * scale;
    }
};

} // namespace kv
