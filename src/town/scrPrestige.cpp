/*
 * Lets the player choose the heroes that outlast a prestige, sells further slots for honor, and
 * carries out the reset behind two confirmations. The save's prestige_stuff holds a copy of each
 * chosen hero; slotHero turns a slot's copy into the live roster record, and the drawing, the
 * readiness check, the picker's exclusions and the reset all go through it. refresh rebuilds the
 * rows from the save and adds the way on once ready() holds; the first box then opens the second,
 * and the second runs reset.
 */
#include "town/scrPrestige.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/modalBox.h"
#include "toolkit/scrWnd.h"
#include "town/PrestigeRules.h"
#include "town/scrHeroPicker.h"
#include "town/scrInventory.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// A hero is known across saves and copies by its type, name and hiring time.
bool sameHero(const json& a, const json& b)
{
    // Other fields of a hero may change after the copy was made, so whole records can't be
    // compared. Both hiring times must be present: two records without one never match, even with
    // equal uid and nick.
    return a.is_object() && b.is_object() && js::text(a, "uid") == js::text(b, "uid") &&
           js::text(a, "nick") == js::text(b, "nick") && js::get(a, "hiredtime") && js::get(b, "hiredtime") &&
           *js::get(a, "hiredtime") == *js::get(b, "hiredtime");
}

} // namespace

ScrPrestige::ScrPrestige(Game& game) : game_(game), wnd_(game.prestigemc)
{
    list_ = wnd_->addScrollableGroup()->group;
    wnd_->refresh = [this] { refresh(); };
    wnd_->onHandler = [this](const json&) {
        if (game_.guildmc && !game_.guildmc->isVisible() && game_.guildmc->refresh) game_.guildmc->refresh();
        refresh();
        if (game_.castlemc && game_.castlemc->isVisible()) game_.castlemc->off();
    };
    wnd_->offHandler = [] {};
}

// The stored copy dates from the moment of choosing, so it only serves to find the hero; what
// comes back is the record in rooster itself, valid until that list changes. Null stands for an
// empty slot as well as for a hero who has left.
json* ScrPrestige::slotHero(const std::string& key)
{
    json* stuff = js::object(game_.login, "prestige_stuff");
    const json* stored = stuff ? js::object(*stuff, key) : nullptr;
    json* rooster = js::list(game_.login, "rooster");
    if (!stored || !rooster) return nullptr;
    for (json& h : *rooster)
        if (sameHero(h, *stored)) return &h;
    return nullptr;
}

// Doesn't check whether the hero stands in another slot; pickFor sees to that through its rules. A
// hidden window is opened instead of refreshed, and its open hook does the refresh.
void ScrPrestige::choose(const std::string& key, json& hero)
{
    js::ensureObject(game_.login, "prestige_stuff")[key] = hero;
    game_.saveGame("prestige_slot");
    if (wnd_->isVisible()) refresh();
    else wnd_->on();
}

void ScrPrestige::pickFor(const std::string& key)
{
    Game& g = game_;
    if (!g.heroPicker) return;
    // Every hero already chosen for a slot is left out; anyone else, whatever they do, is offered.
    PickerRules rules;
    for (const auto& k : prestige::slots(g.login).keys)
        if (const json* h = slotHero(k)) rules.push_back(PickerRule::heroRule(h));
    if (g.heropickermc) g.putScene(g.heropickermc, wnd_);
    // Set before the picker opens. key is copied into the callback, which runs after this call has
    // returned.
    g.heroPicker->perform = [this, key](json& hero) { choose(key, hero); };
    g.heroPicker->on(std::move(rules));
}

// Going through slotHero, a slot whose hero has left the roster counts as empty here, though its
// copy may still be stored.
bool ScrPrestige::ready()
{
    for (const auto& k : prestige::slots(game_.login).keys)
        if (!slotHero(k)) return false;
    return true;
}

