/*
 * Draws the bank over the game and sells money and arena tickets for diamonds. Other windows open
 * it through g.face.openBank, which the constructor points at on(). From there refresh() rebuilds
 * the box and its tabs, and showPage() fills the page area with moneyPage() or ticketsPage(). A
 * purchase takes the diamonds first, gives the goods only if that worked, and then closes the bank
 * with off().
 */
#include "town/scrBank.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "town/bankOffers.h"
#include "toolkit/chainedPanel.h"
#include "toolkit/injectScrGUI.h"

#include <algorithm>
#include <cmath>

namespace kv {

using panel::icon;
using panel::label;

ScrBank::ScrBank(Game& game) : game_(game)
{
    Game& g = game_;
    if (g.bankmc) g.bankmc->isVisible = false;
    g.mainGroup.goldPerDiamond = bank::goldPerDiamond;
    g.face.openBank = [this](const std::string& page) { on(page); };
    // A rebuild by the layout pass keeps the page the player was looking at.
    if (g.columns)
        g.columns->rebuildBank = [this] {
            // refresh() clears page_, so the name is copied first. If the kept page has no tab
            // after the rebuild, showPage() returns false and the page drawn by refresh() stays.
            std::string keep = page_;
            refresh(opened_);
            showPage(keep);
        };
}

// Being visible isn't enough: a group that has no content yet doesn't count as shown.
bool ScrBank::shown() const
{
    return game_.bankmc && game_.bankmc->isVisible && game_.bankmc->numChildren() > 0;
}

std::shared_ptr<DisplayObject> ScrBank::tab(const std::string& mat) const
{
    auto it = tabs_.find(mat);
    return it == tabs_.end() ? nullptr : it->second;
}

bool ScrBank::on(const std::string& mat)
{
    // A name that is no page leaves the screen as it was. An empty name passes, and refresh()
    // turns it into "money".
    if (!bank::isPage(mat)) return false;
    Game& g = game_;
    refresh(mat);
    g.bankmc->isVisible = true;
    if (g.creditsmc) g.creditsmc->isVisible = false;
    g.mainGroup.wnd = g.bankmc;
    if (g.botmc) g.botmc->toFront();
    return true;
}

void ScrBank::off()
{
    // The content is only hidden here and stays in the group until the next refresh() clears it.
    game_.bankmc->isVisible = false;
    game_.mainGroup.wnd.reset();
}

void ScrBank::refresh(const std::string& mat)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    // page is a copy made before opened_ is written, as mat may refer to opened_ itself when the
    // layout pass rebuilds the bank.
    const std::string page = mat.empty() || !bank::isPage(mat) ? "money" : mat;
    opened_ = page;
    auto& root = g.bankmc;
    cleanGroup(root);
    tabs_.clear();
    rows_.clear();
    page_.clear();
    root->setPosition(L.W / 2, L.H / 2);

    boxW_ = std::min(L.W, L.H) - 60 * s;
    boxH_ = 560 * s;
    const double bw = boxW_, bh = boxH_;

    auto overlay = panel::addChainedOverlay(g, root, bw, bh, 0.8, g.get_txt("bank"), [this] { off(); });
    backdrop_ = overlay.backdrop;

    // The money tab is there in both cases; the tickets tab is added only when the bank was opened
    // on that page.
    std::vector<std::string> ids = {"money"};
    if (page == "tickets_arena") ids.push_back("tickets_arena");
    const double tabY = -bh / 2 + 60 * s;
    for (size_t i = 0; i < ids.size(); ++i) {
        // Centres the tabs 90 * s apart: one tab stands at 0, two at -45 * s and 45 * s.
        const double x = (double(i) - (double(ids.size()) - 1) / 2) * 90 * s;
        auto t = newGroup(root);
        t->name = "tab_" + ids[i];
        t->setPosition(x, tabY);
        icon(g, t, g.mpath + ids[i] + ".png", s, 0, 0);
        auto b = iniBtn(g, t, 64 * s, 64 * s);
        b->disabled = false;
        const std::string id = ids[i];
        b->act = [this, id] { showPage(id); };
        tabs_[id] = t;
    }
    area_ = newGroup(root);
    area_->name = "page";
    showPage(page);
    root->toFront();
    g.facemc.group->toFront();
}

// Switches the page without rebuilding the box or the tabs. It relies on refresh() having made
// area_ and the tabs, and a name without a tab returns false before anything is changed.
bool ScrBank::showPage(const std::string& mat)
{
    auto t = tab(mat);
    if (!t) return false;
    Game& g = game_;
    const double s = g.layout.scale;
    cleanGroup(area_);
    rows_.clear();
    if (marker_) marker_->removeSelf();
    auto m = newGroup(game_.bankmc);
    m->name = "tabMarker";
    g.ostrel.add_bg(m, "kv_5", 72 * s, 72 * s, false);
    m->setPosition(t->x, t->y);
    marker_ = m;
    page_ = mat;
    if (mat == "money") moneyPage();
    else ticketsPage();
    return true;
}

