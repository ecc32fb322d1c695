/*
 * Lays out, scrolls and closes the game's windows, which stand side by side as columns, and steers
 * them by controller. resizeHandler derives the sizes in `layout` from the content size and the
 * settings, then passes them on to windows, menus and overlays. The tick steps use those sizes to
 * place windows, close a surplus one and keep lists within their limits. Touch and wheel input
 * meet in scrollListsBy, while controller keys move a selection among the areas registered through
 * addArea. The order of `screens` is the order of the columns from left to right.
 */
#include "core/mainColumns.h"

#include "core/Game.h"
#include "core/ostrelDraw.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// A setting the layout pass reads, within a range it can lay out; anything else counts as missing.
std::optional<double> setting(const Kavor& kavor, const std::string& key, double lo, double hi)
{
    // A finite value outside the range is pulled to its nearest end, not dropped: a `gui_windows`
    // of 40 reads as 16.
    auto v = kavor.settingsGet(key);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return std::clamp(*v, lo, hi);
}

} // namespace

MainColumns::MainColumns(Game& game) : game_(game) {}
MainColumns::~MainColumns() = default;

double MainColumns::bodyHeight() const
{
    // The height between the window title and the bottom menu. checkScroll and scrollListsBy both
    // take their limits from it, so they must keep using the same value. With _H 768, wndTitleY 70
    // and scaleS 1 it is 626.
    const Layout& L = game_.layout;
    return L._H - L.wndTitleY - 72 * L.scaleS;
}

// ---- Layout pass ------------------------------------------------------------------------------

