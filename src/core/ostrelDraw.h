#pragma once
// Drawing helpers every window, row and overlay uses: display groups, frames of a frame kind and
// title banners, the grey and hover-brightness looks, one-pixel outlines of texts and images,
// progress bars and the pie indicator.
//
// The helpers that need the game (its images, fonts, layout scale and transitions) are operations
// of `ostrel`, the Game's display-helper object; the few that need nothing are free functions.
// Frames and banners read the GUI pictures under "image/gui/"; a missing picture leaves its piece
// out and never fails.
#include "platform/display/DisplayObject.h"
#include "platform/display/Effect.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kv {

class Game;
class Image;
class Polygon;
class Rect;
class Text;
class Ostrel;
struct Btn;

// ---- Free helpers -------------------------------------------------------------------------------

// A new empty group on top of the parent's children.
std::shared_ptr<Group> newGroup(const std::shared_ptr<Group>& parent);
// Removes the group's children, always the first, until none is left.
void cleanGroup(const std::shared_ptr<DisplayObject>& group);
// Removes the object unless it is gone or already removed; the end step of fade-outs.
void transitionRemoveSelfHandler(const std::shared_ptr<DisplayObject>& obj);
// Content height of a list group: the lowest box bottom (y + h/2 for centred objects) over its
// visible children that have a height; 0 when there is none.
double calcH(const std::shared_ptr<Group>& group);
// False when the object or one of its ancestors is hidden.
bool getVisible(const DisplayObject* obj);
// Squared distances.
double get_dd(Point p1, Point p2);
double get_dd_ex(double x1, double y1, double x2, double y2);

// ---- Frames ---------------------------------------------------------------------------------------

// A frame of a frame kind K, drawn from "image/gui/K_m.png" (edge, thickness = its height),
// "K_c.png" (top-left corner) and "K_f.png" (inside, optional). Its group stands at (0, 0) in
// the parent; the group's origin is the frame's centre. Lives with its game.
class Frame {
public:
    std::shared_ptr<Group> view;
    double w = 0, h = 0;
    double bw = 0, bh = 0;                 // edge thickness
    std::shared_ptr<DisplayObject> inside; // the inside image or black rectangle; null when none
    // Titled frames: the banner and its text.
    std::shared_ptr<Group> title;
    std::shared_ptr<Text> dtxt;

    // Rebuilds the pieces at w x h (rounded down); the old pieces go, wherever they were moved.
    void resize(double w, double h);

    const std::string& kind() const { return kind_; }
    // The pieces of the last build (null when their picture is missing or they have no room).
    std::shared_ptr<Image> top, bottom, left, right;
    std::array<std::shared_ptr<Image>, 4> corners; // top-left, top-right, bottom-left, bottom-right

private:
    friend class Ostrel;
    Frame(Ostrel& o, std::string kind, std::optional<bool> fill) : o_(&o), kind_(std::move(kind)), fill_(fill) {}
    Ostrel* o_;
    std::string kind_;
    std::optional<bool> fill_;
    std::vector<std::shared_ptr<DisplayObject>> pieces_;
};

// A title banner: the text on a stretched middle piece with an end piece on either side.
struct TitleBanner {
    std::shared_ptr<Group> view;
    std::shared_ptr<Text> dtxt;
};

// ---- Indicators -----------------------------------------------------------------------------------

// A horizontal bar from "image/" + stem + "_l.png", "_m.png", "_r.png" over a coloured fill that
// grows from the left. Made by add_bar; starts at p = 0.5.
class ProgressBar {
public:
    std::shared_ptr<Group> view;
    double w = 2, h = 2;
    double p = 0.5;
    std::shared_ptr<Rect> fill; // null for a bar too narrow to draw

    // Shows min(p, 1) of the bar (at least a sliver); nothing once the fill is gone.
    void refresh(double p);
    void setFillColor(float r, float g, float b);
};

// A disc with a lighter sector over it that shows a share; made by drawSector, starts at 0.5.
class PieIndicator {
public:
    std::shared_ptr<Group> view;
    std::shared_ptr<DisplayObject> disc;
    std::shared_ptr<Polygon> sector;
    double r1 = 0, r2 = 0;
    std::optional<double> drawn; // the share last drawn
    int draws = 0;               // sectors drawn so far

    // p clamped to 0.01..1; redraws only when it changed and the indicator is still shown.
    void refresh(double p);
};

// A text with four copies of itself around it in another colour (newOutlinedText).
struct OutlinedText {
    std::shared_ptr<Group> view;
    std::shared_ptr<Text> text;
    std::vector<std::shared_ptr<Text>> copies;
    void setText(const std::string& t);
};

// ---- The display-helper object of a game ---------------------------------------------------------

class Ostrel {
public:
    explicit Ostrel(Game& game) : game_(game) {}
    Ostrel(const Ostrel&) = delete;
    Ostrel& operator=(const Ostrel&) = delete;

    // Scale of chain links, banners, toasts, the loading box and paragraph text.
    double scaleGraphics = 2;
    // Vertical offset of texts in title banners, the hint bar and toasts.
    double options_txt_offset = 0;

    // Images loaded from now on get nearest-neighbour (on) or linear (off) filtering.
    void pixelArt(bool on);
    // Loads "image/..." as a pixel-art picture (nearest filtering, whatever pixelArt says); null
    // when missing.
    std::shared_ptr<Image> pixelImage(const std::string& name);

