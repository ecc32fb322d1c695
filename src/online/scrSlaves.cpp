/*
 * Runs the slave market: marking a roster hero as a slave for a ticket, buying offered heroes for
 * diamonds and offering slaves for sale. Each action starts from a button in the window, goes
 * through the shared hero picker and a confirmation, and ends by changing the roster in `login`,
 * redrawing the windows that show it and saving. The picker and the confirmation window are
 * shared, so their handlers are set before each is shown. Offers, counts and uploads go through
 * `arenadb`, and their replies arrive in callbacks.
 */
#include "online/scrSlaves.h"

#include "core/Catalogues.h"
#include "core/Game.h"
#include "core/mainHire.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "battles/questsModule.h"
#include "online/arenaOnline.h"
#include "online/Untrusted.h"
#include "online/scrArena.h"
#include "platform/Runtime.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "toolkit/chainedPanel.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"
#include "town/scrBarrack.h"
#include "town/scrHeroPicker.h"

#include <cmath>

namespace kv {

using panel::icon;
using panel::label;

namespace {

// An id that is absent or fails the check becomes an empty string, which refresh() takes as a
// reason to skip the counts.
std::string onlineId(Game& g)
{
    std::string id = js::text(g.login, "login_scores_id");
    return untrusted::isValidId(id) ? id : std::string();
}

// Called after roster changes, so that the arena and barrack windows do not keep showing heroes
// that have moved.
void refreshNeighbours(Game& g)
{
    if (g.arenamc) g.arenamc->ifRefresh();
    if (g.roosmc) g.roosmc->ifRefresh();
}

} // namespace

ScrSlaves::~ScrSlaves()
{
    // The listener holds `this` and would otherwise be called after the object is gone. Zero
    // stands for no listener.
    if (resizeWatch_) game_.runtime().frameListeners.remove(resizeWatch_);
}

ScrSlaves::ScrSlaves(Game& game) : game_(game), wnd_(game.slavesmc)
{
    list_ = wnd_->addScrollableGroup();
    wnd_->onHandler = [this](const json&) { refresh(); };
    wnd_->refresh = [this] { refresh(); };
}

void ScrSlaves::reopen()
{
    // Both branches end in a redraw, since turning the window on runs onHandler, which calls
    // refresh().
    if (wnd_->isVisible()) refresh();
    else wnd_->on();
}

void ScrSlaves::refresh()
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    wnd_->addBG();
    wnd_->addTitle("slaves");
    wnd_->addX();
    wnd_->addO([this] { showHelp(); }, {"kv_red_question.png", "kv_red_question.png"}, [] { return false; });
    cleanGroup(list_->group);

    json& login = g.login;
    const double granted = arena::grantEnslavement(login);
    // Granted tickets are added before the enslave button reads the count, so they show at once
    // and can enable it.
    if (granted > 0) g.addMat("tickets_enslavement", granted);
    const double now = g.getSeconds();
    const bool first = !js::optNum(login, "checkSlavesMarket");
    // The first visit just starts the clock, and the counts wait for a later one. With the mark at
    // 1000, a redraw at 1060 asks for nothing and one at 1061 does.
    if (first) login["checkSlavesMarket"] = now;

    const double w = g.rows.rowW(), h = g.rows.rowH() / 2;
    // Below the list mask's fading top, which grows with the window on tall screens.
    double y = std::max(L.wndTitleY + L.wndTitleD, wnd_->listTop() + 2 * L.scale);
    // Adds one half-height button row and moves `y` down, so the order of the calls below is the
    // order on screen. Pictures from the gui folder are drawn at twice the scale, others at half.
    // The label is returned with the button because setDisabled() takes both.
    auto button = [&](const std::string& name, const std::string& kind, const std::string& ico, const std::string& text) {
        auto r = newGroup(list_->group);
        r->name = name;
        r->setPosition(-g.rows.scrollbarW() / 2, y + h / 2);
        y += h;
        g.ostrel.add_bg(r, kind, w - 20 * s, h - 6 * s, true);
        icon(g, r, ico, s * (ico.find("/gui/") != std::string::npos ? 2 : 0.5), -w / 2 + 45 * s, 0);
        auto t = label(g, r, text, 18 * s, 10 * s, 0);
        auto b = iniBtn(g, r, w - 20 * s, h - 6 * s);
        g.links["slaves_" + name] = r;
        return std::make_pair(b, t);
    };
    const double tickets = g.getMat("tickets_enslavement");
    auto [eb, et] = button("enslave", "kv_btn1_red", g.mpath + "tickets_enslavement.png",
                           g.get_txt("enslave") + " (" + js::numberText(tickets) + ")");
    eb->act = [this] { tapEnslave(); };
    if (tickets < 1) g.ostrel.setDisabled(*eb, true, et);
    button("buy", "kv_btn1_green", "image/gui/kv_btn_ico_plus.png", g.get_txt("buy")).first->act = [this] { tapBuy(); };
    button("sell", "kv_btn1_blue", "image/gui/kv_btn_ico_minus.png", g.get_txt("sell")).first->act = [this] { tapSell(); };
    // The counts arrive after this method has moved on, so the position below the last button is
    // kept for countRow().
    rowsY_ = y;

