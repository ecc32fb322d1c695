/*
 * Fills two windows from the player's login record: rows for hiring crafters, and crafting goals
 * for the kinds already hired. The constructor hooks refresh() and refreshGoals() to their
 * windows, and both clear their list and build it again from the login. A tap on a row's price
 * runs hire(), which works out the price afresh, takes the payment, adds the crafter and closes
 * the window. The flags under "unlocks" decide whether a kind costs diamonds or money.
 */
#include "town/scrAddCrafters.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainFace.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/scrWnd.h"
#include "town/CraftingRules.h"

#include <cmath>
#include <set>

namespace kv {

namespace cr = crafting;

ScrAddCrafters::ScrAddCrafters(Game& game) : game_(game), wnd_(game.addcraftersmc), goalsWnd_(game.goalsmc)
{
    list_ = wnd_->addScrollableGroup()->group;
    wnd_->refresh = [this] { refresh(); };
    wnd_->onHandler = [this](const json&) {
        if (game_.craftersmc && game_.craftersmc->isVisible()) game_.craftersmc->off();
        refresh();
    };
    wnd_->offHandler = [] {};
    // The goals window is optional: without it goalsList_ stays null, and refreshGoals() returns
    // before it touches the list.
    if (goalsWnd_) {
        goalsList_ = goalsWnd_->addScrollableGroup()->group;
        goalsWnd_->refresh = [this] { refreshGoals(); };
        goalsWnd_->onHandler = [this](const json&) { refreshGoals(); };
    }
}

// hireOffers() returns indexes into craftersList, so its result must be used with that same list.
// A login without a "crafters" list is treated as an empty one. y is the top edge of the next row,
// and hireRow() centres the row half a height below it.
void ScrAddCrafters::refresh()
{
    Game& g = game_;
    const Layout& L = g.layout;
    wnd_->addBG();
    wnd_->addTitle("hire");
    wnd_->addX();
    cleanGroup(list_);
    offered_.clear();
    static const json none = json::array();
    const json* crafters = js::list(g.login, "crafters");
    double y = L.wndTitleY + L.wndTitleD;
    for (size_t i : cr::hireOffers(g.kavor.craftersList, crafters ? *crafters : none)) {
        hireRow(g.kavor.craftersList[i], y);
        y += L.wndItemH;
    }
    wnd_->refreshScroll();
}

void ScrAddCrafters::hireRow(const CrafterKind& kind, double y)
{
    Game& g = game_;
    const Layout& L = g.layout;
    auto row = newGroup(list_);
    row->name = "hire:" + kind.tag;
    row->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 2);
    g.rows.addItemBG(row);
    g.rows.addLabel(row, g.get_name(kind.tag), MainRows::itemTitleSize)->addOutline();
    g.rows.addAvatar(row, "image/stations_icos/" + kind.tag + ".png", 2);
    json& unlocks = js::ensureObject(g.login, "unlocks");
    const std::string flag = "crafter_" + kind.tag;
    // Kinds of level 0 need no paid unlock. The flag is written to the login while the row is
    // drawn, before it is read below, because hire() looks at the flag alone and would otherwise
    // ask diamonds for them.
    if (kind.lvl == 0) unlocks[flag] = true;
    PriceTag tag;
    if (!js::flag(unlocks, flag)) {
        tag = g.rows.addPriceTag(row, "kv_btn1_blue", std::string("diamonds"), cr::unlockPrice(kind));
    } else {
        const json* crafters = js::list(g.login, "crafters");
        // The money price depends on how many crafters are hired in total, whatever their kind, so
        // a hire can change the price on the other rows too.
        const double price = cr::crafterPrice(crafters ? crafters->size() : 0);
        tag = g.rows.addPriceTag(row, "kv_btn1_green", std::string("money"), ostrel::getPrettyNumber(price));
    }
    auto b = iniBtn(g, tag.view, tag.w, tag.h, tag.body ? tag.body->view : nullptr);
    const std::string t = kind.tag;
    b->act = [this, t] { hire(t); };
    g.links["hire_" + kind.tag] = tag.view;
    offered_.push_back(kind.tag);
}

