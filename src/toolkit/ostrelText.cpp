/*
 * Lays a text out as separate word objects in lines of a given width, acting on colour and
 * line-break markers unless markup is off. newText splits the text at spaces and gives each word
 * to a Layouter, which handles colour markers in whole, line breaks in part and placing in word.
 * Colour and pen position live in the Layouter and so carry over from word to word. A second pass
 * sets the x positions again, since centring needs the finished line.
 */
#include "toolkit/ostrelText.h"

#include "core/mainExtra.h"
#include "platform/display/Text.h"

#include <cmath>

namespace kv {

namespace {

// Every field between separators, empty ones included: a marker at either end of a word still
// toggles between its (empty) neighbours.
std::vector<std::string> splitAll(const std::string& s, const std::string& sep)
{
    // The separator must not be empty, or from would never advance. "%y%gold%y%" gives three
    // fields, the outer two empty, and so two toggles.
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        size_t at = s.find(sep, from);
        if (at == std::string::npos) {
            out.push_back(s.substr(from));
            return out;
        }
        out.push_back(s.substr(from, at - from));
        from = at + sep.size();
    }
}

struct Marker {
    const char* tag;
    const float* rgb;
};

constexpr Marker kMarkers[] = {
    {"%y%", OstrelText::yellow},
    {"%g%", OstrelText::green},
    {"%b%", OstrelText::blue},
    {"%r%", OstrelText::red},
};

// One layout run of newText.
struct Layouter {
    Paragraph& p;
    const std::shared_ptr<FontTable>& fonts;
    std::string font;
    double size;
    bool plain;
    const float* colour = nullptr; // null: white
    double x = 0, y = 0;

    void newLine()
    {
        // The new entry in lines is made together with the move of y, so lines.back() is the line
        // the pen stands on. Two breaks in a row leave an empty line that still counts in the
        // height.
        x = 0;
        y += p.lineHeight;
        p.lines.emplace_back();
    }

    void word(const std::string& s)
    {
        auto t = Text::make(fonts, s, font, size);
        if (!t) return;
        if (colour) t->setFillColor(colour[0], colour[1], colour[2]);
        else t->setFillColor(1, 1, 1);
        double ww = t->width();
        // The gap after the word counts too: with width 100 and gap 5, a word of 40 fits at x = 55
        // but wraps at 56. Words are not split, however wide.
        if (x + ww + p.space > p.w) newLine();
        auto g = Group::make();
        g->insert(t);
        g->setPosition(x + ww / 2, y);
        p.view->insert(g);
        p.lines.back().push_back({g, t, ww});
        x += ww + p.space;
    }

    void part(const std::string& s)
    {
        if (s.empty()) return;
        if (plain || s.find("%e") == std::string::npos) {
            word(s);
            return;
        }
        auto pieces = splitAll(s, "%e");
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) newLine();
            if (!pieces[i].empty()) word(pieces[i]);
        }
    }

    void toggle(const float* rgb) { colour = colour ? nullptr : rgb; }

    void whole(const std::string& w)
    {
        if (w.empty()) return;
        if (!plain) {
            // Only the first kind of marker (in y, g, b, r order) acts in a word.
            for (const auto& m : kMarkers) {
                if (w.find(m.tag) == std::string::npos) continue;
                auto parts = splitAll(w, m.tag);
                for (size_t i = 0; i < parts.size(); ++i) {
                    if (i > 0) toggle(m.rgb);
                    part(parts[i]);
                }
                return;
            }
        }
        part(w);
    }
};

} // namespace

void Paragraph::addOutline()
{
    if (!outliner) return;
    for (auto& line : lines)
        for (auto& w : line)
            if (w.text && !w.text->isRemoved()) outliner(w.text);
}

OstrelText::OstrelText(std::shared_ptr<FontTable> fonts, std::function<std::string()> font, double scaleGraphics)
    : fonts_(std::move(fonts)), font_(std::move(font)), scaleGraphics_(scaleGraphics)
{
}

std::shared_ptr<Paragraph> OstrelText::newText(const std::string& text, double width, double size, bool justify,
                                               bool centring, Markup markup) const
{
    (void)justify;
    auto p = std::make_shared<Paragraph>();
    p->view = Group::make();
    p->w = width;
    // Size 22 gives a line height of 27 (27.5 rounded down) and a gap of 5.5.
    p->lineHeight = std::floor(size * 5 / 4);
    p->space = size / 4;
    // This is a copy, so changing the outliner later does not affect paragraphs already laid out.
    p->outliner = outliner;
    p->lines.emplace_back();

    Layouter l{*p, fonts_, font_ ? font_() : std::string("main"), size, markup == Markup::Plain};
    l.y = p->lineHeight;
    for (const auto& w : string_split(text, " ")) l.whole(w);

    // Second pass: every line again from its start with the word gap (centred when asked).
    for (auto& line : p->lines) {
        if (line.empty()) continue;
        double gap = p->space;
        double total = 0;
        for (auto& w : line) total += w.width;
        // Words of 30 and 25 with a gap of 5 in a width of 100 start at (100 - 55 - 5) / 2 = 20.
        double start = centring ? (width - total - gap * double(line.size() - 1)) / 2 : 0;
        // Skipping changes nothing here, as the first pass already placed the words from 0 with
        // the same gap.
        if (!centring && gap >= 30 * scaleGraphics_) continue;
        double x = start;
        for (auto& w : line) {
            w.group->x = x + w.width / 2;
            x += w.width + gap;
        }
    }
    p->h = double(p->lines.size() - 1) * p->lineHeight;
    return p;
}

} // namespace kv
