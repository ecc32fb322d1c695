/*
 * Draws the fixed parts of the screen around the windows and keeps them in step with the login
 * record and the layout. The two load methods hook callbacks into the shared Game, and refreshes
 * and layout changes arrive through those hooks. The top bar is emptied and rebuilt each time,
 * while menu buttons live on as shared items that relight restyles from the unlock flags and their
 * window's visibility. Resizing the menu also stores its scale in the layout, which badge
 * placement reads afterwards. The hooks capture this object, so it has to outlive their last call.
 */
#include "core/mainFace.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/ostrelDraw.h"
#include "core/perkParser.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/modalBox.h"

#include <algorithm>
#include <cmath>

namespace kv {

MainFace::MainFace(Game& game) : game_(game) {}

// Draws nothing itself: it attaches topmc if it has no parent yet and leaves the drawing to the
// builder it registers.
void MainFace::loadTopBar()
{
    Game& g = game_;
    if (g.topmc && !g.topmc->parent()) g.facemc.group->insert(g.topmc);
    g.facemc.build = [this] { buildTopBar(); };
}

void MainFace::loadBottomMenu()
{
    Game& g = game_;
    addItem("shortcuts", g.shortcutsmc);
    addItem("options", g.custommc);
    g.refreshBotmc = [this] { refreshBot(); };
    // Without columns the menu still works, but no layout pass or badge clearing reaches it
    // through these hooks.
    if (g.columns) {
        g.columns->resizeBotMenu = [this] { resizeBotMenu(); };
        g.columns->clearWndNotification = [this](Wnd& w) { clearBadge(w); };
    }
}

// ---- Top bar ------------------------------------------------------------------------------------------

const std::vector<std::string>& MainFace::counterIds()
{
    // The order here is the left-to-right order of the boxes. Each id serves as the field name in
    // the login record and as the picture's file name, so the three must agree.
    static const std::vector<std::string> ids = {
        "money",  "diamonds", "honor",    "morale",   "potion", "pine",   "teak",   "hickory",
        "oak",    "redwood",  "copper",   "iron",     "steel",  "adamantin", "mithril", "cotton",
        "rope",   "linen",    "flax",     "silk",     "fire",   "water",  "earth",  "air",
        "energy", "lotus",    "austras",  "barnacle", "raskovnik", "yggdrasil"};
    return ids;
}

namespace {

// A box of the top bar: the frame with its two chains behind it, w x 40 x scale.
TopBar::Box makeBox(Game& g, const std::shared_ptr<Group>& parent, const std::string& id, double w)
{
    // The box is laid out around its own centre. With w 100 and scale 1 the chains hang at x -40
    // and 40, 10 in from each side.
    const double s = g.layout.scale;
    TopBar::Box b;
    b.id = id;
    b.w = w;
    b.view = newGroup(parent);
    b.view->name = "top_" + id;
    b.frame = g.ostrel.add_bg(b.view, "bg_3", w, 40 * s, true);
    const double top = (-40 - g.kavor.topOffset) * s;
    for (double side : {-1.0, 1.0})
        g.ostrel.add_chains_h(b.view, "gui/chain4", side * (w / 2 - 10 * s), top, -top, 0);
    return b;
}

} // namespace

void MainFace::buildTopBar()
{
    Game& g = game_;
    TopBar& bar = g.facemc;
    const Layout& L = g.layout;
    const double s = L.scale;
    if (!g.topmc) return;
    if (!g.topmc->parent()) bar.group->insert(g.topmc);
    // The links are erased while the box list still exists, because that list is what tells which
    // names the last build registered.
    for (const auto& b : bar.boxes) g.links.erase("top_" + b.id);
    bar.boxes.clear();
    cleanGroup(g.topmc);
    bar.row = newGroup(g.topmc);
    bar.row->name = "row";

    double total = 0, lastW = 0;
    for (const auto& id : counterIds()) {
        double value = js::num(g.login, id, 0);
        bool always = id == "money" || id == "diamonds" || id == "potion";
        // Money, diamonds and potions show even at zero. Another counter needs a value above zero
        // and a layout that is not in scrOneMode.
        if (!always && !(value > 0 && !L.scrOneMode)) continue;
        std::string label = js::numberText(value) + (id == "money" ? " +" : "");
        // The width grows with the label: the five characters of "250 +" give 44 + 65 = 109 units
        // before scaling.
        const double w = (44 + 13 * double(label.size())) * s;
        TopBar::Box b = makeBox(g, bar.row, id, w);
        // total is the left edge of this box within the row, so half the width is added to reach
        // its centre.
        b.view->setPosition(total + w / 2, 28 * s);
        b.icon = g.ostrel.pixelImage(g.mpath + id + ".png");
        if (b.icon) {
            b.icon->setScale(s / 2, s / 2);
            // At half scale the picture is drawn width x s / 2 wide, so a quarter of the width is
            // half of that. A 40 pixel icon at scale 1 has its centre 3 + 10 = 13 in from the left
            // edge.
            b.icon->x = -w / 2 + 3 * s + b.icon->width() * s / 4;
            b.view->insert(b.icon);
        }
        b.text = g.makeText(label, 20 * s);
        b.text->anchorX = 1;
        // Mirrors the icon: 3 x scale in from the box's right edge.
        b.text->x = w / 2 - 3 * s;
        b.view->insert(b.text);
        g.ostrel.addOutline(b.text);
        if (id == "money") {
            auto btn = iniBtn(g, b.frame->view, w, 40 * s, b.icon ? std::shared_ptr<DisplayObject>(b.icon) : nullptr);
            btn->act = [this] {
                // openBank is looked up at the press, not at the build, so the bank may set it
                // after the bar is drawn.
                if (openBank) openBank("money");
            };
        }
        g.links["top_" + id] = b.view;
        total += w;
        lastW = w;
        bar.boxes.push_back(b);
    }
    // On a screen 800 wide, a total of 300 starts the row at 250. A total of 900 would give -50,
    // so half the last box's width is used instead.
    bar.rowWidth = total;
    // Centred while it fits; a longer row starts near the left edge and runs off the right one.
    bar.row->x = std::max(L.W / 2 - total / 2, lastW / 2);

    // This box hangs on topmc rather than on the row, so it stays at the right edge and does not
    // count in rowWidth.
    if (g.build.options_desctop) {
        const double w = 44 * s;
        TopBar::Box b = makeBox(g, g.topmc, "fullscreen", w);
        b.view->setPosition(L.W - 2 * s - w / 2, 28 * s);
        b.icon = g.ostrel.pixelImage(g.system().isFullScreen() ? "image/gui/fullscreen2.png"
                                                                : "image/gui/fullscreen.png");
        if (b.icon) {
            b.icon->setScale(0.7 * s, 0.7 * s);
            b.view->insert(b.icon);
        }
        auto btn = iniBtn(g, b.frame->view, w, 40 * s, b.icon ? std::shared_ptr<DisplayObject>(b.icon) : nullptr);
        btn->act = [this] { toggleFullScreen(); };
        bar.boxes.push_back(b);
    }
    g.topmc->toFront();
}

// The order matters: the rebuilt bar takes its sizes from the layout and its icon from the
// full-screen state, so the refresh comes last.
void MainFace::toggleFullScreen()
{
    game_.setFullScreen(!game_.system().isFullScreen());
    game_.resizeHandler();
    game_.facemc.refresh();
}

// ---- Bottom menu ----------------------------------------------------------------------------------------

bool MainFace::unlocked(const std::string& tag) const
{
    // Without an unlocks object every tag counts as locked.
    const json* u = js::object(game_.login, "unlocks");
    return u && js::flag(*u, tag);
}

std::shared_ptr<BotItem> MainFace::addItem(const std::string& tag, Wnd* wnd)
{
    Game& g = game_;
    // The tag becomes part of an image path, a link name and a save key, so only plain names are
    // let through.
    if (!isPlainName(tag)) return nullptr;
    const json* choice = js::get(g.login, "cnfg_bot_" + tag);
    // Only an explicit false hides the button; a missing or non-boolean choice leaves it on the
    // menu.
    if (choice && choice->is_boolean() && !choice->get<bool>()) return nullptr;
    if (!g.botmc) return nullptr;
    auto item = std::make_shared<BotItem>();
    item->tag = tag;
    item->wnd = wnd;
    item->view = newGroup(g.botmc);
    item->view->name = "bot_" + tag;
    item->frame = g.ostrel.add_bg(item->view, "kv_brd2", 46, 46);
    g.ostrel.addBrightness(item->frame->view, -0.2);
    setIcon(*item, "image/buildingsIco/" + tag + ".png");
    // Hover lights the icon only: the frame's own brightness shows whether the window is open.
    item->btn = iniBtn(g, item->view, 46, 46, nullptr, false);
    // The item owns its button, so the handlers hold it weakly; a shared pointer here would form a
    // cycle that keeps both alive.
    std::weak_ptr<BotItem> weak = item;
    item->btn->onOver = [this, weak] {
        if (auto it = weak.lock())
            if (auto lit = it->lock ? it->lock : it->icon) game_.ostrel.addBrightness(lit, 0.1);
    };
    // Both pictures are cleared, because relight may have added or dropped the lock since the
    // pointer came over the button.
    item->btn->onOut = [this, weak] {
        if (auto it = weak.lock()) {
            if (it->icon) game_.ostrel.removeBrightness(it->icon);
            if (it->lock) game_.ostrel.removeBrightness(it->lock);
        }
    };
    // Live over the bottom menu and under modal overlays: only visibility counts.
    item->btn->disabled = false;
    item->btn->act = [this, weak] {
        // The locked pointer keeps the item alive until press returns, even if the press takes the
        // button off the menu.
        if (auto it = weak.lock()) press(*it);
    };
    g.links["bot_" + tag] = item->view;
    items_.push_back(item);
    relight(*item);
    return item;
}

void MainFace::removeItem(const std::string& tag)
{
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if ((*it)->tag != tag) continue;
        (*it)->view->removeSelf();
        // Erasing invalidates the iterator, so the loop must end here. The link below is erased
        // even when no item was found.
        items_.erase(it);
        break;
    }
    game_.links.erase("bot_" + tag);
}