// The first payment for a locked kind is in diamonds and both unlocks it and hires one crafter;
// later ones cost money. An unknown tag changes nothing.
void ScrAddCrafters::hire(const std::string& tag)
{
    Game& g = game_;
    const CrafterKind* kind = g.kavor.getCrafterByTag(tag);
    if (!kind) return;
    json& unlocks = js::ensureObject(g.login, "unlocks");
    const std::string flag = "crafter_" + tag;
    const bool unlocked = js::flag(unlocks, flag);
    json& crafters = js::ensureList(g.login, "crafters");
    // The price is fixed before the list grows: with three crafters hired, the fourth costs
    // crafterPrice(3), and the next refresh shows crafterPrice(4).
    const double price = unlocked ? cr::crafterPrice(crafters.size()) : cr::unlockPrice(*kind);
    const char* currency = unlocked ? "money" : "diamonds";
    if (g.removeMat(currency, price)) {
        if (!unlocked) unlocks[flag] = true;
        js::ensureList(g.login, "crafters").push_back({{"tag", tag}});
        g.kavor.addStat("crafter_" + tag);
        wnd_->off();
        g.saveGame("crafter_hired");
        if (g.shopmc) g.shopmc->ifRefresh();
        if (g.rulesmc && g.rulesmc->refresh) g.rulesmc->refresh();
        // unlocked still holds the state from before the purchase, so a hire that unlocks its kind
        // is logged as "hard" although the flag is set by now.
        const std::string kindOfMoney = unlocked ? "soft" : "hard";
        g.ostrelAnalytics->logevent(kindOfMoney + "_currency",
                                    {{"category", "crafter_hired"}, {"item_id", tag}, {"value", -price}});
        g.ostrelAnalytics->logevent(
            "hiring", {{"type", "crafter"}, {"name", tag}, {"currency_type", kindOfMoney}, {"price", price}});
    } else if (unlocked && g.face.openBank) {
        // A shortage of money leads to the bank's money page; a shortage of diamonds opens
        // nothing.
        g.face.openBank("money");
    }
    // Runs whether or not the payment went through.
    if (g.kavor.calcPets) g.kavor.calcPets();
}

void ScrAddCrafters::refreshGoals()
{
    Game& g = game_;
    if (!goalsWnd_) return;
    const Layout& L = g.layout;
    const double s = L.scale;
    goalsWnd_->addBG();
    goalsWnd_->addTitle("goals");
    goalsWnd_->addX();
    cleanGroup(goalsList_);
    goals_.clear();
    double y = L.wndTitleY + L.wndTitleD;
    auto head = g.makeText(g.get_txt("goals_under_construction"), 16 * s, 0, TextAlign::Center);
    head->setPosition(0, y + 14 * s);
    goalsList_->insert(head);
    g.ostrel.addOutline(head);
    y += 28 * s;
    std::set<std::string> done;
    const json* crafters = js::list(g.login, "crafters");
    if (crafters) {
        for (const auto& rec : *crafters) {
            const std::string tag = js::text(rec, "tag");
            const std::string kind = cr::goalItemKind(tag);
            // Goals belong to a kind, not to a single crafter: two records with the same tag give
            // one block of six rows. Tags for which goalItemKind() returns an empty string get no
            // rows.
            if (kind.empty() || !done.insert(tag).second) continue;
            for (int r = 1; r <= 6; ++r) {
                auto row = newGroup(goalsList_);
                row->name = "goal:" + tag + std::to_string(r);
                row->setPosition(-g.rows.scrollbarW() / 2, y + L.wndItemH / 2);
                g.rows.addItemBG(row);
                g.rows.addAvatar(row, "image/stations_icos/" + tag + ".png", 2);
                g.rows.addLabel(row, g.get_txt("crafter_rank") + std::to_string(r) + " " + g.get_txt(tag),
                                MainRows::itemTitleSize)
                    ->addOutline();
                const double count = g.kavor.getStat("crafted" + kind + "tier" + std::to_string(r)).value_or(0);
                std::string line = g.get_txt("craft_goal_hint");
                // Replaces the first occurrence of a placeholder and leaves the line as it is when
                // the text lacks it.
                auto put = [&line](const std::string& what, const std::string& with) {
                    if (auto p = line.find(what); p != std::string::npos) line.replace(p, what.size(), with);
                };
                put("ITEMS", g.get_txt(kind + std::to_string(r)));
                put("VAL", js::numberText(count) + "/" + js::numberText(cr::goalTarget));
                auto t = g.makeText(line, 14 * s);
                t->name = "goal";
                t->setPosition(g.rows.contentX(), 28 * s);
                fitTextFildByW(*t, g.rows.rowW() - 2 * MainRows::avaDeltaX * s - 10 * s);
                row->insert(t);
                g.ostrel.addOutline(t);
                // The speed value is the rank squared, so rank 3 asks for the description "speed_"
                // + tag + ":9".
                g.rows.addItemDesc(row, "speed_" + tag + ":" + std::to_string(r * r), 1);
                goals_.emplace_back(tag, r);
                y += L.wndItemH;
            }
        }
    }
    goalsWnd_->refreshScroll();
}

} // namespace kv
