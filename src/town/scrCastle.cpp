/*
 * Shows the castle: a row with the current buff, then a row for each open hall with the heroes
 * training there. Who stands in a hall is read from each hero's `act`, so moving a hero means
 * changing that field and rebuilding. refresh() builds the rows, and the per-frame handler of an
 * occupied hall calls frameWork(), which runs the animation, the mine and the timers. A tap goes
 * to tapHall(), which collects, levels up, sends home or opens the picker. Dug materials wait in
 * the save's `castle_mined` list until they are collected.
 */
#include "town/scrCastle.h"

#include "battles/objUnit.h"
#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "core/perkParser.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"
#include "town/CastleRules.h"
#include "town/scrHeroPicker.h"

#include <cmath>

namespace kv {

namespace cs = castle;

ScrCastle::ScrCastle(Game& game) : game_(game), wnd_(game.castlemc)
{
    list_ = wnd_->addScrollableGroup()->group;
    wnd_->refresh = [this] { refresh(); };
    wnd_->onHandler = [this](const json&) { refresh(); };
    if (!js::optNum(game_.login, "castle_lvl")) game_.login["castle_lvl"] = 1;
    js::ensureObject(game_.login, "castles");
}

ScrCastle::~ScrCastle() = default;

// Returns the list inside the save, made when it is missing, so whoever adds to it or empties it
// changes the save directly.
json& ScrCastle::mined()
{
    return js::ensureList(game_.login, "castle_mined");
}

bool ScrCastle::unitHere(const json& hero)
{
    return cs::unitHere(hero);
}

// Saves only when the rules report a change, so drawing the window doesn't by itself cause a save.
void ScrCastle::checkBuff()
{
    if (cs::checkBuff(game_.login, game_.random())) game_.saveGame("castle_buff");
}

// The pointers lead into the saved roster and follow its order. They must not be used once the
// roster has been sorted, which the barrack's refresh does, or has grown.
std::vector<json*> ScrCastle::heroesIn(const std::string& hall)
{
    std::vector<json*> out;
    if (json* rooster = js::list(game_.login, "rooster"))
        for (json& h : *rooster)
            if (h.is_object() && js::text(h, "act") == hall) out.push_back(&h);
    return out;
}

void ScrCastle::refresh()
{
    Game& g = game_;
    const Layout& L = g.layout;
    wnd_->addBG();
    wnd_->addTitle("castle");
    wnd_->addX();
    cleanGroup(list_);
    // Drops the owners of the old halls, so the weak pointers in their frame handlers expire and
    // the handlers do nothing.
    halls_.clear();
    double y = L.wndTitleY + L.wndTitleD;
    infoRow(y);
    y += L.wndItemH;
    for (const auto& t : cs::activities()) {
        // The mine gets no row, and takes no height, until it is unlocked.
        if (t == "mining" && !js::flag(js::ensureObject(g.login, "unlocks"), "dwarf_mine")) continue;
        hallRow(t, y);
        y += L.wndItemH;
    }
    if (js::flag(js::ensureObject(g.login, "unlocks"), "castle")) g.itemAchievement().createAchievement(5);
    wnd_->refreshScroll();
}

void ScrCastle::infoRow(double y)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    // Must come before the buff is read below, since it may replace or create it.
    checkBuff();
    auto row = newGroup(list_);
    row->name = "info";
    row->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 2);
    g.rows.addItemBG(row);
    const json* buff = js::object(g.login, "castle_buff");
    const std::string target = buff ? js::text(*buff, "target") : "home";
    if (auto pic = g.ostrel.pixelImage("image/castles/" + std::string(buff ? target : "castle1") + ".png")) {
        pic->setScale(0.8 * s, 0.8 * s);
        pic->setPosition(-g.rows.rowW() / 2 + 34 * s, -6 * s);
        row->insert(pic);
    }
    auto title = g.rows.addLabel(row, g.get_txt("castle") + " #" + js::numberText(js::num(g.login, "castle_lvl", 1)),
                                 MainRows::itemTitleSize);
    title->addOutline();
    auto sub = g.makeText(buff ? g.get_txt(target + "_plural") + ":" : "---", 15 * s, 0, TextAlign::Center);
    sub->name = "buff";
    sub->setPosition(g.rows.contentX(), -8 * s);
    row->insert(sub);
    g.ostrel.addOutline(sub);
    if (buff) {
        // showStats() takes a record, so the buff's text is first parsed into an empty one.
        json rec = json::object();
        const std::string addon = js::text(*buff, "addon");
        proccedItem(rec, std::string_view(addon), 1);
        auto grid = g.rows.showStats(row, rec);
        grid->setPosition(g.rows.contentX() - 70 * s, 18 * s);
        grid->setScale(0.8, 0.8);
    }
}

