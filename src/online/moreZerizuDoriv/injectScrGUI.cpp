/*
 * Turns touch and mouse input into highlights and actions on one group's buttons. Touches are
 * resolved as they arrive, while a mouse position is only stored and resolved by the next frame,
 * so several moves in a frame cost one search. Both paths find a button with target and pass it to
 * highlight, which moves the over flag. The button list belongs to the caller, is held by
 * reference and must outlive this object.
 */
#include "online/moreZerizuDoriv/injectScrGUI.h"

#include "core/Game.h"

#include <cmath>

namespace kv::more {

InjectScrGUI::InjectScrGUI(Game& game, const std::shared_ptr<Group>& group,
                           std::vector<std::shared_ptr<MoreBtn>>& buttons)
    : game_(game), group_(group), buttons_(buttons)
{
    // The listener is known by its index, so the destructor blanks the slot instead of erasing it,
    // which would shift the indices of later listeners.
    listener_ = game_.inputListeners.size();
    game_.inputListeners.push_back([this](const InputEvent& e) {
        if (group_.expired()) return;
        if (auto* t = std::get_if<TouchEvent>(&e)) touch(*t);
        else if (auto* m = std::get_if<MouseEvent>(&e)) {
            mouse_ = Point{m->x, m->y};
            // Acts only on the change from up to down, so holding the button does not repeat it.
            if (m->isSecondaryButtonDown && !secondaryDown_ && actRight) actRight();
            secondaryDown_ = m->isSecondaryButtonDown;
        }
    });
    frame_ = game_.runtime().frameListeners.add([this](double) {
        if (group_.expired() || !mouse_) return;
        highlight(target(mouse_->x, mouse_->y));
        mouse_.reset();
    });
}

InjectScrGUI::~InjectScrGUI()
{
    if (listener_ < game_.inputListeners.size()) game_.inputListeners[listener_] = nullptr;
    game_.runtime().frameListeners.remove(frame_);
}

std::shared_ptr<MoreBtn> InjectScrGUI::target(double x, double y)
{
    std::shared_ptr<MoreBtn> best;
    double bestD = 0;
    // Going backwards lets dead buttons be erased without shifting those still to be visited.
    for (size_t i = buttons_.size(); i-- > 0;) {
        auto b = buttons_[i];
        auto o = b ? b->obj.lock() : nullptr;
        if (!o || o->isRemoved()) {
            buttons_.erase(buttons_.begin() + long(i));
            continue;
        }
        if (!o->visibleInTree() || (b->disabled && b->disabled())) continue;
        Point c = o->localToContent(0, 0);
        double dx = x - c.x, dy = y - c.y, d = dx * dx + dy * dy;
        // Sizes are full extents around the object's origin: w = 40 reaches just under 20 to each
        // side.
        bool under = b->r ? d < *b->r * *b->r : (std::abs(dx) < b->w / 2 && std::abs(dy) < b->h / 2);
        // Walking from the end, a later button keeps the place on a tie.
        if (under && (!best || d < bestD)) {
            best = b;
            bestD = d;
        }
    }
    return best;
}

void InjectScrGUI::highlight(const std::shared_ptr<MoreBtn>& t)
{
    for (auto& b : buttons_) {
        if (!b || b == t || !b->over) continue;
        b->over = false;
        if (b->onOut) b->onOut();
    }
    if (t && !t->over) {
        t->over = true;
        if (t->onOver) t->onOver();
        if (game_.addHint && !t->hint.empty()) game_.addHint(t->hint, "map");
    }
    if (!t && game_.removeHint) game_.removeHint("map");
}

void InjectScrGUI::touch(const TouchEvent& e)
{
    auto t = target(e.x, e.y);
    highlight(t);
    if (e.phase == TouchPhase::began || e.phase == TouchPhase::moved) return;
    if (t) {
        // The local shared pointer keeps the button alive even if its action drops it from the
        // list.
        if (t->act) t->act();
        t->over = false;
        if (t->onOut) t->onOut();
    }
}

} // namespace kv::more
