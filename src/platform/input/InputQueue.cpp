/*
 * Queues input events and lets text fields take them before the game sees them. dispatch() passes
 * each event through offerToFields(), which tracks two things between events: the focused field,
 * for keys and typed text, and the ids of touches that began on a field. Fields are held weakly,
 * so each use locks them first.
 */
#include "platform/input/InputQueue.h"

#include <algorithm>

namespace kv {

void InputQueue::dispatch(const Handler& game)
{
    size_t n = events_.size();
    // The empty test stops the loop when a handler calls clear() midway.
    for (size_t i = 0; i < n && !events_.empty(); ++i) {
        InputEvent e = std::move(events_.front());
        events_.pop_front();
        if (!offerToFields(e) && game) game(e);
    }
}

bool InputQueue::offerToFields(const InputEvent& e)
{
    if (const auto* t = std::get_if<TouchEvent>(&e)) {
        if (t->phase != TouchPhase::began) {
            if (!fieldTouches_.count(t->id)) return false;
            if (t->phase == TouchPhase::ended || t->phase == TouchPhase::cancelled) fieldTouches_.erase(t->id);
            return true;
        }
        std::shared_ptr<TextField> hit;
        auto live = fields();
        // Searched backwards, since the last added field is drawn on top.
        for (auto it = live.rbegin(); it != live.rend(); ++it) {
            if ((*it)->contains(t->x, t->y)) {
                hit = *it;
                break;
            }
        }
        if (hit) {
            fieldTouches_.insert(t->id);
            if (hit != focusedField()) focusField(hit);
            return true;
        }
        if (focusedField()) focusField(nullptr);
        return false;
    }
    if (std::holds_alternative<KeyEvent>(e) || std::holds_alternative<TextInputEvent>(e)) {
        // This shared_ptr keeps the field alive while its end callback runs, even if the game
        // drops it there.
        std::shared_ptr<TextField> f = focusedField();
        if (!f) return false;
        if (const auto* k = std::get_if<KeyEvent>(&e)) f->handleKey(*k);
        else f->handleText(std::get<TextInputEvent>(e));
        return true;
    }
    return false;
}

void InputQueue::addField(const std::shared_ptr<TextField>& field)
{
    if (!field || field->removed()) return;
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(),
                                 [](const std::weak_ptr<TextField>& w) {
                                     auto f = w.lock();
                                     return !f || f->removed();
                                 }),
                  fields_.end());
    for (const auto& w : fields_)
        if (w.lock() == field) return;
    fields_.push_back(field);
}

void InputQueue::focusField(const std::shared_ptr<TextField>& field)
{
    std::shared_ptr<TextField> old = focused_.lock();
    // A field that ended its edit by "enter" can still be held in focused_; touching it again
    // lands here and restarts the edit.
    if (old == field) {
        if (field) field->beginEditing();
        return;
    }
    // The new focus is set before either field is told.
    focused_.reset();
    if (field && !field->removed()) {
        addField(field);
        focused_ = field;
    }
    // The old field reports after the focus moved, so its callback sees the new state.
    if (old) old->endEditing();
    // Read again, not taken from the argument: the old field's callback may have moved the focus
    // elsewhere.
    if (std::shared_ptr<TextField> now = focused_.lock()) now->beginEditing();
}

std::shared_ptr<TextField> InputQueue::focusedField() const
{
    std::shared_ptr<TextField> f = focused_.lock();
    // A field ends its own edit on "enter" or when removed.
    if (f && (!f->focused() || f->removed())) return nullptr;
    return f;
}

std::vector<std::shared_ptr<TextField>> InputQueue::fields() const
{
    std::vector<std::shared_ptr<TextField>> out;
    for (const auto& w : fields_)
        if (auto f = w.lock(); f && !f->removed()) out.push_back(f);
    return out;
}

} // namespace kv
