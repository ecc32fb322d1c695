#include "town/scrCastle.h"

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

json& ScrCastle::mined()
{
    return js::ensureList(game_.login, "castle_mined");
}

bool ScrCastle::unitHere(const json& hero)
{
    return cs::unitHere(hero);
}

void ScrCastle::checkBuff()
{
    if (cs::checkBuff(game_.login, game_.random())) game_.saveGame("castle_buff");
}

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
    halls_.clear();
    double y = L.wndTitleY + L.wndTitleD;
    infoRow(y);
    y += L.wndItemH;
    for (const auto& t : cs::activities()) {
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
        json rec = json::object();
        const std::string addon = js::text(*buff, "addon");
        proccedItem(rec, std::string_view(addon), 1);
        auto grid = g.rows.showStats(row, rec);
        grid->setPosition(g.rows.contentX() - 70 * s, 18 * s);
        grid->setScale(0.8, 0.8);
    }
}

void ScrCastle::drawMined(Hall& h)
{
    Game& g = game_;
    const double s = g.layout.scale;
    if (h.minedIcons) h.minedIcons->removeSelf();
    h.minedIcons = newGroup(h.row);
    h.minedIcons->name = "mined";
    const json& list = mined();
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

// A figure standing in for a unit actor: the hero's face on its backing, or a target.
std::shared_ptr<Group> figure(Game& g, const std::shared_ptr<Group>& parent, const json* hero, const std::string& icon)
{
    const double s = g.layout.scale;
    auto f = newGroup(parent);
    f->name = hero ? "hero" : "target";
    if (auto bg = g.ostrel.pixelImage(g.fpath + "_bg.png")) {
        bg->setScale(s * 1.2, s * 1.2);
        f->insert(bg);
    }
    const std::string uid = hero ? js::text(*hero, "uid") : "";
    if (hero && isPlainName(uid) && g.images().exists(g.fpath + uid + ".png")) {
        auto face = g.rows.addAvaEx(f, *hero);
        face->setScale(0.6, 0.6);
    } else if (auto img = g.ostrel.pixelImage(icon)) {
        // Until the hero's portrait exists, the hall's own sign stands in for it.
        img->setScale(s * 1.4, s * 1.4);
        f->insert(img);
    }
    return f;
}

} // namespace

void ScrCastle::hallRow(const std::string& t, double y)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    if (t == "mining") g.itemAchievement().createAchievement(6);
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
    for (size_t i = 0; i < heroes.size(); ++i) {
        const bool first = i == 0;
        Figure fig;
        fig.baseX = first ? -rw / 2 + 40 * s : rw / 2 - 40 * s;
        fig.view = figure(g, h.row, heroes[i], "image/mini2/" + t + ".png");
        fig.view->setPosition(fig.baseX, 8 * s);
        if (!first) fig.view->xScale = -std::fabs(fig.view->xScale);
        h.heroes.push_back(fig);
        // The hero's level in the hall, the hall's icon and the time left.
        const double ix = first ? fig.baseX + 56 * s : fig.baseX - 56 * s;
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
        h.times.push_back(time);
    }
    if (t == "shooting" || t == "casting") {
        auto target = figure(g, h.row, nullptr, t == "shooting" ? "image/mini2/range.png" : "image/mini2/magic_dmg.png");
        target->setPosition(rw / 2 - 40 * s, 8 * s);
    }
    if (t == "mining") {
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
        h.active = static_cast<int>(heroes.size()) >= m;
        std::weak_ptr<Hall> weak = hall;
        b->turn = [this, weak] {
            if (auto hp = weak.lock()) frameWork(*hp);
        };
    }
    halls_.push_back(std::move(hall));
}

void ScrCastle::frameWork(Hall& h)
{
    Game& g = game_;
    const double s = g.layout.scale;
    auto heroes = heroesIn(h.tag);
    if (heroes.size() != h.heroes.size()) return; // the window is rebuilt by whoever moved them
    const double ms = g.getTimer();
    const double now = g.getSeconds();
    for (size_t i = 0; i < h.heroes.size(); ++i) {
        Figure& f = h.heroes[i];
        if (ms < f.until) continue;
        f.until = ms + moveMs;
        if (!h.active) {
            f.attacking = false;
            f.view->x = f.baseX;
            continue;
        }
        const bool wasAttacking = f.attacking;
        f.attacking = !f.attacking;
        // The stand-in's attack: a step toward the middle of the row.
        f.view->x = f.baseX + (f.attacking ? (f.baseX < 0 ? 10 : -10) * s : 0);
        if (wasAttacking && h.tag == "mining") {
            json& waiting = mined();
            if (cs::digTick(*heroes[i], waiting, now, g.random()) || waiting.size() >= 5) {
                if (waiting.size() >= 5) (*heroes[i])["mined"] = now;
                drawMined(h);
                g.saveGame("castle_dig");
            }
        }
    }
    if (!h.active) return;
    for (size_t i = 0; i < heroes.size(); ++i) {
        json& hero = *heroes[i];
        if (cs::count(hero, h.tag, now)) g.saveGame("castle_date");
        const std::string txt = js::flag(hero, h.tag + "ready") ? "!!!" : get_time_smp(js::num(hero, h.tag + "time"));
        if (i < h.times.size() && h.times[i]->text() != txt) h.times[i]->setText(txt);
    }
}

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
        if (g.roosmc && g.roosmc->refresh) g.roosmc->refresh();
        return;
    }
    // 3. The picker brings heroes that may enter.
    if (g.heropickermc) {
        g.putScene(g.heropickermc, wnd_);
        if (g.heropickermc->isVisible()) g.heropickermc->off(false);
    }
    if (!g.heroPicker) return;
    PickerRules rules = {PickerRule::rule("rest")};
    if (t == "sparring") rules.push_back(PickerRule::attrNot("class", 1));
    if (t == "shooting") rules.push_back(PickerRule::attrNot("class", 2));
    if (t == "casting") rules.push_back(PickerRule::rule("casters_not"));
    if (t == "mining") rules.push_back(PickerRule::attrNot("dwarf", true));
    g.heroPicker->perform = [this, t](json& hero) {
        Game& gg = game_;
        hero["act"] = t;
        hero.erase(t + "date");
        hero["mined"] = gg.getSeconds();
        gg.saveGame("castle_enter");
        if (gg.roosmc && gg.roosmc->refresh) gg.roosmc->refresh();
        wnd_->ifRefresh();
    };
    // The picker's close hook, good for this opening only, brings the castle back.
    if (g.heropickermc) {
        auto used = std::make_shared<bool>(false);
        g.heropickermc->offHandler = [this, used] {
            if (*used) return;
            *used = true;
            wnd_->on();
        };
    }
    g.heroPicker->on(std::move(rules));
}

} // namespace kv
