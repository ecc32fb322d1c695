/*
 * Builds the drawn pieces of the interface (frames, banners, outlines, bars, pies) and applies
 * looks and rotation to existing objects. The builders put a group or sibling objects into a
 * parent, load pictures through the game's image store and go on without those that are missing.
 * Facts about single objects live in side tables keyed by address; find checks each hit against a
 * weak reference and prune sweeps out dead entries. Outline copies are plain siblings of their
 * object, tied to it only by such a table, so they do not follow it when it moves.
 */
#include "core/ostrelDraw.h"

#include "core/Game.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"

#include <algorithm>
#include <cmath>

namespace kv {

// ---- Free helpers -------------------------------------------------------------------------------

std::shared_ptr<Group> newGroup(const std::shared_ptr<Group>& parent)
{
    auto g = Group::make();
    if (parent) parent->insert(g);
    return g;
}

// Takes the first child until none is left, because each removal shifts the list. Anything that is
// not a group is ignored.
void cleanGroup(const std::shared_ptr<DisplayObject>& obj)
{
    auto g = std::dynamic_pointer_cast<Group>(obj);
    if (!g) return;
    while (g->numChildren() > 0) g->child(0)->removeSelf();
}

void transitionRemoveSelfHandler(const std::shared_ptr<DisplayObject>& obj)
{
    if (obj && !obj->isRemoved()) obj->removeSelf();
}

// Gives the lowest bottom edge in the group's own coordinates, not the distance from top to
// bottom: children spanning -10 to 30 and 5 to 50 give 50. Hidden and flat children do not count.
// The optional lets a group lying wholly above its origin return a negative value, while one with
// nothing to measure returns 0.
double calcH(const std::shared_ptr<Group>& group)
{
    if (!group) return 0;
    std::optional<double> best;
    for (const auto& c : group->children()) {
        if (!c->isVisible) continue;
        Bounds b = c->localBox();
        if (b.empty() || b.height() <= 0) continue;
        double bottom = c->localMatrix().mapBox(b).yMax;
        if (!best || bottom > *best) best = bottom;
    }
    return best.value_or(0);
}

// One hidden ancestor is enough to make the answer false. Null gives true, as does a visible
// object without a parent.
bool getVisible(const DisplayObject* obj)
{
    for (auto o = obj; o;) {
        if (!o->isVisible) return false;
        auto p = o->parent();
        o = p.get();
        if (!p) break;
    }
    return true;
}

double get_dd(Point p1, Point p2)
{
    return get_dd_ex(p1.x, p1.y, p2.x, p2.y);
}

// Leaves out the square root, so (0,0) to (3,4) gives 25. Compare the result with a squared
// radius.
double get_dd_ex(double x1, double y1, double x2, double y2)
{
    double dx = x2 - x1, dy = y2 - y1;
    return dx * dx + dy * dy;
}

// ---- Per-object records -------------------------------------------------------------------------

template <class T>
T* Ostrel::find(Table<T>& t, const DisplayObject* o)
{
    // The key is a bare address, so a hit counts only if its weak reference still locks to this
    // very object. A stale hit is erased here; the const overload can only report it as absent.
    auto it = t.find(o);
    if (it == t.end()) return nullptr;
    if (it->second.self.lock().get() != o) { // a new object at an old address
        t.erase(it);
        return nullptr;
    }
    return &it->second.value;
}

template <class T>
const T* Ostrel::find(const Table<T>& t, const DisplayObject* o)
{
    auto it = t.find(o);
    if (it == t.end() || it->second.self.lock().get() != o) return nullptr;
    return &it->second.value;
}

template <class T>
void Ostrel::put(Table<T>& t, const std::shared_ptr<DisplayObject>& o, T v)
{
    t[o.get()] = Tagged<T>{o, std::move(v)};
}

// Sweeps only once the tables together reach the threshold, which keeps frequent calls cheap. The
// next threshold is twice what survived, but at least 256: 300 survivors give 600, 50 give 256.
void Ostrel::prune()
{
    size_t n = outlineOf_.size() + memos_.size() + rotationSpeed_.size();
    if (n < pruneAt_) return;
    auto sweep = [](auto& table) {
        for (auto it = table.begin(); it != table.end();)
            it = it->second.self.expired() ? table.erase(it) : std::next(it);
    };
    sweep(outlineOf_);
    sweep(memos_);
    sweep(rotationSpeed_);
    pruneAt_ = std::max<size_t>(256, 2 * (outlineOf_.size() + memos_.size() + rotationSpeed_.size()));
}

void Ostrel::markCopy(const std::shared_ptr<DisplayObject>& copy, const std::shared_ptr<DisplayObject>& of)
{
    put(outlineOf_, copy, std::weak_ptr<const DisplayObject>(of));
}

// Null means either that the object is no outline copy or that its original is gone.
std::shared_ptr<DisplayObject> Ostrel::outlineOf(const DisplayObject* copy) const
{
    const auto* of = find(outlineOf_, copy);
    if (!of) return nullptr;
    auto p = of->lock();
    return std::const_pointer_cast<DisplayObject>(p);
}

// Looks only among the object's present siblings, since copies are inserted into the same parent.
// Once the object changes parents, the copies left behind are no longer found.
std::vector<std::shared_ptr<DisplayObject>> Ostrel::outlineCopies(const DisplayObject* obj) const
{
    std::vector<std::shared_ptr<DisplayObject>> out;
    if (!obj) return out;
    auto parent = obj->parent();
    if (!parent) return out;
    for (const auto& c : parent->children())
        if (c.get() != obj && outlineOf(c.get()).get() == obj) out.push_back(c);
    return out;
}

double Ostrel::contentPixel(const std::shared_ptr<Group>& parent, bool vertical) const
{
    // One pixel of the screen measured in the parent's own units.
    if (!parent) return 1;
    // The length of each matrix axis is the scale along it, whatever the rotation: a parent drawn
    // at scale 4 gives 0.25. A collapsed axis falls back to 1 instead of dividing by almost zero.
    Affine m = parent->contentMatrix();
    double s = vertical ? std::hypot(m.c, m.d) : std::hypot(m.a, m.b);
    return s > 1e-9 ? 1 / s : 1;
}

// ---- Images -------------------------------------------------------------------------------------

void Ostrel::pixelArt(bool on)
{
    // Changes only the default filter. Pieces here that ask for Nearest outright ignore it, while
    // add_glow_simple follows it.
    game_.images().setDefaultFilter(on ? Filter::Nearest : Filter::Linear);
}

std::shared_ptr<Image> Ostrel::pixelImage(const std::string& name)
{
    auto data = game_.images().load(name);
    if (!data) return nullptr;
    return Image::make(data, Filter::Nearest);
}

// ---- Frames -------------------------------------------------------------------------------------

std::shared_ptr<Frame> Ostrel::add_bg(const std::shared_ptr<Group>& parent, const std::string& kind, double w,
                                      double h, std::optional<bool> fill)
{
    auto f = std::shared_ptr<Frame>(new Frame(*this, kind, fill));
    // The view has to exist before resize runs, because resize inserts the pieces into it.
    f->view = newGroup(parent);
    f->view->name = "bg:" + kind;
    f->resize(w, h);
    return f;
}

// Discards the pieces of the last build and makes new ones at the current layout scale, so it also
// serves after a layout change. Whatever others inserted into the view stays. Code holding
// pointers to edges, corners or the inside must fetch them again afterwards.
void Frame::resize(double nw, double nh)
{
    for (auto& p : pieces_) transitionRemoveSelfHandler(p);
    pieces_.clear();
    top = bottom = left = right = nullptr;
    corners = {};
    inside = nullptr;

    w = std::floor(nw);
    h = std::floor(nh);
    // The new size is already recorded here, but a removed view gets no pieces.
    if (view->isRemoved()) return;
    const double scale = o_->game().layout.scale;
    const std::string base = "image/gui/" + kind_;

    auto edgeData = o_->game().images().load(base + "_m.png");
    // The scaled height of the edge picture is the border thickness. A frame 200 wide with a
    // thickness of 12 keeps an opening of 176; without the picture the opening is the full size.
    double e = edgeData ? edgeData->height() * scale : 0;
    bw = bh = e;
    const double iw = w - 2 * e, ih = h - 2 * e;

    // Pieces go under whatever the caller put into the frame (a title, a cover), inside first.
    size_t at = 0;
    auto add = [&](std::shared_ptr<DisplayObject> piece) {
        view->insert(at++, piece);
        pieces_.push_back(piece);
    };

    // Three cases: false leaves the frame hollow, unset uses the fill picture if there is one, and
    // true falls back to a black rectangle when that picture is missing.
    if (fill_ != false) {
        if (auto in = o_->pixelImage(base + "_f.png")) {
            // Two units larger than the opening, so the picture runs one unit under the border on
            // each side.
            in->setWidth(std::max(0.0, iw + 2));
            in->setHeight(std::max(0.0, ih + 2));
            inside = in;
        } else if (fill_ == true) {
            auto rc = Rect::make(std::max(0.0, iw), std::max(0.0, ih));
            rc->setFillColor(0, 0, 0);
            inside = rc;
        }
        if (inside) add(inside);
    }

    if (edgeData) {
        // One strip serves all four sides: flipped for the bottom, turned by 90 degrees for left
        // and right, where its width therefore runs along the inside height. Each centre lies half
        // a thickness outside the opening.
        auto edge = [&](double len, double x, double y, double rotation, double ys) {
            auto img = Image::make(edgeData, Filter::Nearest);
            img->setWidth(len);
            img->setHeight(e);
            img->setPosition(x, y);
            img->rotation = rotation;
            img->yScale = ys;
            add(img);
            return img;
        };
        if (iw > 0) {
            top = edge(iw, 0, -ih / 2 - e / 2, 0, 1);
            bottom = edge(iw, 0, ih / 2 + e / 2, 0, -1);
        }
        if (ih > 0) {
            left = edge(ih, -(iw / 2 + e / 2), 0, -90, 1);
            right = edge(ih, iw / 2 + e / 2, 0, 90, 1);
        }
    }

    if (auto cornerData = o_->game().images().load(base + "_c.png")) {
        const double cw = cornerData->width() * scale, ch = cornerData->height() * scale;
        const double cx = iw / 2 + cw / 2, cy = ih / 2 + ch / 2;
        // The corner is drawn for the top left and mirrored by the signs. The order in corners is
        // top left, top right, bottom left, bottom right.
        const double sx[4] = {1, -1, 1, -1}, sy[4] = {1, 1, -1, -1};
        for (int i = 0; i < 4; ++i) {
            auto img = Image::make(cornerData, Filter::Nearest);
            img->setScale(scale * sx[i], scale * sy[i]);
            img->setPosition(sx[i] * -cx, sy[i] * -cy);
            add(img);
            corners[size_t(i)] = img;
        }
    }
}

std::shared_ptr<Frame> Ostrel::add_bg_title(const std::shared_ptr<Group>& parent, const std::string& kind, double w,
                                            double h, const std::string& title, double s)
{
    auto f = add_bg(parent, kind, w, h);
    // A frame smaller than its edge has no inside to cover (and a shape has no negative size).
    auto cover = Rect::make(std::max(0.0, f->w - f->bw), std::max(0.0, f->h - f->bh));
    cover->setFillColor(0, 0, 0);
    // Appended after the frame pieces, so it lies above them and reaches the middle of each edge
    // strip: width 200 with thickness 12 gives a cover of 188. The banner follows, to stay on top
    // of it.
    f->view->insert(cover);
    if (!title.empty()) {
        auto banner = add_title(title, s);
        banner.view->setPosition(0, -f->h / 2 - 1.5 * scaleGraphics + options_txt_offset);
        f->view->insert(banner.view);
        f->title = banner.view;
        f->dtxt = banner.dtxt;
    }
    return f;
}

TitleBanner Ostrel::add_title(const std::string& text, double s)
{
    TitleBanner b;
    b.view = Group::make();
    b.view->name = "title";
    b.dtxt = game_.makeText(text, std::floor(20 * s));
    // The text is made first because its width sets the strip: a text 100 wide at s = 2 gives 140.
    // The banner has no parent yet; the caller inserts it.
    const double midW = b.dtxt->width() + 20 * s;
    if (auto mid = pixelImage("image/gui/bar_title_m.png")) {
        mid->setWidth(midW);
        mid->yScale = s;
        b.view->insert(mid);
    }
    for (int side : {-1, 1}) {
        auto end = pixelImage("image/gui/bar_title_l.png");
        if (!end) break;
        end->setScale(side < 0 ? s : -s, s); // the left end as drawn, the right one mirrored
        // The picture's width is unscaled, hence the factor s. With a strip of 140, an end 8 wide
        // and s = 2, the centres lie at -78 and 78, flush with the strip.
        end->x = side * (midW / 2 + end->width() * s / 2);
        b.view->insert(end);
    }
    b.dtxt->y = 1 * s;
    b.view->insert(b.dtxt);
    return b;
}

std::shared_ptr<Group> Ostrel::add_chains_h(const std::shared_ptr<Group>& parent, const std::string& image, double x,
                                            double y, double length, std::optional<size_t> index)
{
    auto g = Group::make();
    if (parent) {
        if (index) parent->insert(*index, g);
        else parent->insert(g);
    }
    auto data = game_.images().load("image/" + image + ".png");
    const double s = scaleGraphics / 2;
    const double linkH = data ? data->height() * s : 0;
    // Without this return a zero link height would keep the loop condition true forever for any
    // positive length.
    if (linkH <= 0) return g;
    // The count rounds up, so the column can overshoot: length 50 with links of 20 makes three
    // links and ends at 60. The half step puts the top of the first link at y.
    for (int i = 0; i * linkH < length; ++i) {
        auto link = Image::make(data, Filter::Nearest);
        link->setScale(s, s);
        link->setPosition(x, y + (0.5 + i) * linkH);
        g->insert(link);
    }
    return g;
}

// ---- Looks --------------------------------------------------------------------------------------

namespace {

// With self false the root keeps its look and only its descendants change. Switching off clears
// nothing but greyscale, so other effects in the tree survive it.
void greyTree(DisplayObject& o, bool on, bool self)
{
    if (self && o.hasFill()) {
        if (on) o.setEffect(EffectKind::Greyscale);
        else if (o.effect().kind == EffectKind::Greyscale) o.clearEffect();
    }
    if (auto* g = dynamic_cast<Group*>(&o))
        for (const auto& c : g->children()) greyTree(*c, on, true);
}

// The objects a look goes on: the body when it has a fill, else its direct children with one.
template <class F>
void onBodyOrChildren(const std::shared_ptr<DisplayObject>& body, F f)
{
    if (!body) return;
    if (body->hasFill()) {
        f(*body);
        return;
    }
    if (auto g = std::dynamic_pointer_cast<Group>(body))
        for (const auto& c : g->children())
            if (c->hasFill()) f(*c);
}

} // namespace

void Ostrel::setGroupGray(const std::shared_ptr<DisplayObject>& obj, bool on)
{
    if (obj) greyTree(*obj, on, true);
}

void Ostrel::setDisabled(const std::shared_ptr<DisplayObject>& button, bool on,
                         const std::shared_ptr<DisplayObject>& dtxt)
{
    if (button) greyTree(*button, on, false);
    if (dtxt) dtxt->alpha = on ? 0.4 : 1;
}

// Also sets the button's flag; the overload above changes only the look, greying what is inside
// the button and fading the label.
void Ostrel::setDisabled(Btn& button, bool on, const std::shared_ptr<DisplayObject>& dtxt)
{
    setDisabled(button.object(), on, dtxt);
    button.disabled = on;
}

void Ostrel::addOverOutBrightness(Btn& button, const std::shared_ptr<DisplayObject>& body)
{
    // The handlers hold the target weakly, so a button does not keep its own object alive through
    // them. They also capture this, which therefore has to outlive the button. Both assignments
    // replace handlers set earlier.
    std::weak_ptr<DisplayObject> target = body ? body : button.object();
    button.onOver = [this, target] {
        if (auto t = target.lock()) addBrightness(t, 0.1);
    };
    button.onOut = [this, target] {
        if (auto t = target.lock()) removeBrightness(t);
    };
}

void Ostrel::addBrightness(const std::shared_ptr<DisplayObject>& body, double v)
{
    onBodyOrChildren(body, [v](DisplayObject& o) {
        auto k = o.effect().kind;
        // A greyed or tinted object keeps its effect, so hovering over a disabled button does not
        // light it up. removeBrightness likewise clears brightness alone, which keeps the pair
        // balanced.
        if (k == EffectKind::Greyscale || k == EffectKind::Tint) return;
        o.setEffect(EffectKind::Brightness);
        o.setEffectParam("intensity", v);
    });
}

void Ostrel::removeBrightness(const std::shared_ptr<DisplayObject>& body)
{
    onBodyOrChildren(body, [](DisplayObject& o) {
        if (o.effect().kind == EffectKind::Brightness) o.clearEffect();
    });
}

// ---- Outlines -----------------------------------------------------------------------------------

namespace {
// Steps to the eight neighbouring pixels; the middle is left out because the object itself stands
// there.
constexpr int kAround[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
} // namespace

void Ostrel::addOutline(const std::shared_ptr<Text>& text, std::optional<Color> colour)
{
    if (!text || text->isRemoved()) return;
    auto parent = text->parent();
    if (!parent) return;
    if (const auto* m = find(memos_, text.get())) {
        // Unchanged since the last outline (and its copies still stand beside it): nothing to do.
        bool copiesThere = !outlineCopies(text.get()).empty();
        if (m->text == text->text() && m->size == text->size() && m->x == text->x && m->y == text->y &&
            m->parent.lock() == parent && copiesThere)
            return;
    }
    // Without this, each change of text would stack eight more copies. It also drops the old memo,
    // so the new one is stored only at the end.
    removeOutline(text);
    Color c = colour.value_or(Color{0, 0, 0, 0.5f});
    // The shift is one screen pixel in the parent's units, so the outline stays equally thin at
    // any scale.
    const double px = contentPixel(parent, false), py = contentPixel(parent, true);
    for (const auto& d : kAround) {
        auto copy = Text::make(game_.fontTable(), text->text(), text->font(), text->size(), text->wrapWidth(),
                               text->align());
        copy->anchorX = text->anchorX;
        copy->anchorY = text->anchorY;
        copy->rotation = text->rotation;
        copy->setScale(text->xScale, text->yScale);
        copy->setPosition(text->x + d[0] * px, text->y + d[1] * py);
        copy->fill = c;
        copy->isVisible = text->isVisible;
        parent->insert(copy);
        markCopy(copy, text);
    }
    // The copies were appended after the text and would cover it. This also lifts the text above
    // its other siblings.
    text->toFront();
    put(memos_, text, OutlineMemo{text->text(), text->size(), text->x, text->y, parent});
    prune();
}

void Ostrel::removeOutline(const std::shared_ptr<DisplayObject>& obj)
{
    if (!obj) return;
    auto parent = obj->parent();
    if (!parent) return;
    // Walks backwards so that removing a copy does not move the children still to be checked.
    for (size_t i = parent->numChildren(); i-- > 0;) {
        auto c = parent->child(i);
        if (c && c != obj && outlineOf(c.get()) == obj) {
            outlineOf_.erase(c.get());
            c->removeSelf();
        }
    }
    memos_.erase(obj.get());
}

// The copies take their picture from path but their size and placement from the image. No memo is
// kept here and older copies stay, so removeOutline belongs before a repeated call.
void Ostrel::addImgOutline(const std::shared_ptr<Image>& image, const std::string& path)
{
    if (!image || image->isRemoved()) return;
    auto parent = image->parent();
    if (!parent) return;
    auto data = game_.images().load(path);
    if (!data) return;
    const double px = contentPixel(parent, false), py = contentPixel(parent, true);
    for (const auto& d : kAround) {
        auto copy = Image::make(data, image->filter());
        copy->setWidth(image->width());
        copy->setHeight(image->height());
        copy->anchorX = image->anchorX;
        copy->anchorY = image->anchorY;
        copy->rotation = image->rotation;
        copy->setScale(image->xScale, image->yScale);
        copy->setPosition(image->x + d[0] * px, image->y + d[1] * py);
        copy->setFillColor(0, 0, 0, 0.5f);
        copy->isVisible = image->isVisible;
        parent->insert(copy);
        markCopy(copy, image);
    }
    image->toFront();
    prune();
}

// Changes the copies and the front text in place, so they stay in step without a rebuild.
void OutlinedText::setText(const std::string& t)
{
    for (auto& c : copies) c->setText(t);
    if (text) text->setText(t);
}

OutlinedText Ostrel::newOutlinedText(const std::shared_ptr<Group>& parent, const std::string& text, double x,
                                     double y, const std::string& font, double size, Color colourIn,
                                     Color colourOut, double offset)
{
    OutlinedText o;
    o.view = newGroup(parent);
    o.view->setPosition(x, y);
    // Four copies shifted along the axes in the group's own units. Since they share a group with
    // the front text, moving the view moves everything together, unlike the siblings that
    // addOutline makes.
    const double at[4][2] = {{offset, 0}, {-offset, 0}, {0, offset}, {0, -offset}};
    for (const auto& d : at) {
        auto c = Text::make(game_.fontTable(), text, font, size);
        c->setPosition(d[0], d[1]);
        c->fill = colourOut;
        o.view->insert(c);
        o.copies.push_back(c);
    }
    o.text = Text::make(game_.fontTable(), text, font, size);
    o.text->fill = colourIn;
    o.view->insert(o.text);
    return o;
}

std::shared_ptr<Group> Ostrel::add_glow_simple(const std::shared_ptr<Group>& parent, const std::string& path,
                                               Color colour)
{
    auto g = newGroup(parent);
    auto data = game_.images().load(path);
    if (!data) return g;
    std::shared_ptr<Image> centre;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            auto img = Image::make(data, game_.images().defaultFilter());
            img->setPosition(dx, dy);
            if (dx == 0 && dy == 0) {
                centre = img;
            } else {
                // The eight shifted copies form the glow; the centre picture keeps its own
                // colours. Their shift is one unit of the group, not one screen pixel.
                img->setEffect(EffectKind::Brightness);
                img->setEffectParam("intensity", 0.6);
                img->fill = {colour.r, colour.g, colour.b, colour.a};
            }
            g->insert(img);
        }
    }
    // Made column by column, the copies after the centre would cover it.
    centre->toFront();
    return g;
}