void MainColumns::resizeHandler()
{
    Game& g = game_;
    if (g.mainGroup.loading) return;
    Layout& L = g.layout;
    Kavor& kavor = g.kavor;
    const BuildSwitches& build = g.build;
    // The keyed writes below throw on a json value of another kind, such as a number or a list.
    if (!kavor.settings.is_object()) kavor.settings = json::object();
    json& settings = kavor.settings;

    L.setContentSize(g.stage().contentWidth(), g.stage().contentHeight());
    const double W = L.W, H = L.H;

    // The options window steps from these copies; they never go below what it can show.
    if (g.login.is_object()) {
        if (auto v = js::optNum(g.login, "gui_itemheight"); v && *v < 110) g.login["gui_itemheight"] = 110;
        if (auto v = js::optNum(g.login, "gui_scale"); v && *v < 0.7) g.login["gui_scale"] = 0.7;
    }

    // Settings are read per screen mode, so the mode comes first.
    L.scrOneMode = !(W > H);
    auto windowsSetting = [&] {
        auto v = setting(kavor, "gui_windows", 1, 16);
        return v ? std::optional<int>(static_cast<int>(std::floor(*v))) : std::nullopt;
    };
    auto itemHeightSetting = [&] { return setting(kavor, "gui_itemheight", 20, 1000); };
    std::optional<int> gui_windows;
    if (!L.scrOneMode) {
        gui_windows = windowsSetting();
        // On an exact 4:3 screen the column width follows from the row height, not from the window
        // count: 1024 x 768 without settings gives rows of 100, columns of 300 and windows of 280.
        if (W / 4 == H / 3) {
            L.windows = gui_windows ? *gui_windows : (build.options_web ? 3 : 2);
            auto ih = itemHeightSetting();
            L.wndItemH = ih ? *ih : 100 * W / 1024;
            L.wndX = 3 * L.wndItemH;
            L.wndW = L.wndX - 20;
        } else {
            // Here the window count sets the column width, and the row height follows in steps of
            // 10. With W 1920 and 4 windows, wndX is 480, wndW 460 and a row floor(460 / 26) * 10
            // = 170.
            L.windows = gui_windows ? *gui_windows : (build.options_web ? 3 : 4);
            L.wndX = std::floor(W / L.windows);
            L.wndW = L.wndX - 20;
            auto ih = itemHeightSetting();
            L.wndItemH = ih ? *ih : std::floor(L.wndW / 26) * 10;
        }
    } else {
        L.windows = 1;
        L.wndX = W;
        L.wndW = W - 20;
        auto ih = itemHeightSetting();
        L.wndItemH = ih ? *ih : std::floor(L.wndW / 40) * 10;
    }

    // Unless `gui_sbtnsset` is set, these three values follow the screen mode and are rewritten on
    // each pass, so turning the screen switches them.
    if (!js::flag(settings, "gui_sbtnsset")) {
        if (L.scrOneMode) {
            settings["gui_sbtns"] = "fat/";
            settings["gui_sbtnstw"] = 48;
            settings["gui_sbtnsoff"] = 4;
        } else {
            settings["gui_sbtns"] = "";
            settings["gui_sbtnstw"] = 32;
            settings["gui_sbtnsoff"] = -1;
        }
    }

    auto gui_scale = setting(kavor, "gui_scale", 0.1, 10);
    L.scale = gui_scale ? *gui_scale : L.wndItemH / 110;
    // A desktop build without a stored scale uses fixed values, even over a stored row height. The
    // column width worked out above stays as it is.
    if (build.options_desctop && !gui_scale) {
        L.scale = 1;
        L.wndItemH = 110;
    }
    // A stored window count never makes columns narrower than 240 x scale.
    if (gui_windows && !L.scrOneMode && !(W / 4 == H / 3)) {
        // With W 1280, scale 1 and 8 windows stored, floor(1280 / 240) = 5 windows remain, each
        // column 256 wide. The 4:3 case is left out because its column width doesn't depend on the
        // count.
        const int most = std::max(1, static_cast<int>(std::floor(W / (240 * L.scale))));
        if (L.windows > most) {
            L.windows = most;
            L.wndX = std::floor(W / L.windows);
            L.wndW = L.wndX - 20;
        }
    }
    if (build.options_desctop && !L.scrOneMode && !gui_windows) {
        // As many windows as whole columns fit, so the oldest closes before one is placed off screen.
        L.windows = std::max(1, static_cast<int>(std::floor(W / std::max(1.0, L.wndX))));
    }
    // Written as a negated comparison so that NaN fails it too, along with zero and negative
    // values. The division by the scale below needs this to have run.
    if (!(L.scale > 0) || !std::isfinite(L.scale)) L.scale = 1;
    if (!(L.wndItemH > 0) || !std::isfinite(L.wndItemH)) L.wndItemH = 110;
    L.windows = std::max(1, L.windows);

    settings["scrollbarW"] = js::flag(settings, "scrollbarBol") ? 40 * L.scale : 0;

    double inset = g.stage().safeArea().top;
    // Turns the inset into unscaled units, since later uses multiply by the scale again. An inset
    // of 44 at scale 1 gives ceil(7.33) * 4 = 32; an inset of 0 leaves topOffset unchanged.
    if (inset > 0) kavor.topOffset = std::ceil(inset / L.scale / 6) * 4;

    if (layoutTopAds) layoutTopAds(L.scrOneMode);
    L.wndTitleY = 70 * L.scale + kavor.topOffset * L.scale + g.rows.topAdsOffset;
    L.wndTitleD = 18 * L.scale;
    L.barX = 0;
    L.barY = -L.wndItemH / 2 + 18 * L.scale;

    // Bottom menu: its button step and scale, then its own layout.
    double step = std::min(60 * L.scale, W / 10);
    // Rounded up to a tenth: at scale 1 and W 1024 the step is 60, 600 / 54 is 11.1, and scaleS
    // becomes 1.2. It must be set before the windows resize, because bodyHeight() subtracts a
    // share of it.
    L.scaleS = std::ceil(10 * step / 54) / 10;
    if (resizeBotMenu) resizeBotMenu();

    if (g.topmc) g.topmc->setPosition(0, kavor.topOffset * L.scale);
    g.facemc.refresh();

    // Visible windows are counted from the left and those past the limit are switched off,
    // whatever their age; autoCloseWindows goes by age instead. Windows that aren't refreshed here
    // are marked stale.
    int shown = 0;
    for (size_t i = 0; i < g.screens.size(); ++i) {
        Wnd* w = g.screens[i];
        if (w->onResize) w->onResize();
        if (w->isVisible()) {
            ++shown;
            if (shown <= L.windows) {
                if (w->refresh) w->refresh();
            } else {
                w->off();
                w->markStale();
            }
        } else {
            w->markStale();
        }
        if (clearWndNotification) clearWndNotification(*w);
        w->resizeMask();
    }

    // The credits are closed instead of being laid out again. Clearing `mainGroup.wnd` with them
    // is what lets ordinary buttons respond afterwards.
    if (g.creditsmc && g.creditsmc->isVisible && g.creditsmc->numChildren() > 0) {
        g.creditsmc->isVisible = false;
        g.mainGroup.wnd.reset();
    }
    if (bankShown() && rebuildBank) rebuildBank();

    if (mainBG) {
        double bw = mainBG->width(), bh = mainBG->height();
        if (bw > 0 && bh > 0) {
            // The larger ratio makes the picture cover the screen in both directions, with the
            // excess cut off at the edges: 1000 x 1000 on 1920 x 1080 is scaled by 1.92.
            double s = std::max(W / bw, H / bh);
            mainBG->setScale(s, s);
        }
        mainBG->setPosition(W / 2, H / 2);
    }
    if (mainRc) {
        mainRc->setScale(2 * L.scale, 2 * L.scale);
        mainRc->setPosition(W / 2, H / 2);
        mainRc->setFillColor(60 / 255.f, 60 / 255.f, 60 / 255.f, 1);
        mainRc->alpha = 0.8;
    }

    if (g.modalBox) g.modalBox->relayout();
    if (redrawTutorial) redrawTutorial();
    if (redrawHints) redrawHints();
}

