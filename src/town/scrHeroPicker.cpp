/*
 * Draws a scrollable list of the heroes that pass the caller's rules and hands the tapped one to
 * `perform`. The rules are kept in `rules_`, so a redraw, a tap and the window's own callbacks all
 * work from the same set. Rows hold an index into `listed_`, whose keys are looked up again at tap
 * time instead of trusting a reference from the draw. Drawing a row also writes to the hero
 * record: a missing nick, a missing addon and tidied hp.
 */
#include "town/scrHeroPicker.h"

#include "core/Game.h"
#include "core/HeroNames.h"
#include "core/mainExtra.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "core/perkParser.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"
#include "town/HeroFaces.h"
#include "town/HeroStats.h"

#include <cmath>

namespace kv {

ScrHeroPicker::ScrHeroPicker(Game& game) : game_(game), wnd_(game.heropickermc)
{
    list_ = wnd_->addScrollableGroup();
    // `refresh` takes its rules by value, so passing `rules_` itself is fine: the copy is made
    // before the member is overwritten.
    wnd_->onHandler = [this](const json&) { refresh(rules_); };
    wnd_->refresh = [this] { refresh(rules_); };
}

void ScrHeroPicker::on(PickerRules rules)
{
    rules_ = std::move(rules);
    const bool wasOpen = wnd_->isVisible();
    wnd_->on();
    // An open picker is rebuilt too: the list always answers the rules of the caller now.
    if (wasOpen) refresh(rules_);
}

void ScrHeroPicker::refresh(PickerRules rules, bool autoPick)
{
    Game& g = game_;
    const Layout& L = g.layout;
    rules_ = std::move(rules);
    wnd_->addBG();
    wnd_->addTitle("select");
    wnd_->addX();
    // Rows and keys go together, because an index captured by an old row would point at the wrong
    // key in a rebuilt list.
    cleanGroup(list_->group);
    listed_.clear();
    // The empty check comes first, since `front()` on an empty list is undefined.
    fromList_ = !rules_.empty() && rules_.front().kind == PickerRule::Kind::List;
    json* candidates = pickerCandidates(rules_, g.login);
    bool procced = false;
    // Starts empty on each redraw and is handed from one kept hero's verdict to the next hero's
    // reading; a rejected hero's callback is dropped.
    std::function<double(const json&)> cost;
    std::vector<size_t> indices;
    if (candidates) {
        double y = L.wndTitleY + L.wndTitleD;
        for (size_t i = 0; i < candidates->size(); ++i) {
            json& hero = (*candidates)[i];
            if (!hero.is_object()) continue;
            PickerVerdict v = readPickerRules(rules_, hero, cost);
            procced = procced || v.proccedIfOne;
            if (!v.keep) continue;
            cost = v.costcallback;
            const size_t index = listed_.size();
            listed_.push_back(heroKey(hero));
            indices.push_back(i);
            HeroRowView row;
            addRow(list_->group, hero, 0, y + L.wndItemH / 2, [this, index] { tap(index); }, cost, row);
            listed_[index] = heroKey(hero); // the row may have named the hero
            y += L.wndItemH;
        }
    }
    wnd_->refreshScroll();
    // Picks without a tap only when some rule asked for it and exactly one row was listed.
    if (autoPick && procced && listed_.size() == 1) tap(0);
}

// Returns nullptr for an index past the list, a missing candidate list or a hero no longer in it.
json* ScrHeroPicker::resolve(size_t index)
{
    if (index >= listed_.size()) return nullptr;
    json* candidates = pickerCandidates(rules_, game_.login);
    return candidates ? findHeroByKey(*candidates, listed_[index]) : nullptr;
}

void ScrHeroPicker::tap(size_t index)
{
    json* hero = resolve(index);
    // The hero may have left for another activity since the list was drawn: ask the rules again.
    if (!hero || !readPickerRules(rules_, *hero).keep) {
        // Auto-pick is off here, otherwise the redraw could call `tap` again from inside this one.
        refresh(rules_, false);
        return;
    }
    if (perform) {
        // Runs a copy, so the callback may replace `perform` while it is still executing.
        auto fn = perform;
        fn(*hero);
    }
    wnd_->off();
}

HeroRowView ScrHeroPicker::addHero(const std::shared_ptr<Group>& parent, json& hero, double x, double y,
                                   std::function<void(json& hero)> action,
                                   std::function<double(const json&)> costcallback)
{
    HeroRowView r;
    // The key is taken once the row is drawn: drawing may name the hero.
    auto key = std::make_shared<json>();
    // Stays empty without an action, and `addRow` then makes no button.
    std::function<void()> tap;
    if (action)
        tap = [this, key, action] {
            if (json* h = findHeroInRooster(game_, *key)) action(*h);
        };
    addRow(parent, hero, x, y, std::move(tap), std::move(costcallback), r);
    *key = heroKey(hero);
    return r;
}

void ScrHeroPicker::addRow(const std::shared_ptr<Group>& parent, json& hero, double x, double y,
                           std::function<void()> action, std::function<double(const json&)> costcallback,
                           HeroRowView& r)
{
    Game& g = game_;
    const double s = g.layout.scale;
    r.view = newGroup(parent);
    r.view->name = "hero";
    r.view->setPosition(x - g.rows.scrollbarW() / 2, y);
    g.rows.addItemBG(r.view);
    if (action) iniBtn(g, r.view, g.rows.rowW(), g.rows.rowH())->act = std::move(action);

    const std::string uid = js::text(hero, "uid");
    const json* u = g.unitsData.get(uid);
    // The drawn name is stored in the record, so later draws show the same one.
    if (!js::optText(hero, "nick")) hero["nick"] = drawHeroName(u, g.random());
    auto title = g.rows.addLabel(r.view, displayNick(hero));
    title->addOutline();
    r.titletxt = title->text;
    auto ava = addHeroAvatar(g, r.view, uid);
    ava->addLvl(js::numberText(js::num(hero, "lvl", 1)));
    addHairLayer(g, *ava, hero, false, 20);

    const double x0 = ava->view->x + 45 * s + 6 * s;
    const double x1 = g.rows.rowW() / 2 - 8 * s;
    // A price takes the place of the perk line, and no addon is drawn for the hero in that case.
    if (costcallback) {
        PriceTag tag = g.rows.addPriceTag(r.view, "kv_btn1_blue", "diamonds", costcallback(hero));
        tag.view->name = "cost";
    } else {
        if (!js::optText(hero, "addon"))
            if (auto a = drawAddon(u, g.random())) hero["addon"] = *a;
        if (auto addon = js::optText(hero, "addon")) {
            auto tr = [&g](const std::string& k) { return g.get_txt(k); };
            // The text shrinks one unit at a time until it fits, stopping at 5: at scale 1 it goes
            // from 14 downwards.
            auto t = g.makeText(perkDescParser(*addon, tr).text, 14 * s, 0, TextAlign::Center);
            t->name = "addontxt";
            while (t->width() > x1 - x0 && t->size() > 5) t->setSize(std::max(5.0, t->size() - 1));
            t->setPosition((x0 + x1) / 2, 24 * s);
            r.view->insert(t);
            g.ostrel.addOutline(t);
            r.addontxt = t;
        }
    }

    // Gauges: health (the record's hp clamped on the way), experience counted from 0.
    const double room = std::max(0.0, x1 - x0);
    // The two bars share the room with a gap of 6 scaled units: room 106 at scale 1 gives two bars
    // of 50.
    const double gw = std::max(0.0, room / 2 - 3 * s);
    const double gy = 0;
    // With both numbers present, 57.2 of 50 is stored as 50 and 12.3 of 50 as 13.
    if (auto hp = js::optNum(hero, "hp"))
        if (auto hpmax = js::optNum(hero, "hpmax")) storeNum(hero["hp"], std::ceil(std::min(*hp, *hpmax)));
    const double hp = js::num(hero, "hp"), hpmax = js::num(hero, "hpmax");
    auto hpBar = g.ostrel.add_bar(r.view, "gui/kv_bar2", gw, std::nullopt, 0.9f, 0.1f, 0.1f);
    hpBar->view->setPosition(x0 + gw / 2, gy);
    // A maximum of zero or less shows an empty bar and avoids the division.
    hpBar->refresh(hpmax > 0 ? hp / hpmax : 0);
    // Must precede the text, which reads the record again: -5 of 50 is written as 0/50.
    if (js::optNum(hero, "hp") && hp <= 0) hero["hp"] = 0;
    auto hpText = g.makeText(js::numberText(js::num(hero, "hp")) + "/" + js::numberText(hpmax), 14 * s, 0,
                             TextAlign::Center);
    hpText->setPosition(x0 + gw / 2, gy);
    r.view->insert(hpText);
    g.ostrel.addOutline(hpText);

    XpGauge xg = pickerXpGauge(hero);
    auto xpBar = g.ostrel.add_bar(r.view, "gui/kv_bar2", gw, std::nullopt, 160 / 255.f, 50 / 255.f, 238 / 255.f);
    xpBar->view->setPosition(x1 - gw / 2, gy);
    xpBar->refresh(xg.share);
    auto xpText = g.makeText(xg.text, 14 * s, 0, TextAlign::Center);
    xpText->setPosition(x1 - gw / 2, gy);
    r.view->insert(xpText);
    g.ostrel.addOutline(xpText);
}

} // namespace kv
