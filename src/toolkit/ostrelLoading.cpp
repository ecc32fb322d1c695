#include "toolkit/ostrelLoading.h"

#include "core/Game.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "platform/time/Easing.h"

namespace kv {

// The game's input step hands this box its events while it covers the screen (coversInput);
// they do nothing until an error notice shows: then any key, or a touch ending on the box, closes it.
OstrelLoading::OstrelLoading(Game& game) : game_(game) {}

void OstrelLoading::show_loading(double ttl, double appeartime)
{
    if (box_) return;
    const auto& l = game_.layout;
    const double sg = game_.ostrel.scaleGraphics;
    auto box = std::make_shared<Box>();
    box->view = Group::make();
    box->view->name = "loading_wnd";
    box->cover = Rect::make(l._W / 2, l._H / 2, l._W, l._H);
    box->cover->setFillColor(0, 0, 0);
    box->view->insert(box->cover);
    box->dtxt = game_.makeText(game_.get_txt("loading"), 24 * sg);
    box->dtxt->setFillColor(1, 1, 1);
    box->dtxt->setPosition(l._W / 2, l._H - 40 * sg);
    box->view->insert(box->dtxt);
    game_.stage().root()->insert(box->view);
    box_ = box;

    auto& rt = game_.runtime();
    if (appeartime > 0) {
        box->view->alpha = 0;
        TransitionOptions o;
        o.time = appeartime;
        o.easing = easing::inQuad;
        box->fadeIn = rt.transitions.to(box->view, {{"alpha", 1}}, o);
    }
    if (ttl != 0) {
        std::weak_ptr<Box> weak = box;
        box->timeout = rt.timers.after(ttl, [this, weak] {
            if (auto b = weak.lock()) timedOut(b);
        });
    }
}

void OstrelLoading::timedOut(const std::shared_ptr<Box>& box)
{
    box->timeout = 0;
    // Only the box this time-out was armed for, and only while it is not closing.
    if (box != box_ || box->closing || box->view->isRemoved()) return;
    const auto& l = game_.layout;
    const double sg = game_.ostrel.scaleGraphics;
    box->dtxt->setText(game_.get_txt("error"));
    box->second = game_.makeText(
        game_.get_txt(game_.build.options_console ? "press_any_to_continue" : "tap_to_close"), 12 * sg);
    box->second->setFillColor(1, 1, 1);
    box->second->setPosition(l._W / 2, l._H - 20 * sg);
    box->view->insert(box->second);
    box->notice = true;
}

void OstrelLoading::onInput(const InputEvent& e)
{
    if (!box_) return;
    // Anything pressed or dragged beneath when the box came up lets go.
    if (game_.injectScrGUI && game_.injectScrGUI->touchLive()) game_.injectScrGUI->stopDraging();
    if (!box_->notice || box_->closing) return;
    if (const auto* k = std::get_if<KeyEvent>(&e)) {
        if (k->phase == KeyPhase::down) hide_loading();
        return;
    }
    if (const auto* t = std::get_if<TouchEvent>(&e)) {
        if (t->phase == TouchPhase::ended && box_->cover->hitTest(t->x, t->y)) hide_loading();
    }
}

void OstrelLoading::hide_loading(std::function<void()> action)
{
    auto box = box_;
    if (!box) return;
    auto& rt = game_.runtime();
    if (box->timeout) rt.timers.cancel(box->timeout);
    box->timeout = 0;
    if (box->fadeIn) rt.transitions.cancel(box->fadeIn);
    box->fadeIn = 0;
    if (action) box->actions.push_back(std::move(action));
    // A second hide while the box fades out adds its action to the same fade.
    if (box->closing) return;
    box->closing = true;
    TransitionOptions o;
    o.time = kHideTime;
    o.easing = easing::inQuad;
    o.onComplete = [this, box] {
        auto actions = std::move(box->actions);
        box->view->removeSelf();
        if (box_ == box) box_ = nullptr;
        for (auto& a : actions)
            if (a) a();
    };
    rt.transitions.to(box->view, {{"alpha", 0}}, o);
}

void Game::show_loading(double ttl, double appeartime)
{
    if (ostrelLoading) ostrelLoading->show_loading(ttl, appeartime);
}

void Game::hide_loading(std::function<void()> action)
{
    if (ostrelLoading) ostrelLoading->hide_loading(std::move(action));
}

} // namespace kv