// An item whose view has been removed from the display counts as absent.
std::shared_ptr<BotItem> MainFace::findItem(const std::string& tag) const
{
    for (const auto& i : items_)
        if (i->tag == tag && !i->view->isRemoved()) return i;
    return nullptr;
}

// The order comes from the children of botmc, not from items_, so moving a view to the front also
// moves its button to the end of this list.
std::vector<std::shared_ptr<BotItem>> MainFace::items() const
{
    std::vector<std::shared_ptr<BotItem>> out;
    if (!game_.botmc) return out;
    for (const auto& child : game_.botmc->children())
        for (const auto& i : items_)
            if (i->view == child) out.push_back(i);
    return out;
}

void MainFace::setIcon(BotItem& item, const std::string& path)
{
    auto icon = game_.ostrel.pixelImage(path);
    // Read before the old icon is replaced, so that swapping the art of a hidden icon does not
    // reveal it.
    bool hidden = item.icon && !item.icon->isVisible;
    if (item.icon) item.icon->removeSelf();
    item.icon = icon;
    if (icon) {
        icon->isVisible = !hidden;
        // The icon sits under a lock icon when there is one.
        if (item.lock) item.view->insert(size_t(item.view->indexOf(item.lock.get())), icon);
        else item.view->insert(icon);
    }
}

