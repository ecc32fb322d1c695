/*
 * Draws the roster window and keeps the hero records up to date: sort order, level-ups, derived
 * stats and hit points. refresh() empties the scroll list and rebuilds it from the save's
 * `rooster` array, and the stats are worked out while the rows are being built; pass() does the
 * same upkeep without drawing. Sorting moves the records inside the array, so the button handlers
 * keep a hero's key and look the record up again when tapped. Views that a rebuild removes are
 * held weakly by the handlers and by rows_.
 */
#include "town/scrBarrack.h"

#include "core/Game.h"
#include "core/mainColumns.h"
#include "core/mainExtra.h"
#include "core/mainFace.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "core/perkParser.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/ostrelShaderMulti.h"
#include "toolkit/scrWnd.h"
#include "town/HeroFaces.h"
#include "town/HeroStats.h"
#include "town/TavernRules.h"

#include <cmath>

namespace kv {

namespace {

// These words are values of a hero's `act` and also the names of the hall level fields; with
// "ready" or "time" added they name further fields. They must match the saved records letter for
// letter.
const char* const kHalls[] = {"sparring", "shooting", "casting", "mining"};

// Writes "time" into the settings when no mode is stored, so the callers can build an icon name
// and a text key from the result. The default is set in memory only; saving is left to the sort
// button.
std::string sortMode(Game& g)
{
    json& s = g.kavor.settings;
    if (!js::optText(s, "barracksort")) s["barracksort"] = "time";
    return js::text(s, "barracksort");
}

// A text centred at (x, y) of parent, outlined.
std::shared_ptr<Text> label(Game& g, const std::shared_ptr<Group>& parent, const std::string& text, double size,
                            double x, double y, double maxW = 0)
{
    auto t = g.makeText(text, size, 0, TextAlign::Center);
    // Shrinks the text one unit at a time until it fits maxW or reaches size 5, so a long number
    // may still stick out of a tiny gauge. A maxW of 0 means no limit.
    if (maxW > 0)
        while (t->width() > maxW && t->size() > 5) t->setSize(std::max(5.0, t->size() - 1));
    t->setPosition(x, y);
    parent->insert(t);
    g.ostrel.addOutline(t);
    return t;
}

} // namespace

bool inCastleHall(const json& hero)
{
    const std::string act = js::text(hero, "act");
    for (const char* h : kHalls)
        if (act == h) return true;
    return false;
}

// A null id is refused first, so a hero without an expedition can't match a record. The result
// points into login and holds only until the list changes.
const json* outlandSaveObj(const json& login, const json& id)
{
    const json* list = js::list(login, "outlands");
    if (!list || !list->is_array() || id.is_null()) return nullptr;
    for (const auto& r : *list)
        if (const json* rid = js::get(r, "id"); rid && *rid == id) return &r;
    return nullptr;
}

// Hooks the rebuild into the window object, so other screens can trigger it through `roosmc`
// without knowing this class. The handlers capture `this`, so this object must live as long as the
// window may call them.
ScrBarrack::ScrBarrack(Game& game) : game_(game), wnd_(game.roosmc)
{
    list_ = wnd_->addScrollableGroup();
    wnd_->refresh = [this] { refresh(); };
    wnd_->onHandler = [this](const json&) { refresh(); };
}

std::shared_ptr<Group> ScrBarrack::getList() const { return list_->group; }

// Compares keys, not record addresses, so a row is still found after a sort has moved its record.
// A row that was dropped or removed from the display gives nullptr.
std::shared_ptr<Group> ScrBarrack::getMCbyObj(const json& hero) const
{
    const json key = heroKey(hero);
    for (const auto& [k, weak] : rows_)
        if (k == key)
            if (auto row = weak.lock(); row && !row->isRemoved()) return row;
    return nullptr;
}

// Looks the record up at each call. Don't keep the pointer across a refresh() or pass(): both sort
// the array, after which the same address can hold another hero.
json* ScrBarrack::sel() { return sel_ ? findHeroInRooster(game_, *sel_) : nullptr; }

void ScrBarrack::setSel(const json& hero) { sel_ = heroKey(hero); }

// Collects pointers to the live game data and callbacks that hold the game by reference, so the
// result must not outlive the game. The cache is made on the first call and handed to each later
// pass, which lets the passes share it.
HeroStatsInputs ScrBarrack::statsInputs()
{
    Game& g = game_;
    HeroStatsInputs in;
    in.units = &g.unitsData;
    in.items = &g.itemsData;
    in.login = &g.login;
    in.random = &g.random();
    in.giveItem = [&g](int id) { g.addItem(id, 1, 1); };
    in.print = [&g](const std::string& s) { g.print(s); };
    if (!statsCache_) statsCache_ = makeHeroStatsCache();
    in.cache = statsCache_;
    if (const json* parts = js::object(g.login, "petparts"); parts && g.kavor.getPetLvl) {
        for (auto it = parts->begin(); it != parts->end(); ++it) {
            const double lvl = g.kavor.getPetLvl(it.key());
            const json* pet = js::object(g.kavor.petsData, it.key());
            const json* prms = pet ? js::list(*pet, "prms") : nullptr;
            // Pet levels count from 1 and the list from 0: level 3 reads prms[2]. Written as !(lvl
            // >= 1), the test also turns away a level that is not a number, and a level beyond the
            // list is skipped.
            if (!(lvl >= 1) || !prms || !prms->is_array() || lvl > static_cast<double>(prms->size())) continue;
            if (auto s = js::asText((*prms)[static_cast<size_t>(lvl) - 1])) in.petStrings.push_back(*s);
        }
    }
    return in;
}

void ScrBarrack::calcHeroStats(json& hero) { kv::calcHeroStats(hero, statsInputs()); }

// Wraps the free function of the same name, which changes the record, and adds the diamond, the
// achievement check and the analytics event. When the hero doesn't level, nothing is given out, so
// each pass can call it for the whole roster.
bool ScrBarrack::checkLevel(json& hero, bool force, const std::shared_ptr<Group>& portrait)
{
    Game& g = game_;
    if (!kv::checkLevel(hero, force)) return false;
    g.addMat("diamonds", 1);
    // The portrait is optional: pass() has none to offer, and the diamond is then added without
    // the small picture. The picture starts at the middle of the bounds, so edges at 100 and 190
    // give 145.
    if (portrait && !portrait->isRemoved()) {
        Bounds b = portrait->contentBounds();
        g.face.addMiniImg((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, "image/materials/diamonds.png", 0.5);
    }
    // Read after the level-up, so the achievement and the event get the new level.
    const double lvl = js::num(hero, "lvl", 1);
    g.itemAchievement().checkHeroLvls(lvl);
    json e = {{"name", js::text(hero, "uid")}, {"level_number", lvl}};
    g.ostrelAnalytics->logevent("hero_levelup", e);
    return true;
}

void ScrBarrack::pass()
{
    json* rooster = js::list(game_.login, "rooster");
    if (!rooster || !rooster->is_array()) return;
    // The sort comes before the stats pass and rearranges the saved array itself, so the order of
    // the rows is also the order in the save.
    sortRooster(*rooster, sortMode(game_));
    const HeroStatsInputs in = statsInputs();
    HeroStatsPass stats(in);
    for (auto& hero : *rooster) {
        if (!hero.is_object()) continue;
        if (!js::optNum(hero, "xp")) hero["xp"] = 0;
        // The level check runs before the stats, so that stats.run() sees the record at its new
        // level. The same order is kept in buildHeroRow().
        checkLevel(hero, false);
        for (const char* h : kHalls)
            if (!js::optNum(hero, h)) hero[h] = 0;
        // Hit points are clamped only when the stats pass reports true; otherwise the stored value
        // stays as it is.
        if (stats.run(hero)) clampHp(hero);
    }
}

// A hero counts once however many reasons apply: one with a finished quest and `miningready` set
// adds 1, not 2. The flags of the four halls are read whatever hall the hero stands in now.
int ScrBarrack::attentionCount() const
{
    int n = 0;
    const json* rooster = js::list(game_.login, "rooster");
    if (!rooster) return 0;
    for (const auto& h : *rooster) {
        bool need = js::text(h, "act") == "done";
        for (const char* k : {"sparringready", "shootingready", "castingready", "miningready"})
            need = need || js::flag(h, k);
        n += need;
    }
    return n;
}

// ---- The window ------------------------------------------------------------------------------------------

void ScrBarrack::refresh()
{
    Game& g = game_;
    const Layout& L = g.layout;
    // The old rows go first, and rows_ and pie_ are emptied with them, so that lookups and redraws
    // don't reach views that are no longer shown. buildHireRow() makes the new pie.
    cleanGroup(list_->group);
    rows_.clear();
    pie_.reset();
    wnd_->addBG();
    wnd_->addTitle("barrack");
    wnd_->addX();
    const std::string mode = sortMode(g);
    auto sortBtn = wnd_->addOMulti(
        [this] {
            Game& g = game_;
            g.kavor.settings["barracksort"] = nextSortMode(sortMode(g));
            // The order matters: the new mode is stored, refresh() sorts the saved roster by it,
            // and only then is the game saved, with the new order in it.
            g.kavor.settingsSave();
            refresh();
            g.saveGame("barracksort");
        },
        [this] { return "kv_red_" + sortMode(game_) + ".png"; });
    if (sortBtn) sortBtn->hint = g.get_txt("sort_by_" + mode);

    double y = L.wndTitleY + L.wndTitleD;
    buildHireRow(y);
    // The hire row takes half the height of a hero row. With an item height of 100 its centre lies
    // at y + 25 and the first hero's centre at y + 100.
    y += L.wndItemH / 2;

    json* rooster = js::list(g.login, "rooster");
    if (rooster && rooster->is_array()) {
        sortRooster(*rooster, mode);
        const HeroStatsInputs in = statsInputs();
        HeroStatsPass stats(in);
        for (auto& hero : *rooster) {
            if (!hero.is_object()) continue;
            buildHeroRow(hero, y, stats);
            y += L.wndItemH;
        }
    }
    showBadge();
    // Comes last, once the rows that decide the length of the list are in place.
    wnd_->refreshScroll();
}

void ScrBarrack::showBadge()
{
    Game& g = game_;
    auto& badge = g.face.badgeOf(*wnd_);
    // The old badge is removed before the count is tested, so a count that falls to zero leaves no
    // badge behind.
    if (badge.notification) badge.notification->removeSelf();
    badge.notification.reset();
    const int n = attentionCount();
    if (n <= 0) return;
    auto at = g.face.botBadgePoint("barrack");
    if (!at) return;
    badge.notification = g.face.addNotification(g.mainGroup.view, at->x, at->y, n);
    badge.nval = n;
}

void ScrBarrack::buildHireRow(double y)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    const double sbw = g.rows.scrollbarW();
    const double w = g.rows.rowW();
    const double h = (L.wndItemH - 4 * s) / 2;
    hireRow_ = newGroup(list_->group);
    hireRow_->name = "hire";
    hireRow_->setPosition(-sbw / 2, y + L.wndItemH / 4);
    g.ostrel.add_bg(hireRow_, "kv_2", w, h, true);
    const double plusX = -w / 2 + 30 * s;
    pie_ = g.ostrel.drawSector(hireRow_, 17 * s, 19 * s);
    pie_->view->setPosition(plusX, 0);
    // Mirrored and turned a quarter: the share runs from the top.
    pie_->view->xScale = -1;
    pie_->view->rotation = 90;
    if (auto plus = g.ostrel.pixelImage("image/gui/kv_plus.png")) {
        plus->setScale(s, s);
        plus->setPosition(plusX, 0);
        hireRow_->insert(plus);
    }
    preview_ = newGroup(hireRow_);
    preview_->name = "offers";
    buildPreview();

    auto btn = iniBtn(g, hireRow_, w, h);
    btn->act = [this] {
        if (game_.mercsmc) game_.mercsmc->on();
        wnd_->off();
    };
    // The handler keeps the pie of its own row instead of reading pie_, which a later refresh()
    // replaces. If this row has been removed, the handler stops and leaves the new pie alone.
    std::weak_ptr<PieIndicator> weakPie = pie_;
    btn->turn = [this, weakPie] {
        auto pie = weakPie.lock();
        if (!pie || pie->view->isRemoved()) return;
        const json* t = js::object(game_.login, "tavern");
        auto end = t ? js::optNum(*t, "time") : std::nullopt;
        if (!end) return;
        // The share of the tavern's cycle still to run: 1 with a full tavernRefreshSeconds left,
        // 0.5 at half time, and below 0 once the end has passed.
        const double p = (*end - game_.getSeconds()) / tavernRefreshSeconds;
        // Steps of a quarter degree: the sector is redrawn every few seconds, not every frame.
        pie->refresh(std::round(p * 1440) / 1440);
        // The threshold is the one buildPreview() uses, so the call renews the offers there and
        // doesn't merely redraw them.
        if (p < 0.001) buildPreview();
    };
    g.links["barrak_hire"] = hireRow_;
}

// Redraws only the faces inside their own group, so the end of a cycle doesn't need a rebuild of
// the whole list. It also renews the tavern's offers when they are missing or their time is up,
// and saves only in those cases.
void ScrBarrack::buildPreview()
{
    Game& g = game_;
    if (!preview_ || preview_->isRemoved()) return;
    cleanGroup(preview_);
    const double s = g.layout.scale;
    const double now = g.getSeconds();
    // The object is looked up again at each use, because refreshTavern() can create it or change
    // it between two uses.
    auto tavern = [&]() { return js::object(g.login, "tavern"); };
    bool save = false;
    if (!tavern() || !js::optNum(*tavern(), "time") || !js::list(*tavern(), "list"))
        save = refreshTavern(g.login, now, g.heroes, g.random()) || save;
    double p = (js::num(*tavern(), "time") - now) / tavernRefreshSeconds;
    if (p < 0.001) save = refreshTavern(g.login, now, g.heroes, g.random()) || save;
    if (save) g.saveGame("tavern");
    if (pie_) pie_->refresh(std::round(p * 1440) / 1440);
    const json* list = js::list(*tavern(), "list");
    if (!list) return;
    const double n = static_cast<double>(list->size());
    const double listW = g.rows.rowW();
    // 44 apart, closer when a narrow column would put the faces over the plus.
    double step = 44 * s;
    // The free width between the plus and the last face. At scale 1 and a row width of 400 it is
    // 170 - (-136) = 306. Eight offers 44 apart would need 308, so the step becomes 306 / 7, about
    // 43.7. Testing n > 1 keeps the division off zero.
    const double room = listW / 2 - 30 * s - (-listW / 2 + 30 * s + 34 * s);
    if (n > 1 && step * (n - 1) > room) step = std::max(0.0, room / (n - 1));
    for (size_t i = 0; i < list->size(); ++i) {
        const json& offer = (*list)[i];
        // Counted from the right edge, so the last offer has a fixed place. With a width of 400, a
        // step of 44 and three offers the centres are 82, 126 and 170.
        const double x = listW / 2 - step * (n - static_cast<double>(i + 1)) - 30 * s;
        auto cell = newGroup(preview_);
        cell->name = "offer";
        cell->setPosition(x, 0);
        if (auto bg = g.ostrel.pixelImage(g.fpath + "_bg.png")) {
            bg->setScale(s, s);
            cell->insert(bg);
        }
        const std::string uid = js::text(offer, "uid");
        const std::string path = p < 0.001 ? g.fpath + "_empty.png" : heroFacePath(g, uid);
        if (auto face = g.ostrel.pixelImage(path)) {
            face->setScale(s, s);
            cell->insert(face);
        }
        const json* hair = js::get(offer, "hair");
        // The uid becomes part of a file path, so it must be a plain name. Uids listed in hmissing
        // are skipped, and the file is checked for before it is loaded.
        if (p >= 0.001 && hair && hair->is_array() && isPlainName(uid) && !g.rows.hmissing.count(uid)) {
            const std::string hp = g.fpath + uid + "_hair.png";
            if (g.images().exists(hp))
                if (auto img = g.ostrel.pixelImage(hp)) {
                    img->setScale(s, s);
                    applyHairTint(g.fillEffects, *img, *hair);
                    cell->insert(img);
                }
        }
    }
}

// Builds one row and brings the record up to date on the way. `hero` is a reference into the saved
// roster, good during the build but not afterwards, so the handlers capture `key` by value.
void ScrBarrack::buildHeroRow(json& hero, double y, HeroStatsPass& stats)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    const double sbw = g.rows.scrollbarW();
    const json key = heroKey(hero);
    auto row = newGroup(list_->group);
    row->name = "hero";
    rows_.emplace_back(key, row);
    row->setPosition(-sbw / 2, y + L.wndItemH / 2);
    g.rows.addItemBG(row);
    auto title = g.rows.addLabel(row, displayNick(hero));
    title->text->name = "titletxt";
    title->addOutline();
    auto ava = addHeroAvatar(g, row, js::text(hero, "uid"));
    ava->addLvl(js::numberText(js::num(hero, "lvl", 1)));
    addHairLayer(g, *ava, hero, true, 20);