    const std::string id = onlineId(g);
    if (!id.empty() && !first && now - js::num(login, "checkSlavesMarket", now) > 60 && g.kavor.arenadb) {
        // The time is set before the requests go out, so a failed one also waits out the minute
        // before the next try.
        login["checkSlavesMarket"] = now;
        std::weak_ptr<Group> weak = list_->group;
        for (const char* node : {"sales", "slaves"}) {
            const std::string n = node;
            arena::countOwn(*g.kavor.arenadb, id, n, [this, n](std::optional<size_t> c) {
                // The window may have been closed before the reply came, and then neither a row
                // nor the network message is wanted.
                if (!wnd_->isVisible()) return;
                if (!c) {
                    game_.print("Network error!");
                    return;
                }
                // A count of zero adds no row. Sales appear as an active "sold" row, and heroes
                // still on offer as a disabled "onsale" row.
                if (*c > 0) countRow(n == "sales" ? "sold" : "onsale", *c, n == "sales");
            });
        }
    }
    wnd_->refreshScroll();
}

void ScrSlaves::countRow(const std::string& key, size_t n, bool enabled)
{
    Game& g = game_;
    const double s = g.layout.scale;
    const double w = g.rows.rowW(), h = g.rows.rowH() / 2;
    auto r = newGroup(list_->group);
    r->name = key;
    r->setPosition(-g.rows.scrollbarW() / 2, rowsY_ + h / 2);
    // Each row moves the shared position on, so the two replies can come in either order without
    // overlapping.
    rowsY_ += h;
    g.ostrel.add_bg(r, "kv_2", w - 20 * s, h - 6 * s, true);
    icon(g, r, "image/gui/kv_btn_ico_plus.png", s * 2, -w / 2 + 45 * s, 0);
    auto t = label(g, r, g.get_txt(key) + ": " + std::to_string(n), 18 * s, 10 * s, 0);
    auto b = iniBtn(g, r, w - 20 * s, h - 6 * s);
    // The row is there for its text; a tap does nothing even when the row is enabled.
    b->act = [] {};
    if (!enabled) g.ostrel.setDisabled(*b, true, t);
    wnd_->refreshScroll();
}

// ---- Enslaving ------------------------------------------------------------------------------------------

void ScrSlaves::tapEnslave()
{
    Game& g = game_;
    if (!g.heroPicker) return;
    g.heropickermc->setVisible(false);
    // The hero is passed on as a finder instead of a reference: the roster may change while the
    // overlay is open, and the finder looks the hero up again when it is needed.
    g.heroPicker->perform = [this](json& hero) { showConfirmation(heroFinder(game_, hero)); };
    g.putScene(g.heropickermc, wnd_);
    g.heroPicker->on({PickerRule::rule("not_in_quest"), PickerRule::rule("not_slave")});
}