// ---- Frame tick steps ---------------------------------------------------------------------------

void MainColumns::autoCloseWindows()
{
    if (game_.layout.scrOneMode) return;
    int open = 0;
    Wnd* oldest = nullptr;
    for (Wnd* w : game_.screens) {
        if (!w->isVisible()) continue;
        ++open;
        // Among equal stamps the one further left closes.
        if (!oldest || w->_timeOpened.value_or(0) < oldest->_timeOpened.value_or(0)) oldest = w;
    }
    // At most one window closes per call, so a larger surplus takes several ticks. A window
    // without a stamp counts as opened at 0 and goes before stamped ones.
    if (open > game_.layout.windows && oldest) oldest->off();
}

void MainColumns::placeWindows()
{
    const Layout& L = game_.layout;
    int j = 0;
    for (Wnd* w : game_.screens) {
        double x;
        if (w->isVisible()) {
            // Windows are positioned by their centre: with wndX 480 the first two stand at 240 and
            // 720. In one-column mode the first is centred and a further visible one is shifted
            // right by 100.
            x = L.scrOneMode ? L.W / 2 + 100 * j : L.wndX * (j + 0.5);
            ++j;
        } else {
            // Hidden windows are parked beyond the right edge. closeOneWnd tests x without
            // checking visibility, so it relies on this.
            x = 2 * L.W;
        }
        if (w->x() != x) w->setX(x);
    }
}

void MainColumns::clampScrolls()
{
    auto& lists = game_.scrollingList;
    for (size_t i = 0; i < lists.size(); ++i) {
        auto l = lists[i];
        if (!l || !l->isVisible() || !l->wnd || !l->wnd->isVisible()) continue;
        checkScroll(*l);
    }
}