    // The pass, around the row's own pieces.
    if (!js::optNum(hero, "xp")) hero["xp"] = 0;
    // Runs only after the avatar exists, so that the diamond can rise from the portrait. The level
    // was already written on the avatar, so it is written again afterwards.
    checkLevel(hero, false, ava->view);
    ava->addLvl(js::numberText(js::num(hero, "lvl", 1)));
    auto portrait = iniBtn(g, ava->view, 90 * s, 90 * s);
    portrait->act = [this, key] {
        json* h = findHeroInRooster(game_, key);
        if (!h) return;
        setSel(*h);
        // The hook may be empty, so it is tested. The selection is set first and is already in
        // place when the sheet opens.
        if (openSheet) openSheet(*h);
    };
    for (const char* hh : kHalls)
        if (!js::optNum(hero, hh)) hero[hh] = 0;
    if (stats.run(hero)) clampHp(hero);

    // Gauges.
    const double x0 = ava->view->x + 45 * s + 6 * s;
    const double x1 = g.rows.rowW() / 2 - 8 * s;
    const double room = std::max(0.0, x1 - x0);
    // The two gauges share the room with a gap of 6 between them: at scale 1 and a room of 200
    // each is 97 wide, one against each end.
    const double gw = std::max(0.0, room / 2 - 3 * s);
    const double gy = 0;
    const double hp = js::num(hero, "hp"), hpmax = js::num(hero, "hpmax");
    auto hpBar = g.ostrel.add_bar(row, "gui/kv_bar2", gw, std::nullopt, 0.9f, 0.1f, 0.1f);
    hpBar->view->setPosition(x0 + gw / 2, gy);
    hpBar->view->name = "hpbar";
    // A maximum of 0 gives an empty bar instead of a division by zero.
    hpBar->refresh(hpmax > 0 ? hp / hpmax : 0);
    label(g, row, js::numberText(hp) + "/" + js::numberText(hpmax), 14 * s, x0 + gw / 2, gy, gw)->name = "hptxt";

