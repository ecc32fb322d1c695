/*
 * Replays input scripts against text fields held by an InputQueue and checks what the callback
 * receives, what text remains, and which events pass through to the game. Most checks are rows of
 * a table: runCase builds a queue with one focused field, plays the row's steps one by one, then
 * compares the results. Events go in through push and take effect in dispatch, whose handler
 * receives those that no field consumed. The other tests cover what a one-field script cannot:
 * focus moving between fields, a callback that destroys its own field, and the values read for
 * drawing.
 */
#include "platform/input/InputQueue.h"

#include <gtest/gtest.h>

// The case table names only the fields each case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace kv;

namespace {

// What a script step does besides sending an event.
enum class Act { focus, blur, remove, drop };
using Step = std::variant<InputEvent, Act>;

Step keyDown(const char* name) { return InputEvent{KeyEvent{KeyPhase::down, name}}; }
Step typed(const char* t) { return InputEvent{TextInputEvent{t}}; }
Step touch(TouchPhase p, double x, double y, int64_t id = 0) { return InputEvent{TouchEvent{p, x, y, id}}; }
// A press and release at one point.
std::vector<Step> tap(double x, double y)
{
    // A one-unit move sits between press and release, so a tap that misses the field adds 3 to
    // gameEvents, and two such taps add 6.
    return {touch(TouchPhase::began, x, y), touch(TouchPhase::moved, x + 1, y), touch(TouchPhase::ended, x + 1, y)};
}

// Rows name only some members and the rest keep their defaults, so a row without reports demands
// that the callback never runs, and one without text demands an empty field.
struct Case {
    const char* name;
    TextField::InputType type = TextField::InputType::plain;
    bool masked = false;
    std::string initial;
    std::vector<Step> steps;
    std::vector<std::string> reports;  // what the callback got, in order
    std::string text;                  // the field's text at the end
    std::string shown;                 // what a drawer shows at the end
    int gameEvents = 0;                // events that reached the game
};

// Flattens groups of steps, because an initialiser list of single steps cannot take in the vector
// that tap returns.
std::vector<Step> join(std::initializer_list<std::vector<Step>> parts)
{
    std::vector<Step> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The field stands at (100, 50), 200 x 30: it covers x 0..200, y 35..65.
void runCase(const Case& c)
{
    SCOPED_TRACE(c.name);
    InputQueue q;
    std::vector<std::string> reports;
    // The callback stores into reports, which is compared whole at the end, so an extra report
    // fails a row as surely as a missing one.
    auto field = std::make_shared<TextField>(100, 50, 200, 30, [&](const std::string& t) { reports.push_back(t); });
    // The script reaches the field through a weak pointer so that this function does not keep it
    // alive after a drop step. lock then gives null, and the text checks at the end are skipped.
    std::weak_ptr<TextField> weak = field;
    field->setInputType(c.type);
    field->setMasked(c.masked);
    // Presetting the text must not count as an edit: rows with an initial text expect no report
    // for it.
    field->setText(c.initial);
    q.addField(field);
    q.focusField(field);

    int gameEvents = 0;
    for (const auto& step : c.steps) {
        if (const auto* act = std::get_if<Act>(&step)) {
            switch (*act) {
            case Act::focus: q.focusField(weak.lock()); break;
            // Focusing null ends the edit from outside. It reports the text once, and a second
            // blur adds nothing.
            case Act::blur: q.focusField(nullptr); break;
            case Act::remove:
                if (auto f = weak.lock()) f->remove();
                break;
            // Releases the only strong pointer held here. The row that uses it expects the
            // following enter to reach the game, so the queue must not keep a dropped field in
            // focus.
            case Act::drop: field.reset(); break;
            }
            continue;
        }
        q.push(std::get<InputEvent>(step));
        // Dispatching after every push lets each event take effect before the next step, so an act
        // placed between two events sees the result of the first.
        q.dispatch([&](const InputEvent&) { ++gameEvents; });
    }
    EXPECT_EQ(reports, c.reports);
    EXPECT_EQ(gameEvents, c.gameEvents);
    if (auto f = weak.lock()) {
        EXPECT_EQ(f->text(), c.text);
        EXPECT_EQ(f->shownText(), c.shown);
    }
}

} // namespace

// Together the rows fix when an edit ends: enter, escape, blur or a tap elsewhere reports the text
// once, even if it is empty, while removing or dropping the field reports nothing. After that,
// keys and text go to the game until the field has focus again. That is why the release of the
// very enter that ended an edit counts as a game event.
TEST(TextField, EditingCases)
{
    using T = TextField::InputType;
    // In the caret row, "ac" starts with the caret at its end. Left and "b" give "abc", home and
    // ">" give ">abc", end and "<" give ">abc<", and home with deleteForward leaves "abc<". In the
    // digits row, "12a3" adds 123 and "-4." adds just the 4.
    const Case cases[] = {
        {.name = "type and enter", .steps = {typed("ab"), typed("c"), keyDown("enter")}, .reports = {"abc"},
         .text = "abc", .shown = "abc"},
        {.name = "backspace edits the preset text", .initial = "Bob",
         .steps = {keyDown("deleteBack"), keyDown("deleteBack"), typed("ss"), keyDown("enter")}, .reports = {"Bss"},
         .text = "Bss", .shown = "Bss"},
        {.name = "backspace on empty text", .steps = {keyDown("deleteBack"), keyDown("enter")}, .reports = {""}},
        {.name = "backspace takes a whole character", .initial = "caf\xC3\xA9",
         .steps = {keyDown("deleteBack"), keyDown("enter")}, .reports = {"caf"}, .text = "caf", .shown = "caf"},
        {.name = "number entry takes digits only", .type = T::number,
         .steps = {typed("12a3"), typed("-4."), typed("\xD9\xA5"), keyDown("enter")}, .reports = {"1234"},
         .text = "1234", .shown = "1234"},
        {.name = "masked number entry shows dots", .type = T::number, .masked = true, .initial = "7153",
         .steps = {keyDown("deleteBack"), typed("4")}, .text = "7154", .shown = "\u2022\u2022\u2022\u2022"},
        {.name = "control characters are not typed", .steps = {typed("a\tb\x01\x7f" "c\n")}, .text = "abc",
         .shown = "abc"},
        {.name = "caret moves", .initial = "ac",
         .steps = {keyDown("left"), typed("b"), keyDown("home"), typed(">"), keyDown("end"), typed("<"),
                   keyDown("home"), keyDown("deleteForward")},
         .text = "abc<", .shown = "abc<"},
        {.name = "submitted then loses focus reports once",
         .steps = join({{typed("x"), keyDown("enter")}, tap(500, 500), {Act::blur}}), .reports = {"x"}, .text = "x",
         .shown = "x", .gameEvents = 3},
        {.name = "tap elsewhere ends the edit", .steps = join({{typed("y")}, tap(500, 500), tap(600, 600)}),
         .reports = {"y"}, .text = "y", .shown = "y", .gameEvents = 6},
        {.name = "escape ends the edit", .steps = {typed("z"), keyDown("escape"), keyDown("escape")},
         .reports = {"z"}, .text = "z", .shown = "z", .gameEvents = 1},
        {.name = "blur reports once", .steps = {typed("q"), Act::blur, Act::blur}, .reports = {"q"}, .text = "q",
         .shown = "q"},
        {.name = "a new edit reports again",
         .steps = join({{typed("1"), keyDown("enter")}, tap(10, 50), {typed("2"), keyDown("enter")}}),
         .reports = {"1", "12"}, .text = "12", .shown = "12"},
        {.name = "tapping the field keeps the touch from the game",
         .steps = join({tap(20, 40), {typed("k")}, tap(199, 64), {keyDown("enter")}}), .reports = {"k"}, .text = "k",
         .shown = "k"},
        {.name = "removed field reports nothing and lets keys through",
         .steps = {typed("gone"), Act::remove, keyDown("a"), typed("b"), Act::blur}, .text = "gone", .shown = "gone",
         .gameEvents = 2},
        {.name = "dropped field reports nothing", .steps = {typed("gone"), Act::drop, keyDown("enter"), Act::blur},
         .gameEvents = 1},
        {.name = "keys go to the game once the edit ended",
         .steps = {keyDown("enter"), keyDown("space"), typed("t"), keyDown("escape")}, .reports = {""}, .gameEvents = 3},
        {.name = "key releases are the field's too",
         .steps = {InputEvent{KeyEvent{KeyPhase::up, "space"}}, keyDown("enter"), InputEvent{KeyEvent{KeyPhase::up, "enter"}}},
         .reports = {""}, .gameEvents = 1},
    };
    for (const auto& c : cases) runCase(c);
}

// Both fields span x 0..200, but a covers y 35..65 and b covers y 135..165, so the y of a touch
// decides which one it hits.
TEST(TextField, FocusMovesBetweenFields)
{
    InputQueue q;
    std::vector<std::string> reports;
    auto a = std::make_shared<TextField>(100, 50, 200, 30, [&](const std::string& t) { reports.push_back("a:" + t); });
    auto b = std::make_shared<TextField>(100, 150, 200, 30, [&](const std::string& t) { reports.push_back("b:" + t); });
    q.addField(a);
    q.addField(b);
    EXPECT_EQ(q.fields().size(), 2u);

    int game = 0;
    auto send = [&](InputEvent e) {
        q.push(std::move(e));
        q.dispatch([&](const InputEvent&) { ++game; });
    };
    send(TextInputEvent{"lost"});  // no field focused yet
    EXPECT_EQ(game, 1);
    // The press alone moves the focus; the release is not needed for it.
    send(TouchEvent{TouchPhase::began, 50, 50, 0});
    EXPECT_EQ(q.focusedField(), a);
    send(TouchEvent{TouchPhase::ended, 50, 50, 0});
    send(TextInputEvent{"name"});
    // One press does two things: it ends the edit in a, which reports "a:name" without an enter,
    // and starts the edit in b.
    send(TouchEvent{TouchPhase::began, 50, 150, 0});  // onto the other field
    EXPECT_EQ(q.focusedField(), b);
    send(TextInputEvent{"1234"});
    send(KeyEvent{KeyPhase::down, "enter"});
    EXPECT_EQ(q.focusedField(), nullptr);
    EXPECT_EQ(reports, (std::vector<std::string>{"a:name", "b:1234"}));
    EXPECT_EQ(game, 1);

    // Overlapping fields: the one added last is on top.
    b->setPosition(100, 50);
    // Touch id 0 was pressed on b and never released, so this press uses id 1 to be a separate
    // touch.
    send(TouchEvent{TouchPhase::began, 50, 50, 1});
    EXPECT_EQ(q.focusedField(), b);
    a->remove();
    EXPECT_EQ(q.fields(), (std::vector<std::shared_ptr<TextField>>{b}));
}

TEST(TextField, CallbackMayRemoveOrDropItsField)
{
    InputQueue q;
    std::shared_ptr<TextField> field;
    int calls = 0;
    // The lambda must capture field by reference: it is built before the assignment, so a copy
    // taken here would still be null.
    field = std::make_shared<TextField>(0, 0, 10, 10, [&](const std::string& t) {
        ++calls;
        field->remove();
        field.reset();  // the window lets go of it in its callback
    });
    q.addField(field);
    q.focusField(field);
    q.push(TextInputEvent{"x"});
    q.push(KeyEvent{KeyPhase::down, "enter"});
    // All three events wait for a single dispatch. The first enter runs the callback, which
    // removes the field, so the second finds no field and goes to the game.
    q.push(KeyEvent{KeyPhase::down, "enter"});
    int game = 0;
    q.dispatch([&](const InputEvent&) { ++game; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(game, 1);
    EXPECT_TRUE(q.fields().empty());
}

TEST(TextField, WhatTheDrawerGets)
{
    TextField f(100, 50, 200, 30);
    f.setFontSize(21.5);
    f.setPlaceholder("name");
    EXPECT_TRUE(f.showsPlaceholder());
    EXPECT_FALSE(f.focused());
    f.setText("h\xC3\xA9llo\xff");  // a byte that is not UTF-8 is dropped
    EXPECT_EQ(f.text(), "h\xC3\xA9llo");
    EXPECT_FALSE(f.showsPlaceholder());
    f.beginEditing();
    // The text has five characters in six bytes. Two steps left from the end leave the caret after
    // three characters, so it moves by whole characters, and masking gives one dot for each of
    // them.
    f.handleKey({KeyPhase::down, "left"});
    f.handleKey({KeyPhase::down, "left"});
    EXPECT_EQ(f.shownTextBeforeCaret(), "h\xC3\xA9l");
    f.setMasked(true);
    EXPECT_EQ(f.shownText(), "\u2022\u2022\u2022\u2022\u2022");
    EXPECT_EQ(f.shownTextBeforeCaret(), "\u2022\u2022\u2022");
    // The low edges x 0 and y 35 belong to the field and the high edge x 200 does not, so fields
    // that touch side by side do not share a point.
    EXPECT_TRUE(f.contains(0, 35));
    EXPECT_FALSE(f.contains(200, 50));
    EXPECT_EQ(f.fontSize(), 21.5);
}