namespace {

// The rows' places and looks that a list's height depends on, folded into one number: a row
// moved by a transition or by code changes it, as its content changes the subtree's version.
size_t rowPlaces(const Group& g)
{
    // Starts from the number of rows and folds each value into the previous result, so adding,
    // removing or reordering rows changes it as well. Only direct children are looked at.
    size_t h = g.children().size();
    auto mix = [&h](double v) { h ^= std::hash<double>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    for (const auto& c : g.children()) {
        mix(c->x);
        mix(c->y);
        mix(c->xScale);
        mix(c->yScale);
        mix(c->rotation);
        mix(c->isVisible ? 1 : 0);
    }
    return h;
}

} // namespace

void MainColumns::checkScroll(ScrollList& l)
{
    // A list being rearranged keeps its position; clamping it now would interfere with the move.
    if (l.rearrangement) return;
    // Measuring walks the whole list; a list that did not change keeps its height.
    size_t rows = rowPlaces(*l.group);
    if (!l.measured || l.measuredVersion != l.group->treeVersion() || l.measuredRows != rows) {
        l.h = calcH(l.group);
        ++l.measures;
        l.measured = true;
        l.measuredVersion = l.group->treeVersion();
        l.measuredRows = rows;
    }
    double B = bodyHeight();
    double s = game_.layout.scale;
    if (l.h > B) {
        // For content taller than the body, y runs from 0 at the top down to B - h + 60 x scale.
        // With B 600, h 1000 and scale 1 that is -340, which leaves 60 free below the last row.
        if (l.y() > 0) l.setY(0);
        // The later rule wins: content less than 60 x scale taller than the body is pushed down.
        if (B - l.h - l.y() + 60 * s > 0) l.setY(B - l.h + 60 * s);
    } else {
        l.setY(0);
    }
}

void MainColumns::dropMasks()
{
    // Sends each list back to its top position, without measuring or checking visibility.
    for (auto& l : game_.scrollingList)
        if (l) l->setY(0);
}

// ---- Scrolling ----------------------------------------------------------------------------------

bool MainColumns::windowUnder(const ScrollList& l, double x, bool touchDrag) const
{
    if (!l.wnd) return false;
    const Layout& L = game_.layout;
    double p = l.wnd->x();
    if (touchDrag) {
        double sw = js::num(game_.kavor.settings, "scrollbarW", 0);
        // A drag counts only left of the scrollbar and inside the inner margin. With wndW 460,
        // scale 1 and a scrollbar of 40, the strip is 404 wide and centred 20 left of the window's
        // middle. The wheel uses the full width.
        return std::abs(p - sw / 2 - x) * 2 < L.wndW - L.wndInnerW * L.scale - sw;
    }
    return std::abs(p - x) * 2 < L.wndW;
}

void MainColumns::scrollListsBy(double x, double dy, bool touchDrag)
{
    double B = bodyHeight();
    double s = game_.layout.scale;
    auto& lists = game_.scrollingList;
    for (size_t i = 0; i < lists.size(); ++i) {
        auto l = lists[i];
        if (!l || (touchDrag && !l->scrollable)) continue;
        // A list the player cannot see never takes (or blocks) the scroll.
        if (!l->isVisible() || !l->wnd || !l->wnd->isVisible()) continue;
        if (!windowUnder(*l, x, touchDrag)) continue;
        // Measured afresh, since the content may have changed after checkScroll last stored a
        // height.
        l->h = calcH(l->group);
        if (l->h > B) {
            bool limit = false;
            if (l->y() + dy > 0) {
                l->setY(0);
                // Reaching either end stops the loop after this list. Otherwise further lists
                // under the pointer move by the same distance.
                limit = true;
            } else if (B - l->h - (l->y() + dy) + 60 * s > 0) {
                l->setY(B - l->h + 60 * s);
                limit = true;
            } else {
                l->setY(l->y() + dy);
                // touch() has already moved prevY_ to the current point, so this is the distance
                // from where the finger went down. Once past 10 x scale the flag stays set until
                // the touch ends, even if the finger returns.
                if (touchDrag && !game_.mainGroup.scrolling)
                    game_.mainGroup.scrolling = std::abs(prevY_ - startY_) > 10 * s;
                if (l->onScroll) l->onScroll();
            }
            l->wnd->refreshScroll();
            if (limit) return;
        } else {
            l->wnd->refreshScroll();
        }
    }
}

void MainColumns::touch(const TouchEvent& e)
{
    if (e.phase == TouchPhase::began) {
        touchStarted_ = true;
        prevX_ = e.x;
        prevY_ = e.y;
        startY_ = e.y;
        topDrag_ = false;
        if (game_.topmc) {
            Bounds b = game_.topmc->contentBounds();
            // Only a bar at least as wide as the screen can be dragged. This is decided once per
            // touch, so later moves still go to the bar after the finger has left it.
            if (e.y < b.height() && b.width() >= game_.layout.W) topDrag_ = true;
        }
        return;
    }
    // Without a `began` seen first, the previous position would belong to an older touch and the
    // list would jump.
    if (touchStarted_) {
        double dx = e.x - prevX_, dy = e.y - prevY_;
        prevX_ = e.x;
        prevY_ = e.y;
        if (e.phase == TouchPhase::moved && topDrag_) {
            if (game_.topmc) game_.topmc->x += dx;
        } else if (dy != 0 && !js::flag(game_.kavor.settings, "scrollbarBol")) {
            // With `scrollbarBol` set, dragging the content is off, but the wheel still works
            // because mouse() doesn't test that setting.
            scrollListsBy(e.x, dy, true);
        }
    }
    if (e.phase == TouchPhase::ended || e.phase == TouchPhase::cancelled) {
        game_.mainGroup.scrolling = false;
        topDrag_ = false;
        touchStarted_ = false;
    }
}

void MainColumns::mouse(const MouseEvent& e)
{
    if (e.scrollY != 0) {
        // Only the sign of scrollY counts, so each wheel event moves the list by the same step, 20
        // x scale.
        double dy = -20 * game_.layout.scale * (e.scrollY > 0 ? 1 : -1);
        scrollListsBy(e.x, dy, false);
    }
    // Closes on release: the button was down at the previous event and is up now. The stored state
    // must therefore be updated after this test.
    if (secondaryDown_ && !e.isSecondaryButtonDown) closeOneWnd(e.x, e.y);
    secondaryDown_ = e.isSecondaryButtonDown;
}

// ---- Closing ------------------------------------------------------------------------------------

bool MainColumns::bankShown() const
{
    auto& b = game_.bankmc;
    return b && b->isVisible && b->numChildren() > 0 && !b->isRemoved();
}

void MainColumns::hideBank()
{
    if (game_.bankmc) game_.bankmc->isVisible = false;
    game_.mainGroup.wnd.reset();
}

void MainColumns::setCloseMe(const std::shared_ptr<DisplayObject>& overlay, std::function<void()> closeMe)
{
    // Drops entries whose overlay is gone along with any earlier one for this overlay, so each
    // overlay has at most one callback. Passing an empty function just unregisters it.
    std::erase_if(closeMes_, [&](const auto& p) {
        auto o = p.first.lock();
        return !o || o == overlay;
    });
    if (overlay && closeMe) closeMes_.emplace_back(overlay, std::move(closeMe));
}

bool MainColumns::closeOverlay()
{
    auto overlay = game_.mainGroup.wnd.lock();
    if (!overlay) return false;
    for (auto& [weak, closeMe] : closeMes_) {
        if (weak.lock() == overlay) {
            // The callback may call setCloseMe, which changes closeMes_. Running a copy keeps the
            // function alive until it returns.
            auto fn = closeMe;
            fn();
            return true;
        }
    }
    // An open overlay without a callback also ends here, and closeOneWnd then goes on to the bank
    // and the windows.
    return false;
}

void MainColumns::closeOneWnd(double x, double y)
{
    Game& g = game_;
    if (g.kavor.updateNotifications) g.kavor.updateNotifications();
    if (closeOverlay()) return;
    if (bankShown()) {
        hideBank();
        return;
    }
    for (size_t i = 0; i < g.screens.size(); ++i) {
        Wnd* w = g.screens[i];
        if (std::abs(w->x() - x) * 2 < g.layout.wndW) {
            // A true result means the window has dealt with the request itself, so it isn't
            // switched off here.
            if (w->onClose && w->onClose()) return;
            w->off();
            return;
        }
    }
}

bool MainColumns::actEscape()
{
    if (bankShown()) {
        hideBank();
        return true;
    }
    // Goes from the right and switches off the first visible window without asking its onClose.
    // The result is true even when nothing was open.
    for (size_t i = game_.screens.size(); i-- > 0;) {
        Wnd* w = game_.screens[i];
        if (w->isVisible()) {
            w->off();
            break;
        }
    }
    return true;
}

// ---- Controller ---------------------------------------------------------------------------------

std::shared_ptr<NavArea> MainColumns::addArea(const std::shared_ptr<DisplayObject>& obj)
{
    // Callers must expect null: outside controller mode nothing is registered.
    if (!game_.mainGroup.joystick || !obj) return nullptr;
    auto a = std::make_shared<NavArea>();
    a->obj = obj;
    areas_.push_back(a);
    return a;
}

bool MainColumns::areaOnScreen(const NavArea& a, double& x, double& y) const
{
    auto o = a.obj.lock();
    if (!o || o->isRemoved() || !o->visibleInTree()) return false;
    const DisplayObject* top = o.get();
    // Climbs to the topmost parent, because an object detached from the stage can still count as
    // visible within its own tree.
    for (auto p = top->parent(); p; p = p->parent()) top = p.get();
    if (top != game_.stage().root().get()) return false;
    Point c = o->localToContent(0, 0);
    const Layout& L = game_.layout;
    if (c.x < 0 || c.x > L.W || c.y < 0 || c.y > L.H) return false;
    x = c.x;
    y = c.y;
    return true;
}

void MainColumns::refreshSelection()
{
    double x, y;
    if (auto s = selected_.lock(); s && !areaOnScreen(*s, x, y)) selected_.reset();
    // `areas_` owns the areas and `selected_` is a weak reference, so removing one here can end
    // the selection. A removed area must be registered again through addArea to be reachable.
    std::erase_if(areas_, [&](const std::shared_ptr<NavArea>& a) { return !areaOnScreen(*a, x, y); });
    if (!areas_.empty() && selected_.expired()) selected_ = areas_.front();
    for (auto& m : marks_)
        if (auto o = m.lock()) o->removeSelf();
    marks_.clear();
    auto s = selected_.lock();
    if (!s || !s->btnGreen || !s->btnGreen->btn) return;
    auto target = s->btnGreen->btn->object();
    if (!target) return;
    Point c = target->localToContent(0, 0);
    double sc = game_.layout.scale;
    if (auto mark = wndlook::image(game_, "gfx/console/" + game_.mainGroup.jtype + "/green.png")) {
        mark->setPosition(c.x + s->btnGreen->dx * sc, c.y + s->btnGreen->dy * sc);
        mark->setScale(sc / 2, sc / 2);
        game_.mainGroup.view->insert(mark);
        marks_.push_back(mark);
    }
}

bool MainColumns::controllerKey(const KeyEvent& e)
{
    if (e.phase != KeyPhase::down) return false;
    Game& g = game_;
    const std::string& k = e.keyName;
    if (k == "buttonA" && !g.mainGroup.joystick) {
        // Must come before the refresh calls, as addArea registers nothing while the flag is off.
        g.mainGroup.joystick = true;
        wndlook::toast(g, "controller activated");
        if (g.roosmc) g.roosmc->ifRefresh();
        refreshSelection();
        return true;
    }
    if (k == "buttonA") {
        auto s = selected_.lock();
        if (s && s->btnGreen && s->btnGreen->btn && s->btnGreen->btn->act) {
            // Copied because the action may rebuild the row and destroy the button that holds it.
            auto act = s->btnGreen->btn->act;
            act();
        } else {
            refreshSelection();
        }
        return true;
    }
    auto s = selected_.lock();
    if (!s) return false;
    if (k == "right") {
        if (s->btnRight && s->btnRight->btn && s->btnRight->btn->act) {
            auto act = s->btnRight->btn->act;
            act();
        } else {
            refreshSelection();
        }
        return true;
    }
    double sx, sy;
    if (!areaOnScreen(*s, sx, sy)) {
        // The selected area has left the screen, so another is chosen and the key is reported as
        // unhandled.
        std::erase(areas_, s);
        selected_.reset();
        refreshSelection();
        return false;
    }
    if (k != "down" && k != "up") return false;
    bool down = k == "down";
    std::shared_ptr<NavArea> best;
    double bestDy = 0, bestD = 0;
    for (auto& a : areas_) {
        if (a == s) continue;
        double ax, ay;
        if (!areaOnScreen(*a, ax, ay)) continue;
        if (down ? !(ay > sy) : !(ay < sy)) continue;
        double vdy = std::abs(ay - sy);
        double d = (ax - sx) * (ax - sx) + (ay - sy) * (ay - sy);
        // A candidate replaces the best one only if it is no farther vertically and also nearer in
        // a straight line. From (0, 0), (0, 100) replaces (300, 100), but (300, 60) doesn't
        // replace (0, 100), being about 306 away.
        if (!best || (vdy <= bestDy && d < bestD)) {
            best = a;
            bestDy = vdy;
            bestD = d;
        }
    }
    if (!best) return false;
    selected_ = best;
    refreshSelection();
    return true;
}

} // namespace kv
