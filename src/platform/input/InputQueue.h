#pragma once
#include "platform/input/InputEvents.h"
#include "platform/input/TextField.h"

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace kv {

// The input events of one frame, in the order they came, and the text fields that may take
// them first. The frame loop drains it once a frame with dispatch().
class InputQueue {
public:
    using Handler = std::function<void(const InputEvent&)>;

    void push(InputEvent e) { events_.push_back(std::move(e)); }
    size_t size() const { return events_.size(); }
    bool empty() const { return events_.empty(); }
    void clear() { events_.clear(); }

    // Hands each event queued so far, in order, to the text fields and then, unless a field took
    // it, to the game. Events pushed meanwhile wait for the next dispatch.
    void dispatch(const Handler& game);
    // The field step alone: true when a field took the event.
    //  - a touch that begins on a field focuses it (the topmost, last added) and the field keeps
    //    that touch; a touch that begins elsewhere ends the focused field's edit and goes on;
    //  - keys and typed text go to the focused field.
    bool offerToFields(const InputEvent& e);

    // Fields are held weakly: a field the game drops or removes is forgotten.
    void addField(const std::shared_ptr<TextField>& field);
    // Moves the focus (nullptr: to none); the field that loses it ends its edit.
    void focusField(const std::shared_ptr<TextField>& field);
    std::shared_ptr<TextField> focusedField() const;
    // The live fields in the order they were added (the drawing order).
    std::vector<std::shared_ptr<TextField>> fields() const;

private:
    std::deque<InputEvent> events_;
    std::vector<std::weak_ptr<TextField>> fields_;
    std::weak_ptr<TextField> focused_;
    std::set<int64_t> fieldTouches_;  // touches that began on a field
};

} // namespace kv
