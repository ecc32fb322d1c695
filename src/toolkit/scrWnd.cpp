/*
 * Runs a window from opening to closing and builds its title row, its clipped lists with their
 * scrollbar and its text field. Sizes come from the game's current layout on each call, so parts
 * drawn earlier must be rebuilt after a layout change. The list made last by addScrollableGroup
 * drives the scrollbar: refreshScroll turns its offset into a thumb position and thumbMoved does
 * the reverse. NativeText keeps a plain pointer to its window, so it must be removed while that
 * window still exists.
 */
#include "toolkit/scrWnd.h"

#include "core/Game.h"
#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"

#include <cmath>

namespace kv {

namespace {

double settingNum(const Game& g, const char* key, double def)
{
    // The fallback applies as given, so callers scale it themselves where the value is a length on
    // screen.
    return js::num(g.kavor.settings, key, def);
}

std::string sbtns(const Game& g)
{
    return js::text(g.kavor.settings, "gui_sbtns", "fat/");
}

bool scrollbarOn(const Game& g)
{
    return js::flag(g.kavor.settings, "scrollbarBol");
}

// Takes the holder by reference: the object leaves its parent and the caller's field becomes null,
// so adding a part again replaces it instead of stacking a second one. An empty holder is fine.
void removeObj(std::shared_ptr<DisplayObject>& o)
{
    if (o) o->removeSelf();
    o.reset();
}

} // namespace

// ---- Drawing through the game's display helpers ------------------------------------------------

namespace wndlook {

std::shared_ptr<DisplayObject> image(Game& game, const std::string& name)
{
    return game.ostrel.pixelImage(name);
}

std::shared_ptr<Group> frame(Game& game, const std::shared_ptr<Group>& parent, const std::string& kind,
                             double w, double h, double x, double y, std::optional<bool> fill,
                             std::shared_ptr<DisplayObject>* inside)
{
    // Clamped at zero because a body height derived from a very small layout can come out
    // negative.
    auto f = game.ostrel.add_bg(parent, kind, std::max(0.0, w), std::max(0.0, h), fill);
    if (!f || !f->view) return nullptr;
    f->view->setPosition(x, y);
    // Written on success alone, so the caller must start with a null pointer to be able to tell
    // whether it got a fill.
    if (inside) *inside = f->inside;
    return f->view;
}

std::shared_ptr<Text> text(Game& game, const std::string& s, double size)
{
    return game.makeText(s, size);
}

void outline(Game& game, const std::shared_ptr<Text>& t)
{
    // A text without a parent is skipped silently, so callers have to insert it before asking for
    // the outline.
    if (t && t->parent()) game.ostrel.addOutline(t);
}

std::string txt(Game& game, const std::string& key)
{
    return game.get_txt(key);
}

void toast(Game& game, const std::string& text)
{
    game.show_msg(text);
}

} // namespace wndlook

// ---- The window -------------------------------------------------------------------------------

Wnd::Wnd(Game& game, std::string name) : game_(game), name_(std::move(name)), group_(Group::make())
{
    // The parameter was moved from in the initialiser list, so the name is read from the member.
    group_->name = name_;
    clip_ = Group::make();
    clip_->name = "clip";
    // The clip group goes in before the scrollbar group, which puts the bar above the lists. Both
    // must exist before resizeMask runs, because that ends by rebuilding the scrollbar.
    group_->insert(clip_);
    scrollbar_ = Group::make();
    scrollbar_->name = "scrollbar";
    group_->insert(scrollbar_);
    resizeMask();
    // Until a screen fills the window in, it opens as a bare frame that can be closed.
    refresh = [this] {
        addBG();
        addX();
    };
}

Wnd::~Wnd()
{
    // The field goes first: removeMe reaches the game through its pointer to this window and
    // unhooks a frame listener that would otherwise go on using it.
    if (nativetxt) nativetxt->removeMe();
    group_->removeSelf();
}

double Wnd::wndBgH() const
{
    const Layout& L = game_.layout;
    return L._H - L.wndTitleY - 72 * L.scaleS;
}

double Wnd::wndScrollH() const
{
    const Layout& L = game_.layout;
    return wndBgH() - L.wndTitleD - 4 * L.wndInnerH * L.scale;
}

// Slots count leftwards from the right edge. With wndX 320, scale 1 and the default settings, slot
// 1 lies at 160 - 48 + 4 = 116 and slot 2 at 68.
double Wnd::slotX(int k) const
{
    const Layout& L = game_.layout;
    return L.wndX / 2 - k * settingNum(game_, "gui_sbtnstw", 48) * L.scale +
           settingNum(game_, "gui_sbtnsoff", 4) * L.scale;
}

void Wnd::on(const json& prm)
{
    if (game_.layout.scrOneMode) {
        // Three sweeps: a window that closes may reopen its parent, which must close again.
        for (int sweep = 0; sweep < 3; ++sweep) {
            // A copy, because off() runs hooks that may change the list of screens during the
            // loop.
            std::vector<Wnd*> list = game_.screens;
            for (Wnd* w : list)
                if (w != this && w->isVisible()) w->off();
        }
    }
    if (!isVisible()) {
        // Visible before the hook runs, so an ifRefresh() inside onHandler takes effect and a
        // nested on() does not open the window again.
        setVisible(true);
        _timeOpened = game_.getTimer();
        // onHandler takes precedence over the stale redraw, so a screen that sets it has to draw
        // any outdated content itself; the mark is cleared either way.
        if (onHandler) onHandler(prm);
        else if (stale_ && refresh) refresh();
        stale_ = false;
    }
    if (game_.refreshBotmc) game_.refreshBotmc();
}

void Wnd::off(std::optional<bool> force)
{
    if (isVisible()) {
        // Hidden before anything else runs, so an off() made from offHandler or from a reopening
        // parent finds the window closed and cannot repeat the hooks.
        setVisible(false);
        // An absent force differs from false, so off() and off(true) both run the hook; off(false)
        // alone skips it.
        if (offHandler && force != false) offHandler();
        // A window the player reached through another one returns there, unless it has its own
        // bottom-menu button or the shortcuts window opened it.
        if (game_.getWndShortcutObjByWnd) {
            if (auto sc = game_.getWndShortcutObjByWnd(*this)) {
                auto link = game_.links.find("bot_" + sc->tag);
                // An entry whose button has already been destroyed counts as no button.
                bool hasBotButton = link != game_.links.end() && !link->second.expired();
                if (!hasBotButton && sc->parent) {
                    // The flag suppresses one return to the parent and is cleared by doing so; the
                    // next close reopens the parent again.
                    if (__shortcutted) __shortcutted = false;
                    else sc->parent->on();
                }
            }
        }
    }
    if (game_.refreshBotmc) game_.refreshBotmc();
}

void Wnd::switch_(std::optional<bool> force)
{
    // When opening, force reaches onHandler as a JSON boolean, or as null if it was not given.
    if (isVisible()) off(force);
    else on(force ? json(*force) : json());
    game_.mainGroup.wnd.reset();
}

void Wnd::ifRefresh()
{
    if (isVisible() && refresh) refresh();
}

// ---- Title row ----------------------------------------------------------------------------------

std::pair<std::shared_ptr<Text>, std::shared_ptr<DisplayObject>> Wnd::addTitle(const std::string& key)
{
    const Layout& L = game_.layout;
    if (dtxt) dtxt->removeSelf();
    dtxt = Group::make();
    dtxt->name = "title";
    group_->insert(dtxt);
    auto t = wndlook::text(game_, wndlook::txt(game_, key), 24 * L.scale);
    std::shared_ptr<DisplayObject> plate;
    if (!t) return {nullptr, nullptr};
    t->setFillColor(254 / 255.f, 237 / 255.f, 147 / 255.f);
    t->anchorX = 0;
    t->setPosition(-L.wndW / 2 + 16 * L.scale, L.wndTitleY);
    // The text is anchored at its left edge while the plate is placed by its centre, hence the
    // half width. For a text 100 wide at scale 1, the plate is 112 wide, starting 7 before the
    // text and ending 5 after it.
    double cx = t->x + t->width() / 2 - 1 * L.scale;
    plate = wndlook::frame(game_, dtxt, "kv_3", t->width() + 12 * L.scale, 34 * L.scale, cx, t->y, std::nullopt);
    // Inserted after the plate so that it is drawn on top, and before the outline, which needs a
    // parent.
    dtxt->insert(t);
    wndlook::outline(game_, t);
    return {t, plate};
}

void Wnd::addBG()
{
    const Layout& L = game_.layout;
    if (wndbg) wndbg->removeSelf();
    // The fill was moved out of the frame into the window's group, so removing the frame does not
    // take it along.
    if (bginsd) bginsd->removeSelf();
    wndbg.reset();
    bginsd.reset();
    double h = wndBgH();
    std::shared_ptr<DisplayObject> inside;
    // The frame is placed by its centre, so its top edge ends up 4 scaled units above the title
    // line.
    auto frame = wndlook::frame(game_, group_, "kv_1", L.wndW, h, 0, h / 2 + L.wndTitleY - 4 * L.scale,
                                std::nullopt, &inside);
    wndbg = frame;
    if (inside && frame) {
        // The fill goes behind the clip group, the border stays in front of the lists.
        Point at = frame->localToContent(inside->x, inside->y);
        Point local = group_->contentToLocal(at.x, at.y);
        group_->insert(0, inside);
        inside->setPosition(local.x, local.y);
        bginsd = inside;
    }
}

void Wnd::addX()
{
    const Layout& L = game_.layout;
    removeObj(xtxt);
    auto img = wndlook::image(game_, "image/gui/" + sbtns(game_) + "kv_x.png");
    if (!img) {
        // Without the picture the close button is still there to press.
        auto r = Rect::make(28, 28);
        r->setFillColor(0.55f, 0.12f, 0.1f);
        img = r;
    }
    img->setScale(L.scale, L.scale);
    img->setPosition(slotX(1), L.wndTitleY);
    img->name = "wndX";
    group_->insert(img);
    xtxt = img;
    // Made from whichever object was chosen above, so the plain rectangle closes the window just
    // as the picture does.
    auto b = iniBtn(game_, img);
    b->act = [this] { off(); };
}

void Wnd::slotButton(int slot, std::shared_ptr<DisplayObject>& field, std::function<void()> act,
                     std::function<std::string()> image, std::shared_ptr<Btn>* out)
{
    const Layout& L = game_.layout;
    removeObj(field);
    // The button sits on a group whose identity stays the same while the picture inside is
    // swapped, so the field and the button remain valid across redraws.
    auto g = Group::make();
    g->name = slot == 2 ? "wndO" : "wndBtn3";
    g->setScale(L.scale, L.scale);
    g->setPosition(slotX(slot), L.wndTitleY);
    group_->insert(g);
    field = g;
    // Weak, because the button's action stores the draw function and should not keep the group
    // alive. It also covers an act that rebuilds the title row: the old group may be gone by the
    // time draw runs.
    std::weak_ptr<Group> weak = g;
    // The picture set is fixed here; a changed setting shows once the button is built anew.
    std::string folder = "image/gui/" + sbtns(game_);
    auto draw = [this, weak, image, folder] {
        auto grp = weak.lock();
        if (!grp) return;
        while (grp->numChildren() > 0) grp->child(0)->removeSelf();
        std::string file = image ? image() : std::string();
        auto img = wndlook::image(game_, folder + file);
        if (!img) {
            auto r = Rect::make(28, 28);
            r->setFillColor(0.35f, 0.3f, 0.25f);
            img = r;
        }
        img->setPosition(0, 0);
        grp->insert(img);
    };
    draw();
    auto b = iniBtn(game_, g);
    b->act = [act, draw] {
        // The action runs first, so that the picture chosen next reflects the state it has just
        // changed.
        if (act) act();
        draw();
    };
    if (out) *out = b;
}

void Wnd::addO(std::function<void()> act, std::array<std::string, 2> images, std::function<bool()> isOn)
{
    slotButton(2, otxt, std::move(act),
               [images, isOn] { return isOn && isOn() ? images[1] : images[0]; }, nullptr);
}

void Wnd::addBtn3(std::function<void()> act, std::array<std::string, 2> images, std::function<bool()> isOn)
{
    slotButton(3, btxt3, std::move(act),
               [images, isOn] { return isOn && isOn() ? images[1] : images[0]; }, nullptr);
}

std::shared_ptr<Btn> Wnd::addOMulti(std::function<void()> act, std::function<std::string()> image)
{
    std::shared_ptr<Btn> b;
    // The button is handed back through the last argument before this call returns.
    slotButton(2, otxt, std::move(act), std::move(image), &b);
    return b;
}

// ---- Lists, mask, scrollbar ------------------------------------------------------------------

std::shared_ptr<ScrollList> Wnd::addScrollableGroup()
{
    auto l = std::make_shared<ScrollList>();
    l->group = Group::make();
    l->group->name = "scrollList";
    l->wnd = this;
    clip_->insert(l->group);
    game_.scrollingList.push_back(l);
    // Set before addScrollBar, which reads it and requires the list to be in the clip group
    // already. Earlier lists stay in that group but no longer drive the bar.
    _scrollmc = l;
    addScrollBar();
    return l;
}

namespace {
// The clip picture "masks/rect100.png" is 100 x 123 and clear from row 5 to row 120.
constexpr double kMaskRows = 123, kMaskClearBottom = 120;
} // namespace

double Wnd::listTop() const
{
    const Layout& L = game_.layout;
    return L.wndTitleY + L.wndTitleD;
}

void Wnd::resizeMask()
{
    const Layout& L = game_.layout;
    const double h = wndBgH();
    // The list area. The picture stretched over the body (centred on it, body height / 123 down)
    // ends just inside the frame, but its dark top band would grow with the body: on a tall
    // screen it swallowed the upper part of every list's first row. So the clear part starts
    // where the lists start, right under the title row; across, it is as wide as the rows
    // (the window less its inner margins), which the frame's border overlaps.
    const double cy = L.wndTitleY + h / 2 - 1 * L.scale;
    // The first two terms come to the title line less one scaled unit. With title y 40, scale 1
    // and h 615, bottom is 39 + 120 * 615 / 123 = 639, inside the frame's lower edge at 651.
    const double bottom = cy - h / 2 + kMaskClearBottom * h / kMaskRows;
    // On a body too short for any list the area shrinks to zero height instead of turning
    // negative.
    const double top = std::min(listTop(), bottom);
    const double halfW = std::max(0.0, L.wndW - L.wndInnerW * L.scale) / 2;
    auto img = wndlook::image(game_, "image/masks/rect100.png");
    auto* mask = img && img->kind() == DisplayKind::Image ? static_cast<Image*>(img.get()) : nullptr;
    const Bounds clear = mask && mask->data() ? mask->data()->opaqueArea() : Bounds{};
    if (clear.width() > 0 && clear.height() > 0) {
        // The picture's clear part laid over that area.
        const auto& pic = mask->data();
        // Picture mask and rectangle are alternatives, so each branch drops the other kind before
        // setting its own.
        clip_->clearClip();
        clip_->setMask(pic);
        clip_->maskScaleX = 2 * halfW / clear.width();
        clip_->maskScaleY = (bottom - top) / clear.height();
        // maskX is where the picture's centre goes. If the clear part is 80 wide, starts at column
        // 10 of 100 and has to cover -160 to 160, the scale is 4 and the centre lies at -160 + (50
        // - 10) * 4 = 0.
        clip_->maskX = -halfW + (pic->width() / 2.0 - clear.xMin) * clip_->maskScaleX;
        clip_->maskY = top + (pic->height() / 2.0 - clear.yMin) * clip_->maskScaleY;
    } else {
        clip_->setMask(nullptr);
        clip_->setClip(-halfW, top, 2 * halfW, bottom - top);
    }
    // The track is measured from the same layout, so it has to follow the new clip.
    addScrollBar();
}

void Wnd::addScrollBar()
{
    while (scrollbar_->numChildren() > 0) scrollbar_->child(0)->removeSelf();
    // Cleared before the early returns, so that with no bar refreshScroll and thumbMoved find no
    // thumb and do nothing.
    _scrolltop.reset();
    if (!scrollbarOn(game_)) return;
    // A list that a screen has taken out of the clip group gets no bar, even though it is still
    // remembered here.
    if (!_scrollmc || _scrollmc->group->parent() != clip_) return;
    const Layout& L = game_.layout;
    double sw = settingNum(game_, "scrollbarW", 40 * L.scale);
    double sh = wndScrollH();
    double x = L.wndW / 2 - L.wndInnerW * L.scale / 2 - sw / 2;
    double top = L.wndTitleY + L.wndTitleD;
    wndlook::frame(game_, scrollbar_, "kv_4", sw, std::max(0.0, sh), x, top + sh / 2, true);
    double side = std::max(0.0, sw - 4 * L.scale);
    auto thumb = wndlook::frame(game_, scrollbar_, "kv_2", side, side, x, top + sw / 2, true);
    if (!thumb) return;
    thumb->name = "scrollThumb";
    _scrolltop = thumb;
    // The button gets the full track width as its size, slightly more than the square drawn for
    // the thumb.
    auto b = iniBtn(game_, thumb, sw, sw);
    b->dragable = true;
    b->lockedX = true;
    b->onMove = [this] { thumbMoved(); };
    refreshScroll();
}

void Wnd::refreshScroll()
{
    if (!scrollbarOn(game_) || !_scrolltop || !_scrollmc) return;
    const Layout& L = game_.layout;
    _scrollmc->h = calcH(_scrollmc->group);
    double sw = settingNum(game_, "scrollbarW", 40 * L.scale);
    // Negative when the list can scroll, and then equal to its lowest offset. A body of 600 and a
    // list of 960 at scale 1 give -300; an offset of -150 is then half way, p = 0.5.
    double range = wndBgH() - _scrollmc->h + 60 * L.scale;
    // A list that cannot scroll (no taller than its range) keeps the thumb at the top.
    double p = range < 0 ? std::clamp(std::abs(_scrollmc->y()) / std::abs(range), 0.0, 1.0) : 0.0;
    // The thumb is placed by its centre, so it travels the track less its own size: a track of 500
    // and a width of 40 leave 460, and p = 0.5 moves it 230 down.
    _scrolltop->y = L.wndTitleY + L.wndTitleD + sw / 2 + std::max(0.0, wndScrollH() - sw) * p;
}

void Wnd::thumbMoved()
{
    if (!_scrolltop || !_scrollmc) return;
    const Layout& L = game_.layout;
    // Measured afresh, since rows may have been added or removed since the last refresh.
    _scrollmc->h = calcH(_scrollmc->group);
    double sw = settingNum(game_, "scrollbarW", 40 * L.scale);
    double start = L.wndTitleY + L.wndTitleD + sw / 2;
    // The stops are rounded while the fraction below uses the unrounded start, so p can fall
    // slightly outside 0 to 1 at either end; the final clamp absorbs that.
    double top = std::round(start);
    auto stop = [this] {
        if (game_.injectScrGUI) game_.injectScrGUI->stopDraging();
    };
    if (_scrolltop->y < top) {
        _scrolltop->y = top;
        stop();
    }
    double bottom = std::round(start + wndScrollH() - sw);
    if (_scrolltop->y > bottom) {
        _scrolltop->y = bottom;
        stop();
    }
    double track = wndScrollH() - sw;
    // A track no longer than the thumb leaves nothing to divide by, so the list stays at its top.
    double p = track > 0 ? (_scrolltop->y - start) / track : 0;
    double range = wndBgH() - _scrollmc->h + 60 * L.scale;
    // Only a list taller than its range moves; the clamp keeps the others where they belong.
    if (range < 0) _scrollmc->setY(std::clamp(p, 0.0, 1.0) * range);
}

// ---- Native text field ----------------------------------------------------------------------

std::shared_ptr<NativeText> Wnd::newNativeText(double x, double y, double w, double h,
                                               std::function<void(const std::string&)> callback)
{
    // One field per window.
    if (nativetxt) nativetxt->removeMe();
    nativetxt = std::make_shared<NativeText>(*this, x, y, w, h, std::move(callback));
    return nativetxt;
}

NativeText::NativeText(Wnd& wnd, double x, double y, double w, double h,
                       std::function<void(const std::string&)> callback)
    : wnd_(&wnd), x_(x), y_(y), callback_(std::move(callback))
{
    Game& g = wnd.game();
    field_ = std::make_shared<TextField>(wnd.x() + x, wnd.y() + y, w, h);
    // Just over half the box height but at least 8: a height of 30 gives 16, and a height of 12
    // would give 6 and is raised to 8.
    field_->setFontSize(std::max(8.0, std::floor(h * 0.55)));
    field_->setCallback([this](const std::string& t) { ended(t); });
    g.input().addField(field_);
    view_ = Group::make();
    view_->name = "nativetxt";
    // Over everything, as the platform's own field would be.
    g.stage().root()->insert(view_);
    // Drawn once here, so the field appears without waiting for the first frame callback.
    redraw();
    listener_ = g.runtime().frameListeners.add([this](double) { follow(); });
}

NativeText::~NativeText()
{
    removeMe();
}

void NativeText::focus()
{
    if (removed_) return;
    wnd_->game().input().focusField(field_);
}

void NativeText::removeMe()
{
    if (removed_) return;
    // Marked before the field and the focus are touched, so any call back into ended() or
    // removeMe() from there returns at once.
    removed_ = true;
    Game& g = wnd_->game();
    if (g.input().focusedField() == field_) {
        // Removing reports nothing.
        field_->remove();
        g.input().focusField(nullptr);
    }
    field_->remove();
    if (listener_) g.runtime().frameListeners.remove(listener_);
    listener_ = 0;
    if (view_) view_->removeSelf();
    // The window may hold a different field by now, and that one must stay.
    if (wnd_->nativetxt.get() == this) {
        // The window's handle may be the last one: keep this alive until the call returns.
        auto keep = wnd_->nativetxt;
        // Keep this block last: when keep goes out of scope the object may be destroyed, so no
        // member may be used afterwards.
        wnd_->nativetxt.reset();
    }
}

void NativeText::ended(const std::string& text)
{
    // An edit that is submitted and then loses the focus reports once.
    if (reported_ || removed_) return;
    reported_ = true;
    auto cb = callback_;
    // Holds this object alive through the removal. The callback runs last, when the window's
    // handle is already empty, so it can create a new field straight away.
    auto keep = wnd_->nativetxt;
    removeMe();
    if (cb) cb(text);
}

void NativeText::follow()
{
    if (removed_) return;
    field_->setPosition(wnd_->x() + x_, wnd_->y() + y_);
    redraw();
}

void NativeText::redraw()
{
    if (!view_) return;
    // Moved before the comparison below, so a window that merely slides does not rebuild the
    // drawing.
    view_->setPosition(field_->x(), field_->y());
    std::string shown = field_->showsPlaceholder() ? field_->placeholder() : field_->shownText();
    bool focused = field_->focused();
    size_t caret = field_->caret();
    // The child count forces the first drawing: an empty, unfocused field would otherwise match
    // the initial values and stay invisible. The box size is not compared, so a change of size
    // alone does not redraw.
    if (view_->numChildren() > 0 && shown == drawnText_ && focused == drawnFocus_ && caret == drawnCaret_)
        return;
    drawnText_ = shown;
    drawnFocus_ = focused;
    drawnCaret_ = caret;
    while (view_->numChildren() > 0) view_->child(0)->removeSelf();
    Game& g = wnd_->game();
    double w = field_->width(), h = field_->height();
    auto box = Rect::make(w, h);
    box->setFillColor(0.96f, 0.94f, 0.88f);
    box->setStrokeColor(focused ? 0.85f : 0.35f, focused ? 0.7f : 0.3f, focused ? 0.2f : 0.25f);
    box->strokeWidth = focused ? 2 : 1;
    view_->insert(box);
    // Narrow boxes get a smaller margin: 6 for a width of 200, 4 for a width of 40.
    double pad = std::min(6.0, w / 10);
    double left = -w / 2 + pad;
    if (auto t = wndlook::text(g, shown, field_->fontSize())) {
        t->anchorX = 0;
        t->setPosition(left, 0);
        if (field_->showsPlaceholder()) t->setFillColor(0.55f, 0.55f, 0.55f);
        else t->setFillColor(0.1f, 0.08f, 0.06f);
        view_->insert(t);
    }
    if (focused) {
        double cx = left;
        if (!field_->showsPlaceholder()) {
            // This text is never inserted; it is made to measure how far the caret stands from the
            // left edge, so it needs the same font size as the visible one.
            if (auto before = wndlook::text(g, field_->shownTextBeforeCaret(), field_->fontSize()))
                cx += before->width();
        }
        auto caretLine = Line::make(cx, -h * 0.35, cx, h * 0.35);
        caretLine->setStrokeColor(0.1f, 0.08f, 0.06f);
        caretLine->strokeWidth = 2;
        view_->insert(caretLine);
    }
}

} // namespace kv
