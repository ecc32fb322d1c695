#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display/DisplayObject.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace kv {

class FontTable;

enum class TextAlign : uint8_t { Left, Center, Right };

// A text laid out into lines with one font and size; shared by the Text object and draw lists.
struct TextLayout {
    std::shared_ptr<FontTable> fonts;
    std::string fontPath; // empty: no font could be found; measured by estimate, drawn as nothing
    double size = 0;      // quantised size
    double wrapWidth = 0;
    TextAlign align = TextAlign::Left;
    std::vector<std::string> lines;
    std::vector<double> lineWidths;
    double width = 0, height = 0, lineSkip = 0;
    std::string key; // identifies the pixels (font, size, wrap width, alignment, text)
    uint64_t serial = 0; // unique per layout made in the run: a cheap stand-in for key
};

// Logical font names mapped to font files, found by searching folders (no fontconfig). Each
// logical name has a list of candidate files; the first that exists wins. A name with no file
// found falls back to "main", then "sans", and says so once. Works without a window.
//
// Built-in names: "main" (a pixel-style font, DejaVu Sans as fall-back), "sans", "bold", "mono",
// "cjk" (Noto Sans CJK). An unknown logical name is tried as a file name itself.
// Make it with std::make_shared: texts keep it alive for as long as they can be drawn.
class FontTable {
public:
    FontTable();
    ~FontTable();
    FontTable(const FontTable&) = delete;
    FontTable& operator=(const FontTable&) = delete;

    // Folders searched, in order; a folder's subfolders are searched too.
    void setSearchDirs(std::vector<std::filesystem::path> dirs);
    void addSearchDir(std::filesystem::path dir); // searched first
    const std::vector<std::filesystem::path>& searchDirs() const { return dirs_; }
    // Candidates: file names (searched) or absolute paths.
    void setFont(const std::string& logical, std::vector<std::string> candidates);
    // Texts of a logical name that hold a letter from first to last (code points) use the first
    // of these candidates that has every letter of the text: a pixel font whose letters of one
    // script are drawn full-width, say, gives that script to another font.
    void setScriptFont(const std::string& logical, uint32_t first, uint32_t last, std::vector<std::string> candidates);

    // The file a logical name uses; empty when no font at all can be found.
    std::string resolve(const std::string& logical);
    // The opened font at a size (quantised to 1/4 pixel); null without a file.
    TTF_Font* font(const std::string& path, double size);
    static double quantize(double size);

    // The layout's `fonts` is left for the caller to fill (Text does, so draw lists keep the table).
    std::shared_ptr<TextLayout> layout(const std::string& logical, double size, const std::string& text,
                                             double wrapWidth, TextAlign align);
    // White text on a transparent ARGB8888 surface of the layout's size; the caller frees it.
    SDL_Surface* rasterize(const TextLayout& l);
    // Number of lines of fallback messages written (each missing name is reported once).
    size_t fallbackReports() const { return reported_.size(); }

private:
    std::string find(const std::string& candidate) const;
    double measure(TTF_Font* f, const std::string& s, double size) const;
    // True when the font has a glyph for every character of the text.
    static bool covers(TTF_Font* f, const std::string& s);

    std::vector<std::filesystem::path> dirs_;
    std::map<std::string, std::vector<std::string>> candidates_;
    struct ScriptFont {
        uint32_t first, last;
        std::vector<std::string> candidates;
    };
    std::map<std::string, std::vector<ScriptFont>> scriptFonts_;
    std::unordered_map<std::string, std::string> resolved_;
    std::map<std::pair<std::string, int>, TTF_Font*> open_;
    std::set<std::string> reported_;
};

class Text : public DisplayObject {
public:
    // wrapWidth 0: one line per text line ("\n" breaks); > 0: words wrapped to that width.
    static std::shared_ptr<Text> make(std::shared_ptr<FontTable> fonts, std::string text, std::string font,
                                      double size, double wrapWidth = 0, TextAlign align = TextAlign::Left);

    DisplayKind kind() const override { return DisplayKind::Text; }
    bool hasFill() const override { return true; }

    const std::string& text() const { return text_; }
    void setText(std::string t);
    const std::string& font() const { return font_; }
    void setFont(std::string f);
    double size() const { return size_; }
    void setSize(double s);
    double wrapWidth() const { return wrap_; }
    void setWrapWidth(double w);
    TextAlign align() const { return align_; }
    void setAlign(TextAlign a);

    // Measured size: one line's width (or the wrap width) by the lines' height.
    double width() const override { return layout_->width; }
    double height() const override { return layout_->height; }
    int numLines() const { return int(layout_->lines.size()); }
    Bounds localBox() const override { return anchoredBox(layout_->width, layout_->height); }
    const std::shared_ptr<const TextLayout>& layout() const { return layout_; }

private:
    Text() = default;
    void relayout();
    std::shared_ptr<FontTable> fonts_;
    std::string text_, font_;
    double size_ = 0, wrap_ = 0;
    TextAlign align_ = TextAlign::Left;
    std::shared_ptr<const TextLayout> layout_;
};

} // namespace kv