// Replaces only the icons, so a new find or a collection can be shown without rebuilding the row
// and restarting its actors.
void ScrCastle::drawMined(Hall& h)
{
    Game& g = game_;
    const double s = g.layout.scale;
    if (h.minedIcons) h.minedIcons->removeSelf();
    h.minedIcons = newGroup(h.row);
    h.minedIcons->name = "mined";
    const json& list = mined();
    // Starts far enough left for the last icon to end up 20 from the right edge: with a width of
    // 400 at scale 1 and three finds, at 136, 158 and 180. The size is unsigned, so an empty list
    // is handled apart to keep size() - 1 from wrapping round.
    double x = g.rows.rowW() / 2 - 20 * s - 22 * s * double(list.size() > 0 ? list.size() - 1 : 0);
    for (const auto& id : list) {
        auto t = js::asText(id);
        if (!t || !isPlainName(*t)) continue;
        if (auto icon = g.ostrel.pixelImage(g.mpath + *t + ".png")) {
            icon->setScale(s / 3, s / 3);
            icon->setPosition(x, 14 * s);
            h.minedIcons->insert(icon);
        }
        x += 22 * s;
    }
}

namespace {

// An actor of the hall at (x, y) of the row, facing (dx, 0) and idle.
std::shared_ptr<objUnit> hallActor(Game& g, const std::shared_ptr<Group>& row, const std::string& uid, int side, double x,
                                   double y, double dx)
{
    const double s = g.layout.scale;
    auto u = std::make_shared<objUnit>(g, isPlainName(uid) ? uid : std::string(), side);
    u->group()->name = side == 1 ? "hero" : "target";
    u->group()->setPosition(x, y);
    // The heroes' figures are painted smaller than the training dummy and the barrel: drawn
    // larger, they match them and fill the row's free height under the label.
    const double k = side == 1 ? 1.25 : 0.9;
    u->group()->setScale(k * s, k * s);
    row->insert(u->group());
    u->setDir(dx, 0);
    u->setAct("idle");
    return u;
}

} // namespace