void ScrBank::moneyPage()
{
    Game& g = game_;
    const double s = g.layout.scale;
    const double bw = boxW_;
    const double rw = bw - 40 * s, rh = 70 * s;
    // True when the box is narrower than 490 * s, where both texts no longer go side by side. At s
    // = 1 a box of 480 gives 320 > 310, so the price goes under the amount.
    const bool narrow = 320 * s > bw - 170 * s;
    const auto& list = bank::offers();
    for (size_t i = 0; i < list.size(); ++i) {
        const bank::Offer o = list[i];
        auto row = newGroup(area_);
        row->name = "offer_" + js::numberText(o.diamonds);
        // Rows are 80 * s apart around a centre 40 * s below the middle, which leaves room for the
        // tabs. With six offers and s = 1 they run from -160 to 240.
        row->setPosition(0, 40 * s + (double(i) - (double(list.size()) - 1) / 2) * 80 * s);
        auto frame = g.ostrel.add_bg(row, "kv_2", rw, rh, true);
        const double ix = rw / 2 - 36 * s;
        icon(g, row, g.mpath + "money.png", s / 2, -ix, 0);
        icon(g, row, g.mpath + "diamonds.png", s / 2, ix, 0);
        std::string moneyText = js::numberText(o.money) + " " + g.get_txt("money");
        std::string price = g.get_txt("exchange_hint");
        // Replaces every "VAL" in the text; the loop ends because the number put in doesn't
        // contain it.
        for (size_t p; (p = price.find("VAL")) != std::string::npos;)
            price.replace(p, 3, js::numberText(o.diamonds));
        std::shared_ptr<Text> a, b;
        if (narrow) {
            a = label(g, row, moneyText, 18 * s, 0, -12 * s);
            b = label(g, row, price, 16 * s, 0, 12 * s);
        } else {
            a = label(g, row, moneyText, 20 * s, -ix + 24 * s, 0, 0);
            b = label(g, row, price, 20 * s, ix - 24 * s, 0, 1);
        }
        a->name = "money";
        b->name = "price";
        auto btn = iniBtn(g, row, rw, rh, frame->view);
        btn->disabled = false;
        // The offer is captured by value, since o ends with its loop pass while the button lives
        // on.
        btn->act = [this, o] {
            Game& gg = game_;
            // Too few diamonds end the tap here, with the bank still open and nothing added.
            if (!gg.removeMat("diamonds", o.diamonds)) return;
            // Bought money is no earned money: it counts in `mats`, not in `moneyTotal`.
            gg.addMat("money", o.money);
            gg.facemc.refresh();
            gg.saveGame("bank");
            off();
            if (gg.ostrelAnalytics) {
                // One exchange is logged twice, once per currency: buying 6000 money for 100
                // diamonds gives 6000 under item "hard100" and -100 under item "soft6000".
                gg.ostrelAnalytics->logevent("soft_currency", {{"category", "bank_soft"},
                                                               {"item_id", "hard" + js::numberText(o.diamonds)},
                                                               {"value", o.money}});
                gg.ostrelAnalytics->logevent("hard_currency", {{"category", "bank_soft"},
                                                               {"item_id", "soft" + js::numberText(o.money)},
                                                               {"value", -o.diamonds}});
            }
        };
        rows_.push_back(row);
    }
}

void ScrBank::ticketsPage()
{
    Game& g = game_;
    const double s = g.layout.scale;
    const double bw = boxW_, bh = boxH_;
    auto title = label(g, area_, g.get_txt("tickets_arena"), 26 * s, 0, -110 * s);
    title->name = "title";
    icon(g, area_, g.mpath + "tickets_arena.png", s, 0, -50 * s);
    std::vector<std::shared_ptr<Text>> hints;
    double smallest = 18 * s;
    // Each hint shrinks by one point at a time until it fits the box, but not below 2. The
    // smallest size found is then used for all three, so they can be placed only after the last
    // one is measured.
    for (int i = 1; i <= 3; ++i) {
        auto t = g.makeText(g.get_txt("tickets_arena_hint" + std::to_string(i)), 18 * s, 0, TextAlign::Center);
        while (t->width() > bw - 10 * s && t->size() > 2) t->setSize(std::max(2.0, t->size() - 1));
        smallest = std::min(smallest, t->size());
        hints.push_back(t);
    }
    for (size_t i = 0; i < hints.size(); ++i) {
        hints[i]->setSize(smallest);
        hints[i]->setPosition(0, 10 * s + double(i) * 30 * s);
        hints[i]->name = "hint" + std::to_string(i + 1);
        area_->insert(hints[i]);
        g.ostrel.addOutline(hints[i]);
    }
    // The two buttons stand 20 * s apart around the middle. With bw = 480 and s = 1 each is 160
    // wide, centred at -90 and 90; a narrower box shrinks them to (bw - 60 * s) / 2.
    const double btnW = std::min(160 * s, (bw - 60 * s) / 2), btnH = 50 * s, y = bh / 2 - 60 * s;
    auto makeButton = [&](const std::string& kind, double x) {
        auto b = newGroup(area_);
        b->setPosition(x, y);
        auto f = g.ostrel.add_bg(b, kind, btnW, btnH, true);
        auto btn = iniBtn(g, b, btnW, btnH, f->view);
        btn->disabled = false;
        return std::make_pair(b, btn);
    };
    auto [cancel, cb] = makeButton("kv_btn1_red", -btnW / 2 - 10 * s);
    cancel->name = "cancel";
    label(g, cancel, g.get_txt("cancel"), 20 * s, 0, 0);
    cb->act = [this] { off(); };
    cancel_ = cancel;
    auto [buy, bb] = makeButton("kv_btn1_green", btnW / 2 + 10 * s);
    buy->name = "buy";
    label(g, buy, js::numberText(bank::ticketsPrice), 22 * s, -8 * s, 0, 1);
    icon(g, buy, g.mpath + "diamonds.png", s / 2, 18 * s, 0);
    bb->act = [this] {
        Game& gg = game_;
        // The price is the same however many tickets are left, and without enough diamonds the
        // page stays open.
        if (!gg.removeMat("diamonds", bank::ticketsPrice)) return;
        // A refill, not a top-up: the tickets go to their cap.
        gg.setMat("tickets_arena", gg.kavor.arena_tickets_max);
        off();
        if (gg.arenamc) gg.arenamc->ifRefresh();
    };
    buy_ = buy;
}

} // namespace kv