    XpGauge xg = barrackXpGauge(hero);
    auto xpBar = g.ostrel.add_bar(row, "gui/kv_bar2", gw, std::nullopt, 160 / 255.f, 50 / 255.f, 238 / 255.f);
    xpBar->view->setPosition(x1 - gw / 2, gy);
    xpBar->view->name = "xpbar";
    xpBar->refresh(xg.share);
    // The check above ran without force, so a hero who is still ready here waits for the player's
    // tap on the experience gauge, which repeats the check with force.
    const bool pending = levelUpReady(hero);
    auto xpText = label(g, row, pending ? "!!!" : xg.text, 14 * s, x1 - gw / 2, gy, gw);
    xpText->name = "xptxt";
    if (pending) {
        auto b = iniBtn(g, xpBar->view, gw, 20 * s);
        std::weak_ptr<Text> weakText = xpText;
        std::weak_ptr<Group> weakAva = ava->view;
        std::weak_ptr<Btn> weakBtn = b;
        auto weakBar = std::weak_ptr<ProgressBar>(xpBar);
        b->act = [this, key, weakText, weakAva, weakBtn, weakBar] {
            Game& g = game_;
            json* h = findHeroInRooster(g, key);
            if (!h) return;
            checkLevel(*h, true, weakAva.lock());
            const double lvl = js::num(*h, "lvl", 1);
            const double lo = getXpMaxByLvl(lvl), hi = getXpMaxByLvl(lvl + 1);
            if (auto t = weakText.lock()) {
                // Shows experience within the level. With limits of 100 and 250 and 130.7 points
                // the text is 30/150.
                t->setText(js::numberText(std::floor(js::num(*h, "xp")) - lo) + "/" + js::numberText(hi - lo));
                g.ostrel.addOutline(t);
            }
            if (auto bar = weakBar.lock()) bar->refresh(barrackXpGauge(*h).share);
            // The row isn't rebuilt here, so the button is switched off to keep a second tap from
            // forcing another level.
            if (auto btn = weakBtn.lock()) btn->disabled = true;
            if (g.dressmc) g.dressmc->ifRefresh();
        };
    }