void ScrSlaves::showConfirmation(std::function<json*()> finder)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    // Removing the old overlay and its listener first keeps both to one at a time, also when the
    // resize listener calls back in here.
    closeConfirmation();
    // A new screen size draws the overlay again for the same hero.
    const double W = L.W, H = L.H;
    resizeWatch_ = g.runtime().frameListeners.add([this, W, H, finder](double) {
        const Layout& l = game_.layout;
        if (l.W != W || l.H != H) showConfirmation(finder);
    });
    auto root = newGroup(g.mainGroup.view);
    root->name = "enslavement";
    root->setPosition(L.W / 2, L.H / 2);
    confirm_ = root;
    g.mainGroup.wnd = root;
    g.links["enslavement"] = root;

    // The box follows the shorter screen side: on 800 by 600 at scale 1 it is 520 wide. Its height
    // is fixed, with the six hint lines from -140 to 60 and the buttons at 140.
    const double bw = std::min(L.W, L.H) - 80 * s, bh = 380 * s;
    panel::addChainedOverlay(g, root, bw, bh, 0.7, g.get_txt("enslavement"), [this] { closeConfirmation(); });
    for (int i = 1; i <= 6; ++i) {
        auto t = g.makeText(g.get_txt("enslave" + std::to_string(i) + "_hint"), 17 * s, bw - 50 * s, TextAlign::Center);
        t->setPosition(0, -bh / 2 + 50 * s + (i - 1) * 40 * s);
        root->insert(t);
        g.ostrel.addOutline(t);
    }
    // Two buttons and their margins must fit the box: a width of 520 gives the full 160 each,
    // while 300 gives 120.
    const double btnW = std::min(160 * s, (bw - 60 * s) / 2), btnH = 50 * s, y = bh / 2 - 50 * s;
    auto makeButton = [&](const std::string& name, const std::string& kind, double x, const std::string& text) {
        auto b = newGroup(root);
        b->name = name;
        b->setPosition(x, y);
        auto f = g.ostrel.add_bg(b, kind, btnW, btnH, true);
        label(g, b, text, 20 * s, 0, 0);
        auto btn = iniBtn(g, b, btnW, btnH, f->view);
        btn->disabled = false;
        g.links["enslavement_" + name] = b;
        return btn;
    };
    makeButton("cancel", "kv_btn1_red", -btnW / 2 - 10 * s, g.get_txt("cancel"))->act = [this] { closeConfirmation(); };
    makeButton("enslave", "kv_btn1_green", btnW / 2 + 10 * s, g.get_txt("enslave"))->act = [this, finder] {
        Game& gg = game_;
        closeConfirmation();
        json* hero = finder();
        // The order of the tests matters: the ticket is taken after the hero has been found, so a
        // vanished hero costs nothing. If no ticket can be taken, the hero stays as it was.
        if (!hero || !gg.removeMat("tickets_enslavement", 1)) return;
        (*hero)["slave"] = true;
        gg.kavor.addStat("slave_enslaved", 1);
        reopen();
        refreshNeighbours(gg);
        gg.saveGame();
    };
}

void ScrSlaves::closeConfirmation()
{
    if (resizeWatch_) game_.runtime().frameListeners.remove(resizeWatch_);
    resizeWatch_ = 0;
    if (auto c = confirm_.lock()) {
        // The shared window slot is cleared just when it still points to this overlay, so a window
        // that has taken its place is not dropped.
        if (game_.mainGroup.wnd.lock() == c) game_.mainGroup.wnd.reset();
        c->removeSelf();
    }
    confirm_.reset();
}

// ---- Buying ---------------------------------------------------------------------------------------------

void ScrSlaves::tapBuy()
{
    Game& g = game_;
    if (!g.heroPicker || !g.kavor.arenadb) return;
    g.heropickermc->setVisible(false);
    // Tells the fetch whether this game's unit data has a given unit id.
    auto known = [&g](const std::string& uid) { return g.unitsData.get(uid) != nullptr; };
    arena::fetchOffers(*g.kavor.arenadb, known, [this](std::vector<json> offers, bool failed) {
        Game& gg = game_;
        if (failed) {
            gg.show_msg("Network error!");
            return;
        }
        if (offers.empty()) {
            gg.show_msg("no slaves to sell");
            return;
        }
        *offers_ = json::array();
        for (json& o : offers) {
            // Offers are filled up for display: experience is derived from the level, with 1 for a
            // missing level, and a missing `hp` becomes 0.
            o["xp"] = getXpMaxByLvl(js::num(o, "lvl", 1));
            o.erase("timestamp");
            if (!o.contains("hp")) o["hp"] = 0;
            offers_->push_back(std::move(o));
        }
        gg.heroPicker->perform = [this](json& offer) {
            Game& g3 = game_;
            if (!g3.hiring) return;
            // One detached copy is priced, shown and finally bought, so later changes to the offer
            // list cannot alter the deal under confirmation.
            auto copy = std::make_shared<json>(offer);
            MainHire::Options opt;
            // The price comes from the same level formula as the cost rule given to the picker
            // below, so both places show the same figure.
            opt.price = MainHire::Options::Price{"diamonds",
                                                 double(arena::offerPrice(int64_t(js::num(*copy, "lvl", 1))))};
            opt.callback = [this, copy](json&) { buy(*copy); };
            g3.hiring->refreshEx(*copy, std::move(opt));
            g3.putScene(g3.confirmationmc, wnd_);
            g3.confirmationmc->offHandler = [this] { reopen(); };
            // refreshEx() was handed a reference to this copy, so a member keeps it alive after
            // the handler returns.
            keepOffer_ = copy;
            g3.confirmationmc->on();
        };
        gg.putScene(gg.heropickermc, wnd_);
        gg.heroPicker->on({PickerRule::listRule(*offers_), PickerRule::cost([](const json& h) {
                               return double(arena::offerPrice(int64_t(js::num(h, "lvl", 1))));
                           })});
    });
}

