/*
 * Finds font files, opens them at fractional pixel sizes, breaks text into lines and draws those
 * lines into a surface. A logical name goes through resolve() and find() to a path, and font()
 * turns path and size into a cached handle. layout() then picks a font that has the letters, wraps
 * and measures, and rasterize() later reopens the same choice from the path and size kept in the
 * layout. Text holds the inputs and builds a new layout whenever one of them changes. Changes to
 * search directories or candidates drop the resolved paths but leave open fonts and finished
 * layouts alone.
 */
#include "platform/display/Text.h"

#include <atomic>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace kv {

namespace fs = std::filesystem;

FontTable::FontTable()
{
    // Paired with TTF_Quit() in the destructor; no font can be opened before it.
    TTF_Init();
    std::vector<fs::path> dirs = {"/usr/share/fonts/truetype/dotgothic16", "/usr/share/fonts/truetype/dejavu",
                                  "/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype/noto",
                                  "/usr/share/fonts/truetype/droid", "/usr/share/fonts", "/usr/local/share/fonts"};
    // The user's own font directory goes last, so the system directories are searched before it.
    // HOME is consulted when XDG_DATA_HOME is unset or empty.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) dirs.push_back(fs::path(xdg) / "fonts");
    else if (const char* home = std::getenv("HOME"); home && *home) dirs.push_back(fs::path(home) / ".local/share/fonts");
    dirs_ = std::move(dirs);
    // Each list is in order of preference, and the first file found wins. "main" and "sans" also
    // serve as the fall-backs in resolve(), and "sans" and "cjk" in layout(), so these keys must
    // keep their names.
    candidates_["main"] = {"DotGothic16-Regular.ttf", "DejaVuSans.ttf", "LiberationSans-Regular.ttf"};
    candidates_["sans"] = {"DejaVuSans.ttf", "LiberationSans-Regular.ttf", "NotoSansMono-Regular.ttf",
                           "DroidSansFallbackFull.ttf"};
    candidates_["bold"] = {"DejaVuSans-Bold.ttf", "LiberationSans-Bold.ttf", "DejaVuSans.ttf"};
    candidates_["mono"] = {"DejaVuSansMono.ttf", "LiberationMono-Regular.ttf", "NotoSansMono-Regular.ttf"};
    candidates_["cjk"] = {"NotoSansCJK-Regular.ttc", "NotoSansCJKjp-Regular.otf", "DroidSansFallbackFull.ttf",
                          "DejaVuSans.ttf"};
}

FontTable::~FontTable()
{
    // Fonts must be closed while the library is still running, hence before TTF_Quit().
    for (auto& [k, f] : open_) TTF_CloseFont(f);
    TTF_Quit();
}

void FontTable::setSearchDirs(std::vector<fs::path> dirs)
{
    dirs_ = std::move(dirs);
    // Forgets earlier answers, including failed ones, so names are looked up again in the new
    // directories.
    resolved_.clear();
}

void FontTable::addSearchDir(fs::path dir)
{
    // Put in front, so a file here wins over one of the same name lying directly in an older
    // directory.
    dirs_.insert(dirs_.begin(), std::move(dir));
    resolved_.clear();
}

void FontTable::setScriptFont(const std::string& logical, uint32_t first, uint32_t last,
                              std::vector<std::string> candidates)
{
    // Rules are kept in the order they were added, and layout() uses the first whose range, both
    // ends included, occurs in the text. Resolved paths need no clearing, since these candidates
    // go straight to find().
    scriptFonts_[logical].push_back({first, last, std::move(candidates)});
}

void FontTable::setFont(const std::string& logical, std::vector<std::string> candidates)
{
    // Replaces the whole list for this name rather than adding to it.
    candidates_[logical] = std::move(candidates);
    resolved_.clear();
}

std::string FontTable::find(const std::string& candidate) const
{
    std::error_code ec;
    fs::path c(candidate);
    if (c.is_absolute()) return fs::is_regular_file(c, ec) ? candidate : std::string();
    if (c.has_parent_path()) return {}; // plain file names only
    // The cheap pass over all directories comes first, so a file directly in a later directory
    // beats one nested in an earlier directory. The error-code overloads turn an unreadable
    // directory into a miss instead of an exception.
    for (auto& d : dirs_) {
        if (fs::is_regular_file(d / c, ec)) return (d / c).string();
    }
    for (auto& d : dirs_) {
        if (!fs::is_directory(d, ec)) continue;
        // An error ends the walk of this directory and the search goes on with the next one.
        for (auto it = fs::recursive_directory_iterator(d, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().filename() == c && it->is_regular_file(ec)) return it->path().string();
        }
    }
    return {};
}