// Safe to repeat after any change of state: it compares what the item shows with the unlock flag
// and the window, then changes what differs.
void MainFace::relight(BotItem& item)
{
    Game& g = game_;
    if (!unlocked(item.tag)) {
        if (!item.lock) {
            item.lock = g.ostrel.pixelImage("image/buildingsIco/lock2.png");
            if (item.lock) item.view->insert(item.lock);
            if (item.icon) item.icon->isVisible = false;
        }
        // A locked button stops here, so neither its frame brightness nor its open art is touched.
        return;
    }
    if (item.lock) {
        item.lock->removeSelf();
        item.lock = nullptr;
    }
    if (item.icon) item.icon->isVisible = true;
    const std::string plain = "image/buildingsIco/" + item.tag + ".png";
    if (item.wnd && item.wnd->isVisible()) {
        g.ostrel.addBrightness(item.frame->view, 0.35);
        // The file is looked for only while the art is untried. A missing result is kept for good,
        // which spares a lookup at each later relight.
        if (item.openArt == BotItem::OpenArt::untried) {
            const std::string open = "image/buildingsIco/" + item.tag + "_.png";
            if (g.images().exists(open)) {
                setIcon(item, open);
                item.openArt = BotItem::OpenArt::inUse;
            } else {
                item.openArt = BotItem::OpenArt::missing;
            }
        }
    } else {
        g.ostrel.addBrightness(item.frame->view, -0.2);
        if (item.openArt == BotItem::OpenArt::inUse) {
            setIcon(item, plain);
            // Shown again at the next opening (the picture stays cached).
            item.openArt = BotItem::OpenArt::untried;
        }
    }
}