void ScrPrestige::slotRow(const std::string& key, double& y)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    json* stuff = js::object(g.login, "prestige_stuff");
    json* hero = slotHero(key);
    // The hero is gone, so the copy is dropped from login and the slot is free again.
    if (!hero && stuff) stuff->erase(key);
    auto row = newGroup(list_);
    row->name = "slot:" + key;
    if (hero && g.heroPicker) {
        // The picker's own hero row: portrait, name, level, bars and perk.
        row->removeSelf();
        // addHero brings its own view with its own tap, so the empty group is given up and the
        // button code below is skipped.
        row = g.heroPicker->addHero(list_, *hero, 0, y + L.wndItemH / 2, [this, key](json&) { pickFor(key); }).view;
        row->name = "slot:" + key;
        g.links["prestige_" + key] = row;
        y += L.wndItemH;
        return;
    } else {
        // Two empty slots fit in the height of one hero: with wndItemH 84 at scale 1 the row is 40
        // high and y moves by 42, which leaves a gap of 2.
        const double h = (L.wndItemH - 4 * s) / 2;
        row->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 4);
        g.ostrel.add_bg(row, "kv_2", g.rows.rowW(), h, true);
        if (auto plus = g.ostrel.pixelImage("image/gui/kv_plus.png")) {
            plus->setScale(s, s);
            row->insert(plus);
        }
        y += L.wndItemH / 2;
    }
    auto b = iniBtn(g, row, g.rows.rowW(), hero ? g.rows.rowH() : (L.wndItemH - 4 * s) / 2);
    b->act = [this, key] { pickFor(key); };
    g.links["prestige_" + key] = row;
}

void ScrPrestige::refresh()
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    wnd_->addBG();
    wnd_->addTitle("prestige");
    wnd_->addX();
    cleanGroup(list_);
    js::ensureObject(g.login, "prestige_stuff");
    const auto slots = prestige::slots(g.login);
    const json* unlocks = js::object(g.login, "unlocks");
    double y = L.wndTitleY + L.wndTitleD;
    const double half = (L.wndItemH - 4 * s) / 2;
    // Draws in plain colours and moves y on half a row; the callers grey the row themselves where
    // it is wanted.
    auto greyRow = [&](const std::string& name, const std::string& text) {
        auto row = newGroup(list_);
        row->name = name;
        row->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 4);
        g.ostrel.add_bg(row, "kv_2", g.rows.rowW(), half, true);
        auto t = g.makeText(text, 16 * s, 0, TextAlign::Center);
        t->name = "label";
        fitTextFildByW(*t, g.rows.rowW() - 20 * s);
        row->insert(t);
        g.ostrel.addOutline(t);
        y += L.wndItemH / 2;
        g.links["prestige_" + name] = row;
        return row;
    };
    slotRow("hero1", y);
    if (unlocks && js::flag(*unlocks, "arena")) {
        // rfind from position 0 tests the prefix only: arenaprestige1 passes, hero1 doesn't.
        for (const auto& k : slots.keys)
            if (k.rfind("arenaprestige", 0) == 0) slotRow(k, y);
        if (slots.offer > 0) {
            // Three stages: the offer (grey), its price, the question; the third tap buys.
            auto row = greyRow("honor", g.get_txt(honorStage_ >= 2 ? "question_confirm" : "arenaprestige"));
            if (honorStage_ == 0) g.ostrel.setGroupGray(row, true);
            if (honorStage_ == 1) {
                for (const auto& c : row->children())
                    if (c->name == "label") c->isVisible = false;
                auto tag = g.rows.addPriceTag(row, "kv_btn1_green", std::string("honor"),
                                              prestige::honorPrice(slots.offer));
                tag.view->setPosition(0, 0);
            }
            auto b = iniBtn(g, row, g.rows.rowW(), half);
            b->act = [this] { tapHonor(); };
        }
    } else {
        auto row = greyRow("arena", g.get_txt("build_arena"));
        g.ostrel.setGroupGray(row, true);
        auto b = iniBtn(g, row, g.rows.rowW(), half);
        // g refers to the Game itself, so this capture still holds once refresh has returned.
        b->act = [&g] {
            if (g.questsmc) g.questsmc->on();
        };
    }
    slotRow("hero2", y);
    slotRow("hero3", y);
    if (ready()) {
        auto row = newGroup(list_);
        row->name = "next";
        row->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 4);
        g.ostrel.add_bg(row, "kv_2", g.rows.rowW(), half, true);
        if (auto next = g.ostrel.pixelImage("image/gui/kv_next.png")) {
            next->setScale(s, s);
            row->insert(next);
        }
        auto b = iniBtn(g, row, g.rows.rowW(), half);
        b->act = [this] { firstConfirmation(); };
        g.links["prestige_next"] = row;
    }
    wnd_->refreshScroll();
}

