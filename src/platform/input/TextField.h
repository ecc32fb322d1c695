#pragma once
#include "platform/input/InputEvents.h"

#include <functional>
#include <string>

namespace kv {

// A one-line text entry field standing in for the platform's native one. It lives over the
// display (drawn by the display layer from the values below) and takes the keys while it has
// the focus; the InputQueue gives it the focus and the events.
//
// Each edit reports once: when it ends by "enter" or by losing the focus, the callback gets the
// text. A removed field reports nothing.
class TextField {
public:
    enum class InputType { plain, number };  // number takes digits only
    using Callback = std::function<void(const std::string& text)>;

    // x, y is the centre of the field in content coordinates.
    TextField(double x, double y, double width, double height, Callback onEnd = {});

    double x() const { return x_; }
    double y() const { return y_; }
    double width() const { return w_; }
    double height() const { return h_; }
    void setPosition(double x, double y) { x_ = x; y_ = y; }
    void setSize(double width, double height) { w_ = width; h_ = height; }
    bool contains(double px, double py) const;

    const std::string& text() const { return text_; }
    // Replaces the text (caret to its end); does not report.
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string p) { placeholder_ = std::move(p); }
    double fontSize() const { return fontSize_; }
    void setFontSize(double s) { fontSize_ = s; }
    InputType inputType() const { return inputType_; }
    void setInputType(InputType t) { inputType_ = t; }
    bool masked() const { return masked_; }
    void setMasked(bool m) { masked_ = m; }
    void setCallback(Callback cb) { onEnd_ = std::move(cb); }

    // For the drawer: the text as shown (one dot per character when masked), the part of it
    // before the caret, and whether to show the placeholder instead.
    std::string shownText() const;
    std::string shownTextBeforeCaret() const;
    bool showsPlaceholder() const { return text_.empty(); }
    size_t caret() const { return caret_; }  // byte offset into text()

    bool focused() const { return focused_; }
    bool removed() const { return removed_; }

    // Starts an edit (gains the focus).
    void beginEditing();
    // Ends the edit (loses the focus) and reports; nothing when no edit is going on.
    void endEditing();
    // Takes the field away without reporting.
    void remove();

    // While focused, every key and text event is the field's; false when it took none.
    bool handleKey(const KeyEvent& e);
    bool handleText(const TextInputEvent& e);

private:
    void report();
    void insert(const std::string& utf8);

    double x_, y_, w_, h_;
    double fontSize_ = 18;
    std::string text_;
    std::string placeholder_;
    size_t caret_ = 0;
    InputType inputType_ = InputType::plain;
    bool masked_ = false;
    bool focused_ = false;
    bool removed_ = false;
    Callback onEnd_;
};

} // namespace kv
