/*
 * Holds the text, caret and edit state of a single-line input field, leaving drawing to others.
 * The caret is a byte offset kept on a character boundary, which editing relies on when it steps
 * over UTF-8 sequences. Typed text and keys count only between beginEditing() and endEditing(),
 * and the end of an edit reports the text once through the callback.
 */
#include "platform/input/TextField.h"

namespace kv {

namespace {

// Length of the UTF-8 sequence starting at s[i], 0 when it is not a valid one.
size_t utf8Len(const std::string& s, size_t i)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xE2 shifted right by 4 is 14, so 3 bytes. A stray
    // continuation byte matches nothing and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t countChars(const std::string& s, size_t end)
{
    size_t n = 0;
    // Counts the bytes that start a character; `end` is a byte offset, not a character count.
    for (size_t i = 0; i < end && i < s.size(); ++i)
        if (!isContinuation(s[i])) ++n;
    return n;
}

std::string dots(size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) out += "\u2022";
    return out;
}

} // namespace

TextField::TextField(double x, double y, double width, double height, Callback onEnd)
    : x_(x), y_(y), w_(width), h_(height), onEnd_(std::move(onEnd))
{
}

bool TextField::contains(double px, double py) const
{
    // The position is the box's centre. Left and top edges count as inside, right and bottom do
    // not: x 200 with width 100 covers 150 up to just below 250.
    return px >= x_ - w_ / 2 && px < x_ + w_ / 2 && py >= y_ - h_ / 2 && py < y_ + h_ / 2;
}

// Unlike insert(), this keeps control characters and ignores the number type; the caret goes to
// the end.
void TextField::setText(const std::string& text)
{
    text_.clear();
    caret_ = 0;
    // Kept as given apart from bytes that are not UTF-8, which a drawer could not show.
    for (size_t i = 0; i < text.size();) {
        size_t n = utf8Len(text, i);
        if (n == 0) {
            ++i;
            continue;
        }
        text_.append(text, i, n);
        i += n;
    }
    caret_ = text_.size();
}

std::string TextField::shownText() const
{
    return masked_ ? dots(countChars(text_, text_.size())) : text_;
}

std::string TextField::shownTextBeforeCaret() const
{
    return masked_ ? dots(countChars(text_, caret_)) : text_.substr(0, caret_);
}

void TextField::beginEditing()
{
    if (removed_ || focused_) return;
    focused_ = true;
}

void TextField::endEditing()
{
    // An edit that ended already (by "enter") has reported; losing the focus later adds nothing.
    if (!focused_) return;
    // Cleared before reporting, so a callback that ends the edit again does not report twice.
    focused_ = false;
    report();
}

void TextField::remove()
{
    removed_ = true;
    // The edit is dropped without a report.
    focused_ = false;
    onEnd_ = nullptr;
}

void TextField::report()
{
    if (removed_) return;
    // The callback may remove or drop this field; it runs last and on a copy.
    Callback cb = onEnd_;
    std::string text = text_;
    if (cb) cb(text);
}

void TextField::insert(const std::string& utf8)
{
    std::string add;
    for (size_t i = 0; i < utf8.size();) {
        size_t n = utf8Len(utf8, i);
        if (n == 0) {
            ++i;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        bool control = n == 1 && (c < 0x20 || c == 0x7f);
        // A number field takes ASCII digits only: "-1.5" inserts "15".
        bool refused = inputType_ == InputType::number && !(n == 1 && c >= '0' && c <= '9');
        if (!control && !refused) add.append(utf8, i, n);
        i += n;
    }
    text_.insert(caret_, add);
    caret_ += add.size();
}

bool TextField::handleText(const TextInputEvent& e)
{
    if (!focused_ || removed_) return false;
    insert(e.text);
    return true;
}

bool TextField::handleKey(const KeyEvent& e)
{
    if (!focused_ || removed_) return false;
    // Releases are taken but do nothing.
    if (e.phase != KeyPhase::down) return true;
    const std::string& k = e.keyName;
    if (k == "deleteBack") {
        if (caret_ > 0) {
            // Steps back to the character's first byte: in "aé" the caret goes from 3 to 1 and two
            // bytes are erased.
            size_t start = caret_ - 1;
            while (start > 0 && isContinuation(text_[start])) --start;
            text_.erase(start, caret_ - start);
            caret_ = start;
        }
    } else if (k == "deleteForward") {
        if (caret_ < text_.size()) {
            size_t end = caret_ + 1;
            while (end < text_.size() && isContinuation(text_[end])) ++end;
            text_.erase(caret_, end - caret_);
        }
    } else if (k == "left") {
        if (caret_ > 0) {
            --caret_;
            while (caret_ > 0 && isContinuation(text_[caret_])) --caret_;
        }
    } else if (k == "right") {
        if (caret_ < text_.size()) {
            ++caret_;
            while (caret_ < text_.size() && isContinuation(text_[caret_])) ++caret_;
        }
    } else if (k == "home") {
        caret_ = 0;
    } else if (k == "end") {
        caret_ = text_.size();
    } else if (k == "enter" || k == "numPadEnter" || k == "escape") {
        // The edit is over either way; the native field reports on both.
        endEditing();
    }
    // Keys without a meaning here are taken too, so typing does not also steer the game.
    return true;
}

} // namespace kv
