/*
 * Stacks short messages on screen and fades them out from a per-frame step. OstrelMsgs::show_msg
 * adds a toast and calls refresh, which registers step as a frame listener. Step ages the toasts,
 * drops the faded ones, closes up the rows and unregisters itself once the list is empty.
 */
#include "toolkit/ostrelMsgs.h"

#include "core/Game.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"

#include <algorithm>

namespace kv {

OstrelMsgs::OstrelMsgs(Game& game) : game_(game), view_(Group::make())
{
    view_->name = "ostrelMsgs";
}

// The game's runtime may already be gone here (it is torn down first), so leave it alone.
OstrelMsgs::~OstrelMsgs() = default;

void OstrelMsgs::show_msg(const std::string& text)
{
    // A repeated text: the older copy makes way at once.
    for (auto& t : toasts_) {
        if (t.text != text) continue;
        // A negative ttl sends the copy straight into the fade branch of step. If the text comes
        // again during that fade, its speed doubles again, from 2 to 4.
        t.ttl = -1;
        t.speed *= 2;
    }
    const double sg = game_.ostrel.scaleGraphics;
    Toast t;
    t.text = text;
    // Counted before the new toast is pushed, so the first gets 7000 ms and the third 7200.
    t.ttl = kLife + kLifeStep * double(toasts_.size());
    t.view = Group::make();
    t.label = game_.makeText(text, 10 * sg);
    t.label->setFillColor(1, 1, 1);
    t.label->y = game_.ostrel.options_txt_offset;
    auto box = RoundedRect::make(t.label->width() + 2 * sg, 31, 4 * sg);
    box->setFillColor(0, 0, 0, 0.8f);
    t.view->insert(box);
    t.view->insert(t.label);
    t.view->setPosition(game_.layout._W / 2, kRowH * double(toasts_.size()));
    view_->insert(t.view);
    toasts_.push_back(std::move(t));
    refresh();
}

void OstrelMsgs::refresh()
{
    // The clock stands still while no step is registered. Without this the first step would take
    // the whole idle time off the new toast.
    clock_ = game_.getTimer();
    if (!listener_) listener_ = game_.runtime().frameListeners.add([this](double) { step(); });
}

void OstrelMsgs::step()
{
    const double now = game_.getTimer();
    const double dt = now - clock_;
    clock_ = now;
    for (auto& t : toasts_) {
        t.ttl -= dt;
        if (t.ttl < 0) {
            t.alpha = std::max(0.0, t.alpha - dt * t.speed / kFade);
            t.view->alpha = t.alpha;
        }
    }
    // The views leave their group before the toasts are erased, since the erased toasts hold the
    // handles needed for that.
    for (auto& t : toasts_)
        if (t.alpha <= 0) t.view->removeSelf();
    std::erase_if(toasts_, [](const Toast& t) { return t.alpha <= 0; });
    place();
    if (toasts_.empty() && listener_) {
        game_.runtime().frameListeners.remove(listener_);
        listener_ = 0;
    }
}

void OstrelMsgs::place()
{
    for (size_t k = 0; k < toasts_.size(); ++k) toasts_[k].view->y = kRowH * double(k);
}

// The process-wide toast: above mainGroup and every overlay, just below the top edge.
void Game::show_msg(const std::string& text)
{
    if (!ostrelMsgs) return;
    stage().root()->insert(ostrelMsgs->view());
    ostrelMsgs->show_msg(text);
    ostrelMsgs->view()->setPosition(0, 12 * layout.scale);
}

} // namespace kv