void MainFace::press(BotItem& item)
{
    Game& g = game_;
    // An open modal box closes first, for a locked building too: its info box must not stack.
    if (g.columns) g.columns->closeOverlay();
    if (!unlocked(item.tag)) {
        if (showLockedInfo) showLockedInfo(item.tag);
        return;
    }
    closeHangs();
    if (item.wnd) item.wnd->switch_();
    // Comes after the switch, since relight reads the window's new visibility.
    relight(item);
}

void MainFace::refreshBot()
{
    Game& g = game_;
    if (!g.botmc) return;
    std::vector<std::string> order = shortcutOrder ? shortcutOrder() : std::vector<std::string>{};
    if (!order.empty()) {
        auto shown = items();
        std::vector<std::pair<double, std::shared_ptr<BotItem>>> keyed;
        for (size_t i = 0; i < shown.size(); ++i) {
            // Listed tags get keys from 1 and the rest 900 plus their present place. With the
            // table a, b and buttons x, b, a the keys are 900, 2, 1, which gives a, b, x. This
            // holds while the table has fewer than 900 tags.
            double key = 900 + double(i);
            auto pos = std::find(order.begin(), order.end(), shown[i]->tag);
            if (pos != order.end()) key = double(pos - order.begin()) + 1;
            keyed.emplace_back(key, shown[i]);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Each view in turn goes to the front, so the last one sorted ends up last among the
        // children, which is the order items reads.
        for (auto& [key, item] : keyed) item->view->toFront();
    }
    for (auto& item : items()) relight(*item);
}

void MainFace::resizeBotMenu()
{
    Game& g = game_;
    Layout& L = g.layout;
    if (!g.botmc) return;
    auto shown = items();
    const double n = double(shown.size());
    double botW = std::min(60 * L.scale, L.W / 10);
    // Rounds the scale up to a tenth: a step of 60 gives 600 / 54 = 11.1, then 12, so 1.2.
    const double botS = std::ceil(10 * botW / 54) / 10;
    // A row that would run off the screen (many buttons in portrait) gets narrower steps and
    // smaller buttons; the menu keeps its height, which the windows' bodies are fitted to.
    double btnS = botS;
    if (n > 0 && n * botW + 20 * L.scale > L.W) {
        // With 12 buttons, width 400 and scale 1 the step falls from 40 to 380 / 12 = 31.7 and the
        // button scale from 0.8 to 0.6. The frame is then exactly 400 wide.
        botW = std::max(1.0, (L.W - 20 * L.scale) / n);
        btnS = std::min(botS, std::ceil(10 * botW / 54) / 10);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        auto& item = *shown[i];
        // Centres the row on the menu's origin: four buttons sit at -1.5, -0.5, 0.5 and 1.5 steps.
        item.view->setPosition((double(i + 1) - n / 2 - 0.5) * botW, 0);
        item.view->setScale(btnS, btnS);
        // Frames drawn before the first layout pass carry the provisional scale. The new pieces
        // get the closed look again: a locked button's relight does not touch its frame.
        item.frame->resize(46, 46);
        g.ostrel.addBrightness(item.frame->view, -0.2);
        if (item.btn) {
            item.btn->w = botW;
            item.btn->h = botW;
        }
        // Runs after the closed look is set, so a button whose window is open gets its bright
        // frame back.
        relight(item);
    }
    const double fw = n * botW + 20 * L.scale, fh = 72 * botS;
    if (botFrame) botFrame->view->removeSelf();
    botFrame = g.ostrel.add_bg(g.mainGroup.view, "kv_brd1", fw, fh, true);
    botFrame->view->name = "botframe";
    // The frame was just created anew, so the menu is raised again to keep the buttons above it.
    g.botmc->toFront();
    L.scaleS = botS;
    g.botmc->setPosition(L.W / 2, L.H - fh / 2);
    botFrame->view->setPosition(L.W / 2, L.H - fh / 2);
    L.botW = fw;
    L.botH = fh;
}

// ---- Effects layer ----------------------------------------------------------------------------------------

void MainFace::createEffectsLayer()
{
    // A second call drops the old layer together with whatever still floats on it.
    if (effects) effects->removeSelf();
    effects = newGroup(game_.mainGroup.view);
    effects->name = "effects";
}

// The effects layer must exist already; both callers create it first when needed.
void MainFace::floatUp(const std::shared_ptr<DisplayObject>& obj, double x, double y, double fadeMs)
{
    obj->setPosition(x, y);
    effects->insert(obj);
    // It rises 60 pixels over a second and fades out over the second half.
    auto& tr = game_.runtime().transitions;
    TransitionOptions rise;
    rise.time = 1000;
    // Makes the -60 below an offset from the starting place instead of a target position.
    rise.delta = true;
    tr.to(obj, {{"y", -60}}, rise);
    TransitionOptions fade;
    fade.time = fadeMs;
    // Delay and duration are equal, so the object goes after twice fadeMs: 500 ends at 1000 ms,
    // together with the rise.
    fade.delay = fadeMs;
    std::weak_ptr<DisplayObject> weak = obj;
    fade.onComplete = [weak] { transitionRemoveSelfHandler(weak.lock()); };
    tr.to(obj, {{"alpha", 0}}, fade);
    effects->toFront();
}

std::shared_ptr<Text> MainFace::addMiniTxt(double x, double y, const std::string& text)
{
    if (!effects) createEffectsLayer();
    auto t = game_.makeText(text, 14 * game_.layout.scale, 0, TextAlign::Center);
    floatUp(t, x, y, 501);
    return t;
}

std::shared_ptr<Image> MainFace::addMiniImg(double x, double y, const std::string& path, double s)
{
    if (!effects) createEffectsLayer();
    auto img = game_.ostrel.pixelImage(path);
    // A picture that cannot be had gives null, and nothing is animated.
    if (!img) return nullptr;
    const double k = game_.layout.scale * s;
    img->setScale(k, k);
    floatUp(img, x, y, 500);
    return img;
}

// ---- Badges ------------------------------------------------------------------------------------------------

std::shared_ptr<Group> MainFace::addNotification(const std::shared_ptr<Group>& parent, double x, double y,
                                                 const std::string& value, std::optional<double> sIn)
{
    // A size that is absent or not finite falls back to the layout scale.
    const double s = sIn && std::isfinite(*sIn) ? *sIn : game_.layout.scale;
    auto g = newGroup(parent);
    g->name = "notification";
    g->setPosition(x, y);
    auto disc = Circle::make(12 * s);
    disc->setFillColor(0.9f, 0.3f, 0.2f);
    g->insert(disc);
    auto t = game_.makeText(value, 20 * s, 0, TextAlign::Center);
    g->insert(t);
    return g;
}

std::shared_ptr<Group> MainFace::addNotification(const std::shared_ptr<Group>& parent, double x, double y,
                                                 double value, std::optional<double> s)
{
    return addNotification(parent, x, y, js::numberText(value), s);
}

MainFace::WndBadge& MainFace::badgeOf(const Wnd& wnd)
{
    // The first request for a window creates an empty entry. The reference stays valid until
    // clearBadge erases it, and the window's address serves only as the key.
    return badges_[&wnd];
}

void MainFace::clearBadge(const Wnd& wnd)
{
    auto it = badges_.find(&wnd);
    if (it == badges_.end()) return;
    if (it->second.notification) it->second.notification->removeSelf();
    // Erasing the entry forgets the last count too, so the next badgeOf starts with no nval.
    badges_.erase(it);
}

std::optional<Point> MainFace::botBadgePoint(const std::string& tag) const
{
    auto item = findItem(tag);
    if (!item || !game_.botmc) return std::nullopt;
    // Offsets the badge right and up from the button's centre, by 21.6 at a menu scale of 1.2. It
    // uses the scale stored by resizeBotMenu, so the layout pass has to come first.
    const double k = 18 * game_.layout.scaleS;
    return Point{game_.botmc->x + item->view->x + k, game_.botmc->y + item->view->y - k};
}

// ---- Overlays and background ---------------------------------------------------------------------------------

void MainFace::closeHangs()
{
    Game& g = game_;
    // A group that is null, hidden or empty does not count as shown, so wnd is cleared only when
    // an overlay was really open.
    auto shown = [](const std::shared_ptr<Group>& o) { return o && o->isVisible && o->numChildren() > 0; };
    if (shown(g.bankmc)) {
        g.bankmc->isVisible = false;
        g.mainGroup.wnd.reset();
    }
    if (shown(g.creditsmc)) {
        g.creditsmc->isVisible = false;
        g.mainGroup.wnd.reset();
    }
}

void MainFace::createBackground()
{
    Game& g = game_;
    const Layout& L = g.layout;
    mainRc = Rect::make(1.5 * L.W, L.H);
    mainRc->name = "mainRc";
    mainRc->setFillColor(60 / 255.f, 60 / 255.f, 60 / 255.f, 1);
    mainRc->alpha = 0.8;
    mainRc->setPosition(L.W / 2, L.H / 2);
    // The background and its shade never move: the renderer keeps them as one picture.
    mainRc->cacheLayer = true;
    g.stage().root()->insert(0, mainRc);
    // Comes after the veil is inserted: the picture also goes in at index 0 and so pushes the veil
    // up in front of it. setBackground hands mainRc on to the columns as well.
    setBackground(backgroundId(g.login));
}

std::string MainFace::backgroundId(const json& login)
{
    const json* id = js::get(login, "bg_id");
    std::string bgId = "1";
    if (id) {
        // Accepts whole numbers from 0 to 999999, so 3 leads to image/back3.jpg. A name must be
        // plain because it becomes part of that path.
        if (auto n = js::asNum(*id); n && *n == std::floor(*n) && *n >= 0 && *n < 1e6) bgId = js::numberText(*n);
        else if (auto t = js::asText(*id); t && isPlainName(*t)) bgId = *t;
    }
    return bgId;
}

void MainFace::prefetchBackground()
{
    Game& g = game_;
    // A look at the save only: it is read for real, with all its checks, by the start-up.
    json login = json::object();
    Files::ReadResult r = g.files().readDocChecked(SaveRecord::fileName);
    // A failed read or a text that is not an object leaves login empty, so background 1 is
    // fetched.
    if (r.status == Files::ReadStatus::Ok)
        if (auto parsed = js::parse(r.text); parsed && parsed->is_object()) login = std::move(*parsed);
    g.images().prefetch("image/back" + backgroundId(login) + ".jpg");
}

void MainFace::setBackground(const std::string& bgId)
{
    Game& g = game_;
    if (!isPlainName(bgId)) return;
    auto img = Image::make(g.images(), "image/back" + bgId + ".jpg");
    // The new picture is made before the old one is removed, so a bad id or missing file leaves
    // the present background in place.
    if (!img) return;
    if (mainBG) mainBG->removeSelf();
    mainBG = img;
    mainBG->name = "mainBG";
    mainBG->cacheLayer = true;
    const Layout& L = g.layout;
    double sc = 1.5;
    if (mainBG->width() > 0 && mainBG->height() > 0 && g.started())
        sc = std::max(L.W / mainBG->width(), L.H / mainBG->height());
    mainBG->setScale(sc, sc);
    mainBG->setPosition(L.W / 2, L.H / 2);
    g.stage().root()->insert(0, mainBG);
    if (g.columns) {
        g.columns->mainBG = mainBG;
        g.columns->mainRc = mainRc;
    }
}

double MainFace::getBarW() const
{
    // A window 500 wide at scale 1 leaves a bar of 420.
    return game_.layout.wndW - 80 * game_.layout.scale;
}

} // namespace kv
