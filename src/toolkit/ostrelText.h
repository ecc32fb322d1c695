#pragma once
// Paragraph text: a text laid out word by word into lines of a given width, optionally centring
// each line, with the game's colour markup:
//   "%y%", "%g%", "%b%", "%r%"  toggle yellow, green, blue, red (one colour state for the whole
//                               paragraph: a marker turns colour on when it is off, and back to
//                               white when it is on, whatever colour the closing marker names)
//   "%e"                        line break
// Markup belongs to our own language files only. Texts that come from outside the game (hero
// and player names, guild names, server answers, anything typed) must be laid out with
// Markup::Plain, which shows every character as it is.
#include "platform/display/DisplayObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class FontTable;
class Text;

enum class Markup { Colour, Plain };

// The result of newText: a group of word groups, each holding one text centred on its group.
// x runs from 0 (left edge) to the width; the first line's words are centred on y = line height.
struct Paragraph {
    std::shared_ptr<Group> view;
    double w = 0;          // the layout width given
    double h = 0;          // (number of lines - 1) x line height
    double lineHeight = 0;
    double space = 0;

    struct Word {
        std::shared_ptr<Group> group;
        std::shared_ptr<Text> text;
        double width = 0;
    };
    std::vector<std::vector<Word>> lines;

    // Outlines the text of every word.
    void addOutline();

    std::function<void(const std::shared_ptr<Text>&)> outliner;
};

class OstrelText {
public:
    // font: the main font's name now (it changes with the language).
    OstrelText(std::shared_ptr<FontTable> fonts, std::function<std::string()> font, double scaleGraphics = 2);

    // Lays text out; width and size in content pixels. justify is accepted for the callers' sake
    // and does nothing (no caller sets it); centring centres every line within the width.
    std::shared_ptr<Paragraph> newText(const std::string& text, double width, double size, bool justify,
                                       bool centring, Markup markup = Markup::Colour) const;

    // How a paragraph outlines its words (the display helpers' text outline); none: no outline.
    std::function<void(const std::shared_ptr<Text>&)> outliner;

    // Colours of the markers.
    static constexpr float yellow[3] = {1, 1, 0}, green[3] = {0, 1, 0}, blue[3] = {0, 0, 1},
                           red[3] = {1, 0, 0};

private:
    std::shared_ptr<FontTable> fonts_;
    std::function<std::string()> font_;
    double scaleGraphics_;
};

} // namespace kv
