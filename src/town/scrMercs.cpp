/*
 * Lists the tavern's offers as rows with a price and a perk, and leads a tap on one to hiring.
 * What is shown lives in `tavern` of `login`: refresh() first lets the tavern rules bring the list
 * up to date, then builds the rows, filling in a missing perk or hair tint on the offer itself.
 * Once the player's rooster is not empty, a last row sells a new draw and shows a countdown, and
 * turn() refreshes the window when that runs out.
 */
#include "town/scrMercs.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainHire.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "core/perkParser.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"
#include "town/HeroFaces.h"
#include "town/HeroStats.h"
#include "town/TavernRules.h"

#include <cmath>

namespace kv {

ScrMercs::ScrMercs(Game& game) : game_(game), wnd_(game.mercsmc)
{
    list_ = wnd_->addScrollableGroup();
    wnd_->refresh = [this] { refresh(); };
    wnd_->onHandler = [this](const json&) { refresh(); };
}

// The `kv::` is needed, since the method hides the free function of the same name. The game is
// saved just when that function reports a change.
void ScrMercs::refreshTavern()
{
    if (kv::refreshTavern(game_.login, game_.getSeconds(), game_.heroes, game_.random())) game_.saveGame("tavern");
}

void ScrMercs::refresh()
{
    Game& g = game_;
    const Layout& L = g.layout;
    wnd_->addBG();
    wnd_->addTitle("mercs");
    wnd_->addX();
    cleanGroup(list_->group);
    // The old countdown text has just been removed with the rows; dropping the pointer keeps
    // turn() idle until addRefresh() sets a new one.
    countdown_.reset();
    // Must run before the list is read below, as it may replace the offers.
    refreshTavern();
    double y = L.wndTitleY + L.wndTitleD;
    const json* list = js::list(g.login["tavern"], "list");
    const size_t n = list ? list->size() : 0;
    for (size_t i = 0; i < n; ++i) {
        addMerc(i, y);
        y += L.wndItemH;
    }
    const json* rooster = js::list(g.login, "rooster");
    if (rooster && !rooster->empty()) {
        addRefresh(y);
        wnd_->turn = [this](double) { turn(); };
    } else {
        // Without the refresh row there is no countdown to follow, so a handler left from an
        // earlier refresh is taken off.
        wnd_->turn = nullptr;
    }
    wnd_->refreshScroll();
}

void ScrMercs::addMerc(size_t index, double y)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    // A reference into `login`: the perk and hair drawn below are stored on the offer, so later
    // refreshes show the same hero.
    json& offer = g.login["tavern"]["list"][index];
    if (!offer.is_object()) offer = json{{"uid", "warrior"}};
    const std::string uid = js::text(offer, "uid");
    const json* u = g.unitsData.get(uid);
    auto row = newGroup(list_->group);
    row->name = "offer";
    row->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 2);
    auto bg = g.rows.addItemBG(row);
    auto title = g.rows.addLabel(row, g.get_name(uid));
    // Long type names stay clear of the portrait.
    title->fitW(2 * (g.rows.contentX() - (-g.rows.rowW() / 2 + (MainRows::avaDeltaX + 48) * s)));
    title->addOutline();
    auto ava = addHeroAvatar(g, row, uid);
    if (!js::optText(offer, "addon"))
        if (auto a = drawAddon(u, g.random())) offer["addon"] = *a;
    // The offer keeps its tint from the first show, whether or not the type has hair to tint.
    if (const json* h = js::get(offer, "hair"); !h || !h->is_array()) offer["hair"] = drawHair(g.random(), 30);
    addHairLayer(g, *ava, offer, false, 30);

    // Price: unlock for diamonds, or hire for money.
    const json* rooster = js::list(g.login, "rooster");
    const double n = rooster ? static_cast<double>(rooster->size()) : 0;
    // Whether the type is hireable decides the currency: the money price depends on the size of
    // the rooster, the diamond price on the unit's own data.
    const bool money = isHireable(g.login, uid);
    const double labelW = g.rows.rowW() - 2 * MainRows::avaDeltaX * s - L.wndInnerW * s;
    PriceTag tag = money ? g.rows.addPriceTag(row, "kv_btn1_green", "money", hirePrice(n), labelW)
                         : g.rows.addPriceTag(row, "kv_btn1_blue", "diamonds", unlockPrice(u), labelW);
    // The first hireable offer takes the link; a later one replaces it only if its unit has `r`
    // below 50, a missing `r` counting as 999.
    if (money && (!hireLinkSet_ || (u && js::num(*u, "r", 999) < 50))) {
        g.links["hire_first_hero"] = row;
        hireLinkSet_ = true;
    }

    // The perk line, with the hints the language has for its keys.
    if (auto addon = js::optText(offer, "addon")) {
        auto tr = [&g](const std::string& k) { return g.get_txt(k); };
        PerkText desc = perkDescParser(*addon, tr);
        auto t = g.makeText(desc.text, 16 * s, 0, TextAlign::Center);
        t->name = "perk";
        const double left = -g.rows.rowW() / 2 + 2 * MainRows::avaDeltaX * s;
        // The text shrinks in steps of 1 until it fits between the portrait side and the row's
        // right edge, but not below size 5.
        const double right = g.rows.rowW() / 2 - 8 * s;
        while (t->width() > right - left && t->size() > 5) t->setSize(std::max(5.0, t->size() - 1));
        t->setPosition((left + right) / 2, 0);
        row->insert(t);
        g.ostrel.addOutline(t);
        std::vector<std::string> entries;
        bool anyHint = false;
        for (const auto& k : desc.keys) {
            // A key with a hint gives "name: hint", one without gives the bare key. The line
            // becomes a button only if at least one key has a hint.
            if (auto h = g.get_txt_force(k + "_hint")) {
                entries.push_back(g.get_txt(k) + ": " + *h);
                anyHint = true;
            } else {
                entries.push_back(k);
            }
        }
        if (anyHint) {
            std::string hint;
            for (size_t i = 0; i < entries.size(); ++i) hint += (i ? ", " : "") + entries[i];
            auto b = iniBtn(g, t, t->width(), t->height(), nullptr, false);
            b->hint = hint;
            // The line lies on the offer: a tap on it is a tap on the offer.
            b->act = [this, index] { tapOffer(index); };
            // Weak, because the button sits on this text and a shared pointer in its handlers
            // could keep the text alive after its row is gone.
            std::weak_ptr<Text> weak = t;
            b->onOver = [weak] {
                if (auto x = weak.lock()) x->setFillColor(0.2f, 1, 0.2f);
            };
            b->onOut = [weak] {
                if (auto x = weak.lock()) x->setFillColor(1, 1, 1);
            };
        }
    }

    // The handler keeps the index and not the offer; tapOffer() reads the list again and ignores
    // an index that no longer fits.
    auto btn = iniBtn(g, row, g.rows.rowW(), g.rows.rowH(), tag.view);
    btn->act = [this, index] { tapOffer(index); };
    (void)bg;
}