void ScrCastle::hallRow(const std::string& t, double y)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    if (t == "mining") g.itemAchievement().createAchievement(6);
    // Shared, so that the frame handler can hold the hall weakly while halls_ owns it.
    auto hall = std::make_shared<Hall>();
    Hall& h = *hall;
    h.tag = t;
    h.row = newGroup(list_);
    h.row->name = "hall:" + t;
    h.row->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 2);
    g.rows.addItemBG(h.row);
    const auto heroes = heroesIn(t);
    const int m = cs::needed(t);
    const double rw = g.rows.rowW();
    auto label = g.makeText(g.get_txt(t) + " " + std::to_string(heroes.size()) + "/" + std::to_string(m), 18 * s, 0,
                            TextAlign::Center);
    label->name = "label";
    label->y = -L.wndItemH / 2 + 16 * s;
    h.row->insert(label);
    g.ostrel.addOutline(label);
    // Actors stand on the row's lower half so the label stays clear above their heads.
    const double ay = 28 * s;
    for (size_t i = 0; i < heroes.size(); ++i) {
        const bool first = i == 0;
        // The first hero stands on the left looking right, a further one on the right looking
        // left. At a width of 400 and scale 1 they stand at -160 and 160, and the level and time
        // move towards the middle.
        const double ax = first ? -rw / 2 + 40 * s : rw / 2 - 40 * s;
        h.heroes.push_back(hallActor(g, h.row, js::text(*heroes[i], "uid"), 1, ax, ay, first ? 1 : -1));
        // The hero's level in the hall, the hall's icon and the time left.
        const double ix = first ? ax + 56 * s : ax - 56 * s;
        if (auto icon = g.ostrel.pixelImage("image/mini2/" + t + ".png")) {
            icon->setScale(s * 0.7, s * 0.7);
            icon->setPosition(ix - 12 * s, -2 * s);
            h.row->insert(icon);
        }
        auto lvl = g.makeText(js::numberText(js::num(*heroes[i], t)), 15 * s);
        lvl->anchorX = 0;
        lvl->setPosition(ix + 2 * s, -2 * s);
        h.row->insert(lvl);
        g.ostrel.addOutline(lvl);
        auto time = g.makeText(js::optNum(*heroes[i], t + "time") ? get_time_smp(js::num(*heroes[i], t + "time")) : "---",
                               14 * s, 0, TextAlign::Center);
        time->name = "time";
        time->setPosition(ix, 20 * s);
        h.row->insert(time);
        g.ostrel.addOutline(time);
        // Kept in the order of the heroes, because frameWork() pairs texts, actors and records by
        // index.
        h.times.push_back(time);
    }
    if (t == "shooting" || t == "casting")
        h.target = hallActor(g, h.row, t == "shooting" ? "dummy" : "barrel_simple", 2, rw / 2 - 40 * s, ay, -1);
    if (t == "mining") {
        // The size before and after tells whether catching up found anything, and only then is the
        // game saved.
        const size_t before = mined().size();
        for (json* hero : heroes) cs::catchUp(*hero, mined(), g.getSeconds(), g.random());
        // The finds are kept in the save, so a restart finds them waiting.
        if (mined().size() != before) g.saveGame("castle_dig");
        drawMined(h);
    }
    auto b = iniBtn(g, h.row, rw, g.rows.rowH());
    b->act = [this, t] { tapHall(t); };
    g.links["castle_" + t] = h.row;
    if (heroes.empty()) {
        auto hint = g.makeText(g.get_txt(t + "_hint"), 13 * s, rw - 40 * s, TextAlign::Center);
        hint->name = "hint";
        hint->y = 12 * s;
        hint->setFillColor(0.85f, 0.8f, 0.65f);
        h.row->insert(hint);
    } else {
        // Training runs only with the full number of heroes; until then the actors stand idle and
        // the timers aren't counted.
        h.active = static_cast<int>(heroes.size()) >= m;
        std::weak_ptr<Hall> weak = hall;
        b->turn = [this, weak] {
            if (auto hp = weak.lock()) frameWork(*hp);
        };
    }
    halls_.push_back(std::move(hall));
}

// Called each frame for an occupied hall. It reads the heroes again instead of keeping pointers,
// and stops when their number no longer matches the actors, since the indexes would not fit.
void ScrCastle::frameWork(Hall& h)
{
    Game& g = game_;
    auto heroes = heroesIn(h.tag);
    if (heroes.size() != h.heroes.size()) return; // the window is rebuilt by whoever moved them
    const double now = g.getSeconds();
    for (size_t i = 0; i < h.heroes.size(); ++i) {
        objUnit& u = *h.heroes[i];
        // What follows runs only when an animation has ended, so attack and rest take turns in an
        // active hall.
        if (u.spritePlaying()) continue;
        // Must be read before setAct() below overwrites it.
        const bool wasAttacking = u._act && *u._act == "attack";
        if (!h.active || wasAttacking) {
            u.setAct("idle");
        } else {
            u.setAct("attack");
            if (h.tag == "shooting" && h.target) h.target->setAct(g.random().range(0, 1) ? "struck" : "enter");
        }
        // The end of each attack is the mine's moment to dig.
        if (h.active && wasAttacking && h.tag == "mining") {
            json& waiting = mined();
            // digTick() stands first, so it also runs when five or more finds already wait; the
            // second test then still leads into the block.
            if (cs::digTick(*heroes[i], waiting, now, g.random()) || waiting.size() >= 5) {
                // With a full store the hero's digging time is moved up to now, so no time builds
                // up while nothing is collected.
                if (waiting.size() >= 5) (*heroes[i])["mined"] = now;
                drawMined(h);
                g.saveGame("castle_dig");
            }
        }
    }
    // The target stands at rest between the shots.
    if (h.target && !h.target->spritePlaying()) h.target->setAct("idle");
    if (!h.active) return;
    for (size_t i = 0; i < heroes.size(); ++i) {
        json& hero = *heroes[i];
        if (cs::count(hero, h.tag, now)) g.saveGame("castle_date");
        const std::string txt = js::flag(hero, h.tag + "ready") ? "!!!" : get_time_smp(js::num(hero, h.tag + "time"));
        // The text is set only when it differs, which spares new layout work in most frames.
        if (i < h.times.size() && h.times[i]->text() != txt) h.times[i]->setText(txt);
    }
}

