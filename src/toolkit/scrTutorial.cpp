/*
 * Shows one tutorial record at a time as a speech box and, when the record names a control, a
 * highlight that follows that control. step() drops records already done from the front of the
 * queue, makes the next one current and calls redraw(), which builds the box and starts a
 * per-frame watcher. A tap on the armed control, or for some records on the box, leads to done(),
 * which removes the record, stores its flag and returns to step(). `current_` holds a serial
 * instead of a pointer, so a closure can tell whether its record is still current.
 */
#include "toolkit/scrTutorial.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"

#include <cmath>

namespace kv {

namespace {

// The advisor's face of the save, or none when `face_id` is no whole number of a face we ship.
std::string facePath(const json& login)
{
    auto id = js::optNum(login, "face_id");
    // Whole numbers from 1 to 999 pass: 7 gives image/face_7.png, while 7.5, 0 and 1000 give an
    // empty path and redraw() draws no face.
    if (!id || *id != std::floor(*id) || *id < 1 || *id > 999) return {};
    return "image/face_" + js::numberText(*id) + ".png";
}

} // namespace

ScrTutorial::ScrTutorial(Game& game) : game_(game)
{
    // The box and the highlight share one layer, brought to the front while a target is shown.
    layer_ = newGroup(game_.mainGroup.view);
    layer_->name = "tutorial";
    for (auto& s : tutorial::initialSteps()) queue_.push(std::move(s));
    // Naming comes before step(), because the done flags it checks are keyed by name.
    queue_.restep();
    step();
}

ScrTutorial::~ScrTutorial()
{
    // The listener captures `this`, so it must not outlive the object.
    if (watcher_) game_.runtime().frameListeners.remove(watcher_);
}

const TutorialStep* ScrTutorial::current() const
{
    // Looked up afresh by serial; the pointer leads into the queue and is good until that record
    // is removed.
    if (!current_) return nullptr;
    for (const auto& r : queue_.records())
        if (r.serial == *current_) return &r.s;
    return nullptr;
}

bool ScrTutorial::online() const
{
    return box_ && !box_->isRemoved() && inTree(box_);
}

std::string ScrTutorial::getTutRule() const
{
    // A switched-off tutorial keeps its records but applies none of their rules.
    if (!tutorial::isOn(game_.login)) return {};
    const auto* f = queue_.front();
    return f ? f->s.rule : std::string();
}

void ScrTutorial::restore(const std::string& id)
{
    tutorial::restore(game_.login, id);
}

void ScrTutorial::step()
{
    if (!tutorial::isOn(game_.login)) return;
    const auto* f = queue_.front();
    current_.reset();
    if (f) {
        current_ = f->serial;
        if (game_.ostrelAnalytics) game_.ostrelAnalytics->logevent("tutorial", {{"step_name", f->s.step}});
    }
    // With welcome_1 already flagged, it is popped and heroes_1 becomes current. If the queue runs
    // out, `current_` stays empty and redraw() just clears the box.
    while (const auto* g = queue_.front()) {
        if (!tutorial::isDone(game_.login, g->s.step)) {
            current_ = g->serial;
            break;
        }
        queue_.popFront();
        current_.reset();
    }
    redraw();
}

void ScrTutorial::done()
{
    const TutorialStep* cur = current();
    // The name is copied while the record exists; after remove() `cur` is tested for null but no
    // longer read. The flag makes step() drop this record when the opening is queued again from
    // the same save.
    std::string name = cur ? cur->step : std::string();
    if (current_) queue_.remove(*current_);
    removeBox();
    if (cur) tutorial::setDone(game_.login, name);
    current_.reset();
    removeHighlight();
    step();
}

void ScrTutorial::hide()
{
    if (!box_) return;
    // The record stays current and a control armed for it stays armed, so tapping that control
    // still completes the step. redraw() brings the box back.
    box_->isVisible = false;
    removeHighlight();
}

void ScrTutorial::removeBox()
{
    if (box_) box_->removeSelf();
    box_.reset();
}

void ScrTutorial::removeHighlight()
{
    if (hl_) hl_->removeSelf();
    hl_.reset();
    shapeKind_.clear();
    shapeFor_.reset();
    // The watcher goes together with the group it moves; an id of 0 means none is registered.
    if (watcher_) game_.runtime().frameListeners.remove(watcher_);
    watcher_ = 0;
}

bool ScrTutorial::startHelp(const std::vector<std::string>& titles, std::vector<TutorialStep> records)
{
    // One tutorial at a time: a non-empty queue is left as it is, its box is redrawn and the
    // caller gets false.
    if (!queue_.empty()) {
        game_.show_msg(game_.get_txt("other_tutorial_in_progress"));
        redraw();
        return false;
    }
    // Old flags are cleared first, or step() would drop help the player has seen before without
    // showing it.
    for (const auto& t : titles) restore(t);
    for (auto& r : records) queue_.push(std::move(r));
    queue_.restep();
    step();
    return true;
}

bool ScrTutorial::inTree(const std::shared_ptr<DisplayObject>& obj) const
{
    if (!obj || obj->isRemoved()) return false;
    // An object can be alive yet sit in a detached group, so its topmost ancestor must be the
    // stage root.
    std::shared_ptr<DisplayObject> o = obj;
    while (auto p = o->parent()) o = p;
    return o == game_.stage().root();
}

bool ScrTutorial::visible(const std::shared_ptr<DisplayObject>& obj) const
{
    return inTree(obj) && getVisible(obj.get());
}

std::shared_ptr<DisplayObject> ScrTutorial::lookUp(const std::string& name) const
{
    if (name.empty()) return nullptr;
    auto it = game_.links.find(name);
    if (it == game_.links.end()) return nullptr;
    auto o = it->second.lock();
    if (!o || o->isRemoved()) return nullptr;
    return o;
}

void ScrTutorial::arm(const std::shared_ptr<DisplayObject>& target)
{
    // Does nothing for a target without a button or when no record is current. The watcher repeats
    // this each frame while the target is visible, which also arms a button rebuilt under the same
    // name.
    BtnPtr btn = findBtn(game_, target.get());
    if (!btn || !current_) return;
    const uint64_t serial = *current_;
    std::weak_ptr<Btn> weak = btn;
    // Works once. The closure leaves the button before done() runs, because done() may arm the
    // same button for the next record, as with quests_2 and quests_3, which both use questEndOk.
    btn->actTut = [this, serial, weak] {
        const uint64_t armedFor = serial;
        std::function<void()> keep; // this closure lives until the end of the call
        if (auto b = weak.lock()) keep = std::move(b->actTut);
        // Armed for an earlier record: a tap now only disarms it.
        if (current_ != armedFor) return;
        removeHighlight();
        done();
    };
}

void ScrTutorial::updateShape(const std::shared_ptr<DisplayObject>& control)
{
    if (!hl_) return;
    BtnPtr btn = findBtn(game_, control.get());
    double w = btn ? btn->w : control->width();
    double h = btn ? btn->h : control->height();
    if (hl_->numChildren() > 0) {
        // The watcher calls this each frame, so the shape is kept while control and size are
        // unchanged.
        if (shapeFor_.lock() == control && shapeW_ == w && shapeH_ == h) return;
        cleanGroup(hl_);
        shapeKind_.clear();
    }
    shapeFor_ = control;
    shapeW_ = w;
    shapeH_ = h;
    const Layout& L = game_.layout;
    if (w != h) {
        // A dimmed screen twice the screen's size, open over the control.
        const double W2 = 2 * L.W, H2 = 2 * L.H;
        auto part = [&](double cx, double cy, double pw, double ph) {
            if (pw <= 0 || ph <= 0) return;
            auto r = Rect::make(pw, ph);
            r->setFillColor(0, 0, 0, 1);
            r->alpha = 0.5;
            r->setPosition(cx, cy);
            r->name = "dim";
            hl_->insert(r);
        };
        // The four strips meet without overlapping, as an overlap would look darker. For a 100 x
        // 40 control on a 320 x 480 screen, the top and bottom strips are 640 x 460 and the side
        // strips 270 x 40.
        const double topH = H2 / 2 - h / 2;
        part(0, -h / 2 - topH / 2, W2, topH);
        part(0, h / 2 + topH / 2, W2, topH);
        const double sideW = W2 / 2 - w / 2;
        part(-w / 2 - sideW / 2, 0, sideW, h);
        part(w / 2 + sideW / 2, 0, sideW, h);
        shapeKind_ = "hole";
    } else {
        // The opposite signs turn the two glows against each other.
        for (double speed : {50.0, -20.0}) {
            auto g = game_.ostrel.pixelImage("image/glow_3.png");
            if (!g) continue;
            g->setScale(L.scale, L.scale);
            // Light enough that the ringed button still shows through.
            g->alpha = 0.55;
            g->name = "glow";
            hl_->insert(g);
            game_.ostrel.anirotation(g, speed);
        }
        shapeKind_ = "glows";
    }
}

void ScrTutorial::redraw()
{
    removeBox();
    const TutorialStep* cur = current();
    if (!cur || !tutorial::isOn(game_.login)) return;
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    const double w = L.wndW - 20 * s, h = 1.2 * L.wndItemH;

    if (g.mainGroup.wnd.expired()) layer_->toFront();
    box_ = newGroup(layer_);
    box_->name = "tutorialBox";
    box_->setPosition(L.W / 2, L.H - 100 * s - h / 2);
    auto frame = g.ostrel.add_bg_title(box_, "bg_3", w, h, g.get_txt(cur->title), s);
    faceW_ = 0;
    if (std::string path = facePath(g.login); !path.empty())
        if (auto face = g.ostrel.pixelImage(path)) {
            face->setScale(s / 2, s / 2);
            faceW_ = face->width() * s / 2;
            const double fh = face->height() * s / 2;
            face->setPosition(w / 2 - 3 * s - faceW_ / 2, h / 2 - 3 * s - fh / 2);
            face->name = "face";
            box_->insert(face);
        }
    // The sentence takes the width the face leaves: with w 300, a face 60 wide and scale 1 it is
    // 228 wide and centred at -26. The floor of 10 keeps the width positive.
    auto text = g.makeText(g.get_txt("tutorial_vensik_" + cur->step), 22 * s, std::max(10.0, w - faceW_ - 12 * s),
                           TextAlign::Center);
    text->name = "sentence";
    text->x = -faceW_ / 2 + 4 * s;
    fitTextFildByH(*text, L.wndItemH);
    box_->insert(text);
    g.ostrel.addOutline(text);

    if (!cur->skip.empty())
        if (auto ctl = lookUp(cur->skip))
            if (BtnPtr b = findBtn(g, ctl.get())) {
                std::weak_ptr<Btn> weak = b;
                // Its next tap completes whatever step is current then.
                b->actTut = [this, weak] {
                    std::function<void()> keep;
                    if (auto bb = weak.lock()) keep = std::move(bb->actTut);
                    done();
                };
            }

    if (!cur->high.empty()) {
        removeHighlight();
        hl_ = newGroup(layer_);
        hl_->name = "tutorialHighlight";
        // Parked far off screen until the watcher places it over a control.
        hl_->setPosition(-10 * L.W, -10 * L.H);
        auto target = lookUp(cur->high);
        watch();
        // The box is built but hidden while the awaited control is not registered; the watcher
        // shows it once it has something to follow.
        if (!target && cur->rule == "wait_for_high") {
            box_->isVisible = false;
        } else {
            std::shared_ptr<DisplayObject> shown = target && visible(target) ? target : lookUp(cur->parent);
            if (shown) updateShape(shown);
        }
        // The parent is not armed: while the highlight rests on bot_barrack because barrak_hire is
        // not there yet, a tap on it does not complete heroes_1.
        if (target) arm(target);
        box_->toFront();
    }

    auto btn = iniBtn(g, box_, w, h, frame ? std::shared_ptr<DisplayObject>(frame->view) : nullptr);
    // Records without a target, and those marked glow, end with a tap on the box; for others the
    // tap hides it and the step goes on waiting for its control.
    const bool completes = cur->high.empty() || cur->glow;
    btn->act = [this, completes] {
        if (completes) done();
        else hide();
    };
}

void ScrTutorial::watch()
{
    if (watcher_) game_.runtime().frameListeners.remove(watcher_);
    // Held weakly, so the listener does not keep a removed highlight alive and can notice that it
    // is gone.
    std::weak_ptr<Group> group = hl_;
    watcher_ = game_.runtime().frameListeners.add([this, group](double) {
        auto hl = group.lock();
        const TutorialStep* cur = current();
        if (!cur || !hl || hl->isRemoved()) {
            game_.runtime().frameListeners.remove(watcher_);
            watcher_ = 0;
            return;
        }
        // Hidden at the start of each frame; follow() shows it again if a target or parent is
        // found.
        hl->isVisible = false;
        auto follow = [&](const std::shared_ptr<DisplayObject>& ctl) {
            updateShape(ctl);
            if (cur->rule == "wait_for_high" && box_ && !box_->isVisible) box_->isVisible = true;
            // Goes through content coordinates, because the control and the layer may sit under
            // different parents.
            Point p = ctl->localToContent(0, 0);
            Point q = layer_->contentToLocal(p.x, p.y);
            hl->setPosition(q.x, q.y);
            hl->isVisible = true;
            // Above the bottom menu, whose buttons are targets too, but never over an open modal
            // overlay; the box above the ring.
            if (game_.mainGroup.wnd.expired()) layer_->toFront();
            if (box_) box_->toFront();
        };
        // Looked up by name each frame, so a rebuilt control is picked up. The target must be
        // visible, while the parent need only be in the display tree.
        auto target = lookUp(cur->high);
        if (target && visible(target)) {
            follow(target);
            arm(target);
        } else if (auto parent = lookUp(cur->parent); parent && inTree(parent)) {
            follow(parent);
        }
    });
}

} // namespace kv