// ---- Indicators ---------------------------------------------------------------------------------

std::shared_ptr<ProgressBar> Ostrel::add_bar(const std::shared_ptr<Group>& parent, const std::string& image,
                                             double w, std::optional<double> ysOpt, float r, float g, float b)
{
    auto bar = std::make_shared<ProgressBar>();
    bar->view = newGroup(parent);
    bar->view->name = "bar:" + image;
    // A bar this narrow gets no fill and no pictures, only a nominal size of 2 by 2. refresh and
    // setFillColor check for the missing fill.
    if (w < 0.01) {
        bar->w = bar->h = 2;
        return bar;
    }
    const double ys = ysOpt.value_or(game_.layout.scale / 2);
    auto l = pixelImage("image/" + image + "_l.png");
    auto rr = pixelImage("image/" + image + "_r.png");
    auto m = pixelImage("image/" + image + "_m.png");
    double lw = l ? l->width() : 0, rw = rr ? rr->width() : 0;
    // A bar narrower than its left end splits its width between both ends: w = 6 with an end 10
    // wide gives 3 and 3, and no middle. Only heights follow ys; the ends otherwise keep their
    // natural width.
    if (l && w < lw) lw = rw = w / 2;
    const double mw = std::max(0.0, w - lw - rw);
    const double rh = (rr ? rr->height() : (l ? l->height() : 0)) * ys;

    bar->fill = Rect::make(std::max(0.0, w - 6), std::max(0.0, rh - 2));
    bar->fill->setFillColor(r, g, b);
    // Anchored at its left edge, so scaling in refresh grows the fill to the right. For w = 100 it
    // is 94 wide and starts at -47. It is inserted first, which puts it beneath the pictures.
    bar->fill->anchorX = 0;
    bar->fill->x = -w / 2 + 3;
    bar->view->insert(bar->fill);
    if (m) {
        m->setWidth(mw);
        m->yScale = ys;
        m->x = -w / 2 + lw + mw / 2;
        bar->view->insert(m);
    }
    if (l) {
        l->setWidth(lw);
        l->yScale = ys;
        l->x = -w / 2 + lw / 2;
        bar->view->insert(l);
    }
    if (rr) {
        rr->setWidth(rw);
        rr->yScale = ys;
        rr->x = w / 2 - rw / 2;
        bar->view->insert(rr);
    }
    bar->w = w;
    bar->h = (l ? l->height() : 0) * ys;
    bar->refresh(0.5);
    return bar;
}