    // Buttons below the gauges.
    const double bw = std::floor(room / 3), bh = 32 * s, by = 25 * s;
    auto slotButton = [&](int slot, const std::string& icon, const std::string& name) {
        auto b = newGroup(row);
        b->name = name;
        b->setPosition(x0 + bw * (slot + 0.5), by);
        g.ostrel.add_bg(b, "kv_2", bw - 2 * s, bh, true);
        if (auto ic = g.ostrel.pixelImage(icon)) {
            // Half size, but never smaller than the button's inner height allows.
            double k = s / 2;
            // At scale 1 the inner height is 22, so an icon 40 high is drawn at 0.55 instead of
            // 0.5. The height test avoids dividing by zero.
            if (ic->height() > 0) k = std::max(k, (bh - 10 * s) / ic->height());
            ic->setScale(k, k);
            b->insert(ic);
        }
        return b;
    };
    const std::string act = js::text(hero, "act");
    const bool slave = js::flag(hero, "slave");
    const json* unlocks = js::object(g.login, "unlocks");
    const bool castleOpen = unlocks && js::truthy(*unlocks, "castle");

    auto quests = slotButton(2, act == "outland" ? "image/buildingsIco/outland.png" : "image/buildingsIco/quests.png",
                             "quests");
    iniBtn(g, quests, bw, bh)->act = [this, key] { questsButton(key); };
    // Repairs: an expedition that no longer exists, a hall of a castle that is locked.
    if (act == "outland" && !outlandSaveObj(g.login, hero.contains("questId") ? hero["questId"] : json()))
        hero["act"] = "rest";
    if (inCastleHall(hero) && !castleOpen) hero["act"] = "rest";
    // Read again because the repairs above may have changed it; `act` still holds the earlier
    // value.
    const std::string act2 = js::text(hero, "act");