void ScrPrestige::tapHonor()
{
    Game& g = game_;
    const auto slots = prestige::slots(g.login);
    if (slots.offer == 0) return;
    // Taps one and two only raise the stage and redraw; the third pays. The stage isn't stored in
    // the save and falls back to 0 on a purchase or a reset.
    if (honorStage_ < 2) {
        ++honorStage_;
        refresh();
        return;
    }
    // The unlock is written only if the honor could be taken; otherwise the stage stays at 2.
    // Offer 2 unlocks arenaprestige2.
    if (g.removeMat("honor", prestige::honorPrice(slots.offer))) {
        js::ensureObject(g.login, "unlocks")["arenaprestige" + std::to_string(slots.offer)] = true;
        honorStage_ = 0;
        g.saveGame("prestige_honor_slot");
        refresh();
    }
}

std::vector<std::string> ScrPrestige::levelLines() const
{
    Game& g = game_;
    std::vector<std::string> lines;
    for (int i = 1; i <= 3; ++i) lines.push_back(g.get_txt("prestige" + std::to_string(i) + "_hint"));
    const double lvl = js::num(g.login, "castle_lvl", 1);
    // Hints run up to the next level and at most to 10: castle level 3 gives hints 1 to 4. Levels
    // without a text are skipped.
    for (int i = 1; i <= 10 && i <= lvl + 1; ++i)
        if (auto t = g.get_txt_force("prestige_lvl" + std::to_string(i) + "_hint")) lines.push_back(*t);
    return lines;
}

std::shared_ptr<SquareBox> ScrPrestige::firstConfirmation()
{
    Game& g = game_;
    const double s = g.layout.scale;
    json& castles = js::ensureObject(g.login, "castles");
    // The list of castles is completed before it is drawn: level 1 falls back to home, and the
    // present level takes castle_buff unless it is already recorded.
    if (!castles.contains("1")) castles["1"] = {{"target", "home"}};
    const std::string lvl = js::numberText(js::num(g.login, "castle_lvl", 1));
    if (!castles.contains(lvl))
        if (const json* buff = js::object(g.login, "castle_buff")) castles[lvl] = *buff;
    SquareWndOptions o;
    o.act = [this] { secondConfirmation(); };
    // Empty lines at the top leave the room of the map; the texts stand at the bottom.
    auto lines = levelLines();
    lines.insert(lines.begin(), 4, std::string());
    auto box = g.modalBox->showSquareWnd(g.get_txt("prestige"), lines, o);
    // The map of the castles built so far, above the lines.
    std::vector<std::pair<double, std::string>> places;
    // Keys are text, so "10" would sort before "2"; as numbers they come in level order. The parse
    // doesn't throw, and a key that is no number is left out.
    for (auto it = castles.begin(); it != castles.end(); ++it)
        if (auto n = js::asNum(json::parse(it.key(), nullptr, false)))
            places.emplace_back(*n, it->is_object() ? js::text(*it, "target") : "");
    std::sort(places.begin(), places.end());
    auto map = newGroup(box->view);
    map->name = "map";
    const double cell = 56 * s;
    // Halfway between the first and the fourth of the empty lines put in above.
    const double top = box->lines.size() > 4 ? (box->lines[0]->y + box->lines[3]->y) / 2 : box->frame->view->y;
    // Centres the row of cells: three castles at scale 1 stand at -56, 0 and 56 from the middle.
    const double left = box->frame->view->x - cell * (double(places.size()) - 1) / 2;
    // The map's frame, a dark well behind the castles.
    auto frame = g.ostrel.add_bg(map, "kv_4", cell * double(std::max<size_t>(places.size(), 1)) + 16 * s, 74 * s, true);
    frame->view->setPosition(box->frame->view->x, top + 4 * s);
    static const std::map<std::string, std::string> pictures = {
        {"home", "castle1"}, {"holy", "holy"}, {"elf", "elf"}, {"dwarf", "dwarf"}, {"dark", "dark"}};
    for (size_t i = 0; i < places.size(); ++i) {
        const double x = left + cell * double(i);
        auto shadow = Circle::make(22 * s);
        shadow->setFillColor(0, 0, 0, 0.35f);
        shadow->setScale(1, 0.35);
        shadow->setPosition(x, top + 20 * s);
        map->insert(shadow);
        auto pic = pictures.find(places[i].second);
        // A target without a picture keeps its shadow, so its place in the row shows.
        if (pic == pictures.end()) continue;
        if (auto img = g.ostrel.pixelImage("image/castles/" + pic->second + ".png")) {
            img->setScale(0.75 * s, 0.75 * s);
            img->setPosition(x, top);
            img->name = "castle:" + places[i].second;
            map->insert(img);
        }
    }
    return box;
}

