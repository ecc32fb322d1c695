/*
 * Runs a bar of timed boosts earned by watching adverts, with their counter, timer and values kept
 * in the save's `login` object. The layout pass calls layout(), which reserves the room and has
 * refresh() draw the panel and button, while update() fills in the icons. A tap leads to tapAd(),
 * which books another advert, and the button's turn callback counts down and resets the bar at the
 * end. Independently of the bar, watchAdBoosts() checks the same save data on a timer.
 */
#include "online/scrTopAds.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"

#include <algorithm>

namespace kv {

namespace {

void afterBoostsChanged(Game& game)
{
    if (game.kavor.calcPets) game.kavor.calcPets();
    if (game.roosmc && game.roosmc->refresh) game.roosmc->refresh();
}

} // namespace

ScrTopAds::ScrTopAds(Game& game, std::optional<bool> barOn) : game_(game)
{
    if (!barOn.value_or(game.build.options_adsbar)) return;
    topadsmc = Group::make();
    topadsmc->name = "topadsmc";
    game_.mainGroup.view->insert(topadsmc);
    game_.columns->layoutTopAds = [this](bool oneWindow) { layout(oneWindow); };
}

ScrTopAds::~ScrTopAds()
{
    if (topadsmc) {
        // The callback holds `this`, so it has to go before the object does; `columns` may already
        // be gone by then.
        if (game_.columns) game_.columns->layoutTopAds = nullptr;
        topadsmc->removeSelf();
    }
}

void ScrTopAds::layout(bool oneWindow)
{
    if (!topadsmc) return;
    if (oneWindow) {
        // Must be set before refresh(), which takes the panel's height from it: at scale 2 the
        // offset is 200 and the panel gets 200 - 20 = 180.
        game_.rows.topAdsOffset = 100 * game_.layout.scale;
        refresh();
    } else {
        game_.rows.topAdsOffset = 0;
        cleanGroup(topadsmc);
        // Without these pointers a late turn() or update() returns early instead of working on
        // parts that are no longer shown.
        adButton.reset();
        adText.reset();
        icons.reset();
    }
}

std::string ScrTopAds::leftText() const
{
    double left = adBoostsLeft(game_.login, game_.getSeconds());
    return left > 0 ? get_time_normilized(left) : "AD";
}

void ScrTopAds::refresh()
{
    if (!topadsmc) return;
    cleanGroup(topadsmc);
    json& login = game_.login;
    if (!js::has(login, "adstopchared")) login["adstopchared"] = 0;
    const Layout& L = game_.layout;
    const double s = L.scale;
    // At most 300 units wide, with 100 units of the screen left free and never below zero: a
    // screen 360 units wide gives 260.
    const double w = std::max(0.0, std::min(300.0, L.W / s - 100)) * s;
    const double h = std::max(0.0, game_.rows.topAdsOffset - 10 * s);
    const double top = 60 * s + game_.kavor.topOffset * s;
    topadsmc->setPosition(L.W / 2, top + h / 2);
    game_.ostrel.add_bg(topadsmc, "kv_2", w, h);

    icons = Group::make();
    icons->setPosition(0, -h / 2 + 26 * s);
    topadsmc->insert(icons);
    update();

    auto btn = Group::make();
    btn->name = "topads_ad";
    btn->setPosition(0, h / 2 - 24 * s);
    topadsmc->insert(btn);
    game_.ostrel.add_bg(btn, "kv_btn1_blue", 70 * s, 30 * s);
    adText = game_.makeText(leftText(), 16 * s, 0, TextAlign::Center);
    adText->setFillColor(1, 1, 1);
    btn->insert(adText);
    game_.ostrel.addOutline(adText);
    adButton = iniBtn(game_, btn, 70 * s, 30 * s);
    adButton->act = [this] { tapAd(); };
    adButton->turn = [this] { turn(); };
    game_.links["topads_ad"] = btn;
    // All three running with most of the longest time left: no more adverts for now.
    disabledLook_ = js::num(login, "adstopchared") >= 3 &&
                    adBoostsLeft(login, game_.getSeconds()) > (adsPet.hoursmax - 1) * 3600;
    if (disabledLook_) game_.ostrel.setDisabled(*adButton, true, adText);
}

void ScrTopAds::update()
{
    if (!icons) return;
    cleanGroup(icons);
    json& login = game_.login;
    json& seen = js::ensureObject(login, "unlocked_prms");
    const int n = int(js::num(login, "adstopchared"));
    const double s = game_.layout.scale;
    const size_t count = std::min(adsPet.items.size(), adsPet.vals.size());
    for (size_t i = 0; i < count; ++i) {
        const std::string& key = adsPet.items[i];
        seen[key] = true;
        // The counter says how many boosts run, in list order: with 2, the first two show their
        // values and the later ones show 0 under a grey icon.
        const double value = int(i) < n ? adsPet.vals[i] : 0;
        auto cell = Group::make();
        cell->name = "topads_" + key;
        // Centres the row on the group: three cells stand at -90, 0 and 90 units, four at -135,
        // -45, 45 and 135.
        cell->setPosition((double(i) - double(count - 1) / 2) * 90 * s, 0);
        icons->insert(cell);
        game_.ostrel.add_bg(cell, "kv_4", 82 * s, 40 * s);
        game_.ostrel.pixelArt(true);
        if (auto icon = Image::make(game_.images(), "image/mini2/" + key + ".png", 28 * s, 28 * s)) {
            icon->setPosition(-22 * s, 0);
            cell->insert(icon);
            if (value <= 0) game_.ostrel.setGroupGray(icon, true);
        }
        game_.ostrel.pixelArt(false);
        std::string label = js::numberText(value) + (i > 0 ? "%" : "");
        auto t = game_.makeText(label, 16 * s);
        t->setFillColor(1, 1, 1);
        t->setPosition(6 * s, 0);
        cell->insert(t);
        game_.ostrel.addOutline(t);
        auto b = iniBtn(game_, cell, 82 * s, 40 * s);
        b->act = [this, key] {
            if (game_.helpitems) game_.helpitems->on(json(key));
        };
    }
    login["adstopprms"] = adBoostPrms(n, adsPet);
    if (!js::has(login, "adstimer")) login["adstimer"] = game_.getSeconds();
}

void ScrTopAds::tapAd()
{
    // Nothing loaded: the advertising object has asked for one; no boost, no morale.
    if (!game_.adsObj || !game_.adsObj->showAdsRewarded()) return;
    // The advert is booked in `login` first, so that refresh() draws the new count and time and
    // rewrites `adstopprms` before the dependants are told and the game is saved.
    adWatched(game_.login, game_.getSeconds(), adsPet);
    game_.addMat("morale", 1);
    refresh();
    afterBoostsChanged(game_);
    game_.saveGame("topads");
}

void ScrTopAds::turn()
{
    if (!adText) return;
    double left = adBoostsLeft(game_.login, game_.getSeconds());
    // Time is up: the counter goes back to 0 before update(), which then draws zero values and
    // grey icons. The callback is dropped so that this branch is not repeated for the same button.
    if (left <= 0) {
        if (adText->text() != "AD") adText->setText("AD");
        if (adButton) adButton->turn = nullptr;
        if (disabledLook_ && adButton) game_.ostrel.setDisabled(*adButton, false, adText);
        disabledLook_ = false;
        game_.login["adstopchared"] = 0;
        game_.login.erase("adstopprms");
        update();
        afterBoostsChanged(game_);
        return;
    }
    std::string t = get_time_normilized(left);
    if (t != adText->text()) adText->setText(t);
}

void watchAdBoosts(Game& game)
{
    auto check = [&game] {
        if (endAdBoosts(game.login, game.getSeconds())) {
            afterBoostsChanged(game);
            game.saveGame("adboosts");
        }
    };
    // The check saves only when endAdBoosts() reports a change. It refers to `game`, which must
    // outlive both the list and the timer.
    game.kavor.loadingArr.push_back(check);
    game.runtime().timers.every(1000, check, 0);
}

} // namespace kv