void ScrMercs::tapOffer(size_t index)
{
    Game& g = game_;
    json* list = js::list(g.login["tavern"], "list");
    if (!list || index >= list->size() || !(*list)[index].is_object()) return;
    // A copy, since hiring may change the data in `login` that the offer sits in.
    const json offer = (*list)[index];
    const std::string uid = js::text(offer, "uid");
    // Under this tutorial rule the tap goes straight to hireHero() with both prices, and its
    // callback opens `roosmc`. In other cases the confirmation window comes first.
    if (g.tutorials && g.tutorials->getTutRule() == "skip_hire_confirmation") {
        const json* rooster = js::list(g.login, "rooster");
        const double U = unlockPrice(g.unitsData.get(uid));
        const double C = hirePrice(rooster ? static_cast<double>(rooster->size()) : 0);
        g.hiring->hireHero(offer, U, C, nullptr, [&g] {
            g.confirmationmc->off();
            g.mercsmc->off();
            g.roosmc->on();
        });
        return;
    }
    g.putScene(g.confirmationmc, wnd_);
    // Passes on just the type and the perk, the latter only when it is text.
    json rec = {{"uid", uid}};
    if (const json* a = js::get(offer, "addon"); a && a->is_string()) rec["addon"] = *a;
    g.hiring->refreshEx(rec);
    // Hidden by its flag alone: no close hooks, so the barrack does not come back.
    wnd_->setVisible(false);
    g.confirmationmc->on();
    // Closing the confirmation opens this window again, and its onHandler rebuilds the rows.
    g.confirmationmc->offHandler = [&g] { g.mercsmc->on(); };
}