std::string FontTable::resolve(const std::string& logical)
{
    if (auto it = resolved_.find(logical); it != resolved_.end()) return it->second;
    std::string path;
    auto it = candidates_.find(logical);
    if (it != candidates_.end()) {
        for (auto& c : it->second)
            if (!(path = find(c)).empty()) break;
    } else {
        // An unregistered name is itself tried as a file name or absolute path.
        path = find(logical);
    }
    if (path.empty()) {
        resolved_[logical] = ""; // stops "main" and "sans" from falling back to each other forever
        for (const char* fb : {"main", "sans"}) {
            if (logical == fb) continue;
            if (!(path = resolve(fb)).empty()) break;
        }
        // reported_ outlives the clearing of resolved_, so a missing name is logged once per
        // table, not after each change of directories.
        if (reported_.insert(logical).second)
            SDL_Log("font '%s' not found; using %s", logical.c_str(), path.empty() ? "no font" : path.c_str());
    }
    // Replaces the empty placeholder with the final path, which may be a fall-back's; it stays
    // empty when no font was found.
    resolved_[logical] = path;
    return path;
}

double FontTable::quantize(double size)
{
    // Rounds to quarter pixels with a minimum of 0.25: 12.1 becomes 12 and 12.2 becomes 12.25.
    // This limits how many sizes of a font are opened.
    return std::max(1.0, std::round(size * 4.0)) / 4.0;
}

TTF_Font* FontTable::font(const std::string& path, double size)
{
    if (path.empty()) return nullptr;
    // The same rounding as quantize(), kept as a whole number of quarters. A size that has been
    // through quantize() gives the same number again, so layout() and rasterize() reach the same
    // cached font.
    int q = int(std::max(1.0, std::round(size * 4.0)));
    auto key = std::make_pair(path, q);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    // Fractional pixel sizes: a point size of 4x the pixel size at 18 dpi (72 / 4).
    TTF_Font* f = TTF_OpenFontIndexDPI(path.c_str(), q, 0, 18, 18);
    if (!f) SDL_Log("font %s not opened: %s", path.c_str(), TTF_GetError());
    // A failed open is stored as null too, so it is neither retried nor logged again. The table
    // owns the handle, and callers must not close it.
    open_[key] = f;
    return f;
}

bool FontTable::covers(TTF_Font* f, const std::string& s)
{
    // True if the font has a glyph for each decoded character. Bytes that cannot start a character
    // are skipped, a sequence cut off at the end stops the scan, and control characters need no
    // glyph.
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        int n = 1;
        if (c < 0x80) cp = c;
        else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
        else if ((c >> 3) == 30) { cp = c & 0x07; n = 4; }
        else { ++i; continue; }
        if (i + n > s.size()) break;
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        if (cp < 0x20 || cp == 0x7F) continue;
        if (!TTF_GlyphIsProvided32(f, cp)) return false;
    }
    return true;
}

double FontTable::measure(TTF_Font* f, const std::string& s, double size) const
{
    if (s.empty()) return 0;
    if (!f) {
        // No font on this machine: a stable estimate keeps layouts usable.
        size_t chars = 0;
        // Counts the bytes that are not UTF-8 continuation bytes, so characters rather than bytes:
        // 10 letters at size 20 give 120.
        for (unsigned char ch : s) chars += (ch & 0xC0) != 0x80;
        return chars * size * 0.6;
    }
    int w = 0, h = 0;
    TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return w;
}

namespace {

// The code point of the UTF-8 character at s[i] and its length (a stray byte counts as itself).
std::pair<uint32_t, size_t> codePointAt(const std::string& s, size_t i)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut off at the end counts as a single byte. The length is at least 1, so loops
    // that advance by it come to an end. For a whole one, E3 81 82 gives 0x3042 and length 3.
    if (n == 1 || i + n > s.size()) return {c, 1};
    uint32_t cp = n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return {cp, n};
}

