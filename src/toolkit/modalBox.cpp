/*
 * Shows message boxes with one or two buttons, stacks them, fits them to the screen and closes
 * them. showSquareWnd builds a box into mainGroup and makes its view the current wnd, which the
 * default button rule reads to keep the rest of the screen inert. Each close goes through closeMe,
 * which hands wnd to the highest box still open. The geometry noted at the end of the build is
 * what relayout scales from. onInput watches touches on its own, apart from the buttons, to close
 * a box by two taps outside it.
 */
#include "toolkit/modalBox.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"

#include <algorithm>
#include <cmath>

namespace kv {

// ---- The box ------------------------------------------------------------------------------------

bool SquareBox::isOpen() const
{
    return view && !view->isRemoved();
}

void SquareBox::closeMe()
{
    if (isOpen()) view->removeSelf();
    if (!game_) return;
    // wnd is let go only while it still points at this box. If another overlay or a newer box has
    // taken it, closing this one must not release the screen.
    if (auto w = game_->mainGroup.wnd.lock(); w && w == view) {
        game_->mainGroup.wnd.reset();
        // A box still showing below keeps the rest of the screen inert.
        if (game_->modalBox)
            if (auto below = game_->modalBox->topBox()) game_->mainGroup.wnd = below->view;
    }
}

bool SquareBox::onBox(double x, double y) const
{
    auto inside = [&](const std::shared_ptr<DisplayObject>& o) {
        if (!o) return false;
        Bounds b = o->contentBounds();
        return b.width() > 0 && b.height() > 0 && x > b.xMin && x < b.xMax && y > b.yMin && y < b.yMax;
    };
    // The button row is asked apart from the frame, so a tap on a button that reaches past the
    // frame's edge still counts as on the box.
    return inside(frame ? frame->view : nullptr) || inside(buttonGroup);
}

// ---- The module ---------------------------------------------------------------------------------

ModalBox::ModalBox(Game& game) : game_(game)
{
    // The listener captures this, so the module has to live as long as input is delivered.
    game_.inputListeners.push_back([this](const InputEvent& e) { onInput(e); });
}

std::vector<std::shared_ptr<SquareBox>> ModalBox::openBoxes() const
{
    std::vector<std::shared_ptr<SquareBox>> out;
    for (const auto& b : boxes_)
        if (b->isOpen()) out.push_back(b);
    return out;
}

bool ModalBox::buried(const DisplayObject& obj) const
{
    if (boxes_.empty()) return false;
    // wnd may belong to an overlay that is no box; then each open box counts as buried. With wnd
    // empty, the highest box is the front one.
    std::shared_ptr<DisplayObject> front = game_.mainGroup.wnd.lock();
    if (!front)
        if (auto top = topBox()) front = top->view;
    for (const auto& b : boxes_) {
        if (!b->isOpen() || b->view == front) continue;
        for (const DisplayObject* d = &obj; d; d = d->parent().get())
            if (d == b->view.get()) return true;
    }
    return false;
}

std::shared_ptr<SquareBox> ModalBox::topBox() const
{
    std::shared_ptr<SquareBox> top;
    int best = -1;
    for (const auto& b : boxes_) {
        if (!b->isOpen()) continue;
        auto p = b->view->parent();
        int i = p ? p->indexOf(b->view.get()) : -1;
        // A higher index in the parent is drawn later, hence on top. At equal indexes the box
        // opened later wins, and starting at -1 lets a view without a parent count too.
        if (i >= best) {
            best = i;
            top = b;
        }
    }
    return top;
}

std::shared_ptr<SquareBox> ModalBox::showSquareWnd(const std::string& title, const std::vector<std::string>& lines,
                                                   std::optional<SquareWndOptions> callbackObj,
                                                   std::function<void()> actOk)
{
    // Closed boxes stay in the list until the next one is shown, so every reader of boxes_ has to
    // check isOpen.
    std::erase_if(boxes_, [](const auto& b) { return !b->isOpen(); });
    const Layout& l = game_.layout;
    const double scale = l.scale;
    const double cx = l._W / 2, cy = l._H / 2;

    auto box = std::make_shared<SquareBox>();
    box->game_ = &game_;
    box->view = Group::make();
    box->view->name = "squareWnd";
    game_.mainGroup.view->insert(box->view);
    box->backdrop = Rect::make(cx, cy, l._W, l._H);
    box->backdrop->setFillColor(0, 0, 0, 0.7f);
    box->view->insert(box->backdrop);
    game_.mainGroup.wnd = box->view;
    boxes_.push_back(box);
    // The box owns its buttons and they own these callbacks; a strong pointer in them would form a
    // cycle and the box would never be freed.
    std::weak_ptr<SquareBox> weak = box;
    if (game_.columns)
        game_.columns->setCloseMe(box->view, [weak] {
            if (auto b = weak.lock()) b->closeMe();
        });

    // A tiny window must not give the frame a negative size.
    const double n = double(lines.size());
    const double L = std::min(l.W, l.H) - 80 * scale;
    box->w = std::max(0.0, L);
    // With L 560 and scale 1, three lines give 3 * 26 + 100 = 178. Fourteen would need 464 and are
    // held at 560 - 120 = 440.
    box->h = std::max(0.0, std::min(L - 120 * scale, n * 26 * scale + 100 * scale));
    box->frame = game_.ostrel.add_bg_title(box->view, "bg_3", box->w, box->h, title, scale);
    box->frame->view->setPosition(cx, cy);

    // Stays on for the texts and buttons until the matching call below; a return added in between
    // would leave it on.
    game_.ostrel.pixelArt(true);

    // Lines share the largest size (20 x scale less whole points) at which every one fits.
    box->textGroup = Group::make();
    box->view->insert(box->textGroup);
    double s = 20 * scale;
    for (const auto& line : lines) {
        auto t = game_.makeText(line, s);
        t->setFillColor(1, 1, 1);
        fitTextFildByW(*t, box->w - 10 * scale);
        // The size only falls: if the second line fits at 16, the third starts from 16. The loop
        // below then brings the earlier lines down to the final size.
        s = std::min(s, t->size());
        box->textGroup->insert(t);
        box->lines.push_back(t);
    }
    box->lineSize = s;
    for (size_t i = 0; i < box->lines.size(); ++i) {
        auto& t = box->lines[i];
        t->setSize(s);
        // For three lines at scale 1 the offsets from cy are -39, -13 and 13.
        t->setPosition(l.W / 2, cy + 26 * scale * (double(i + 1) - n / 2 - 1));
    }

    box->buttonGroup = Group::make();
    box->buttonGroup->setPosition(cx, cy);
    box->view->insert(box->buttonGroup);
    // Relative to the group, which stands at the box's centre: a height of 178 at scale 1 puts the
    // row 59 below it, 30 above the lower edge.
    const double rowY = box->h / 2 - 30 * scale;
    if (callbackObj) {
        auto act = callbackObj->act;
        box->cancelBtn = labelButton(*box, -90 * scale, rowY, "kv_btn1_red", game_.get_txt("cancel"));
        box->cancelBtn->act = [weak] {
            if (auto b = weak.lock()) b->closeMe();
        };
        if (callbackObj->price)
            box->okBtn = priceButton(*box, 90 * scale, rowY, "kv_btn1_blue", callbackObj->ucost, *callbackObj->price);
        else
            box->okBtn = labelButton(*box, 90 * scale, rowY,
                                     callbackObj->color.empty() ? "kv_btn1_green" : callbackObj->color,
                                     game_.get_txt("ok"));
        // Paying is the action's own business: the box closes whether it could pay or not.
        box->okBtn->act = [weak, act] {
            // The action runs while this box is still open. If it shows another box, that one
            // takes wnd, and closeMe then leaves wnd alone.
            if (act) act();
            if (auto b = weak.lock()) b->closeMe();
        };
    } else {
        box->okBtn = labelButton(*box, 0, rowY, "kv_btn1_green", game_.get_txt("ok"));
        box->okBtn->act = [weak, actOk] {
            if (actOk) actOk();
            if (auto b = weak.lock()) b->closeMe();
        };
    }

    game_.ostrel.pixelArt(false);

    // relayout computes from these built values each time, never from its own last result, so
    // repeated resizes do not add up and a box shrunk once can return to full size.
    box->builtCx_ = cx;
    box->builtCy_ = cy;
    Bounds ext = box->frame->view->contentBounds();
    box->extentW_ = ext.width();
    box->extentH_ = ext.height();
    for (const std::shared_ptr<DisplayObject>& o :
         {std::static_pointer_cast<DisplayObject>(box->frame->view), std::static_pointer_cast<DisplayObject>(box->textGroup),
          std::static_pointer_cast<DisplayObject>(box->buttonGroup)})
        box->placed_.push_back({o, o->x, o->y, o->xScale, o->yScale});
    for (const auto& b : {box->cancelBtn, box->okBtn})
        if (b) box->builtHits_.push_back({b, {b->w, b->h}});
    return box;
}

void ModalBox::relayout()
{
    const Layout& l = game_.layout;
    const double cx = l._W / 2, cy = l._H / 2;
    for (const auto& box : openBoxes()) {
        box->backdrop->setWidth(l._W);
        box->backdrop->setHeight(l._H);
        box->backdrop->setPosition(cx, cy);
        double k = 1;
        // A box of 560 x 440 on a 400 x 600 screen gets k = 400 / 560, about 0.71. The 1.0 keeps
        // it from growing beyond its built size.
        if (box->extentW_ > 0 && box->extentH_ > 0) k = std::min({1.0, l._W / box->extentW_, l._H / box->extentH_});
        for (const auto& p : box->placed_) {
            p.obj->setPosition(cx + k * (p.x - box->builtCx_), cy + k * (p.y - box->builtCy_));
            p.obj->setScale(k * p.sx, k * p.sy);
        }
        // Hit areas are plain numbers in the button and do not follow the object's scale, so they
        // are shrunk along with it.
        for (const auto& [b, wh] : box->builtHits_) {
            b->w = wh.first * k;
            b->h = wh.second * k;
        }
    }
}

std::shared_ptr<Btn> ModalBox::labelButton(SquareBox& box, double x, double y, const std::string& kind,
                                           const std::string& label)
{
    const double scale = game_.layout.scale;
    auto g = Group::make();
    g->setPosition(x, y);
    box.buttonGroup->insert(g);
    auto t = game_.makeText(label, 20 * scale);
    t->setFillColor(1, 1, 1);
    g->insert(t);
    double bw = kBtnW * scale, bh = kBtnH * scale;
    // A label wider than the usual button widens it to the text plus 10 x scale, up to the cap; a
    // label beyond the cap keeps its own width.
    if (t->width() > bw) bw = std::min(t->width() + 10 * scale, kBtnMaxFactor * kBtnW * scale);
    auto frame = game_.ostrel.add_bg(g, kind, bw, bh, true);
    // The frame is made after the text, because its width depends on it, and so has to be moved
    // behind.
    frame->view->toBack();
    game_.ostrel.addOutline(t);
    auto b = iniBtn(game_, g, bw, bh, frame->view);
    // The default rule would make the button inert, since this very box is the open wnd.
    b->disabled = false;
    return b;
}

std::shared_ptr<Btn> ModalBox::priceButton(SquareBox& box, double x, double y, const std::string& kind,
                                           const std::string& currency, double amount)
{
    // The same price tag the list rows show, standing in the button row.
    auto tag = game_.rows.addPriceTag(box.buttonGroup, kind,
                                      currency.empty() ? std::nullopt : std::optional<std::string>(currency), amount);
    tag.view->setPosition(x, y);
    auto b = iniBtn(game_, tag.view, tag.w, tag.h);
    b->disabled = false;
    return b;
}

void ModalBox::onInput(const InputEvent& e)
{
    const auto* t = std::get_if<TouchEvent>(&e);
    if (!t) return;
    switch (t->phase) {
    case TouchPhase::began: {
        auto top = topBox();
        // Only a press outside the top box is remembered. If no box was open at the press, the
        // release of the tap that opened one neither arms nor closes it.
        pressed_ = (top && !top->onBox(t->x, t->y)) ? top : nullptr;
        return;
    }
    case TouchPhase::moved:
        return;
    case TouchPhase::cancelled:
        pressed_.reset();
        return;
    case TouchPhase::ended: {
        auto pressed = pressed_.lock();
        pressed_.reset();
        // Press and release must both fall outside the same top box. If another box came up or
        // this one closed in between, the tap counts for none.
        if (!pressed || pressed != topBox() || pressed->onBox(t->x, t->y)) return;
        // Once armed, the box stays armed until the next tap outside closes it.
        if (!pressed->armed_) pressed->armed_ = true;
        else pressed->closeMe();
        return;
    }
    }
}

} // namespace kv