void ScrMercs::addRefresh(double y)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    json& tavern = g.login["tavern"];
    if (!js::optNum(tavern, "tryes")) tavern["tryes"] = 0;
    auto row = newGroup(list_->group);
    row->name = "refresh";
    row->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 2);
    g.rows.addItemBG(row);
    auto title = g.makeText(g.get_txt("refresh"), 20 * s, 0, TextAlign::Center);
    title->setPosition(-g.rows.rowW() / 4, -14 * s);
    row->insert(title);
    g.ostrel.addOutline(title);
    auto count = g.makeText("00:00", 18 * s, 0, TextAlign::Center);
    count->name = "countdown";
    count->setPosition(-g.rows.rowW() / 4, 14 * s);
    row->insert(count);
    g.ostrel.addOutline(count);
    countdown_ = count;
    // Kept equal to the text on screen, as turn() compares against it. If no end time lies ahead,
    // the zeros stay.
    shownTime_ = "00:00";
    const double price = redrawPrice(tavernTryes(tavern));
    PriceTag tag = g.rows.addPriceTag(row, "kv_btn1_green", "money", price);
    tag.view->setPosition(g.rows.rowW() / 4, 0);
    tag.view->name = "redraw";
    auto btn = iniBtn(g, tag.view, tag.w, tag.h);
    btn->act = [this] { redraw(); };
    g.links["tavern_refresh"] = tag.view;
    if (auto end = js::optNum(tavern, "time"); end && *end >= g.getSeconds()) {
        shownTime_ = get_time_smp(*end - g.getSeconds());
        count->setText(shownTime_);
        g.ostrel.addOutline(count);
    }
}

void ScrMercs::redraw()
{
    Game& g = game_;
    json& tavern = g.login["tavern"];
    // Read before the counter goes up, so the player pays the price on the tag; the same value is
    // logged at the end.
    const double price = redrawPrice(tavernTryes(tavern));
    if (!g.removeMoney(price)) {
        // Too little money changes nothing in the tavern. The callback runs the whole method
        // again, including the check.
        if (g.mainGroup.showOverpay) g.mainGroup.showOverpay(price, [this] { redraw(); });
        return;
    }
    storeNum(tavern["tryes"], std::min(tavernTryes(tavern) + 1, tavernTryesCap));
    // Has to be set before refresh(), so that the tavern rules called there find it.
    tavern["force"] = true;
    refresh();
    g.ostrelAnalytics->logevent("soft_currency", json{{"category", "tavern"}, {"item_id", "refresh"}, {"value", -price}});
}

// The countdown is held weakly: once its text is gone there is nothing to do.
void ScrMercs::turn()
{
    Game& g = game_;
    auto t = countdown_.lock();
    if (!t || t->isRemoved()) return;
    const json* tavern = js::object(g.login, "tavern");
    auto end = tavern ? js::optNum(*tavern, "time") : std::nullopt;
    // A missing end time counts as -1 and so refreshes like one that has passed; at exactly 0 the
    // countdown is still shown.
    const double seconds = end ? *end - g.getSeconds() : -1;
    if (seconds < 0) {
        refresh();
        return;
    }
    std::string text = get_time_smp(seconds);
    // The text and its outline are redone only when the shown time differs, not on each call.
    if (text != shownTime_) {
        shownTime_ = text;
        t->setText(text);
        g.ostrel.addOutline(t);
    }
}

} // namespace kv