// Letters of the scripts written without spaces: kana, CJK ideographs and their punctuation,
// full-width forms. Hangul is left out: Korean puts spaces between words.
bool breaksAnywhere(uint32_t cp)
{
    return (cp >= 0x3000 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

// Marks that may not start a line: they stay with the letter before them.
bool closingMark(uint32_t cp)
{
    // ASCII marks are listed as well because they can directly follow a letter after which a break
    // would be allowed.
    static const std::u32string marks = U"、。，．・：；？！）」』】〕〉》ー…ぁぃぅぇぉっゃゅょァィゥェォッャュョ％,.!?:;)";
    return marks.find(static_cast<char32_t>(cp)) != std::u32string::npos;
}

// Marks that may not end a line: they stay with the letter after them.
bool openingMark(uint32_t cp)
{
    static const std::u32string marks = U"（「『【〔〈《(";
    return marks.find(static_cast<char32_t>(cp)) != std::u32string::npos;
}

// A paragraph cut where a line may break: at every space, as before, and between two letters
// when either belongs to a script without spaces. Each piece comes with what joins it to the
// one before it (a space, or nothing).
std::vector<std::pair<std::string, std::string>> wrapPieces(const std::string& p)
{
    std::vector<std::pair<std::string, std::string>> out;
    bool first = true;
    // The <= makes an empty paragraph, or a trailing space, yield one last empty piece. Joining
    // each gap and piece in order gives back the paragraph.
    for (size_t i = 0; i <= p.size();) {
        size_t j = p.find(' ', i);
        if (j == std::string::npos) j = p.size();
        const std::string word = p.substr(i, j - i);
        i = j + 1;
        std::string gap = first ? "" : " ", piece;
        first = false;
        uint32_t prev = 0;
        for (size_t k = 0; k < word.size();) {
            auto [cp, n] = codePointAt(word, k);
            // For "あい。う" this gives "あ", "い。" and "う": the full stop may not start a piece, so it
            // stays with the letter before it.
            if (!piece.empty() && (breaksAnywhere(prev) || breaksAnywhere(cp)) && !closingMark(cp) &&
                !openingMark(prev)) {
                out.emplace_back(gap, piece);
                // The space belongs to the first piece of a word; later pieces join without one.
                gap.clear();
                piece.clear();
            }
            piece += word.substr(k, n);
            prev = cp;
            k += n;
        }
        out.emplace_back(gap, piece);
    }
    return out;
}

} // namespace

std::shared_ptr<TextLayout> FontTable::layout(const std::string& logical, double size, const std::string& text,
                                              double wrapWidth, TextAlign align)
{
    static std::atomic<uint64_t> nextSerial{1};
    auto l = std::make_shared<TextLayout>();
    // Unique to each layout, even when two have the same content; the atomic counter keeps it so
    // across threads.
    l->serial = nextSerial++;
    l->fontPath = resolve(logical);
    l->size = quantize(size);
    l->wrapWidth = std::max(0.0, wrapWidth);
    l->align = align;
    TTF_Font* f = font(l->fontPath, l->size);
    if (auto sf = scriptFonts_.find(logical); sf != scriptFonts_.end()) {
        for (const auto& rule : sf->second) {
            bool has = false;
            for (size_t i = 0; i < text.size() && !has;) {
                auto [cp, n] = codePointAt(text, i);
                has = cp >= rule.first && cp <= rule.last;
                i += n;
            }
            if (!has) continue;
            for (const auto& c : rule.candidates) {
                const std::string path = find(c);
                TTF_Font* g = font(path, l->size);
                // The candidate must have the whole text, not just the letters in the range, since
                // one font draws all of it.
                if (g && covers(g, text)) {
                    l->fontPath = path;
                    f = g;
                    break;
                }
            }
            // The first matching rule settles it, even if none of its candidates fits; the font
            // chosen so far then stays.
            break;
        }
    }
    // A font without some letter of the text (a pixel font and Turkish, say) gives way to the
    // first fall-back that has them all, so no letter goes missing.
    if (f && !covers(f, text)) {
        for (const char* fb : {"sans", "cjk"}) {
            std::string path = resolve(fb);
            TTF_Font* g = font(path, l->size);
            if (g && covers(g, text)) {
                l->fontPath = path;
                f = g;
                break;
            }
        }
    }
    // Without a font the height is estimated in the same spirit as in measure(): size 20 gives 24.
    double fontHeight = f ? TTF_FontHeight(f) : std::ceil(l->size * 1.2);
    l->lineSkip = f ? TTF_FontLineSkip(f) : fontHeight;

    std::vector<std::string> paragraphs;
    std::string cur;
    for (char ch : text) {
        // A newline ends a paragraph and carriage returns are dropped, so both line-ending styles
        // work. The push after the loop means even empty text has one paragraph.
        if (ch == '\n') { paragraphs.push_back(cur); cur.clear(); }
        else if (ch != '\r') cur += ch;
    }
    paragraphs.push_back(cur);

    for (auto& p : paragraphs) {
        if (l->wrapWidth <= 0) {
            l->lines.push_back(p);
            continue;
        }
        // Greedy word wrap; a word wider than the width stands alone on its line. Chinese and
        // Japanese put no spaces between words, so a line may also break between two of their
        // letters (never before a closing mark).
        std::string line;
        bool any = false;
        for (const auto& [gap, word] : wrapPieces(p)) {
            std::string cand = line.empty() ? word : line + gap + word;
            // The first piece of a line is accepted whatever its width, so an overlong word cannot
            // stall the loop. The gap is left out when a piece starts a line, so the space at a
            // break disappears.
            if (line.empty() || measure(f, cand, l->size) <= l->wrapWidth) {
                line = cand;
            } else {
                l->lines.push_back(line);
                any = true;
                line = word;
            }
        }
        // An empty paragraph still gives a blank line, but an empty remainder after a break adds
        // none.
        if (!line.empty() || !any) l->lines.push_back(line);
    }
    double maxW = 0;
    for (auto& s : l->lines) {
        l->lineWidths.push_back(measure(f, s, l->size));
        maxW = std::max(maxW, l->lineWidths.back());
    }
    // Wrapped text takes the full wrap width, which gives centred and right-aligned lines a fixed
    // box; unwrapped text is as wide as its longest line.
    l->width = l->wrapWidth > 0 ? l->wrapWidth : maxW;
    // The first line takes the font height and each further one a line skip: 3 lines with height
    // 20 and skip 24 make 68.
    l->height = fontHeight + (double(l->lines.size()) - 1) * l->lineSkip;

    std::ostringstream k;
    // Uses the resolved path and rounded size, so sizes 12 and 12.1 of the same text share a key.
    // The separators keep neighbouring fields from running together.
    k << l->fontPath << '\x1f' << l->size << '\x1f' << l->wrapWidth << '\x1f' << int(align) << '\x1f' << text;
    l->key = k.str();
    return l;
}

SDL_Surface* FontTable::rasterize(const TextLayout& l)
{
    // Empty text has no width, so each side is kept to at least one pixel. The caller owns the
    // surface and must free it; null means it could not be created, while a missing font gives a
    // transparent one.
    int w = std::max(1, int(std::ceil(l.width))), h = std::max(1, int(std::ceil(l.height)));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, 0);
    TTF_Font* f = font(l.fontPath, l.size);
    if (!f) return out;
    for (size_t i = 0; i < l.lines.size(); ++i) {
        if (l.lines[i].empty()) continue;
        // Drawn in white, with the glyph shapes held in the alpha channel.
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, l.lines[i].c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) continue;
        double lx = 0;
        if (l.align == TextAlign::Center) lx = (l.width - l.lineWidths[i]) / 2;
        else if (l.align == TextAlign::Right) lx = l.width - l.lineWidths[i];
        SDL_Rect dst{int(std::lround(lx)), int(std::lround(i * l.lineSkip)), s->w, s->h};
        // Copies the pixels with their alpha. Blending onto the transparent surface would darken
        // the white at soft edges.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(s, nullptr, out, &dst);
        SDL_FreeSurface(s);
    }
    return out;
}

