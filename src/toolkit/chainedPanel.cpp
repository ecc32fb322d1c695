/*
 * Builds the shared pieces of the chained panels: label and icon each make one object, place it
 * and insert it in the parent, and addChainedOverlay stacks backdrop, chains and titled panel in
 * that order. The backdrop is itself a button, and its own rule and action decide which taps close
 * the overlay.
 */
#include "toolkit/chainedPanel.h"

#include "core/Game.h"
#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"

#include <cmath>

namespace kv::panel {

std::shared_ptr<Text> label(Game& g, const std::shared_ptr<Group>& parent, const std::string& s, double size,
                            double x, double y, double anchorX)
{
    auto t = g.makeText(s, size);
    t->anchorX = anchorX;
    t->setPosition(x, y);
    parent->insert(t);
    g.ostrel.addOutline(t);
    return t;
}

std::shared_ptr<Image> icon(Game& g, const std::shared_ptr<Group>& parent, const std::string& path, double k,
                            double x, double y)
{
    auto img = g.ostrel.pixelImage(path);
    if (!img) return nullptr;
    img->setScale(k, k);
    img->setPosition(x, y);
    parent->insert(img);
    return img;
}

ChainedOverlay addChainedOverlay(Game& g, const std::shared_ptr<Group>& root, double w, double h, double alpha,
                                 const std::string& title, std::function<void()> close)
{
    const Layout& L = g.layout;
    const double s = L.scale;
    ChainedOverlay o;
    o.backdrop = Rect::make(2 * L.W, 2 * L.H);
    o.backdrop->setFillColor(0, 0, 0, 1);
    o.backdrop->alpha = alpha;
    o.backdrop->name = "backdrop";
    root->insert(o.backdrop);
    auto bb = iniBtn(g, o.backdrop, 2 * L.W, 2 * L.H, nullptr, false);
    Game* game = &g;
    // Replaces iniBtn's default rule. The screen centre is read anew at each press, while the
    // panel's w and h stay as built.
    bb->disabled = [game, w, h](double x, double y) {
        const Layout& l = game->layout;
        return std::abs(x - l.W / 2) < w / 2 && std::abs(y - l.H / 2) < h / 2;
    };
    // The flag lives on the heap because the action's captures are const and copies of the action
    // must share one state.
    auto armed = std::make_shared<bool>(false);
    bb->act = [armed, close = std::move(close)] {
        if (!*armed) {
            *armed = true;
            return;
        }
        if (close) close();
    };
    // With L.H 600, h 400 and s 1 the last argument is 120: the gap of 100 above the panel plus
    // 20.
    for (double side : {-1.0, 1.0})
        g.ostrel.add_chains_h(root, "gui/chain4", side * (w / 2 - 30 * s), -L.H / 2, L.H / 2 - h / 2 + 20 * s);
    o.frame = g.ostrel.add_bg_title(root, "bg_3", w, h, title, s);
    return o;
}

} // namespace kv::panel