    auto healBtn = slotButton(0, "image/buildingsIco/item_410.png", "heal");
    std::weak_ptr<Group> weakHeal = healBtn;
    iniBtn(g, healBtn, bw, bh)->act = [this, key, weakHeal] {
        json* h = findHeroInRooster(game_, key);
        if (!h) return;
        // The state is read at the time of the tap, since the hero may have left after the row was
        // drawn. A hero who is away isn't healed; the button just disappears.
        const std::string a = js::text(*h, "act");
        if (a == "quest" || a == "outland" || a == "arena") {
            if (auto b = weakHeal.lock()) b->isVisible = false;
            return;
        }
        heal(key);
    };

    std::shared_ptr<Group> arena, castle;
    if (g.arenamc && slave) {
        arena = slotButton(1, "image/buildingsIco/arena.png", "arena");
        iniBtn(g, arena, bw, bh)->act = [this] {
            if (game_.arenamc) game_.arenamc->on();
        };
    }
    if (castleOpen && inCastleHall(hero)) {
        castle = slotButton(1, "image/buildingsIco/castle.png", "castle");
        auto castleBtn = iniBtn(g, castle, bw, bh);
        castleBtn->act = [this, key] {
            Game& g = game_;
            if (json* h = findHeroInRooster(g, key)) setSel(*h);
            if (!g.castlemc) return;
            if (g.castlemc->refresh) g.castlemc->refresh();
            g.castlemc->on();
        };
        // The hall's layout: the castle (and arena) button where the quests button stood, the
        // training gauge over the rest of the line.
        healBtn->isVisible = false;
        quests->isVisible = false;
        castle->x = quests->x;
        if (arena) arena->x = quests->x;
        // Covers two of the three slots and leaves the last to the castle button: with a room of
        // 210 and slots of 70 it is 105 + 35 = 140 wide.
        const double tw = room / 2 + bw / 2;
        auto tb = g.ostrel.add_bar(row, "gui/kv_bar1", tw, std::nullopt, 0.7f, 0.9f, 0.3f);
        tb->view->setPosition(x0 + tw / 2, by);
        tb->view->name = "trainbar";
        double share = 0.5;
        if (js::flag(hero, act2 + "ready")) share = 1;
        else if (auto end = js::optNum(hero, act2 + "time")) {
            const double lvl = js::num(hero, act2);
            const double t = std::max(0.0, *end - g.getSeconds());
            // A training period lasts 30 minutes plus 5 for each level in the hall. At level 2
            // that is 2400 seconds, so 600 seconds left give 0.75. An end already passed counts as
            // 0 left, and a hero with neither flag nor time shows a half-full bar.
            share = 1 - t / (60 * (30 + 5 * lvl));
        }
        tb->refresh(share);
        g.links["open_castle"] = castle;
        // With a game controller: right opens the castle, the confirm marker stands at the portrait.
        if (g.columns)
            if (auto area = g.columns->addArea(row)) {
                area->btnRight = NavArea::Target{castleBtn, 0, 0};
                area->btnGreen = NavArea::Target{portrait, 0, 0};
            }
    }