void ScrSlaves::buy(json& offer)
{
    Game& g = game_;
    g.kavor.addStat("slave_bought", 1);
    if (g.kavor.arenadb) arena::sendPurchase(*g.kavor.arenadb, offer);
    json hero = arena::boughtHero(offer);
    // The new hero arrives as a resting slave, and the ids it carried as an offer are dropped
    // before it joins the roster.
    hero["slave"] = true;
    hero["act"] = "rest";
    hero.erase("sid");
    hero.erase("id");
    json& rooster = g.login["rooster"];
    if (!rooster.is_array()) rooster = json::array();
    rooster.push_back(std::move(hero));
    // `hero` has been moved from by now, so the stats are worked out on the element in the roster.
    if (g.scrBarrack) g.scrBarrack->calcHeroStats(rooster.back());
    reopen();
    refreshNeighbours(g);
    g.saveGame();
}

// ---- Selling --------------------------------------------------------------------------------------------

void ScrSlaves::tapSell()
{
    Game& g = game_;
    if (!g.heroPicker) return;
    g.heropickermc->setVisible(false);
    g.heroPicker->perform = [this](json& hero) {
        Game& gg = game_;
        if (!gg.hiring) return;
        auto finder = heroFinder(gg, hero);
        MainHire::Options opt;
        opt.callback = [this, finder](json&) {
            // If the hero has left the roster by the time of the confirmation, nothing is sold.
            if (json* h = finder()) sell(*h);
        };
        gg.hiring->refreshEx(hero, std::move(opt));
        gg.putScene(gg.confirmationmc, wnd_);
        // Closing the confirmation, with or without a sale, leads back to this window.
        gg.confirmationmc->offHandler = [this] { reopen(); };
        gg.confirmationmc->on();
    };
    g.putScene(g.heropickermc, wnd_);
    g.heroPicker->on({PickerRule::attrNot("slave", true), PickerRule::rule("rest")});
}

void ScrSlaves::sell(json& live)
{
    Game& g = game_;
    // The state is tested again at the last moment: a hero that is no longer resting, is not a
    // slave or has no market to go to stays in the roster.
    if (js::text(live, "act") != "rest" || !js::truthy(live, "slave") || !g.kavor.arenadb) return;
    json& login = g.login;
    // The array is made before the upload, because the reply appends to it.
    if (!login.contains("slaves") || !login["slaves"].is_array()) login["slaves"] = json::array();
    arena::Player p{&login, onlineId(g)};
    // The copy must be taken before the removal below, since `live` is an element of the roster
    // and is no longer valid once erased. The upload and a possible return both use this copy.
    json hero = live;
    // The hero leaves the roster now; a failed upload gives it back.
    if (g.hiring) g.hiring->removeHeroFromRooster(&live);
    else if (json* r = js::list(login, "rooster")) {
        // The hero is recognised by its address, not by its fields, so twins with equal values are
        // not mixed up. The loop ends at the erase because the elements behind it shift.
        for (size_t i = 0; i < r->size(); ++i)
            if (&(*r)[i] == &live) {
                r->erase(r->begin() + long(i));
                break;
            }
    }
    arena::postOffer(*g.kavor.arenadb, p, hero, [this, hero](std::optional<std::string> sid, const json& sent) {
        Game& gg = game_;
        json copy = sent;
        // Either outcome leaves a record in `slaves` marked `dead`: a sale adds the market's
        // `sid`, a failure adds `error`.
        copy["dead"] = true;
        if (sid) {
            gg.kavor.addStat("slave_sold", 1);
            copy["sid"] = *sid;
        } else {
            gg.show_msg("Network error!");
            copy["error"] = true;
            json back = hero;
            json& rooster = gg.login["rooster"];
            // The hero returns with the values it had when offered, but at the end of the roster
            // and not in its old place.
            if (rooster.is_array()) rooster.push_back(std::move(back));
            refreshNeighbours(gg);
        }
        gg.login["slaves"].push_back(std::move(copy));
        gg.saveGame();
    });
    // Windows and save are brought up to date here without relying on the reply, which saves again
    // with its own result.
    reopen();
    refreshNeighbours(g);
    g.saveGame();
}

void ScrSlaves::showHelp()
{
    if (!game_.tutorials) return;
    // The four steps get the same title and are otherwise left at their defaults.
    std::vector<TutorialStep> steps(4);
    for (auto& st : steps) st.title = "slaves";
    game_.tutorials->startHelp({"slaves"}, std::move(steps));
}

} // namespace kv