void ProgressBar::refresh(double np)
{
    if (!fill) return;
    // A share that is not a number shows as empty rather than poisoning the scale.
    p = std::isfinite(np) ? std::min(np, 1.0) : 0.0;
    if (fill->isRemoved()) return;
    // The tiny minimum keeps the scale above zero for empty and negative shares, while p itself
    // keeps a negative share as given.
    fill->xScale = std::max(p, 0.0001);
    fill->x = -w / 2 + 3;
}

void ProgressBar::setFillColor(float r, float g, float b)
{
    if (fill) fill->setFillColor(r, g, b);
}

std::shared_ptr<PieIndicator> Ostrel::drawSector(const std::shared_ptr<Group>& parent, double r1, double r2)
{
    auto pie = std::make_shared<PieIndicator>();
    pie->view = newGroup(parent);
    // Centred by the layout's size in the parent's coordinates, so it lands mid-screen only in a
    // parent whose origin is the screen's top left corner.
    pie->view->setPosition(game_.layout.W / 2, game_.layout.H / 2);
    pie->r1 = r1;
    pie->r2 = r2;
    auto disc = Circle::make(r2);
    disc->setFillColor(124 / 255.f, 100 / 255.f, 67 / 255.f);
    pie->view->insert(disc);
    pie->disc = disc;
    pie->refresh(0.5);
    return pie;
}