// ---- Text ----------------------------------------------------------------------------------

std::shared_ptr<Text> Text::make(std::shared_ptr<FontTable> fonts, std::string text, std::string font, double size,
                                 double wrapWidth, TextAlign align)
{
    // relayout() uses fonts_ without a check, so no Text is made without a table.
    if (!fonts) return nullptr;
    auto t = std::shared_ptr<Text>(new Text());
    t->fonts_ = std::move(fonts);
    t->text_ = std::move(text);
    t->font_ = std::move(font);
    t->size_ = size;
    t->wrap_ = wrapWidth;
    t->align_ = align;
    // The fields are set directly so that the layout is built once, not once per setter.
    t->relayout();
    return t;
}

void Text::relayout()
{
    // Makes a fresh layout instead of editing the old one, so whoever still holds the old one sees
    // no change. treeChanged() comes last, when the new layout is in place.
    auto l = fonts_->layout(font_, size_, text_, wrap_, align_);
    l->fonts = fonts_;
    layout_ = std::move(l);
    treeChanged();
}

void Text::setText(std::string t)
{
    // Setting the same value again costs no layout and signals no change; the other setters do the
    // same.
    if (t == text_) return;
    text_ = std::move(t);
    relayout();
}

void Text::setFont(std::string f)
{
    if (f == font_) return;
    font_ = std::move(f);
    relayout();
}

void Text::setSize(double s)
{
    // Compares the requested size, not the rounded one, so going from 12 to 12.1 still makes a new
    // layout.
    if (s == size_) return;
    size_ = s;
    relayout();
}

void Text::setWrapWidth(double w)
{
    if (w == wrap_) return;
    wrap_ = w;
    relayout();
}

void Text::setAlign(TextAlign a)
{
    if (a == align_) return;
    align_ = a;
    relayout();
}

} // namespace kv