// One tap does one thing, in a fixed order: waiting materials first, then a full hall, and only
// then the picker. A full mine with finds therefore needs one tap to collect and another to level
// up or empty it.
void ScrCastle::tapHall(const std::string& t)
{
    Game& g = game_;
    const double now = g.getSeconds();
    auto heroes = heroesIn(t);
    // 1. The mine's waiting materials.
    if (t == "mining" && !mined().empty()) {
        for (const auto& id : mined())
            if (auto m = js::asText(id)) g.addMat(*m, 1);
        mined() = json::array();
        g.facemc.refresh();
        // Restarts the digging time at the moment of collecting.
        for (json* h : heroes) (*h)["mined"] = now;
        for (auto& h : halls_)
            if (h->tag == "mining") drawMined(*h);
        g.saveGame("castle_collect");
        return;
    }
    const int m = cs::needed(t);
    if (static_cast<int>(heroes.size()) >= m) {
        // 2. Ready heroes rise one level; with nobody ready the hall empties.
        const auto levels = cs::levelUp(heroes, t, now);
        for (double l : levels) g.itemAchievement().checkHeroTraining(l);
        if (!levels.empty()) {
            if (g.dressmc && g.dressmc->isVisible() && g.dressmc->refresh) g.dressmc->refresh();
        } else {
            for (json* h : heroes) (*h)["act"] = "rest";
        }
        g.saveGame("castle_tap");
        if (wnd_->isVisible()) refresh();
        // Comes last because the barrack sorts the roster, after which the pointers in `heroes`
        // may lead to other records.
        if (g.roosmc && g.roosmc->refresh) g.roosmc->refresh();
        return;
    }
    // 3. The picker brings heroes that may enter.
    if (g.heropickermc) {
        g.putScene(g.heropickermc, wnd_);
        if (g.heropickermc->isVisible()) g.heropickermc->off(false);
    }
    if (!g.heroPicker) return;
    // Resting heroes are asked for in every hall, and each hall named below adds a condition of
    // its own.
    PickerRules rules = {PickerRule::rule("rest")};
    if (t == "sparring") rules.push_back(PickerRule::attrNot("class", 1));
    if (t == "shooting") rules.push_back(PickerRule::attrNot("class", 2));
    if (t == "casting") rules.push_back(PickerRule::rule("casters_not"));
    if (t == "mining") rules.push_back(PickerRule::attrNot("dwarf", true));
    g.heroPicker->perform = [this, t](json& hero) {
        Game& gg = game_;
        hero["act"] = t;
        // Clears what an earlier stay in this hall left behind, and the next line starts the
        // digging time at entry.
        hero.erase(t + "date");
        hero["mined"] = gg.getSeconds();
        gg.saveGame("castle_enter");
        if (gg.roosmc && gg.roosmc->refresh) gg.roosmc->refresh();
        wnd_->ifRefresh();
    };
    // The picker's close hook, good for this opening only, brings the castle back.
    if (g.heropickermc) {
        // The hook stays on the picker after it has closed, so this flag makes it work once; a
        // later closing doesn't open the castle. It is shared because copies of the handler must
        // see the same flag.
        auto used = std::make_shared<bool>(false);
        g.heropickermc->offHandler = [this, used] {
            if (*used) return;
            *used = true;
            wnd_->on();
        };
    }
    // Opened only after `perform` and the close hook are set, so both are ready for the first
    // choice.
    g.heroPicker->on(std::move(rules));
}

} // namespace kv