void PieIndicator::refresh(double np)
{
    double p = std::isfinite(np) ? std::clamp(np, 0.01, 1.0) : 0.01;
    // Compares the clamped share, so repeating a value, or going from 0 to 0.005, rebuilds
    // nothing. draws counts the real rebuilds.
    if (drawn && *drawn == p) return;
    if (sector && sector->isRemoved()) return;
    if (view->isRemoved()) return;
    if (sector) sector->removeSelf();
    // The fan starts at the centre and adds a rim point every half degree short of the end: a
    // share of 0.5 gives 360 points, the last at 179.5 degrees. The lower clamp of 0.01 still
    // leaves eight, enough for a polygon.
    std::vector<Point> pts{{0, 0}};
    const double end = p * 360;
    for (int i = 0; i * 0.5 < end; ++i) {
        double a = i * 0.5 * M_PI / 180;
        pts.push_back({r1 * std::cos(a), r1 * std::sin(a)});
    }
    Bounds box;
    for (auto& q : pts) box.add(q.x, q.y);
    sector = Polygon::make(pts);
    // Brightens as it fills: a share of 0.5 gives 0.75, a full one 1.
    float grey = float(0.5 + p / 2);
    sector->setFillColor(grey, grey, grey);
    // Put the centre point of the sector on the group's origin.
    sector->anchorX = box.width() > 0 ? -box.xMin / box.width() : 0.5;
    sector->anchorY = box.height() > 0 ? -box.yMin / box.height() : 0.5;
    view->insert(sector);
    drawn = p;
    ++draws;
}

// ---- Motion -------------------------------------------------------------------------------------

void Ostrel::anirotation(const std::shared_ptr<DisplayObject>& obj, std::optional<double> degrees)
{
    if (!obj || obj->isRemoved()) return;
    // The speed is stored because the repeat from onComplete passes none and looks it up again. An
    // object without a stored speed turns by 0.
    if (degrees) put(rotationSpeed_, obj, *degrees);
    const double* speed = find(rotationSpeed_, obj.get());
    TransitionOptions o;
    o.time = 1000;
    o.delta = true;
    // Held weakly so the endless chain does not keep the object alive. The chain ends when the
    // object is gone, or at the check above once it has been removed.
    std::weak_ptr<DisplayObject> weak = obj;
    o.onComplete = [this, weak] {
        if (auto t = weak.lock()) anirotation(t);
    };
    game_.runtime().transitions.to(obj, {{"rotation", speed ? *speed : 0}}, o);
    prune();
}

} // namespace kv
