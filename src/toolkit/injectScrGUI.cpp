/*
 * Registers buttons and turns touches, mouse moves and frames into their callbacks. Touch events
 * go through hover, which asks hitTest for the nearest live button and keeps the _selected marks
 * in step; a mouse move only stores its position, and frameStep does the hover later. A press
 * remembers the button in startedBtn_ and, for a dragable one, in dragged_; the release runs act
 * unless mainGroup.scrolling is set. The list belongs to the caller and may change during any
 * callback, so loops go by index and hold their own BtnPtr.
 */
#include "toolkit/injectScrGUI.h"

#include "core/Game.h"

#include <cmath>

namespace kv {

bool Btn::alive() const
{
    auto o = obj.lock();
    return o && !o->isRemoved();
}

bool hit_test_rec_ex(double cx, double cy, double w, double h, double x, double y)
{
    return cx - w / 2 < x && x < cx + w / 2 && cy - h / 2 < y && y < cy + h / 2;
}

Disabled::Rule defaultDisabledRule(Game& game)
{
    Game* g = &game;
    // The rule keeps a plain pointer to the game, so the game must outlive every button that
    // carries it.
    return [g](double x, double y) {
        // Over the bottom menu's box the menu's own buttons take the press.
        if (g->botmc) {
            Point c = g->botmc->localToContent(0, 0);
            if (std::abs(c.x - x) < g->layout.botW / 2 && std::abs(c.y - y) < g->layout.botH / 2)
                return true;
        }
        // A modal overlay is open (or a box still shows after another overlay closed).
        return !g->mainGroup.wnd.expired() || (g->modalBox && g->modalBox->topBox());
    };
}

BtnPtr iniBtn(Game& game, const std::shared_ptr<DisplayObject>& obj, std::optional<double> w,
              std::optional<double> h, const std::shared_ptr<DisplayObject>& body, bool over)
{
    auto b = std::make_shared<Btn>();
    b->obj = obj;
    Bounds box = obj ? obj->contentBounds() : Bounds{};
    // The size is measured once, here. If the object grows later, its hit area stays the same
    // until someone sets w and h.
    b->w = w ? *w : box.width();
    b->h = h ? *h : box.height();
    if (over) game.ostrel.addOverOutBrightness(*b, body ? body : obj);
    b->disabled = defaultDisabledRule(game);
    game.buttons.push_back(b);
    return b;
}

BtnPtr findBtn(const Game& game, const DisplayObject* obj)
{
    // Searched from the back, so the latest registration wins when an object was registered twice.
    for (size_t i = game.buttons.size(); i-- > 0;)
        if (game.buttons[i] && game.buttons[i]->obj.lock().get() == obj) return game.buttons[i];
    return nullptr;
}

// ---- The pointer layer ----------------------------------------------------------------------

InjectScrGUI::InjectScrGUI(Game& game) : game_(game) {}

InjectScrGUI::~InjectScrGUI()
{
    // The listener captures this, so it must be gone before the object is.
    if (frameListener_) game_.runtime().frameListeners.remove(frameListener_);
}

void InjectScrGUI::inject(const std::shared_ptr<Group>& group, std::vector<BtnPtr>& buttons)
{
    host_ = group;
    buttons_ = &buttons;
    // A second inject changes the host and the list but adds no second listener, which would run
    // frameStep twice a frame.
    if (!frameListener_)
        frameListener_ = game_.runtime().frameListeners.add([this](double) { frameStep(); });
}

bool InjectScrGUI::inert(const Btn& b, double x, double y) const
{
    auto o = b.obj.lock();
    if (!o) return true;
    // The button and its three nearest ancestors must show; further ancestors are not asked.
    const DisplayObject* d = o.get();
    for (int level = 0; level < 4 && d; ++level) {
        if (!d->isVisible) return true;
        auto p = d->parent();
        d = p.get();
    }
    // Nothing that is off the display takes a press (a row built but not yet placed).
    const DisplayObject* top = o.get();
    for (auto p = top->parent(); p; p = p->parent()) top = p.get();
    if (top != game_.stage().root().get()) return true;
    // A box under another overlay keeps its buttons to itself until it is in front again.
    if (game_.modalBox && game_.modalBox->buried(*o)) return true;
    return b.disabled(x, y);
}

BtnPtr InjectScrGUI::hitTest(double x, double y)
{
    if (!buttons_) return nullptr;
    // Nothing reacts under the black start cover.
    if (auto cover = game_.mainGroup.startCover; cover && !cover->isRemoved()) return nullptr;
    auto& list = *buttons_;
    BtnPtr target;
    double best = 99999999999.0;
    // Going backwards lets a dead button be erased without skipping the one that moves into its
    // place.
    for (size_t i = list.size(); i-- > 0;) {
        // The list can shrink while the rules asked by inert run, so the index is checked again.
        if (i >= list.size()) continue;
        BtnPtr b = list[i];
        if (!b || !b->alive()) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        auto o = b->obj.lock();
        Point c = o->localToContent(0, 0);
        double d = (c.x - x) * (c.x - x) + (c.y - y) * (c.y - y);
        // Squared distances are enough to find the nearest. The test is strict, so of two buttons
        // with the same centre the later registered one, met first, is kept. An inert button never
        // sets best and so cannot hide a live one behind it.
        if (!(d < best)) continue;
        if (inert(*b, x, y)) continue;
        // For a circle of r 5, a pointer 3 across and 4 down gives d = 25, which is not below 25:
        // the rim is outside.
        bool inside = b->r ? d < *b->r * *b->r : hit_test_rec_ex(c.x, c.y, b->w, b->h, x, y);
        if (!inside) continue;
        target = b;
        best = d;
    }
    return target;
}

BtnPtr InjectScrGUI::hover(double x, double y)
{
    BtnPtr target = hitTest(x, y);
    // The mark makes onOver and the hint run once on entry, not at every pass over the same
    // button. The new button lights before the old one's onOut runs.
    if (target && !target->_selected) {
        target->_selected = true;
        if (target->onOver) target->onOver();
        if (!target->hint.empty() && game_.addHint) game_.addHint(target->hint, "map");
    }
    if (buttons_) {
        bool scrolling = game_.mainGroup.scrolling;
        for (size_t i = 0; i < buttons_->size(); ++i) {
            BtnPtr b = (*buttons_)[i];
            if (!b || !b->_selected) continue;
            // During a scroll even the button under the finger goes dark.
            if (b != target || scrolling) {
                b->_selected = false;
                if (b->onOut) b->onOut();
            }
        }
    }
    if (!target && game_.removeHint) game_.removeHint("map");
    return target;
}

void InjectScrGUI::endDrag()
{
    // dragged_ is emptied before onDrop runs, so an onDrop that calls stopDraging does not drop a
    // second time.
    BtnPtr d = std::move(dragged_);
    dragged_.reset();
    if (d && d->onDrop) d->onDrop();
}

void InjectScrGUI::touch(const TouchEvent& e)
{
    if (!buttons_) return;
    switch (e.phase) {
    case TouchPhase::began: {
        // A press while an earlier touch is still followed (its release was lost): that touch ends.
        if (dragged_) endDrag();
        touchLive_ = true;
        prevX_ = lastX_ = e.x;
        prevY_ = lastY_ = e.y;
        BtnPtr target = hover(e.x, e.y);
        if (target) {
            if (target->dragable) {
                dragged_ = target;
                if (target->onPick) target->onPick();
            }
            startedBtn_ = target;
        } else {
            startedBtn_.reset();
        }
        return;
    }
    case TouchPhase::moved: {
        if (!touchLive_) return;
        lastX_ = e.x;
        lastY_ = e.y;
        moved_ = true;
        double dx = e.x - prevX_, dy = e.y - prevY_;
        prevX_ = e.x;
        prevY_ = e.y;
        // A drag skips the hover pass, so leaving the button's first place does not turn the
        // gesture into a scroll.
        if (dragged_) {
            if (auto o = dragged_->obj.lock()) {
                if (!dragged_->lockedX) o->x += dx;
                if (!dragged_->lockedY) o->y += dy;
            }
            return;
        }
        BtnPtr target = hover(e.x, e.y);
        if (startedBtn_ && target != startedBtn_) {
            // The finger slid off the pressed button: from now on the gesture is a scroll.
            startedBtn_.reset();
            game_.mainGroup.scrolling = true;
        }
        return;
    }
    case TouchPhase::ended:
    case TouchPhase::cancelled: {
        if (!touchLive_) return;
        prevX_ = lastX_ = e.x;
        prevY_ = lastY_ = e.y;
        // A cancelled touch (the system took it) acts on nothing, and what it lit goes dark.
        if (e.phase == TouchPhase::cancelled) {
            for (size_t i = 0; i < buttons_->size(); ++i) {
                BtnPtr b = (*buttons_)[i];
                if (!b || !b->_selected) continue;
                b->_selected = false;
                if (b->onOut) b->onOut();
            }
            if (game_.removeHint) game_.removeHint("map");
        } else {
            BtnPtr target = hover(e.x, e.y);
            // The button under the release acts, even if the press began on empty ground: only
            // sliding off a pressed button sets scrolling here.
            if (target && !game_.mainGroup.scrolling && target->act) {
                target->act();
                // act may have removed the button from the list; target still holds it, so these
                // steps remain valid.
                target->_selected = false;
                if (target->onOut) target->onOut();
                if (target->actTut) target->actTut();
            }
        }
        // Every release ends the drag and the touch, scrolling or not.
        touchLive_ = false;
        startedBtn_.reset();
        endDrag();
        return;
    }
    }
}

void InjectScrGUI::mouse(const MouseEvent& e)
{
    lastX_ = e.x;
    lastY_ = e.y;
    moved_ = true;
}

bool InjectScrGUI::key(const KeyEvent& e)
{
    if (e.phase != KeyPhase::down) return false;
    if (e.keyName != "escape" && e.keyName != "deleteBack" && e.keyName != "back") return false;
    return actEscape ? actEscape() : false;
}

void InjectScrGUI::frameStep()
{
    // Several moves between two frames cost one onMove or one hover, at the last position. The
    // mark is cleared first, so a move reported by a callback counts for the next frame.
    if (!moved_) return;
    moved_ = false;
    if (dragged_) {
        BtnPtr d = dragged_;
        if (d->onMove) d->onMove();
    } else {
        hover(lastX_, lastY_);
    }
}

void InjectScrGUI::stopDraging()
{
    touchLive_ = false;
    startedBtn_.reset();
    endDrag();
}

} // namespace kv