std::shared_ptr<SquareBox> ScrPrestige::secondConfirmation()
{
    Game& g = game_;
    auto lines = levelLines();
    const size_t plain = lines.size();
    for (int i = 1; i <= 10; ++i)
        if (auto t = g.get_txt_force("prestige_double" + std::to_string(i))) lines.push_back(*t);
    SquareWndOptions o;
    o.act = [this] { reset(); };
    o.color = "kv_btn1_red";
    auto box = g.modalBox->showSquareWnd(g.get_txt("confirming"), lines, o);
    for (size_t i = plain; i < box->lines.size(); ++i) box->lines[i]->setFillColor(1, 0.35f, 0.3f);
    return box;
}

void ScrPrestige::reset()
{
    Game& g = game_;
    std::vector<std::string> tags;
    for (const auto& q : g.quests) tags.push_back(js::text(q, "tag"));
    // Copied by value and gathered before prestige::reset rewrites login, since slotHero's
    // pointers lead into the old roster. Empty slots are left out.
    std::vector<json> kept;
    for (const auto& k : prestige::resetOrder())
        if (const json* h = slotHero(k)) kept.push_back(*h);
    // Windows bound to records that go are closed first, without their close hooks.
    for (Wnd* w : {g.craftersmc, g.heropickermc, g.prestigemc, g.castlemc, g.shopmc, g.rulesmc, g.dressmc,
                   g.equipmc, g.ordermc, g.itempickermc, g.confirmationmc, g.addcraftersmc})
        if (w) w->setVisible(false);
    // A pick still waiting would act on records that are gone.
    if (g.scrItemPicker) g.scrItemPicker->perform = nullptr;
    const auto uids = prestige::reset(g.login, tags, g.kavor.matsData, kept);
    for (const auto& uid : uids) g.kavor.addStat("keeped_" + uid);
    // Read after the reset, so the logged level is the new one.
    g.ostrelAnalytics->logevent("reset_progress", {{"reset_progress", g.login["castle_lvl"]}});
    // The quest rows end their running trips (the save fields are gone already).
    if (g.kavor.clearRunningQuests) g.kavor.clearRunningQuests();
    if (g.kavor.clearRunningExpeditions) g.kavor.clearRunningExpeditions();
    g.expeditionRows.clear();
    honorStage_ = 0;
    if (g.invmc) {
        if (g.scrInventory) g.scrInventory->list().clear();
        g.invmc->ifRefresh();
    }
    if (g.columns) g.columns->dropMasks();
    if (g.questsmc && g.questsmc->refresh) g.questsmc->refresh();
    g.resizeHandler();
    if (g.roosmc && g.roosmc->refresh) g.roosmc->refresh();
    g.facemc.refresh();
    g.saveGame("prestige");
}

} // namespace kv