    if (js::num(hero, "hp") < js::num(hero, "hpmax")) {
        // Each wounded hero's row overwrites the link, so it ends up at the last wounded hero in
        // the list.
        g.links["heal_me"] = healBtn;
        const json* ul = js::object(g.login, "unlocks");
        if (!(ul && js::truthy(*ul, "tutorial_potions_1")) && g.tutorials && g.tutorials->empty()) {
            g.tutorials->push(json{{"step", "potions_1"}, {"title", "potions"}});
            g.tutorials->push(json{{"step", "potions_2"}, {"title", "potions"}, {"high", "heal_me"}});
            g.tutorials->step();
        }
    }
}

void ScrBarrack::heal(const json& key)
{
    Game& g = game_;
    json* h = findHeroInRooster(g, key);
    if (!h) return;
    if (!js::optNum(g.login, "potion")) g.login["potion"] = 0;
    const double hp = js::num(*h, "hp"), hpmax = js::num(*h, "hpmax");
    // Both reasons to refuse are tested before the potion is taken, so a tap on a healthy hero
    // costs nothing.
    if (js::num(g.login, "potion") <= 0 || !(hp < hpmax)) return;
    g.removeMat("potion", 1);
    g.facemc.refresh();
    // A potion restores 100 points up to the maximum: 250 of 300 becomes 300, not 350.
    storeNum((*h)["hp"], std::min(hp + 100, hpmax));
    // The rebuild sorts the roster and removes the row whose handler is running. Neither `h` nor
    // `key`, a reference into that handler, may be used after this call.
    refresh();
    g.saveGame("heal");
}

void ScrBarrack::questsButton(const json& key)
{
    Game& g = game_;
    json* h = findHeroInRooster(g, key);
    if (!h) return;
    // For a finished quest the tap is passed on to that quest's own button, found by its link
    // name: a quest of level 7 is looked up as "quest7". The link is weak, so a button that is
    // gone ends the tap quietly.
    if (js::text(*h, "act") == "done") {
        auto qi = g.getQuestByTag(js::text(*h, "quest"));
        if (!qi) return;
        auto it = g.links.find("quest" + js::numberText(js::num(g.quests[*qi], "lvl")));
        if (it == g.links.end()) return;
        auto obj = it->second.lock();
        if (!obj) return;
        if (auto b = findBtn(g, obj.get()); b && b->act) b->act();
        return;
    }
    setSel(*h);
    if (!g.questsmc) return;
    // The hero is selected before the window is refreshed, so its content can be built for that
    // hero.
    if (g.questsmc->refresh) g.questsmc->refresh();
    g.questsmc->on();
}

} // namespace kv