    // Frames and banners.
    // fill: absent draws the kind's inside picture when it has one; true also gives a black
    // inside to a kind without one; false draws no inside.
    std::shared_ptr<Frame> add_bg(const std::shared_ptr<Group>& parent, const std::string& kind, double w,
                                  double h, std::optional<bool> fill = std::nullopt);
    // A frame without fill argument, a black rectangle over its inside and, for a non-empty
    // title, a banner at the top edge.
    std::shared_ptr<Frame> add_bg_title(const std::shared_ptr<Group>& parent, const std::string& kind, double w,
                                        double h, const std::string& title, double s);
    // A banner, not yet placed: the caller inserts its view.
    TitleBanner add_title(const std::string& text, double s = 4);
    // A column of "image/" + image + ".png" links centred on x from y down until they cover
    // length; at index in the parent when given, else on top.
    std::shared_ptr<Group> add_chains_h(const std::shared_ptr<Group>& parent, const std::string& image, double x,
                                        double y, double length, std::optional<size_t> index = std::nullopt);

    // Looks.
    // Greyscale on every object with a fill in the subtree (the object itself included); off
    // removes the greyscale only (other effects stay).
    void setGroupGray(const std::shared_ptr<DisplayObject>& obj, bool on);
    // Greys every descendant of the button (not the button itself) and fades its text dtxt to
    // 0.4; the second form also sets the button's `disabled`.
    void setDisabled(const std::shared_ptr<DisplayObject>& button, bool on,
                     const std::shared_ptr<DisplayObject>& dtxt = nullptr);
    void setDisabled(Btn& button, bool on, const std::shared_ptr<DisplayObject>& dtxt = nullptr);
    // Hover hooks of a button: brightness 0.1 on body (default: the button's object) while over.
    void addOverOutBrightness(Btn& button, const std::shared_ptr<DisplayObject>& body = nullptr);
    // Brightness on body when it has a fill, else on each direct child that has one. Objects that
    // are greyed or tinted keep their look.
    void addBrightness(const std::shared_ptr<DisplayObject>& body, double v);
    void removeBrightness(const std::shared_ptr<DisplayObject>& body);

    // Outlines. A copy is a sibling of what it outlines and is marked as its outline.
    // Eight copies one content pixel around the text in colour (default black at 0.5); nothing
    // happens when text, size and place are as at its last outline.
    void addOutline(const std::shared_ptr<Text>& text, std::optional<Color> colour = std::nullopt);
    void removeOutline(const std::shared_ptr<DisplayObject>& obj);
    // Eight black copies (opacity 0.5) of the picture at path around the image.
    void addImgOutline(const std::shared_ptr<Image>& image, const std::string& path);
    // What a copy outlines (null when obj is no outline copy).
    std::shared_ptr<DisplayObject> outlineOf(const DisplayObject* copy) const;
    // The outline copies of obj among its siblings, bottom first.
    std::vector<std::shared_ptr<DisplayObject>> outlineCopies(const DisplayObject* obj) const;
    // A group at (x, y): four copies of the text at +-offset in colourOut, the text in colourIn.
    OutlinedText newOutlinedText(const std::shared_ptr<Group>& parent, const std::string& text, double x, double y,
                                 const std::string& font, double size, Color colourIn, Color colourOut,
                                 double offset);
    // Nine copies of the picture on the 3 x 3 grid of one-pixel offsets; all but the centre one
    // brightened by 0.6 and filled with colour (black outlines an icon). The centre stays on top.
    std::shared_ptr<Group> add_glow_simple(const std::shared_ptr<Group>& parent, const std::string& path,
                                           Color colour);

    // Indicators.
    // ys (height scale) defaults to scale / 2.
    std::shared_ptr<ProgressBar> add_bar(const std::shared_ptr<Group>& parent, const std::string& image, double w,
                                         std::optional<double> ys, float r, float g, float b);
    // Centred on the screen; the caller moves its view.
    std::shared_ptr<PieIndicator> drawSector(const std::shared_ptr<Group>& parent, double r1, double r2);

    // Turns the object endlessly by the stored speed every 1000 ms (degrees given: stored first).
    void anirotation(const std::shared_ptr<DisplayObject>& obj, std::optional<double> degrees = std::nullopt);
    void removeSelf(const std::shared_ptr<DisplayObject>& obj) { transitionRemoveSelfHandler(obj); }

    Game& game() const { return game_; }

private:
    // Remembered per object without touching the object: looked up by address, checked by a
    // weak handle so a new object at an old address never inherits a record.
    template <class T>
    struct Tagged {
        std::weak_ptr<const DisplayObject> self;
        T value;
    };
    struct OutlineMemo {
        std::string text;
        double size = 0, x = 0, y = 0;
        std::weak_ptr<Group> parent;
    };
    template <class T>
    using Table = std::unordered_map<const DisplayObject*, Tagged<T>>;
    template <class T>
    static T* find(Table<T>& t, const DisplayObject* o);
    template <class T>
    static const T* find(const Table<T>& t, const DisplayObject* o);
    template <class T>
    static void put(Table<T>& t, const std::shared_ptr<DisplayObject>& o, T v);
    void prune();
    void markCopy(const std::shared_ptr<DisplayObject>& copy, const std::shared_ptr<DisplayObject>& of);
    double contentPixel(const std::shared_ptr<Group>& parent, bool vertical) const;

    Game& game_;
    Table<std::weak_ptr<const DisplayObject>> outlineOf_;
    Table<OutlineMemo> memos_;
    Table<double> rotationSpeed_;
    size_t pruneAt_ = 256;
};

} // namespace kv
